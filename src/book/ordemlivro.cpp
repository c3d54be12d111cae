/*
 * Builds the book's ORDER BY from the OrdemVelix6 setting and the select that reads one pharmacy's
 * rows in that order; Abre_Livro puts that select into the data module's VELIX6 dataset.
 */
#include "book/ordemlivro.h"

#include "data/sqltext.h"
#include "data/tabelas.h"
#include "data/udm.h"
#include "platform/programa.h"

namespace velix {

bool ordenaLivroPorData(const QString &ordemVelix6)
{
    // Case is folded by upperAZ, so "data" also orders by date alone.
    return upperAZ(ordemVelix6) == QLatin1String("DATA");
}

QString ordemDoLivro(const QString &ordemVelix6)
{
    return ordenaLivroPorData(ordemVelix6) ? QStringLiteral("DATA") : QStringLiteral("DCB,DATA,NUMERONOTIFICACAO");
}

QString livroSelect(const QString &cnpj, const QString &ordemVelix6)
{
    return QStringLiteral("SELECT ") + Campos_VELIX6 + QStringLiteral(" FROM VELIX6 WHERE CNPJ = '") + sqlQuote(cnpj)
           + QStringLiteral("' ORDER BY ") + ordemDoLivro(ordemVelix6);
}

void Abre_Livro(const QString &ordemVelix6)
{
    TDM &dm = DM();
    dm.VELIX6.close();
    dm.SQLDS_VELIX6.setCommandText(livroSelect(CNPJLoja, ordemVelix6));
    dm.VELIX6.open();
}

} // namespace velix
