#pragma once
// The printed books: the official book, the detailed book and the print at
// the end of a preparation. They work on the data module DM() and the report
// module RM, the book rows opened in book order by Abre_Livro (ordemlivro.h).
//
// The window is reached through LivroView: the book order setting
// (ordemVelix6) and its routine Habilita_Botoes_Relatorios.
// Errors (missing definition file, database errors) are not caught here: they
// end the command and reach the general error handler of the caller.

#include "book/livroview.h"
#include "platform/modal.h"

namespace velix {

/// Which printed book.
enum class TipoLivro { Oficial, Detalhamento };

/// What a printed book is called: the print job, the PDF's title and the
/// file name the preview proposes. For the book month `mes` (MES, blanks
/// around it dropped), the year `exercicio` (EXERCICIO, first 4 characters,
/// blanks dropped) and the pharmacy `farmacia` (DADOSGER's FIRMA, else its
/// FARMACIA; blanks around dropped): the title "Livro B2 – NOVEMBRO 2026 –
/// Farmácia Modelo" (each part left out with its " – " when empty), the file
/// "livro-b2-2026-11.pdf" (the month's number by the month table of
/// diasDoMes(); "livro-b2-2026.pdf" for a month not in the table,
/// "livro-b2.pdf" for a year that is not all digits). The detailed book adds " – Detalhamento"
/// to the title and "-detalhamento" before ".pdf". The official book and the
/// empty book ("vazio") share the official name.
DocumentName nomeDoLivro(TipoLivro tipo, const QString &mes, const QString &exercicio, const QString &farmacia);

/// The official book: "vazio" when the book holds only the empty-book row,
/// "rptOficial" otherwise. Returns when the preview is closed. Each book is
/// named by nomeDoLivro() from the registration data.
void LivroOficial1Click(LivroView &janela);

/// The detailed book "rptDetalha".
void LivroNsdosPedidos1Click(LivroView &janela);

/// The pop-up "Mostrar Livro" of "Preparar Livro": the official book.
void MostrarLivro1Click(LivroView &janela);

/// The print that ends a preparation: the official book, or "vazio" for a
/// month without rows (the preparation stored the empty-book row before its
/// commit). Leaves DM().DadosGer
/// open; does not call Habilita_Botoes_Relatorios (the preparation does).
void ImprimeLivroPreparado(LivroView &janela);

} // namespace velix
