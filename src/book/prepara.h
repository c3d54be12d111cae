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

} // namespace velix
