// The central-server route: a Firebird server started by the test on
// 127.0.0.1:3050, databases of its own, and the data modules reaching them as
// "host:path" (open, read, write back, errors). The suite fails when the
// server cannot be started.

#include "data/udm.h"
#include "data/udm2.h"
#include "fbfixture.h"
#include "fbserver.h"
#include "pharmacyfixture.h"
#include "platform/programa.h"
#include "tempfolders.h"
#include "textbytes.h"

#include <QtTest>

using namespace velix;
using namespace velix::test;

// Tests the TDM and TDM2 data modules against a Firebird server that initTestCase starts once for
// the whole class, after which it creates the demo pharmacy and interface databases through that
// server. Each test builds its own modules from the server's host, so every database location
// takes the "host:path" form. cleanup runs after each test and clears ISC_USER, ISC_PASSWORD and
// CNPJLoja, so credentials or a store set by one data row cannot reach the next. cleanupTestCase
// stops the server and then checks that its port is really closed.
class TestServer : public QObject {
    Q_OBJECT
    ServerPharmacy central;

private slots:
    void initTestCase()
    {
        // If the server fails to start, the whole suite fails at this point, and the server's own
        // error text becomes the failure message.
        QVERIFY2(central.start(false), qPrintable(central.error()));
        // The pharmacy's databases, created and filled through the server.
        central.createPharmacy(FbFixture::Demo);
        central.createInterface(FbFixture::Demo);
    }

    void cleanupTestCase()
    {
        QVERIFY(central.stop());
        // Checks that the port was actually released, not only that stop reported success.
        QVERIFY(!portOpen(FbServer::port));
    }

    void cleanup()
    {
        qunsetenv("ISC_USER");
        qunsetenv("ISC_PASSWORD");
        // CNPJLoja is global state that the data modules read, so a value left here would change
        // the queries of later tests.
        CNPJLoja.clear();
    }

    void locationsNameTheServer()
    {
        TDM dm(central.host);
        TDM2 dm2(central.host);
        dm2.setStation(QStringLiteral("01"));
        // The pharmacy database sits under dados/ and the interface database under interfac plus
        // the station, so station 01 gives interfac01. The host and a colon come before both
        // paths.
        QCOMPARE(dm.sqlcon1.database(), central.host + QLatin1Char(':') + central.server.dataDir() + QStringLiteral("/dados/korvante.bd"));
        QCOMPARE(dm2.SQLConnection1.database(),
                 central.host + QLatin1Char(':') + central.server.dataDir() + QStringLiteral("/interfac01/korvante.bd"));
    }

    void readAndWriteBackThroughTheServer()
    {
        // This CNPJ selects the demo store's rows. The lookup alone is expected to leave sqlcon1
        // connected.
        CNPJLoja = QStringLiteral("12345678000195");
        TDM dm(central.host);
        QCOMPARE(dm.PegaLaboratorio(CNPJLoja), QStringLiteral("Matriz"));
        QVERIFY(dm.sqlcon1.connected());

        dm.SQLDS_VELIX6.setCommandText(QStringLiteral("select ") + Campos_VELIX6
                                       + QStringLiteral(" from VELIX6 where CNPJ = '") + CNPJLoja + QStringLiteral("'"));
        dm.VELIX6.open();
        const int before = dm.VELIX6.recordCount();
        dm.VELIX6.append();
        // The apostrophe and the accented letters check quoting and non-ASCII text on the insert
        // path.
        dm.VELIX6.fieldByName(QStringLiteral("MEDICO")).setAsString(QStringLiteral("Dra. Conceição D'Ávila"));
        dm.VELIX6.fieldByName(QStringLiteral("DATA")).setAsDate(QDate(2026, 11, 30));
        dm.VELIX6.post();
        // The count rises by one right after post, so the dataset sees its own insert.
        QCOMPARE(dm.VELIX6.recordCount(), before + 1);
        dm.VELIX6.last();
        QCOMPARE(dm.VELIX6.fieldByName(QStringLiteral("MEDICO")).asString(), QStringLiteral("Dra. Conceição D'Ávila"));

        // Found by all old values, accented texts and decimals among them.
        dm.SQLDS_DadosGer.setCommandText(QStringLiteral("select ") + Campos_DADOSGER
                                         + QStringLiteral(" from DADOSGER where CGC = '") + CNPJLoja + QStringLiteral("'"));
        dm.DadosGer.open();
        dm.DadosGer.edit();
        dm.DadosGer.fieldByName(QStringLiteral("MES")).setAsString(QStringLiteral("MARÇO"));
        dm.DadosGer.post();
        // A zero changeCount after post means the edit was applied rather than held as pending.
        // Closing and reopening then rereads MES from the database.
        QCOMPARE(dm.DadosGer.changeCount(), 0);
        dm.DadosGer.close();
        dm.DadosGer.open();
        QCOMPARE(dm.DadosGer.fieldByName(QStringLiteral("MES")).asString(), QStringLiteral("MARÇO"));

        TDM2 dm2(central.host);
        dm2.setStation(QStringLiteral("01"));
        dm2.Periodo.open();
        dm2.Periodo.edit();
        dm2.Periodo.fieldByName(QStringLiteral("DATAFINAL")).setAsDate(QDate(2026, 3, 31));
        dm2.Periodo.post();
        QCOMPARE(dm2.Periodo.fieldByName(QStringLiteral("DATAFINAL")).asDate(), QDate(2026, 3, 31));
    }

    // Every Windows-1252 byte through the server, read and written back, in
    // pharmacy databases of each default character set the family uses.
    void textBytesThroughTheServer_data()
    {
        QTest::addColumn<QString>("charset");
        QTest::newRow("WIN1252") << "WIN1252";
        QTest::newRow("NONE") << "NONE";
        QTest::newRow("ISO8859_1") << "ISO8859_1";
        QTest::newRow("UTF8") << "UTF8";
    }
    void textBytesThroughTheServer()
    {
        QFETCH(QString, charset);
        // Each character set gets its own cs_<charset> folder, so the data rows create separate
        // databases.
        const QString location = central.host + QLatin1Char(':') + central.server.dataDir() + QStringLiteral("/cs_") + charset
                                 + QStringLiteral("/korvante.bd");
        createDatabase(location, DbKind::Pharmacy, charset);
        TDM dm(central.host);
        dm.sqlcon1.setDatabase(location);
        // Reads back the database's default character set to confirm that createDatabase honoured
        // the request before any text is tested.
        const QueryResult cs = dm.sqlcon1.select(QStringLiteral("select trim(RDB$CHARACTER_SET_NAME) from RDB$DATABASE"));
        QCOMPARE(cs.rows.at(0).at(0).textValue(), charset);
        // textBytesRoundTrip returns an empty string on success, otherwise a description of the
        // first problem.
        const QString problem = textBytesRoundTrip(dm, charset);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void connectionFailuresCarryTheServersMessage_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QString>("database");   // relative to the server's folder; "" = the pharmacy database
        QTest::addColumn<QString>("fragment");
        QTest::newRow("wrong password") << "127.0.0.1" << QByteArray() << QByteArray("wrongpass") << ""
                                        << "user name and password are not defined";
        QTest::newRow("unknown user") << "127.0.0.1" << QByteArray("NOBODY") << QByteArray() << ""
                                      << "user name and password are not defined";
        // The address/port form points the client at port 3059, where nothing listens, instead of
        // the server's port.
        QTest::newRow("connection refused") << "127.0.0.1/3059" << QByteArray() << QByteArray() << ""
                                            << "Unable to complete network request";
        // Here the fragment is the path itself, so the error must name the file that was not
        // found.
        QTest::newRow("missing database") << "127.0.0.1" << QByteArray() << QByteArray() << "nada/korvante.bd"
                                          << "nada/korvante.bd";
    }
    void connectionFailuresCarryTheServersMessage()
    {
        QFETCH(QString, ip);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, password);
        QFETCH(QString, database);
        QFETCH(QString, fragment);
        // An empty user or password leaves the variable unset, so only the credential the row
        // changes differs from the working connection.
        if (!user.isEmpty())
            qputenv("ISC_USER", user);
        if (!password.isEmpty())
            qputenv("ISC_PASSWORD", password);
        TDM dm(ip);
        // An empty database keeps the pharmacy location that TDM builds from ip.
        if (!database.isEmpty())
            dm.sqlcon1.setDatabase(ip + QLatin1Char(':') + central.server.dataDir() + QLatin1Char('/') + database);
        try {
            // Opening a dataset is what connects, so the failure surfaces here as a DatabaseError.
            dm.Usuarios.open();
            QFAIL("connected");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains(fragment), qPrintable(e.message()));
        }
        // A failed connect must leave neither the connection nor the dataset half open.
        QVERIFY(!dm.sqlcon1.connected());
        QVERIFY(!dm.Usuarios.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestServer)
#include "test_server.moc"
