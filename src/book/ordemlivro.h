#pragma once
// The book's order, the statement that reads the pharmacy's book rows in it,
// and Abre_Livro, which opens them in the data module. Every stage that reads
// the book in its order (the book's lock, the writer, the check, the printed
// books) takes the order from here as a value.

#include <QString>

namespace velix {

/// True when the book is ordered by DATA alone: `ordemVelix6` in capitals is
/// exactly "DATA".
bool ordenaLivroPorData(const QString &ordemVelix6);

/// The columns the book is ordered by: "DATA" when ordenaLivroPorData,
/// else "DCB,DATA,NUMERONOTIFICACAO".
QString ordemDoLivro(const QString &ordemVelix6);

/// The statement of Abre_Livro for the pharmacy `cnpj`: its rows
/// ("... WHERE CNPJ = '<cnpj>'") ordered by ordemDoLivro().
QString livroSelect(const QString &cnpj, const QString &ordemVelix6);

/// Opens DM().VELIX6 with the pharmacy's book rows (CNPJLoja) in the book
/// order `ordemVelix6` (the window's setting OrdemVelix6).
void Abre_Livro(const QString &ordemVelix6);

} // namespace velix
