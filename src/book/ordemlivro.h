#pragma once
// The book's order and the statement that reads the pharmacy's book rows in
// it, apart from the routines that run it, so that it can be used without the
// data module.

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

} // namespace velix
