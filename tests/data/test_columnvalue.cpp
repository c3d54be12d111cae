// The one reader of column values: texts as stored, whole numbers from
// integer, exact numeric and text columns, dates from date columns, as a real
// database hands them.

#include "data/columnvalue.h"
#include "data/decimal.h"
#include "fbfixture.h"
#include "tempfolders.h"

#include <QtTest>

#include <optional>

using namespace velix;
using Inteiro = std::optional<qint32>;
// Registers the optional 32-bit integer with Qt's type system so that a QTest data column can
// carry it; an empty optional stands for "not a whole number".
Q_DECLARE_METATYPE(Inteiro)
Q_DECLARE_METATYPE(velix::Value)

class TestColumnValue : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a stored value with what columnInteger must return for it; every row
    // expecting nada is an input the reader refuses rather than converts.
    void inteiro_data()
    {
        QTest::addColumn<Value>("valor");
        QTest::addColumn<Inteiro>("esperado");
        const Inteiro nada;
        QTest::newRow("null") << Value() << nada;
        QTest::newRow("integer") << Value::integer(4711) << Inteiro(4711);
        QTest::newRow("negative integer") << Value::integer(-3) << Inteiro(-3);
        // A decimal of 5000 at scale 0 is a plain whole number and is accepted as long as it fits
        // in 32 bits.
        QTest::newRow("bigint whole") << Value::decimal(Decimal(5000, 0)) << Inteiro(5000);
        // 5000000000 is larger than the qint32 maximum of 2147483647, so a whole bigint that
        // overflows gives no value rather than a wrapped one.
        QTest::newRow("bigint too large") << Value::decimal(Decimal(5000000000LL, 0)) << nada;
        QTest::newRow("numeric with a fraction") << Value::decimal(Decimal(1250, 2)) << nada;
        // The scale decides, not the fraction: 1200 at scale 2 is 12.00, and it is still refused,
        // just like 12.50 in the row above.
        QTest::newRow("numeric .00") << Value::decimal(Decimal(1200, 2)) << nada;
        QTest::newRow("text") << Value::text(QStringLiteral("60")) << Inteiro(60);
        // Text is trimmed and leading zeros are allowed, so " 007 " reads as 7, while columnText
        // still hands back the blanks (see texto).
        QTest::newRow("text, leading zeros and blanks") << Value::text(QStringLiteral(" 007 ")) << Inteiro(7);
        QTest::newRow("text with a sign") << Value::text(QStringLiteral("-12")) << Inteiro(-12);
        QTest::newRow("blank text") << Value::text(QStringLiteral("   ")) << nada;
        QTest::newRow("empty text") << Value::text(QString()) << nada;
        QTest::newRow("text with letters") << Value::text(QStringLiteral("7a")) << nada;
        // Only an optional sign followed by decimal digits is accepted; exponent and hexadecimal
        // spellings are refused even though they name whole numbers.
        QTest::newRow("exponent") << Value::text(QStringLiteral("1e3")) << nada;
        QTest::newRow("hexadecimal") << Value::text(QStringLiteral("0x10")) << nada;
        // The two edges of qint32: 2147483648 is one past the maximum and is refused, while
        // -2147483648 is exactly the minimum. It is written as -2147483647 - 1 because the literal
        // 2147483648 does not fit in an int before it is negated.
        QTest::newRow("text too large") << Value::text(QStringLiteral("2147483648")) << nada;
        QTest::newRow("text at the limit") << Value::text(QStringLiteral("-2147483648")) << Inteiro(-2147483647 - 1);
        // A floating value is refused even when it is whole, and a date is never read as a number.
        QTest::newRow("float") << Value::floating(3.0) << nada;
        QTest::newRow("date") << Value::date(QDate(2026, 11, 27)) << nada;
    }

    void inteiro()
    {
        QFETCH(Value, valor);
        QFETCH(Inteiro, esperado);
        // Both overloads are checked on every row. The one-argument form returns the optional, and
        // the form with a default returns -99 exactly where the optional would be empty.
        QCOMPARE(columnInteger(valor), esperado);
        QCOMPARE(columnInteger(valor, -99), esperado.value_or(-99));
    }

    void texto()
    {
        // columnText gives the stored text unchanged, padding included, and a null QString for a
        // null value and for any non-text kind.
        QCOMPARE(columnText(Value::text(QStringLiteral(" 01 "))), QStringLiteral(" 01 "));
        QCOMPARE(columnText(Value()), QString());
        QCOMPARE(columnText(Value::integer(7)), QString());
    }

    // The kinds the engine hands for the family's column types read as the
    // table above says.
    void colunasDoBanco()
    {
        test::TempFolders folders;
        test::FbFixture db(folders);
        // RDB$DATABASE always has one row, so a single select yields one row whose columns are the
        // casts, each arriving with the kind the engine gives that column type.
        const QueryResult r = db.pharmacyQuery(QStringLiteral(
            "select cast(60 as integer), cast(5000 as bigint), cast(12 as numeric(9,2)), "
            "cast(' 007' as varchar(10)), cast(null as integer), cast('' as varchar(10)) from RDB$DATABASE"));
        QCOMPARE(r.rows.size(), size_t(1));
        const std::vector<Value> &row = r.rows[0];
        QCOMPARE(columnInteger(row[0]), Inteiro(60));
        QCOMPARE(columnInteger(row[1]), Inteiro(5000));
        // numeric(9,2) arrives as a scaled decimal, so 12 comes back as 12.00 and is refused, as
        // the "numeric .00" row predicts.
        QCOMPARE(columnInteger(row[2]), Inteiro());
        QCOMPARE(columnInteger(row[3]), Inteiro(7));
        QCOMPARE(columnText(row[3]), QStringLiteral(" 007"));
        QCOMPARE(columnInteger(row[4]), Inteiro());
        QCOMPARE(columnInteger(row[5]), Inteiro());
    }

    // Dates from DATE columns only: null, a timestamp and a text give an
    // invalid date, as a missing date reads.
    void datas()
    {
        test::TempFolders folders;
        test::FbFixture db(folders);
        const QueryResult r = db.pharmacyQuery(QStringLiteral(
            "select cast('2026-11-27' as date), cast(null as date), cast('2026-11-27 10:30' as timestamp), "
            "cast('2026-11-27' as varchar(10)), cast(20261127 as integer) from RDB$DATABASE"));
        QCOMPARE(r.rows.size(), size_t(1));
        const std::vector<Value> &row = r.rows[0];
        QCOMPARE(columnDate(row[0]), QDate(2026, 11, 27));
        // Index 0 is the only real DATE column; the loop checks that every later column (null
        // date, timestamp, text, integer) reads as an invalid date, and it reports the index of
        // any that do not.
        for (size_t i = 1; i < row.size(); ++i)
            QVERIFY2(!columnDate(row[i]).isValid(), qPrintable(QString::number(i)));
        QVERIFY(!columnDate(Value()).isValid());
    }
};

// Runs the slots without a GUI application object; none of these checks need one.
QTEST_GUILESS_MAIN(TestColumnValue)
#include "test_columnvalue.moc"
