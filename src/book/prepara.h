#pragma once
// "Preparar Livro": rebuilding the pharmacy's book rows of one month.

#include "book/livroview.h"

#include <QDateTime>

namespace velix {

/// Rebuilds the pharmacy's VELIX6 rows from the orders of DataInicial to
/// DataFinal (first and last day of the book's month), checks them and prints
/// the book (the stages are those of reconstrucao.h, the order selection
/// selecaoPedidos()). Returns when the preview has been closed.
///
/// The rebuild (deletion of the pharmacy's rows, every new row, every
/// prescribed count written back to PEDIFORM) is one transaction, committed
/// before the check and the print: a failure on the way leaves the previous
/// book and PEDIFORM as they were. One preparation of a pharmacy runs at a
/// time, also across workstations (iniciaTransacaoDoLivro).
void prepara_velix6(LivroView &janela, const QDateTime &DataInicial, const QDateTime &DataFinal);

/// "Preparar Livro". Reads the year (EXERCICIO, first 4 characters) and month
/// (MES, first 10 characters) of the pharmacy's registration data
/// (DM().AbreDadosGer(), closed again at once); no row, an empty year or an
/// empty month: the message "Favor configurar o período do livro antes de
/// continuar." and nothing else. A month not in the table, or a year that
/// makes no date, ends the command with ConvertError before anything is
/// stored. Otherwise the first row of PERIODO in the interface database
/// (DM2().Periodo; a new row when the table has none) receives the first and
/// last day in DATAINICIAL and DATAFINAL, stored at once; then
/// prepara_velix6(janela, first day, last day) runs the preparation; at its
/// end Periodo is closed and janela.Habilita_Botoes_Relatorios() is called.
/// Errors of storing the period or of the preparation are not caught (Periodo
/// then stays open and the toolbar is left as it was), except a PERIODO row
/// held by another transaction for the whole wait: RegistroEmUso with
/// mensagemPeriodoEmUso(), Periodo closed, nothing stored.
void actPrepararLivroExecute(LivroView &janela);

} // namespace velix
