// The book's period: the month table, the date conversion and the command
// "Preparar Livro" up to the preparation, on real (embedded Firebird)
// databases.

#include "book/periodo.h"
#include "book/prepara.h"
#include "data/tabelas.h"
#include "data/udm.h"
#include "data/udm2.h"
#include "fakelivroview.h"
#include "fbfixture.h"
#include "pharmacyfixture.h"
#include "platform/programa.h"
#include "recordingmodal.h"
#include "report/uRM.h"
#include "tempfolders.h"

#include <QFile>
#include <QtTest>

#include <memory>
#include <optional>

using namespace velix;

namespace {

// The CNPJ that init puts in CNPJLoja before every test; unsetPeriod overrides it in some rows.
const QString Cnpj = QStringLiteral("12345678000195");
// The message the command shows when the book's month or year cannot be found.
const QString Aviso = QStringLiteral("Favor configurar o período do livro antes de continuar.");

} // namespace

class TestPeriodo : public QObject {
    Q_OBJECT

    std::unique_ptr<test::EmbeddedPharmacy> f;

    // Sets the month and year text on every DADOSGER row, since there is no WHERE. A null QString
    // becomes SQL NULL and an empty one becomes '', so the tests can tell a null year from an
    // empty one.
    void mesDoLivro(const QString &mes, const QString &ano)
    {
        const auto literal = [](const QString &v) -> QString {
            return v.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + v + QLatin1Char('\'');
        };
        f->db.pharmacySql(QStringLiteral("UPDATE DADOSGER SET MES = %1, EXERCICIO = %2").arg(literal(mes), literal(ano)));
    }

    // PERIODO's rows as "DATAINICIAL DATAFINAL CHAVE NPEDIDO", in the order
    // the database returns them.
    QStringList periodos() const
    {
        // Each column becomes text: null as "-", a date as dd/MM/yyyy, an integer as its number,
        // anything else as it is. For example, a row with only the two dates reads "01/02/2024
        // 29/02/2024 - -".
        QStringList l;
        const QueryResult r = f->db.interfaceQuery(
            QStringLiteral("SELECT DATAINICIAL, DATAFINAL, CHAVE, NPEDIDO FROM PERIODO"));
        for (const auto &row : r.rows) {
            QStringList campos;
            for (const Value &v : row)
                campos << (v.isNull()                        ? QStringLiteral("-")
                           : v.kind() == Value::Kind::Date   ? v.dateValue().toString(QStringLiteral("dd/MM/yyyy"))
                           : v.kind() == Value::Kind::Integer ? QString::number(v.integerValue())
                                                             : v.textValue());
            l << campos.join(QLatin1Char(' '));
        }
        return l;
    }

    // Runs the command; true when it went through the preparation to its end.
    bool prepara(test::FakeLivroView &janela)
    {
        // Any Error is caught and its message kept, so a test can check what stopped the command.
        // monthNotInTheTable calls the command directly to check for ConvertError.
        try {
            actPrepararLivroExecute(janela);
            return true;
        } catch (const Error &e) {
            lastError = e.message();
            return false;
        }
    }
    // The message of the last failed prepara; init clears it.
    QString lastError;

private slots:
    void initTestCase()
    {
        AssignColumnLists();
        // Demo contents, plus the interface module where PERIODO lives and report support, whose
        // previews periodStored counts.
        f = std::make_unique<test::EmbeddedPharmacy>(test::EmbeddedPharmacy::Options{
            .contents = test::FbFixture::Demo, .interfaceModule = true, .report = true});
        f->dm2->setStation(QStringLiteral("01"));
    }

    void init()
    {
        // unsetPeriod changes CNPJLoja, so it is set back before each test.
        CNPJLoja = Cnpj;
        f->modal.clear();
        lastError.clear();
        // A failed preparation leaves Periodo open (see periodStored). Closing it before emptying
        // PERIODO starts each test with a closed dataset and an empty table.
        f->dm2->Periodo.close();
        f->db.interfaceSql(QStringLiteral("DELETE FROM PERIODO"));
    }

    void cleanupTestCase()
    {
        CNPJLoja.clear();
        f.reset();
    }

    void monthTable_data()
    {
        QTest::addColumn<QString>("mes");
        QTest::addColumn<QString>("ano");
        QTest::addColumn<QString>("primeiro");
        QTest::addColumn<QString>("ultimo");
        // February follows the Gregorian rule: 2024 and 2000 have 29 days, 2023 and 1900 only 28.
        QTest::newRow("FEVEREIRO 2024") << "FEVEREIRO" << "2024" << "01/02/2024" << "29/02/2024";
        QTest::newRow("FEVEREIRO 2023") << "FEVEREIRO" << "2023" << "01/02/2023" << "28/02/2023";
        QTest::newRow("FEVEREIRO 2000") << "FEVEREIRO" << "2000" << "01/02/2000" << "29/02/2000";
        QTest::newRow("FEVEREIRO 1900") << "FEVEREIRO" << "1900" << "01/02/1900" << "28/02/1900";
        QTest::newRow("MARÇO") << "MARÇO" << "2026" << "01/03/2026" << "31/03/2026";
        // The month is matched as exact upper-case text, with or without the cedilla. Other
        // spellings below give two empty strings.
        QTest::newRow("MARCO") << "MARCO" << "2026" << "01/03/2026" << "31/03/2026";
        QTest::newRow("JANEIRO") << "JANEIRO" << "2026" << "01/01/2026" << "31/01/2026";
        QTest::newRow("ABRIL") << "ABRIL" << "2026" << "01/04/2026" << "30/04/2026";
        QTest::newRow("MAIO") << "MAIO" << "2026" << "01/05/2026" << "31/05/2026";
        QTest::newRow("JUNHO") << "JUNHO" << "2026" << "01/06/2026" << "30/06/2026";
        QTest::newRow("JULHO") << "JULHO" << "2026" << "01/07/2026" << "31/07/2026";
        QTest::newRow("AGOSTO") << "AGOSTO" << "2026" << "01/08/2026" << "31/08/2026";
        QTest::newRow("SETEMBRO") << "SETEMBRO" << "2026" << "01/09/2026" << "30/09/2026";
        QTest::newRow("OUTUBRO") << "OUTUBRO" << "2026" << "01/10/2026" << "31/10/2026";
        QTest::newRow("NOVEMBRO") << "NOVEMBRO" << "2026" << "01/11/2026" << "30/11/2026";
        QTest::newRow("DEZEMBRO") << "DEZEMBRO" << "2026" << "01/12/2026" << "31/12/2026";
        QTest::newRow("small letters") << "janeiro" << "2026" << "" << "";
        QTest::newRow("Março") << "Março" << "2026" << "" << "";
        QTest::newRow("blank after the name") << "JANEIRO " << "2026" << "" << "";
        // The year is copied into both dates as given, so "26" stays "26". A text that is no year
        // gets February 28, with no leap day.
        QTest::newRow("year as given") << "MAIO" << "26" << "01/05/26" << "31/05/26";
        QTest::newRow("year that is no year") << "FEVEREIRO" << "abcd" << "01/02/abcd" << "28/02/abcd";
    }

    void monthTable()
    {
        QFETCH(QString, mes);
        QFETCH(QString, ano);
        QFETCH(QString, primeiro);
        QFETCH(QString, ultimo);
        const DiasDoMes dias = diasDoMes(mes, ano);
        QCOMPARE(dias.primeiro, primeiro);
        QCOMPARE(dias.ultimo, ultimo);
    }

    void februaryAlwaysThe28th()
    {
        // Fevereiro::Dia28 ends February on the 28th even in a leap year and leaves the other
        // months alone.
        QCOMPARE(diasDoMes(QStringLiteral("FEVEREIRO"), QStringLiteral("2024"), Fevereiro::Dia28).ultimo,
                 QStringLiteral("28/02/2024"));
        QCOMPARE(diasDoMes(QStringLiteral("MARCO"), QStringLiteral("2024"), Fevereiro::Dia28).ultimo,
                 QStringLiteral("31/03/2024"));
    }

    void dateConversion_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDate>("data");
        QTest::newRow("four-digit year") << "29/02/2024" << QDate(2024, 2, 29);
        // Day and month take one or two digits. A two-digit year is read in the 2000s: "31/12/26"
        // is 2026.
        QTest::newRow("one-digit day and month") << "1/3/2026" << QDate(2026, 3, 1);
        QTest::newRow("two-digit year") << "31/12/26" << QDate(2026, 12, 31);
        // Dates that do not exist, empty text, letters, month-first order and year 0 all throw
        // ConvertError.
        QTest::newRow("no 29 February") << "29/02/2023" << QDate();
        QTest::newRow("no 31 April") << "31/04/2026" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("letters") << "01/02/abcd" << QDate();
        QTest::newRow("month first") << "12/31/2026" << QDate();
        QTest::newRow("year 0") << "01/01/0000" << QDate();
    }

    void dateConversion()
    {
        QFETCH(QString, texto);
        QFETCH(QDate, data);
        if (data.isValid())
            QCOMPARE(converteData(texto), data);
        else
            QVERIFY_THROWS_EXCEPTION(ConvertError, converteData(texto));
    }

    // An unset period: the message and nothing else.
    void unsetPeriod_data()
    {
        QTest::addColumn<QString>("mes");
        QTest::addColumn<QString>("ano");
        QTest::addColumn<QString>("cnpj");
        // Each row leaves the period unset in its own way: empty or null EXERCICIO, empty MES, a
        // CNPJLoja that has no registration row, or an empty CNPJLoja.
        QTest::newRow("empty year") << "NOVEMBRO" << "" << Cnpj;
        QTest::newRow("null year") << "NOVEMBRO" << QString() << Cnpj;
        QTest::newRow("empty month") << "" << "2026" << Cnpj;
        QTest::newRow("no registration row") << "NOVEMBRO" << "2026" << "99999999000199";
        QTest::newRow("before the login") << "NOVEMBRO" << "2026" << "";
    }

    void unsetPeriod()
    {
        QFETCH(QString, mes);
        QFETCH(QString, ano);
        QFETCH(QString, cnpj);
        mesDoLivro(mes, ano);
        CNPJLoja = cnpj;
        test::FakeLivroView janela;
        // The message is not an error: the command returns normally.
        QVERIFY(prepara(janela));
        QCOMPARE(f->modal.messages, QStringList{Aviso});
        // The toolbar is never enabled, PERIODO stays empty, and both datasets end closed.
        QCOMPARE(janela.habilitaCalls, 0);
        QVERIFY(periodos().isEmpty());
        QVERIFY(!f->dm2->Periodo.isOpen());
        QVERIFY(!f->dm.DadosGer.isOpen());
    }

    // A month not in the table ends with the date-conversion error before
    // anything is stored.
    void monthNotInTheTable_data()
    {
        QTest::addColumn<QString>("mes");
        QTest::addColumn<QString>("ano");
        // Each case reaches converteData with text that is no date. An unlisted month gives empty
        // days, and "20x6" gives "01/05/20x6".
        QTest::newRow("small letters") << "novembro" << "2026";
        QTest::newRow("blank after the name") << "MAIO " << "2026";
        QTest::newRow("year that is no year") << "MAIO" << "20x6";
    }

    void monthNotInTheTable()
    {
        QFETCH(QString, mes);
        QFETCH(QString, ano);
        mesDoLivro(mes, ano);
        // This row has to come through the error unchanged.
        f->db.interfaceSql(QStringLiteral("INSERT INTO PERIODO (DATAINICIAL, DATAFINAL) VALUES ('2026-01-01', '2026-01-31')"));
        test::FakeLivroView janela;
        QVERIFY_THROWS_EXCEPTION(ConvertError, actPrepararLivroExecute(janela));
        QVERIFY(f->modal.messages.isEmpty());
        QCOMPARE(periodos(), QStringList{QStringLiteral("01/01/2026 31/01/2026 - -")});
        QCOMPARE(janela.habilitaCalls, 0);
    }

    // The period stored: an empty PERIODO gets one row holding only the two
    // dates; with rows, the first row's dates are overwritten and the rest
    // left alone. Then the preparation runs with those days.
    void periodStored_data()
    {
        QTest::addColumn<QString>("mes");
        QTest::addColumn<QString>("ano");
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("datas");
        QTest::newRow("no row") << "FEVEREIRO" << "2024" << QStringList() << "01/02/2024 29/02/2024";
        QTest::newRow("two rows")
            << "FEVEREIRO" << "2024"
            << QStringList{QStringLiteral("'2026-11-01', '2026-11-30', '1', 5"), QStringLiteral("NULL, NULL, '2', 6")}
            << "01/02/2024 29/02/2024";
        QTest::newRow("MARÇO") << "MARÇO" << "2026" << QStringList() << "01/03/2026 31/03/2026";
    }

    void periodStored()
    {
        QFETCH(QString, mes);
        QFETCH(QString, ano);
        QFETCH(QStringList, antes);
        QFETCH(QString, datas);
        for (const QString &linha : antes)
            f->db.interfaceSql(QStringLiteral("INSERT INTO PERIODO (DATAINICIAL, DATAFINAL, CHAVE, NPEDIDO) VALUES (")
                             + linha + QStringLiteral(")"));
        // The first row the database returns gets the dates; the others stay.
        QStringList depois = periodos();
        // If PERIODO was empty, the one new row has the dates and no CHAVE or NPEDIDO. Otherwise
        // the first row's dates are replaced and section(' ', 2) keeps its CHAVE and NPEDIDO, so
        // "01/11/2026 30/11/2026 1 5" becomes "01/02/2024 29/02/2024 1 5".
        if (depois.isEmpty())
            depois << datas + QStringLiteral(" - -");
        else
            depois[0] = datas + QLatin1Char(' ') + depois[0].section(QLatin1Char(' '), 2);
        mesDoLivro(mes, ano);
        test::FakeLivroView janela;
        // On the demo data the preparation may end either way. The stored period is checked first,
        // then the ending that occurred.
        const bool terminou = prepara(janela);
        // The period is stored before the preparation runs, so the rows match whether or not it
        // finished.
        QCOMPARE(periodos(), depois);
        QVERIFY(f->modal.messages.isEmpty());
        if (terminou) {
            // The preparation ran for the month and printed its book.
            QCOMPARE(f->modal.previews.size(), 1);
            // The command leaves Periodo closed when it finishes, and the toolbar is enabled at
            // least once.
            QVERIFY(!f->dm2->Periodo.isOpen());
            QVERIFY(janela.habilitaCalls >= 1);
        } else {
            // The preparation's error ends the command: Periodo stays open
            // and the toolbar is left alone.
            QVERIFY2(!lastError.isEmpty(), qPrintable(lastError));
            QVERIFY(f->dm2->Periodo.isOpen());
            QCOMPARE(janela.habilitaCalls, 0);
        }
    }

    // The station's period held by another program while it must change:
    // the message names it in Portuguese, first; nothing is stored.
    void periodHeld()
    {
        // CHAVE '1' and no NPEDIDO; the expected rows below keep both.
        f->db.interfaceSql(QStringLiteral("INSERT INTO PERIODO (DATAINICIAL, DATAFINAL, CHAVE) VALUES "
                                          "('2026-01-01', '2026-01-31', '1')"));
        mesDoLivro(QStringLiteral("MARÇO"), QStringLiteral("2026"));
        // A second connection, named OUTRO, to the same interface database.
        SQLConnection outro(QStringLiteral("OUTRO"));
        outro.setDatabase(f->db.interfaceDb());
        // Kept in an optional so the transaction can be ended with reset() before the connection
        // is closed.
        std::optional<TransactionScope> segura(std::in_place, outro);
        // The uncommitted update keeps PERIODO changed inside an open transaction of the other
        // connection while the command tries to write it.
        outro.execute(QStringLiteral("UPDATE PERIODO SET HORAINICIAL = CURRENT_TIME"));
        test::FakeLivroView janela;
        QVERIFY(!prepara(janela));
        // The Portuguese text comes first in the error message.
        QVERIFY2(lastError.startsWith(QStringLiteral("O período desta estação (tabela PERIODO) está sendo alterado")),
                 qPrintable(lastError));
        QVERIFY(f->modal.previews.isEmpty());
        segura.reset();
        outro.close();
        // After the other transaction ends, the row still has January's dates: the failed command
        // stored nothing.
        QCOMPARE(periodos(), QStringList{QStringLiteral("01/01/2026 31/01/2026 1 -")});
        // Once it is let go, the command goes through.
        QVERIFY2(prepara(janela), qPrintable(lastError));
        // The dates move to March and CHAVE 1 is kept.
        QCOMPARE(periodos(), QStringList{QStringLiteral("01/03/2026 31/03/2026 1 -")});
    }
};

QTEST_MAIN(TestPeriodo)
#include "test_periodo.moc"
