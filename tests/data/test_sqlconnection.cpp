// SQLConnection on real embedded Firebird databases in temporary folders:
// statement text and its values, Firebird's errors, transactions, RETURNING.

#include "data/firebird.h"
#include "data/sqltext.h"
#include "data/udm.h"
#include "fbfixture.h"
#include "platform/programa.h"
#include "tempfolders.h"

#include <QtTest>

using namespace velix;
using namespace velix::test;

// Tests SQLConnection and sqlQuote against embedded Firebird databases that each test creates in
// its own TempFolders, so no data survives from one test to the next. FbFixture builds the
// pharmacy database, optionally with demo data, and cell() reads a single value back through that
// fixture rather than through the data module under test. initTestCase calls AssignColumnLists
// once before any test runs, and cleanup clears the store CNPJ and KORVANTE_SERVER_DIR after each
// one. The tests cover quoting, the refusal of NUL, Firebird's error messages, transaction scope
// and RETURNING.
class TestSqlConnection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AssignColumnLists(); }
    void cleanup() { CNPJLoja.clear(); qunsetenv("KORVANTE_SERVER_DIR"); }

    void sqlQuote_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "Matriz" << "Matriz";
        QTest::newRow("empty") << "" << "";
        // Each apostrophe is doubled and nothing else changes, so D'Ávila becomes D''Ávila.
        QTest::newRow("one") << "D'Ávila" << "D''Ávila";
        QTest::newRow("only apostrophes") << "'''" << "''''''";
        // After doubling, no single apostrophe is left to close the literal, so the whole input
        // stays one string value.
        QTest::newRow("injection") << "x' OR '1'='1" << "x'' OR ''1''=''1";
        QTest::newRow("statement end") << "'; DELETE FROM TABLAB; --" << "''; DELETE FROM TABLAB; --";
    }
    void sqlQuote()
    {
        QFETCH(QString, value);
        QFETCH(QString, quoted);
        QCOMPARE(velix::sqlQuote(value), quoted);
    }

    // A statement is sent whole, its length given: a NUL in a value cannot cut
    // it, and is refused with a clear error before anything runs.
    void nulInAValueIsRefused()
    {
        TempFolders folders;
        FbFixture db(folders);
        db.pharmacySql(QStringLiteral("INSERT INTO TABLAB (LABORATORIO, LOJA) VALUES ('Matriz', '1')"));
        TDM dm;
        // The value puts a NUL inside the literal with quote text after it, so a statement cut at
        // the NUL would differ from the one sent.
        const QString loja = QStringLiteral("1") + QChar(0) + QStringLiteral("' OR ''='");
        try {
            dm.sqlcon1.executeDirect(QStringLiteral("DELETE FROM TABLAB where LOJA = '") + loja + QStringLiteral("'"));
            QFAIL("a statement holding NUL was run");
        } catch (const ConvertError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("NUL")), qPrintable(e.message()));
        }
        // Each entry point refuses the NUL with ConvertError: quoting, the module's lookup and a
        // bound parameter value.
        QVERIFY_THROWS_EXCEPTION(ConvertError, velix::sqlQuote(loja));
        QVERIFY_THROWS_EXCEPTION(ConvertError, dm.PegaLaboratorio(loja));
        QVERIFY_THROWS_EXCEPTION(ConvertError,
                                 dm.sqlcon1.execute(QStringLiteral("DELETE FROM TABLAB where LOJA = ?"), {Value::text(loja)}));
        // The one seeded row is still there, so none of the refused statements ran.
        QCOMPARE(cell(db, QStringLiteral("select count(*) from TABLAB")), QStringLiteral("1"));
        // Text after what used to end the statement is part of it.
        QCOMPARE(dm.sqlcon1.select(QStringLiteral("select LABORATORIO from TABLAB where LOJA = '1' -- ") + QString(300, QLatin1Char('x')))
                     .rows.size(),
                 size_t(1));
    }

    void databaseErrorsCarryFirebirdsMessage_data()
    {
        QTest::addColumn<QString>("database");   // relative to the root; "" = the pharmacy database
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("missing file") << "nada/korvante.bd" << "select 1 from rdb$database" << "nada/korvante.bd";
        QTest::newRow("unknown table") << "" << "delete from NOTABLE" << "NOTABLE";
        QTest::newRow("syntax") << "" << "delet from VELIX6" << "Token unknown";
        QTest::newRow("not null") << "" << "insert into DCB (DESCRICAO) values ('x')" << "DCB";
    }
    void databaseErrorsCarryFirebirdsMessage()
    {
        QFETCH(QString, database);
        QFETCH(QString, statement);
        QFETCH(QString, fragment);
        TempFolders folders;
        FbFixture db(folders);
        SQLConnection con(QStringLiteral("test"));
        // A non-empty database is taken relative to the temporary root, where nada/ does not
        // exist.
        con.setDatabase(database.isEmpty() ? db.pharmacyDb() : folders.root() + QLatin1Char('/') + database);
        try {
            con.executeDirect(statement);
            QFAIL("no error");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains(fragment), qPrintable(e.message()));
            // Every failure in these rows reports the class name EDatabaseError, whatever
            // Firebird's message says.
            QCOMPARE(e.className(), QStringLiteral("EDatabaseError"));
        }
    }

    void transactionScope_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::newRow("committed") << true;
        QTest::newRow("rolled back") << false;
    }
    void transactionScope()
    {
        QFETCH(bool, commit);
        TempFolders folders;
        FbFixture db(folders, FbFixture::Demo);
        CNPJLoja = QStringLiteral("12345678000195");
        TDM dm;
        // The dataset is opened before the scope, yet its posts inside the scope join the scope's
        // transaction.
        dm.VELIX6.open();
        {
            TransactionScope t(dm.sqlcon1);
            // The demo holds four VELIX6 rows, all for this CNPJ. A commit replaces them with the
            // three posted here (3), while a rollback restores the four (4).
            dm.sqlcon1.executeDirect(QStringLiteral("DELETE FROM VELIX6 where CNPJ = '") + CNPJLoja + QStringLiteral("'"));
            for (int i = 0; i < 3; ++i) {
                dm.VELIX6.append();
                dm.VELIX6.fieldByName(QStringLiteral("NPEDIDO")).setAsInteger(i);
                dm.VELIX6.post();
            }
            QCOMPARE(dm.VELIX6.recordCount(), 3);   // the refresh sees the scope's own work
            // Only one scope may be active on a connection at a time; a second one throws Error.
            QVERIFY_THROWS_EXCEPTION(Error, TransactionScope(dm.sqlcon1));
            // Without commit, leaving the block rolls back both the delete and the posts.
            if (commit)
                t.commit();
        }
        QCOMPARE(cell(db, QStringLiteral("select count(*) from VELIX6")), commit ? QStringLiteral("3") : QStringLiteral("4"));
        // Afterwards each post is its own transaction again.
        dm.VELIX6.append();
        dm.VELIX6.post();
        // The later post is stored in both cases, one row more than before: 3 becomes 4, or 4
        // becomes 5.
        QCOMPARE(cell(db, QStringLiteral("select count(*) from VELIX6")), commit ? QStringLiteral("4") : QStringLiteral("5"));
    }

    // An INSERT ... RETURNING prepared once gives each row's own values back;
    // a statement may also run without asking for its count.
    void insertReturningGivesTheStoredRow()
    {
        TempFolders folders;
        FbFixture db(folders, FbFixture::Demo);
        TDM dm;
        SQLConnection &con = dm.sqlcon1;
        // The inserts and reads share this one transaction, which is never committed and so is
        // rolled back when t goes out of scope.
        TransactionScope t(con);
        const QString sql = QStringLiteral(
            "INSERT INTO VELIX6 (CNPJ, NPEDIDO, DATA) VALUES ('x''y', ?, ?) RETURNING RDB$DB_KEY, NPEDIDO, DATA");
        QHash<QString, QString> porChave;
        for (int i = 0; i < 3; ++i) {
            // NPEDIDO takes 7, 6 and 5, and the middle row passes a null Value for DATA.
            const std::vector<Value> r = con.executeReturning(sql, {Value::text(QString::number(7 - i)),
                                                                    i == 1 ? Value() : Value::date(QDate(2024, 2, 29))});
            QCOMPARE(r.size(), size_t(3));
            // The database key comes back as an 8-character text.
            QCOMPARE(r[0].textValue().size(), 8);
            QCOMPARE(r[1].textValue(), QString::number(7 - i));
            QCOMPARE(r[2].isNull(), i == 1);
            porChave.insert(r[0].textValue(), r[1].textValue());
        }
        // Three distinct keys show that each run of the one statement returned its own row.
        QCOMPARE(porChave.size(), 3);
        const QueryResult lidas = con.select(QStringLiteral("select RDB$DB_KEY, NPEDIDO from VELIX6 where CNPJ = 'x''y'"));
        QCOMPARE(lidas.rows.size(), size_t(3));
        // Each stored row's key maps to the NPEDIDO that RETURNING gave for it.
        for (const std::vector<Value> &row : lidas.rows)
            QCOMPARE(porChave.value(row[0].textValue()), row[1].textValue());
        // A statement run without its count of changed rows.
        con.execute(QStringLiteral("UPDATE VELIX6 SET CRM = ? WHERE CNPJ = 'x''y' AND NPEDIDO = ?"),
                        {Value::text(QStringLiteral("D'Ávila")), Value::text(QStringLiteral("6"))},
                    SQLConnection::RowCount::NotAsked);
        const QueryResult crm =
            con.select(QStringLiteral("select NPEDIDO, CRM from VELIX6 where CNPJ = 'x''y' and CRM is not null"));
        QCOMPARE(crm.rows.size(), size_t(1));
        QCOMPARE(crm.rows[0][1].textValue(), QStringLiteral("D'Ávila"));
    }
};

QTEST_GUILESS_MAIN(TestSqlConnection)
#include "test_sqlconnection.moc"
