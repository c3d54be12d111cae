#pragma once
// The book's period: the month of the pharmacy's registration data turned
// into its first and last day ("Preparar Livro", prepara.h, stores that period
// in the workstation's interface database and runs the preparation).

#include <QDate>
#include <QString>

namespace velix {

/// The first and last day of a month as day/month/year texts ("01/03/2026",
/// "31/03/2026"); both empty for a month not in the table.
struct DiasDoMes {
    QString primeiro;
    QString ultimo;
};

/// How February ends in the month table.
enum class Fevereiro {
    Calendario,  ///< the 29th when "29/02/" + year is a valid date, else the 28th
    Dia28,       ///< always the 28th
};

/// The month table. `mes` is compared exactly (same letters, same case, no
/// blanks trimmed) with JANEIRO, FEVEREIRO, MARÇO or MARCO, ABRIL, MAIO,
/// JUNHO, JULHO, AGOSTO, SETEMBRO, OUTUBRO, NOVEMBRO, DEZEMBRO. Each day is the
/// two-digit day, "/", the two-digit month, "/" and the characters of `ano`
/// as given. ABRIL, JUNHO, SETEMBRO and NOVEMBRO end on the 30th, February as
/// `fevereiro` says, the others on the 31st. Another `mes` gives empty texts,
/// which no date conversion accepts.
DiasDoMes diasDoMes(const QString &mes, const QString &ano, Fevereiro fevereiro = Fevereiro::Calendario);

/// The date of a day/month/year text: day and month of one or two digits,
/// year of one to four digits (a year of one or two digits is taken within
/// fifty years of the current one); blanks around the text are allowed. Throws
/// ConvertError "'<texto>' is not a valid date" otherwise (also for a day
/// that the month or year does not have).
QDate converteData(const QString &texto);

/// The message of the station's PERIODO row held by another transaction.
QString mensagemPeriodoEmUso();

} // namespace velix
