// ClientDataSet on real embedded Firebird databases in temporary folders:
// opening with a column list, values read and written back byte for byte,
// rows found again by all their columns or by key, the re-read after a post.

#include "data/dataset.h"
#include "data/firebird.h"
#include "data/udm.h"
#include "data/udm2.h"
#include "fbfixture.h"
#include "platform/cp1252.h"
#include "platform/programa.h"
#include "tempfolders.h"
#include "textbytes.h"

#include <QtTest>

using namespace velix;
using namespace velix::test;

// QtTest runs these private slots as tests: initTestCase once before the first test, cleanup after
// each test function and each data row, and cleanupTestCase once after the last test, wherever it
// is declared in the class.
class TestClientDataSet : public QObject {
    Q_OBJECT
    // One database for the rows of textFieldReaders.
    std::unique_ptr<TempFolders> m_readerFolders;
    // Created on the first row of textFieldReaders and reused by its later rows. It is declared
    // after m_readerFolders because it is built on those folders, so members are destroyed in
    // reverse order and the fixture always goes before its folders.
    std::unique_ptr<FbFixture> m_readers;

private slots:
    // Runs once, before any test function, so every test below, including the statements built
    // from the Campos_ lists, sees the effect of AssignColumnLists.
    void initTestCase() { AssignColumnLists(); }
    // Runs after every test function and after every data row, so a CNPJLoja value or a
    // KORVANTE_SERVER_DIR setting left by one row never reaches the next.
    void cleanup() { CNPJLoja.clear(); qunsetenv("KORVANTE_SERVER_DIR"); }

    // ---- opening ---------------------------------------------------------------
    void otherColumnsMakeTheOpenFail_data()
    {
        // Each row changes one thing about the expected column list, DCB then DESCRICAO: it drops
        // a column, adds one, swaps their order, gives DESCRICAO an integer in place of text, or
        // names a table that does not exist.
        QTest::addColumn<QString>("statement");
        QTest::newRow("missing column") << "select DCB from DCB";
        QTest::newRow("extra column") << "select DCB, DESCRICAO, DCB as X from DCB";
        QTest::newRow("other order") << "select DESCRICAO, DCB from DCB";
        QTest::newRow("other kind") << "select DCB, 1 as DESCRICAO from DCB";
        QTest::newRow("unknown table") << "select DCB, DESCRICAO from NOTABLE";
    }
    void otherColumnsMakeTheOpenFail()
    {
        QFETCH(QString, statement);
        // Each row gets its own temporary folders and a fresh Demo database, so a failed open
        // cannot affect the next row.
        TempFolders folders;
        FbFixture db(folders, FbFixture::Demo);
        TDM dm;
        // The statement is replaced on SQLDS_DCB before DCB is opened, so the open runs the
        // mismatched statement.
        dm.SQLDS_DCB.setCommandText(statement);
        // The mismatch must raise DatabaseError at open time, not later when a field is read.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, dm.DCB.open());
        // A failed open must not leave a half-open dataset behind.
        QVERIFY(!dm.DCB.isOpen());
    }

    // A statement dataset keeps its last statement: opening again repeats it.
    void reopenRepeatsTheLastStatement()
    {
        TempFolders folders;
        FbFixture db(folders, FbFixture::Demo);
        TDM dm;
        // The where clause narrows the result to one row, so the test can tell whether the reopen
        // ran this statement or a default one.
        dm.SQLDS_DCB.setCommandText(QStringLiteral("Select DCB, DESCRICAO from DCB where DCB = '05635'"));
        dm.DCB.open();
        // Close then open again. If the reopen fell back to another statement, recordCount would
        // no longer be 1.
        dm.DCB.close();
        dm.DCB.open();
        QCOMPARE(dm.DCB.recordCount(), 1);
        QCOMPARE(dm.DCB.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("Mazindol"));
    }

    // ---- values ----------------------------------------------------------------
    // Every Windows-1252 byte is read and written back unchanged, whatever the
    // database's default character set; text the code page lacks and NUL are
    // refused.
    void textBytesRoundTrip_data()
    {
        // One row per default character set of the database; the expected result is the same for
        // all four.
        QTest::addColumn<QString>("charset");
        QTest::newRow("WIN1252") << "WIN1252";
        QTest::newRow("NONE") << "NONE";
        QTest::newRow("ISO8859_1") << "ISO8859_1";
        QTest::newRow("UTF8") << "UTF8";
    }
    void textBytesRoundTrip()
    {
        QFETCH(QString, charset);
        TempFolders folders;
        // An Empty database created with the row's character set as its default.
        FbFixture db(folders, FbFixture::Empty, charset);
        // Checks that the fixture really created the requested default character set, so each row
        // tests what its name says. trim removes the padding of the fixed-length system column.
        QCOMPARE(cell(db, QStringLiteral("select trim(RDB$CHARACTER_SET_NAME) from RDB$DATABASE")), charset);
        TDM dm;
        // The shared helper returns an empty string on success, or a description of the first byte
        // that failed, which QVERIFY2 prints.
        const QString problem = velix::test::textBytesRoundTrip(dm, charset);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The interface database's texts likewise: rows another program stored with
    // every byte are read, found again by all their columns and written back
    // with other bytes, in one sending.
    void interfaceTextBytes_data() { textBytesRoundTrip_data(); }
    void interfaceTextBytes()
    {
        QFETCH(QString, charset);
        TempFolders folders;
        FbFixture db(folders, FbFixture::Empty, charset);
        // Builds a one-byte array. Used both to store each byte and to compute its mirrored
        // replacement.
        const auto byte = [](int b) { return QByteArray(1, char(b)); };
        {
            // A second, separately named connection plays the other program. Its block ends,
            // committing and closing it, before dm2 opens.
            SQLConnection other(QStringLiteral("other"));
            other.setDatabase(db.interfaceDb());
            TransactionScope t(other);
            // Bytes 0x20 through 0xFF give 0xFF - 0x20 + 1 = 224 = 0xE0 rows. NPEDIDO holds the
            // byte value, so each row can be tied back to its byte. storedBytes gives the bytes as
            // the row's character set stores them, and they are sent as a hex literal so no text
            // conversion happens on the way in.
            for (int b = 0x20; b <= 0xFF; ++b)
                other.executeDirect(QStringLiteral("INSERT INTO PERIODO (CHAVE, NPEDIDO) VALUES (x'%1', %2)")
                                        .arg(QString::fromLatin1(storedBytes(byte(b), charset).toHex()))
                                        .arg(b));
            // Commits before dm2 reads, so all 224 rows are visible to it.
            t.commit();
        }
        TDM2 dm2;
        dm2.setStation(QStringLiteral("01"));
        // Appending an order makes rows arrive in byte order, which the loop below relies on.
        dm2.SQLDS_Periodo.setCommandText(dm2.SQLDS_Periodo.commandText() + QStringLiteral(" order by NPEDIDO"));
        // With no afterPost handler, each post stays pending. The single applyUpdates below then
        // sends all 224 changes together.
        dm2.Periodo.afterPost = nullptr;
        dm2.Periodo.open();
        // 224 rows, as computed for the insert loop.
        QCOMPARE(dm2.Periodo.recordCount(), 0xE0);
        for (dm2.Periodo.first(); !dm2.Periodo.eof(); dm2.Periodo.next()) {
            const int b = dm2.Periodo.fieldByName(QStringLiteral("NPEDIDO")).asInteger();
            // Each byte must be read back unchanged, e.g. the row with NPEDIDO 0xE9 must read as
            // the single byte 0xE9.
            QCOMPARE(dm2.Periodo.fieldByName(QStringLiteral("CHAVE")).asBytes(), byte(b));
            dm2.Periodo.edit();
            // Mirrors the byte within the same range: 0x20 becomes 0xFF, 0xFF becomes 0x20, and
            // 0x80 becomes 0x9F. Every row therefore gets a different byte, and the old byte must
            // still find its row by all columns.
            dm2.Periodo.fieldByName(QStringLiteral("CHAVE")).setAsBytes(byte(0x20 + 0xFF - b));
            // Shifting NPEDIDO by 1000 lets the check below recover b and prove the update hit the
            // intended row.
            dm2.Periodo.fieldByName(QStringLiteral("NPEDIDO")).setAsInteger(b + 1000);
            dm2.Periodo.post();
        }
        // applyUpdates returns how many changes were not applied, so 0 means every row was found
        // by its old bytes and updated.
        QCOMPARE(dm2.Periodo.applyUpdates(), 0);
        const QueryResult raw = db.interfaceQuery(
            QStringLiteral("select cast(CHAVE as varchar(4) character set octets), NPEDIDO from PERIODO order by NPEDIDO"));
        QCOMPARE(int(raw.rows.size()), 0xE0);
        for (const auto &row : raw.rows) {
            // Undoes the 1000 shift, e.g. NPEDIDO 1233 gives b = 233 = 0xE9, whose mirrored byte
            // is 0x36.
            const int b = row[1].integerValue() - 1000;
            QCOMPARE(toCp1252(row[0].textValue()), storedBytes(byte(0x20 + 0xFF - b), charset));
        }
    }

    // Times and timestamps keep Firebird's fourth decimal through read, compare
    // and write-back: a row is found again by all its columns.
    void timesKeepTheirFourthDecimal()
    {
        TempFolders folders;
        FbFixture db(folders);
        // Times carry four decimals. QTime keeps only milliseconds, so the fourth digit must be
        // kept elsewhere.
        db.interfaceSql(QStringLiteral("INSERT INTO PERIODO (DATAINICIAL, DATAFINAL, HORAINICIAL, HORAFINAL, CHAVE) "
                                       "VALUES ('2026-03-01', '2026-03-31', '10:11:12.3456', '23:59:59.9999', '1')"));
        db.pharmacySql(QStringLiteral("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, HORAPEDIDO, HORAENTREGA) "
                                      "VALUES ('01', 1, '08:00:00.0001', '18:30:15.1235');"
                                      "INSERT INTO COMPONEN (CODIGO, VALIDADE) VALUES ('1', '2026-11-02 13:45:10.1234')"));
        TDM2 dm2;
        dm2.setStation(QStringLiteral("01"));
        dm2.Periodo.open();
        const Value start = dm2.Periodo.fieldByName(QStringLiteral("HORAINICIAL")).value();
        // 12.3456 seconds is split: QTime keeps 345 milliseconds, and subMillisecond keeps the
        // remaining digit, 6.
        QCOMPARE(start.timeValue(), QTime(10, 11, 12, 345));
        QCOMPARE(start.subMillisecond(), 6);
        // A value built from milliseconds alone compares unequal. Equality therefore includes the
        // fourth digit, which the all-column search on write-back depends on.
        QVERIFY(!(start == Value::time(QTime(10, 11, 12, 345))));
        dm2.Periodo.edit();
        dm2.Periodo.fieldByName(QStringLiteral("DATAFINAL")).setAsDate(QDate(2026, 4, 30));
        dm2.Periodo.post();
        // No change pending: the post was sent at once and its all-column search matched the row,
        // including HORAINICIAL .3456 and HORAFINAL .9999.
        QCOMPARE(dm2.Periodo.changeCount(), 0);
        const QueryResult p = db.interfaceQuery(QStringLiteral(
            "select DATAFINAL, cast(HORAINICIAL as varchar(20)), cast(HORAFINAL as varchar(20)) from PERIODO"));
        QCOMPARE(p.rows.at(0).at(0).dateValue(), QDate(2026, 4, 30));
        QCOMPARE(p.rows.at(0).at(1).textValue(), QStringLiteral("10:11:12.3456"));
        QCOMPARE(p.rows.at(0).at(2).textValue(), QStringLiteral("23:59:59.9999"));

        // An order found by all its columns, and its time copied to a new row.
        TDM dm;
        dm.sqldsPedidos.setCommandText(QStringLiteral("Select ") + Campos_PEDIDOS + QStringLiteral(" from PEDIDOS"));
        dm.cdsPedidos.afterScroll = nullptr;
        dm.cdsPedidos.open();
        dm.cdsPedidos.edit();
        dm.cdsPedidos.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Maria"));
        dm.cdsPedidos.post();
        QCOMPARE(dm.cdsPedidos.changeCount(), 0);
        // The delivery time of order 1, 18:30:15.1235, copied as a Value so its fourth decimal
        // comes along.
        const Value hora = dm.cdsPedidos.fieldByName(QStringLiteral("HORAENTREGA")).value();
        dm.cdsPedidos.append();
        dm.cdsPedidos.fieldByName(QStringLiteral("ESTACAO")).setAsString(QStringLiteral("01"));
        dm.cdsPedidos.fieldByName(QStringLiteral("NPEDIDO")).setAsInteger(2);
        // setValue must pass the fourth decimal through to the insert: order 2 must store .1235,
        // not .123.
        dm.cdsPedidos.fieldByName(QStringLiteral("HORAPEDIDO")).setValue(hora);
        dm.cdsPedidos.post();
        QCOMPARE(dm.cdsPedidos.changeCount(), 0);
        // The edit of order 1 was found by all columns, including HORAPEDIDO .0001, and stored.
        QCOMPARE(cell(db, QStringLiteral("select NOME from PEDIDOS where NPEDIDO = 1")), QStringLiteral("Maria"));
        QCOMPARE(cell(db, QStringLiteral("select cast(HORAPEDIDO as varchar(20)) from PEDIDOS where NPEDIDO = 1")),
                 QStringLiteral("08:00:00.0001"));
        QCOMPARE(cell(db, QStringLiteral("select cast(HORAPEDIDO as varchar(20)) from PEDIDOS where NPEDIDO = 2")),
                 QStringLiteral("18:30:15.1235"));

        // A timestamp likewise.
        dm.SQLDS_Componen.setCommandText(QStringLiteral("select ") + Campos_COMPONEN + QStringLiteral(" from COMPONEN"));
        dm.Componen.open();
        const Value validade = dm.Componen.fieldByName(QStringLiteral("VALIDADE")).value();
        // 10.1234 seconds splits into 123 milliseconds plus subMillisecond 4, as with the time
        // above.
        QCOMPARE(validade.subMillisecond(), 4);
        // asDateTime drops the fourth digit; only value() keeps it.
        QCOMPARE(dm.Componen.fieldByName(QStringLiteral("VALIDADE")).asDateTime(), QDateTime(QDate(2026, 11, 2), QTime(13, 45, 10, 123)));
        dm.Componen.append();
        dm.Componen.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("2"));
        // Copying the whole Value into the new row must store .1234, as the check below shows.
        dm.Componen.fieldByName(QStringLiteral("VALIDADE")).setValue(validade);
        dm.Componen.post();
        QCOMPARE(cell(db, QStringLiteral("select cast(VALIDADE as varchar(30)) from COMPONEN where CODIGO = '2'")),
                 QStringLiteral("2026-11-02 13:45:10.1234"));
    }

    // Every number and date reader of a text field, on null, empty, blank, not a
    // number and a good text: a text that is not a number or date is a
    // conversion error, never a foreign exception, a 0 or an invalid date.
    void textFieldReaders_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("null");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");   // the value read, or the ConvertError's message
        // Per reader: the reader's name, a good text, how that text renders once read, and the
        // noun used in its ConvertError message.
        const struct {
            const char *reader, *good, *read, *what;
        } readers[] = {
            {"asInteger", " 42 ", "42", "integer value"},
            {"asFloat", "2,5", "2.5", "floating point value"},
            {"asDecimal", "12,50", "12.50", "number"},
            {"asDate", "02/11/2026", "02/11/2026", "date"},
            {"asTime", "13:45:10", "13:45:10", "time"},
            {"asDateTime", "02/11/2026 13:45:10", "02/11/2026 13:45:10", "date and time"},
        };
        // Five rows per reader, and six readers give 30 rows.
        for (const auto &r : readers) {
            const QString what = QLatin1String(r.what);
            // Null and empty text give the same message. For asInteger the message is "'' is not a
            // valid integer value", not 0.
            QTest::addRow("%s null", r.reader) << r.reader << true << "" << "'' is not a valid " + what;
            QTest::addRow("%s empty", r.reader) << r.reader << false << "" << "'' is not a valid " + what;
            QTest::addRow("%s blanks", r.reader) << r.reader << false << "   " << "'   ' is not a valid " + what;
            QTest::addRow("%s garbage", r.reader) << r.reader << false << "x1" << "'x1' is not a valid " + what;
            // Good texts use the comma as decimal separator and surrounding blanks are allowed. "
            // 42 " reads as 42, "2,5" as 2.5 and "12,50" as the decimal 12.50; the expected
            // results render them with a point.
            QTest::addRow("%s good", r.reader) << r.reader << false << r.good << r.read;
        }
    }
    void textFieldReaders()
    {
        QFETCH(QString, reader);
        QFETCH(bool, null);
        QFETCH(QString, text);
        QFETCH(QString, result);
        // Only the first row creates the database; later rows reuse it through m_readers.
        if (!m_readers) {
            m_readerFolders = std::make_unique<TempFolders>();
            m_readers = std::make_unique<FbFixture>(*m_readerFolders);
        }
        // Empties DCB so each row starts with exactly the one row it inserts below.
        m_readers->pharmacySql(QStringLiteral("DELETE FROM DCB"));
        TDM dm;
        dm.DCB.open();
        dm.DCB.append();
        dm.DCB.fieldByName(QStringLiteral("DCB")).setAsString(QStringLiteral("1"));
        // In the null rows DESCRICAO is never set, so it is stored as null rather than as empty
        // text.
        if (!null)
            dm.DCB.fieldByName(QStringLiteral("DESCRICAO")).setAsString(text);
        dm.DCB.post();
        // Closing and reopening means the value read comes back from the database, not from the
        // buffer of the post.
        dm.DCB.close();
        dm.DCB.open();
        const Field &f = dm.DCB.fieldByName(QStringLiteral("DESCRICAO"));
        // Null and empty text must stay distinct through the write and read.
        QCOMPARE(f.isNull(), null);
        QString got;
        // Only ConvertError is caught. Any other exception leaves the slot and fails the row,
        // which is how "never a foreign exception" is checked.
        try {
            if (reader == QLatin1String("asInteger"))
                got = QString::number(f.asInteger());
            else if (reader == QLatin1String("asFloat"))
                got = QString::number(f.asFloat());
            else if (reader == QLatin1String("asDecimal"))
                got = f.asDecimal().toString();
            else if (reader == QLatin1String("asDate"))
                got = f.asDate().toString(QStringLiteral("dd/MM/yyyy"));
            else if (reader == QLatin1String("asTime"))
                got = f.asTime().toString(QStringLiteral("hh:mm:ss"));
            else
                got = f.asDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        } catch (const ConvertError &e) {
            // The message replaces the value read, so one comparison covers both outcomes.
            got = e.message();
        }
        QCOMPARE(got, result);
    }
    // QtTest calls this once after the last test, even though it is declared among the tests.
    void cleanupTestCase()
    {
        // The fixture is reset before its folders, since it was built on them.
        m_readers.reset();
        m_readerFolders.reset();
    }

    // DECIMAL(15,2), DECIMAL(15,8), doubles and padded fixed-length text survive a
    // write-back that finds the row by all its old values.
    void exactValuesFindTheRowByAllColumns_data()
    {
        QTest::addColumn<QString>("valor");        // COMPEDID.VALOR decimal(15,8)
        QTest::addColumn<QString>("custo");        // COMPEDID.CUSTO decimal(15,2)
        QTest::addColumn<double>("qde");           // COMPEDID.QDE double
        // Edge values: 9999999.99999999 fills all 15 digits of decimal(15,8), and 9999999999999.99
        // fills decimal(15,2). 0.1 and 1/3 have no exact binary form, so they test that the double
        // survives unchanged.
        QTest::newRow("large") << "9999999.99999999" << "9999999999999.99" << 0.1;
        QTest::newRow("negative") << "-1234567.12345678" << "-0.01" << 1.0 / 3.0;
        // 0.00000001 is the smallest positive value at scale 8, and 2.5e-9 is a very small double.
        QTest::newRow("small") << "0.00000001" << "0.10" << 2.5e-9;
        QTest::newRow("zero") << "0.00000000" << "0.00" << 0.0;
    }
    void exactValuesFindTheRowByAllColumns()
    {
        QFETCH(QString, valor);
        QFETCH(QString, custo);
        QFETCH(double, qde);
        TempFolders folders;
        FbFixture db(folders);
        TDM dm;
        // A row written through the dataset...
        dm.sqldsCompedid.setCommandText(QStringLiteral("Select ") + Campos_COMPEDID + QStringLiteral(" from COMPEDID"));
        dm.cdsCompedid.open();
        dm.cdsCompedid.append();
        dm.cdsCompedid.fieldByName(QStringLiteral("ESTACAO")).setAsString(QStringLiteral("01"));
        dm.cdsCompedid.fieldByName(QStringLiteral("NPEDIDO")).setAsInteger(1);
        dm.cdsCompedid.fieldByName(QStringLiteral("NFORMULA")).setAsInteger(1);
        // Non-ASCII text must also match in the all-column search.
        dm.cdsCompedid.fieldByName(QStringLiteral("COMPONENTE")).setAsString(QStringLiteral("AÇÚCAR"));
        dm.cdsCompedid.fieldByName(QStringLiteral("VALOR")).setAsString(valor);
        // Custo is parsed at scale 2, matching the column, so "-0.01" is held as an exact decimal.
        dm.cdsCompedid.fieldByName(QStringLiteral("CUSTO")).setAsDecimal(Decimal::fromString(custo, 2));
        dm.cdsCompedid.fieldByName(QStringLiteral("QDE")).setAsFloat(qde);
        dm.cdsCompedid.post();
        // Zero pending means the insert was sent at once and succeeded.
        QCOMPARE(dm.cdsCompedid.changeCount(), 0);
        QCOMPARE(cell(db, QStringLiteral("select VALOR from COMPEDID")), valor);
        QCOMPARE(cell(db, QStringLiteral("select CUSTO from COMPEDID")), custo);
        // Read back, VALOR keeps all eight decimals, e.g. "0.00000000", not "0".
        QCOMPARE(dm.cdsCompedid.fieldByName(QStringLiteral("VALOR")).asDecimal().toString(), valor);
        // An exact double compare: any rounding on the way through the database would fail here.
        QCOMPARE(dm.cdsCompedid.fieldByName(QStringLiteral("QDE")).asFloat(), qde);
        // ...is found again by all its values and changed.
        dm.cdsCompedid.edit();
        dm.cdsCompedid.fieldByName(QStringLiteral("GRUPO")).setAsString(QStringLiteral("MP"));
        // The update's row search uses every old value, including VALOR, CUSTO and QDE. Any drift
        // in them would find no row, and the change would stay pending.
        dm.cdsCompedid.post();
        QCOMPARE(dm.cdsCompedid.changeCount(), 0);
        QCOMPARE(cell(db, QStringLiteral("select GRUPO from COMPEDID")), QStringLiteral("MP"));

        // Fixed-length text comes back padded and still finds its row.
        db.pharmacySql(QStringLiteral("INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, PRONTO, PRECOFORMULA, VOLUMETOTAL) "
                                      "VALUES ('01', 1, 1, '', ") + custo + QStringLiteral(", 12.5)"));
        dm.sqldsPediform.setCommandText(QStringLiteral("Select ") + Campos_PEDIFORM + QStringLiteral(" from PEDIFORM"));
        dm.cdsPediform.afterScroll = nullptr;   // no order is open
        dm.cdsPediform.open();
        // The empty fixed-length text reads back padded to a blank, and that padded value must
        // still find the row below.
        QCOMPARE(dm.cdsPediform.fieldByName(QStringLiteral("PRONTO")).asString(), QStringLiteral(" "));
        QCOMPARE(dm.cdsPediform.fieldByName(QStringLiteral("PRECOFORMULA")).asDecimal().toString(), custo);
        // The number is rendered as text with a comma as decimal separator.
        QCOMPARE(dm.cdsPediform.fieldByName(QStringLiteral("VOLUMETOTAL")).asString(), QStringLiteral("12,5"));
        dm.cdsPediform.edit();
        dm.cdsPediform.fieldByName(QStringLiteral("QDE_CAPS_PRESCRITA")).setAsInteger(30);
        dm.cdsPediform.post();
        // The update found the row by all columns, including the padded PRONTO.
        QCOMPARE(dm.cdsPediform.changeCount(), 0);
        QCOMPARE(cell(db, QStringLiteral("select QDE_CAPS_PRESCRITA from PEDIFORM")), QStringLiteral("30"));
    }

    void fieldConversions()
    {
        TempFolders folders;
        FbFixture db(folders);
        // COMPONEN values that do not appear in the insert are left to the table, so LISTA reads
        // as null below.
        db.pharmacySql(QStringLiteral("INSERT INTO COMPONEN (CODIGO, COMPONENTE, VALIDADE, TEMPOMANIP, DENSIDADE) "
                                      "VALUES ('1', 'A', '2026-11-02 13:45:10', 15, 1.5)"));
        TDM dm;
        dm.SQLDS_Componen.setCommandText(QStringLiteral("select ") + Campos_COMPONEN + QStringLiteral(" from COMPONEN"));
        dm.Componen.open();
        // Timestamps render as text in day/month/year order with seconds.
        QCOMPARE(dm.Componen.fieldByName(QStringLiteral("VALIDADE")).asString(), QStringLiteral("02/11/2026 13:45:10"));
        QCOMPARE(dm.Componen.fieldByName(QStringLiteral("VALIDADE")).asDate(), QDate(2026, 11, 2));
        QCOMPARE(dm.Componen.fieldByName(QStringLiteral("TEMPOMANIP")).asString(), QStringLiteral("15"));
        QCOMPARE(dm.Componen.fieldByName(QStringLiteral("DENSIDADE")).asString(), QStringLiteral("1,5"));
        // The decimal reader renders at eight decimals, so 1.5 becomes 1.50000000.
        QCOMPARE(dm.Componen.fieldByName(QStringLiteral("DENSIDADE")).asDecimal().toString(), QStringLiteral("1.50000000"));
        QVERIFY(dm.Componen.fieldByName(QStringLiteral("LISTA")).isNull());
        // A null text field reads as an empty string, and CUSTOFIXO, not given in the insert,
        // reads as 0 as an integer.
        QCOMPARE(dm.Componen.fieldByName(QStringLiteral("LISTA")).asString(), QString());
        QCOMPARE(dm.Componen.fieldByName(QStringLiteral("CUSTOFIXO")).asInteger(), 0);
        // A null text field gives a ConvertError when read as a date or integer, as does
        // non-numeric text such as 'A'.
        QVERIFY_THROWS_EXCEPTION(ConvertError, dm.Componen.fieldByName(QStringLiteral("LISTA")).asDate());
        QVERIFY_THROWS_EXCEPTION(ConvertError, dm.Componen.fieldByName(QStringLiteral("LISTA")).asInteger());
        QVERIFY_THROWS_EXCEPTION(ConvertError, dm.Componen.fieldByName(QStringLiteral("COMPONENTE")).asInteger());
        // Not editing: setters refuse.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, dm.Componen.fieldByName(QStringLiteral("LISTA")).setAsString(QStringLiteral("B2")));
        dm.Componen.edit();
        dm.Componen.fieldByName(QStringLiteral("LISTA")).setAsString(QStringLiteral("B2 and more"));   // text(2)
        // The longer text is cut to the column's length, so "B2 and more" becomes "B2".
        QCOMPARE(dm.Componen.fieldByName(QStringLiteral("LISTA")).asString(), QStringLiteral("B2"));
        // An empty string written to the numeric TEMPOMANIP makes it null, not 0.
        dm.Componen.fieldByName(QStringLiteral("TEMPOMANIP")).setAsString(QString());
        QVERIFY(dm.Componen.fieldByName(QStringLiteral("TEMPOMANIP")).isNull());
        dm.Componen.post();
        QCOMPARE(cell(db, QStringLiteral("select LISTA from COMPONEN")), QStringLiteral("B2"));
        // The cell helper shows a stored null as "<null>".
        QCOMPARE(cell(db, QStringLiteral("select TEMPOMANIP from COMPONEN")), QStringLiteral("<null>"));
    }

    // ---- write-back and after post ---------------------------------------------
    // A post is stored at once; the rows are read again and the cursor keeps its
    // position number.
    void afterPostRereadsAndKeepsThePosition()
    {
        TempFolders folders;
        FbFixture db(folders, FbFixture::Demo);
        TDM dm;
        dm.SQLDS_DCB.setCommandText(QStringLiteral("select DCB, DESCRICAO from DCB order by DESCRICAO"));
        dm.DCB.open();
        // Positions count from 1: position 3 is the third row, rows[2] of the re-read below.
        dm.DCB.setRecNo(3);
        const QString code = dm.DCB.fieldByName(QStringLiteral("DCB")).asString();
        // Another program adds a row that sorts first.
        db.pharmacySql(QStringLiteral("INSERT INTO DCB (DCB, DESCRICAO) VALUES ('00001', 'Aaa')"));
        dm.DCB.edit();
        dm.DCB.fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("Zzz"));
        // The post stores the change at once and then reads all rows again in DESCRICAO order.
        dm.DCB.post();
        QCOMPARE(cell(db, QStringLiteral("select DESCRICAO from DCB where DCB = '") + code + QStringLiteral("'")),
                 QStringLiteral("Zzz"));
        // The position number stays 3, although the rows around it moved: 'Aaa' was added first
        // and the edited row went to the end as 'Zzz'.
        QCOMPARE(dm.DCB.recNo(), 3);
        // The five Demo rows plus the one inserted on the other connection give 6 rows.
        QCOMPARE(dm.DCB.recordCount(), 6);
        // The third row of the re-read rows.
        const QueryResult again = db.pharmacyQuery(QStringLiteral("select DCB from DCB order by DESCRICAO"));
        // The dataset shows whatever row now sits third in the re-read order, not the row it was
        // on before the post.
        QCOMPARE(dm.DCB.fieldByName(QStringLiteral("DCB")).asString(), again.rows[2][0].textValue());
        dm.DCB.first();
        QCOMPARE(dm.DCB.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("Aaa"));
        dm.DCB.last();
        QCOMPARE(dm.DCB.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("Zzz"));
    }

    // A change the database rejects stays pending; the refresh then fails.
    void rejectedChangeStaysPending()
    {
        TempFolders folders;
        FbFixture db(folders, FbFixture::Demo);
        TDM dm;
        dm.SQLDS_DCB.setCommandText(QStringLiteral("select DCB, DESCRICAO from DCB order by DCB"));
        dm.DCB.open();
        dm.DCB.append();
        // This key already exists in the Demo rows, so the insert breaks the primary key.
        dm.DCB.fieldByName(QStringLiteral("DCB")).setAsString(QStringLiteral("00733"));   // key exists
        try {
            dm.DCB.post();
            QFAIL("a duplicate key was accepted");
        } catch (const DatabaseError &e) {
            // The post sends the insert, the database refuses it, and the re-read that follows
            // fails because a change is still pending. The message starts with that refusal and
            // carries the database's primary key error.
            QVERIFY2(e.message().startsWith(QStringLiteral("Must apply updates before refreshing data\n")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("PRIMARY")), qPrintable(e.message()));
        }
        // The refused insert stays in the dataset as one pending change.
        QCOMPARE(dm.DCB.changeCount(), 1);
        // A refresh is refused while any change is pending.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, dm.DCB.refresh());
        // Discarding the pending change lets the refresh run, and the Demo table still holds its 5
        // rows.
        dm.DCB.cancelUpdates();
        dm.DCB.refresh();
        QCOMPARE(dm.DCB.recordCount(), 5);

        // A row changed by someone else is no longer found by its old values.
        db.pharmacySql(QStringLiteral("INSERT INTO DADOSGER (FIRMA, CGC) VALUES ('Velha', '1')"));
        dm.DadosGer.open();
        // The row is changed behind the open dataset, so its cached FIRMA 'Velha' no longer
        // matches the database.
        db.pharmacySql(QStringLiteral("UPDATE DADOSGER SET FIRMA = 'Outra'"));
        dm.DadosGer.edit();
        dm.DadosGer.fieldByName(QStringLiteral("MES")).setAsString(QStringLiteral("MARÇO"));
        // The update looks for the old values and finds no row, so the post throws and the change
        // stays pending.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, dm.DadosGer.post());
        QCOMPARE(dm.DadosGer.changeCount(), 1);
        // The database row is untouched: MES is still null.
        QCOMPARE(cell(db, QStringLiteral("select count(*) from DADOSGER where MES is null")), QStringLiteral("1"));
        // Closing discards the change.
        dm.DadosGer.close();
        dm.DadosGer.open();
        QCOMPARE(dm.DadosGer.fieldByName(QStringLiteral("FIRMA")).asString(), QStringLiteral("Outra"));

        // Book rows have no key: they can be added, never changed.
        dm.VELIX6.open();
        dm.VELIX6.edit();
        dm.VELIX6.fieldByName(QStringLiteral("CRM")).setAsString(QStringLiteral("1"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, dm.VELIX6.post());
        QCOMPARE(cell(db, QStringLiteral("select count(*) from VELIX6 where CRM = '1'")), QStringLiteral("0"));
    }

    // New rows posted one after the other are applied together in blocks; a
    // block the database refuses is applied row by row again, so only the
    // refused row stays pending, with its own refusal, and the others are stored.
    void newRowsInBlocksKeepTheirRefusals_data()
    {
        QTest::addColumn<int>("rows");
        // 12 rows with no duplicate, 12 with a duplicate at index 5, and 45 rows, which by the
        // row's name span several blocks, with the duplicate at the last index, 44.
        QTest::addColumn<int>("duplicate");   // position of a row with an existing key, -1: none
        QTest::newRow("one block, all stored") << 12 << -1;
        QTest::newRow("one block, one refused") << 12 << 5;
        QTest::newRow("several blocks, the last row refused") << 45 << 44;
    }
    void newRowsInBlocksKeepTheirRefusals()
    {
        QFETCH(int, rows);
        QFETCH(int, duplicate);
        TempFolders folders;
        FbFixture db(folders, FbFixture::Demo);
        TDM dm;
        dm.SQLDS_DCB.setCommandText(QStringLiteral("select DCB, DESCRICAO from DCB order by DCB"));
        dm.DCB.afterPost = nullptr;   // applied below, all at once
        dm.DCB.open();
        for (int i = 0; i < rows; ++i) {
            dm.DCB.append();
            dm.DCB.fieldByName(QStringLiteral("DCB"))
                .setAsString(i == duplicate ? QStringLiteral("00733") : QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')));
            dm.DCB.fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("NOVA %1").arg(i));
            dm.DCB.post();
        }
        // At most one row is refused, and only when a duplicate index is set.
        const int refused = duplicate < 0 ? 0 : 1;
        // applyUpdates returns how many changes were left unapplied, and exactly that many remain
        // pending.
        QCOMPARE(dm.DCB.applyUpdates(), refused);
        QCOMPARE(dm.DCB.changeCount(), refused);
        if (refused)
            QVERIFY2(dm.DCB.lastApplyError().contains(QStringLiteral("PRIMARY")), qPrintable(dm.DCB.lastApplyError()));
        else
            QVERIFY(dm.DCB.lastApplyError().isEmpty());
        // Every other row was stored. With 12 rows and one refused, the count is 11.
        QCOMPARE(cell(db, QStringLiteral("select count(*) from DCB where DCB starting with 'N'")),
                 QString::number(rows - refused));
        // Index 3 is never the duplicate index in any row, so N0003 is always stored with its own
        // text.
        QCOMPARE(cell(db, QStringLiteral("select DESCRICAO from DCB where DCB = 'N0003'")), QStringLiteral("NOVA 3"));
        QCOMPARE(cell(db, QStringLiteral("select count(*) from DCB where DESCRICAO starting with 'NOVA'")),
                 QString::number(rows - refused));
    }

    // Two identical rows of a table without key: a change that would touch both is rejected.
    void changeFindingTwoRowsIsRejected()
    {
        TempFolders folders;
        FbFixture db(folders);
        // DADOSGER gets two rows identical in every column, so an all-column search matches both.
        db.pharmacySql(QStringLiteral("INSERT INTO TABLAB VALUES ('A', '1'); INSERT INTO TABLAB VALUES ('A', '1');"
                                      "INSERT INTO DADOSGER (FIRMA) VALUES ('x'); INSERT INTO DADOSGER (FIRMA) VALUES ('x')"));
        TDM dm;
        dm.DadosGer.open();
        dm.DadosGer.edit();
        dm.DadosGer.fieldByName(QStringLiteral("FIRMA")).setAsString(QStringLiteral("y"));
        // An update that would change two rows is refused as a whole.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, dm.DadosGer.post());
        // Both rows keep 'x': nothing was changed.
        QCOMPARE(cell(db, QStringLiteral("select count(*) from DADOSGER where FIRMA = 'x'")), QStringLiteral("2"));
    }

    // Found by key only, in a table without a primary key that holds two rows of
    // one key: the change (an UPDATE or a DELETE) would touch both, so it is
    // refused, stays pending, and leaves the database as it was; the other
    // changes of the same sending are stored.
    void keyOnlyChangeFindingTwoRowsIsRefused()
    {
        TempFolders folders;
        FbFixture db(folders);
        // Without the primary key, the table can hold two rows with the same DCB.
        db.pharmacySql(QStringLiteral("ALTER TABLE DCB DROP CONSTRAINT PK_DCB"));
        db.pharmacySql(QStringLiteral("INSERT INTO DCB VALUES ('00733', 'Primeira'); INSERT INTO DCB VALUES ('00733', 'Segunda');"
                                      "INSERT INTO DCB VALUES ('00900', 'Outra')"));
        TDM dm;
        dm.SQLDS_DCB.setCommandText(QStringLiteral("select DCB, DESCRICAO from DCB order by DESCRICAO"));
        dm.DCB.open();   // Outra, Primeira, Segunda
        // Position 2 in DESCRICAO order is 'Primeira', one of the two rows with key 00733.
        dm.DCB.setRecNo(2);
        dm.DCB.edit();
        dm.DCB.fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("PRIMEIRA"));
        try {
            dm.DCB.post();   // sent at once, then the refresh fails
            QFAIL("a change of two rows was accepted");
        } catch (const DatabaseError &e) {
            // The error reports that the change would touch 2 rows.
            QVERIFY2(e.message().contains(QStringLiteral("2 rows")), qPrintable(e.message()));
        }
        // The refused change stays pending, and neither row with key 00733 was altered.
        QCOMPARE(dm.DCB.changeCount(), 1);
        const QueryResult after = db.pharmacyQuery(QStringLiteral("select DESCRICAO from DCB where DCB = '00733' order by 1"));
        QCOMPARE(int(after.rows.size()), 2);
        QCOMPARE(after.rows[0][0].textValue(), QStringLiteral("Primeira"));
        QCOMPARE(after.rows[1][0].textValue(), QStringLiteral("Segunda"));

        // One sending with a good change, the refused one and a deletion of two rows.
        dm.DCB.afterPost = nullptr;
        // The first row in DESCRICAO order is 'Outra', key 00900, which has a key of its own and
        // can be stored.
        dm.DCB.first();
        dm.DCB.edit();
        dm.DCB.fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("OUTRA"));
        dm.DCB.post();
        // The last row is 'Segunda'. Deleting it by key 00733 would also remove 'Primeira', so it
        // must be refused.
        dm.DCB.last();
        dm.DCB.deleteRecord();
        // Three pending: the refused edit from before, the edit of 00900 and the deletion.
        QCOMPARE(dm.DCB.changeCount(), 3);
        // The edit of 00900 is stored. The other two changes are refused, both stay pending, and
        // both 00733 rows survive.
        QCOMPARE(dm.DCB.applyUpdates(), 2);
        QCOMPARE(dm.DCB.changeCount(), 2);
        QCOMPARE(cell(db, QStringLiteral("select DESCRICAO from DCB where DCB = '00900'")), QStringLiteral("OUTRA"));
        QCOMPARE(cell(db, QStringLiteral("select count(*) from DCB where DCB = '00733' and DESCRICAO in ('Primeira', 'Segunda')")),
                 QStringLiteral("2"));
        // Once the key is unique again, the pending change goes through.
        db.pharmacySql(QStringLiteral("UPDATE DCB SET DCB = '00734' WHERE DESCRICAO = 'Segunda'"));
        dm.DCB.cancelUpdates();
        // After discarding and refreshing, DESCRICAO order is OUTRA, Primeira, Segunda, so
        // position 2 is 'Primeira'.
        dm.DCB.refresh();
        dm.DCB.setRecNo(2);
        QCOMPARE(dm.DCB.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("Primeira"));
        dm.DCB.edit();
        dm.DCB.fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("PRIMEIRA"));
        dm.DCB.post();
        // afterPost is still cleared, so the edit waits for this apply. It now touches one row and
        // is stored.
        QCOMPARE(dm.DCB.applyUpdates(), 0);
        QCOMPARE(cell(db, QStringLiteral("select DESCRICAO from DCB where DCB = '00733'")), QStringLiteral("PRIMEIRA"));
    }

    void deleteRecord()
    {
        TempFolders folders;
        FbFixture db(folders, FbFixture::Demo);
        TDM dm;
        dm.SQLDS_DCB.setCommandText(QStringLiteral("select DCB, DESCRICAO from DCB order by DCB"));
        dm.DCB.open();
        // Deletes the row at position 2 in DCB order. That row's key is the one counted at the
        // end.
        dm.DCB.setRecNo(2);
        dm.DCB.deleteRecord();
        // Sends the deletion and reads the rows again, leaving 4 of the 5 Demo rows.
        TDM::applyAndRefresh(dm.DCB);
        QCOMPARE(dm.DCB.recordCount(), 4);
        QCOMPARE(cell(db, QStringLiteral("select count(*) from DCB where DCB = '02317'")), QStringLiteral("0"));
    }
};

// Builds main on a non-GUI application object. The moc include is needed because this Q_OBJECT
// class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestClientDataSet)
#include "test_clientdataset.moc"
