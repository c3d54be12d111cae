/*
 * Turns a Portuguese month name and a year into the texts of the month's first and last day, and
 * parses day/month/year texts into dates; diasDoMes settles February 29 by trying it with
 * converteData.
 */
#include "book/periodo.h"

#include "data/dataset.h"
#include "data/firebird.h"
#include "data/udm.h"
#include "data/udm2.h"
#include "platform/errors.h"
#include "platform/modal.h"
#include "platform/programa.h"

#include <QRegularExpression>

namespace velix {
namespace {

struct Mes {
    const char *nome;  // UTF-8
    int numero;
    // Zero lets each call decide February's last day from the year and the Fevereiro choice.
    int ultimoDia;     // 0: February
};

const Mes kMeses[] = {
    {"JANEIRO", 1, 31},  {"FEVEREIRO", 2, 0},  {"MARÇO", 3, 31},     {"MARCO", 3, 31},    {"ABRIL", 4, 30},
    {"MAIO", 5, 31},     {"JUNHO", 6, 30},     {"JULHO", 7, 31},     {"AGOSTO", 8, 31},   {"SETEMBRO", 9, 30},
    {"OUTUBRO", 10, 31}, {"NOVEMBRO", 11, 30}, {"DEZEMBRO", 12, 31},
};

QString doisDigitos(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString dia(int d, int mes, const QString &ano)
{
    return doisDigitos(d) + QLatin1Char('/') + doisDigitos(mes) + QLatin1Char('/') + ano;
}

bool dataValida(const QString &texto)
{
    try {
        converteData(texto);
        return true;
    } catch (const ConvertError &) {
        return false;
    }
}

} // namespace

DiasDoMes diasDoMes(const QString &mes, const QString &ano, Fevereiro fevereiro)
{
    for (const Mes &m : kMeses) {
        if (mes != QString::fromUtf8(m.nome))
            continue;
        int ultimo = m.ultimoDia;
        if (ultimo == 0) {
            const QString dia29 = dia(29, 2, ano);
            // "29/02/2024" parses, giving 29; "29/02/2023" fails, giving 28; with Dia28 the date
            // is never tried.
            ultimo = fevereiro == Fevereiro::Calendario && dataValida(dia29) ? 29 : 28;
        }
        return {dia(1, m.numero, ano), dia(ultimo, m.numero, ano)};
    }
    // Unknown month: empty texts, which converteData then refuses.
    return {};
}

QDate converteData(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral("^ *(\\d{1,2})/(\\d{1,2})/(\\d{1,4}) *$"));
    const QRegularExpressionMatch m = forma.match(texto);
    QDate data;
    if (m.hasMatch()) {
        int ano = m.captured(3).toInt();
        // Two-digit years: if the current year were 2040, "95" becomes 2095, which is at least
        // 2090, so 1995; "10" becomes 2010 and stays.
        if (m.captured(3).size() <= 2) {
            // Within fifty years of the current year.
            const int atual = QDate::currentDate().year();
            ano += atual - atual % 100;
            if (ano < atual - 50)
                ano += 100;
            else if (ano >= atual + 50)
                ano -= 100;
        }
        // Year 0 only arises from three or four zeros and is refused. QDate also refuses a day or
        // month out of range, leaving data invalid.
        if (ano >= 1)
            data = QDate(ano, m.captured(2).toInt(), m.captured(1).toInt());
    }
    if (!data.isValid())
        throw ConvertError(QStringLiteral("'%1' is not a valid date").arg(texto));
    return data;
}

QString mensagemPeriodoEmUso()
{
    return QStringLiteral("O período desta estação (tabela PERIODO) está sendo alterado por outro programa ou "
                          "estação, que ainda não gravou nem cancelou a alteração.\nNada foi alterado: o livro "
                          "ficou como estava. Tente novamente em alguns instantes.");
}

} // namespace velix
