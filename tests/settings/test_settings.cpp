/*
 * Tests reading of the settings file, a text file of fixed-width lines: a 48-character label
 * ending in a colon, a separator in column 49, and the value from column 50. Each reads row writes
 * a file into the temporary program folder, calls LeConfiguracoes, and compares any conversion
 * error and the global values it filled. Later tests cover a missing or unreadable file, where the
 * file is looked for beside the executable and in the user's configuration folder. They also cover
 * where the LOG file goes, the fixed label list, and StrToInt's integer rules.
 */
#include "access/login.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "settings/configuracoes.h"
#include "tempfolders.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <unistd.h>

using namespace velix;

namespace {

// The labels as they appear in the file, each 48 characters long and ending in ':', as labels()
// checks. They are compared byte for byte, so case and the number of dots matter.
const QByteArray IP = "IP DO SERVIDOR CENTRAL.........................:";
const QByteArray COR = "COR DE FUNDO DAS TELAS.........................:";
const QByteArray ORDEM = "ORDENAR VELIX6 POR DATA OU DCB, DATA, NUMNOTIF.:";
const QByteArray LOG = "LOG DE ATIVIDADES..............................:";
const QByteArray ESTACAO = "IP DA ESTACAO DO USUARIO.......................:";
const QByteArray BACKUP = "CAMINHO DO BACKUP MANUAL DO BD DO SISTEMA......:";
const QByteArray LAB = "LABORATORIO PADRAO.............................:";

// One line of the file: the label, the separator, the value, CR LF.
QByteArray linha(const QByteArray &rotulo, const QByteArray &valor)
{
    // The label fills columns 1 to 48 and the space fills column 49, so the value starts at column
    // 50. For example, linha(COR, "5") is 48 + 1 + 1 + 2 = 52 bytes.
    return rotulo + ' ' + valor + "\r\n";
}

// The messages for a refused setting; "%1" stands for the settings file's path.
QString corInvalida(qint64 numero, const QString &valor)
{
    // Only the line number and the refused value vary. reads() puts the settings file's path in
    // place of %1 before comparing.
    return QStringLiteral("%1, linha ") + QString::number(numero) + QStringLiteral(": a cor de fundo das telas \"") + valor
           + QStringLiteral("\" não é um número inteiro. Escreva a partir da coluna 50 a cor como número inteiro, "
                            "decimal ou hexadecimal após \"$\" (por exemplo 13222311 ou $C9C1A7).");
}

QString enderecoInvalido(qint64 numero, int codigo, int coluna)
{
    return QStringLiteral("%1, linha ") + QString::number(numero)
           + QStringLiteral(": o endereço do servidor central (IP DO SERVIDOR CENTRAL) tem um caractere de controle "
                            "(código %1) na coluna %2. Escreva a partir da coluna 50 apenas o endereço IP ou o nome "
                            "do servidor, ou deixe o valor em branco para usar o banco de dados deste computador.")
                 .arg(codigo)
                 .arg(coluna);
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void reads_data()
    {
        // There is one row per file content. ip, cor and ordem are the three globals expected
        // after the read, and when rotulo is set, valorConfiguracao(rotulo) must equal valor.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("cor");
        QTest::addColumn<QString>("ordem");
        QTest::addColumn<QString>("erro");       // the conversion error, empty when none
        QTest::addColumn<QString>("rotulo");     // one more setting to look at
        QTest::addColumn<QString>("valor");

        const QByteArray tres = linha(IP, "192.168.0.10") + linha(COR, "13222311") + linha(ORDEM, "DATA");
        QTest::newRow("three settings")
            << tres << "192.168.0.10" << 13222311 << "DATA" << "" << "" << "";
        QTest::newRow("any order")
            << linha(ORDEM, "DATA") + linha(COR, "13222311") + linha(IP, "192.168.0.10")
            << "192.168.0.10" << 13222311 << "DATA" << "" << "" << "";
        QTest::newRow("LF only")
            << QByteArray(tres).replace("\r\n", "\n") << "192.168.0.10" << 13222311 << "DATA" << "" << "" << "";
        // The last line has no line end and is still read. ORDEM is absent, so its value stays
        // empty.
        QTest::newRow("no final line end")
            << linha(COR, "5") + IP + " 10.0.0.1" << "10.0.0.1" << 5 << "" << "" << "" << "";
        // Labels are matched byte for byte, so lower-case labels are skipped without an error.
        QTest::newRow("label in lower case skipped")
            << linha(IP.toLower(), "10.0.0.1") + linha(COR.toLower(), "7") << "" << 0 << "" << "" << "" << "";
        // Dropping the dot at index 30 leaves a 47-character label that matches nothing and is
        // skipped.
        QTest::newRow("one point fewer skipped")
            << linha(QByteArray(IP).remove(30, 1), "10.0.0.1") << "" << 0 << "" << "" << "" << "";
        QTest::newRow("blanks around the colour")
            << linha(COR, "   255   ") << "" << 255 << "" << "" << "" << "";
        QTest::newRow("hexadecimal colours")
            << linha(COR, "$FF00000F") << "" << qint32(0xFF00000F) << "" << "" << "" << "";
        QTest::newRow("value from column 49 loses its first character")
            << IP + "10.0.0.1\r\n" << "0.0.0.1" << 0 << "" << "" << "" << "";
        const QByteArray ip60 = QByteArray("10.1.1.1:/").leftJustified(59, 'x') + 'Z';
        QTest::newRow("60 characters kept, the rest ignored")
            << linha(IP, ip60 + "IGNORED") << QString::fromLatin1(ip60) << 0 << "" << "" << "" << "";
        QTest::newRow("order value in lower case")
            << linha(ORDEM, "data") << "" << 0 << "data" << "" << "" << "";
        QTest::newRow("no lines at all") << QByteArray() << "" << 0 << "" << "" << "" << "";
        QTest::newRow("last line wins")
            << linha(IP, "first") + linha(COR, "1") + linha(IP, "second") + linha(COR, "2")
            << "second" << 2 << "" << "" << "" << "";
        // The second IP line has no separator and no value, and its empty value replaces "first".
        QTest::newRow("a later empty value replaces an earlier one")
            << linha(IP, "first") + IP + "\r\n" << "" << 0 << "" << "" << "" << "";
        // The leading tab is kept while the trailing blank is removed.
        QTest::newRow("tab stays part of a text value")
            << linha(LAB, "\tMatriz ") << "" << 0 << "" << "" << QString::fromLatin1(LAB) << "\tMatriz";
        // The literal is split after \xE1 so that the following c is not read as another hex digit
        // of the escape. The bytes are expected to come out as the Windows-1252 characters shown.
        QTest::newRow("Windows-1252 value")
            << linha(LAB, "Farm\xE1" "cia S\xE3o Jo\xE3o") << "" << 0 << "" << "" << QString::fromLatin1(LAB)
            << QStringLiteral("Farmácia São João");
        // Each setting has its own limit: 30 characters for ordinary text, 40 for the station
        // address and 3 for the activity log, while the backup path keeps all 60 columns.
        QTest::newRow("ordinary text cut to 30")
            << linha(LAB, QByteArray(45, 'L')) << "" << 0 << "" << "" << QString::fromLatin1(LAB)
            << QString(30, QLatin1Char('L'));
        QTest::newRow("station address cut to 40")
            << linha(ESTACAO, QByteArray(45, '4')) << "" << 0 << "" << "" << QString::fromLatin1(ESTACAO)
            << QString(40, QLatin1Char('4'));
        QTest::newRow("activity log cut to 3")
            << linha(LOG, "SIMSIM") << "" << 0 << "" << "" << QString::fromLatin1(LOG) << "SIM";
        QTest::newRow("backup path any length")
            << linha(BACKUP, QByteArray(60, 'p')) << "" << 0 << "" << "" << QString::fromLatin1(BACKUP)
            << QString(60, QLatin1Char('p'));
        // Blank lines, a comment, a short line of dots, 200 0xFF bytes, a partial label and a
        // label preceded by a tab all pass without error. Only the colour line counts, so the IP
        // line that begins with a tab is not read.
        QTest::newRow("odd lines skipped")
            << QByteArray("\r\n\r\n; comment\r\n") + QByteArray(47, '.') + "\r\n" + QByteArray(200, '\xFF') + "\n"
                   + linha(COR, "9") + "IP DO SERVIDOR\r\n" + QByteArray("\t") + linha(IP, "tabbed")
            << "" << 9 << "" << "" << "" << "";
        QTest::newRow("bad colour stops reading")
            << linha(IP, "before") + linha(COR, "12a") + linha(ORDEM, "DATA")
            << "before" << 0 << "" << corInvalida(2, "12a") << "" << "";
        QTest::newRow("empty colour is not an integer")
            << linha(COR, "") << "" << 0 << "" << corInvalida(1, "") << "" << "";
        QTest::newRow("label only, no value")
            << COR + "\r\n" << "" << 0 << "" << corInvalida(1, "") << "" << "";
        // A tab is not a blank here: it stays in the value, and the message shows it as [código
        // 9].
        QTest::newRow("tab before the colour")
            << linha(COR, "\t255") << "" << 0 << "" << corInvalida(1, "[código 9]255") << "" << "";
        // Ten million empty CR LF lines, 20 MB, are passed over, and the three settings after them
        // are still read.
        QTest::newRow("ten million empty lines, then the settings")
            << QByteArray("\r\n").repeated(10'000'000) + tres << "192.168.0.10" << 13222311 << "DATA" << "" << "" << "";
        QTest::newRow("a line of 8 MB counts for its first 109 columns")
            << linha(IP, "10.0.0.1" + QByteArray(8 << 20, ' ') + "end") + linha(COR, "5")
            << "10.0.0.1" << 5 << "" << "" << "" << "";
        QTest::newRow("lines counted past a million and a long line")
            << QByteArray("\n").repeated(1'000'000) + QByteArray(1 << 20, 'x') + "\r\n" + linha(COR, "azul")
            << "" << 0 << "" << corInvalida(1'000'002, "azul") << "" << "";
        // A NUL in the server address is refused as code 0 at column 50. The read stops before the
        // colour line, so the colour stays 0.
        QTest::newRow("server address of two NULs")
            << linha(IP, QByteArray("\0\0", 2)) + linha(COR, "5") << "" << 0 << "" << enderecoInvalido(1, 0, 50)
            << "" << "";
        QTest::newRow("tab after the server address: the earlier address stays")
            << linha(IP, "10.0.0.1") + linha(COR, "5") + linha(IP, "10.0.0.2\t") << "10.0.0.1" << 5 << ""
            << enderecoInvalido(3, 9, 58) << QString::fromLatin1(IP) << "10.0.0.1";
        // The 60-character value runs to column 109, so the two NULs in columns 110 and 111 are
        // never read.
        QTest::newRow("a NUL past column 109 counts for nothing")
            << IP + ' ' + QByteArray("10.0.0.1").leftJustified(60, ' ') + QByteArray("\0\0", 2) + "\r\n"
            << "10.0.0.1" << 0 << "" << "" << "" << "";
    }

    void reads()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, ip);
        QFETCH(int, cor);
        QFETCH(QString, ordem);
        QFETCH(QString, erro);
        QFETCH(QString, rotulo);
        QFETCH(QString, valor);

        // The settings file goes into the temporary program folder, which missingFile shows is the
        // first place arquivoConfiguracoes names.
        test::TempFolders t;
        t.writeFile(QStringLiteral("program/KORVANTE.INI"), file);
        // The expected message's %1 becomes the settings file's path, matching the text the error
        // carries.
        if (!erro.isEmpty())
            erro = erro.arg(arquivoConfiguracoes());
        QString raised;
        // Only ConvertError is caught, so any other exception fails the row.
        try {
            LeConfiguracoes();
        } catch (const ConvertError &e) {
            raised = e.message();
        }
        QCOMPARE(raised, erro);
        QCOMPARE(IPServidorCentral, ip);
        QCOMPARE(CorFundoTelas, cor);
        QCOMPARE(OrdemVelix6, ordem);
        if (!rotulo.isEmpty())
            QCOMPARE(valorConfiguracao(rotulo), valor);
    }

    // A second read of an empty file clears the values left by the first. Every read starts from
    // empty strings and 0, not from the previous read's values.
    void startsFromInitialValues()
    {
        test::TempFolders t;
        t.writeFile(QStringLiteral("program/KORVANTE.INI"), linha(IP, "a") + linha(COR, "3") + linha(ORDEM, "DATA"));
        LeConfiguracoes();
        t.writeFile(QStringLiteral("program/KORVANTE.INI"), QByteArray());
        LeConfiguracoes();
        QCOMPARE(IPServidorCentral, QString());
        QCOMPARE(CorFundoTelas, 0);
        QCOMPARE(OrdemVelix6, QString());
    }

    void missingFile()
    {
        test::TempFolders t;
        // With no settings file anywhere, the path named is the one beside the executable, and the
        // message says how to create it.
        QCOMPARE(arquivoConfiguracoes(), t.program() + QStringLiteral("/KORVANTE.INI"));
        try {
            LeConfiguracoes();
            QFAIL("no error for a missing file");
        } catch (const ArquivoConfiguracoesAusente &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Arquivo KORVANTE.INI não encontrado. Execute o programa Instalio.exe para criá-lo."));
        }
    }

    // The message's details: both places looked at and the commands that
    // create the file.
    void missingFileDetails()
    {
        test::TempFolders t;
        try {
            LeConfiguracoes();
            QFAIL("no error for a missing file");
        } catch (const ArquivoConfiguracoesAusente &e) {
            // The details must name both places looked at, the file beside the executable and the
            // one in the user's configuration folder, and the two commands quoted.
            const QString d = e.details();
            QVERIFY2(d.contains(t.program() + QStringLiteral("/KORVANTE.INI")), qPrintable(d));
            QVERIFY2(d.contains(userConfigDir() + QStringLiteral("KORVANTE.INI")), qPrintable(d));
            QVERIFY2(d.contains(QStringLiteral("velix6-estacao --servidor ")), qPrintable(d));
            QVERIFY2(d.contains(QStringLiteral("velix6-demo")), qPrintable(d));
        }
    }

    // An installed program's folder is not the user's: the settings file may
    // stand in the user's configuration folder and the LOG folder goes to the
    // user's data folder. One beside the executable still comes first.
    void userFolders()
    {
        // Points XDG_CONFIG_HOME and XDG_DATA_HOME into the temporary folder. The scope guard puts
        // back the old values and the program folder on every exit, failed checks included.
        test::TempFolders t;
        QVERIFY(QDir().mkpath(t.program()));
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(t.base() + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(t.base() + QStringLiteral("/data")));
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_CONFIG_HOME", oldConfig);
            qputenv("XDG_DATA_HOME", oldData);
            setProgramDir(t.program());
        });
        // Both folders are the XDG folder plus the program's own subfolder, with a trailing slash.
        QCOMPARE(userConfigDir(), t.base() + QStringLiteral("/config/korvante/"));
        QCOMPARE(userDataDir(), t.base() + QStringLiteral("/data/korvante/"));

        // Neither file: the message names the file beside the executable.
        QCOMPARE(arquivoConfiguracoes(), t.program() + QStringLiteral("/KORVANTE.INI"));
        QVERIFY_THROWS_EXCEPTION(ArquivoConfiguracoesAusente, LeConfiguracoes());

        // Only the configuration folder's file exists, so it is the one named and read.
        t.writeFile(QStringLiteral("config/korvante/KORVANTE.INI"), linha(IP, "10.0.0.2"));
        QCOMPARE(arquivoConfiguracoes(), t.base() + QStringLiteral("/config/korvante/KORVANTE.INI"));
        LeConfiguracoes();
        QCOMPARE(IPServidorCentral, QStringLiteral("10.0.0.2"));

        // A file beside the executable then takes precedence over the configuration folder's file.
        t.writeFile(QStringLiteral("program/KORVANTE.INI"), linha(IP, "10.0.0.1"));
        LeConfiguracoes();
        QCOMPARE(IPServidorCentral, QStringLiteral("10.0.0.1"));

        // A folder of that name beside the executable is reported, not passed over.
        QVERIFY(QFile::remove(t.program() + QStringLiteral("/KORVANTE.INI")));
        // A directory with the settings file's name makes the read raise FileError rather than
        // fall back to the configuration folder's file.
        QVERIFY(QDir().mkpath(t.program() + QStringLiteral("/KORVANTE.INI")));
        QVERIFY_THROWS_EXCEPTION(FileError, LeConfiguracoes());

        // The LOG folder: beside a writable program folder, else in the data folder.
        const QString dia = QDate::currentDate().toString(QStringLiteral("MMdd"));
        QCOMPARE(preparaArquivoLog(), t.program() + QStringLiteral("/LOG/LOG") + dia + QStringLiteral(".TXT"));
        QVERIFY(!QDir(t.base() + QStringLiteral("/data")).exists());
        // A program folder that does not exist sends the log to the data folder, which is created,
        // while the missing program folder is not created.
        setProgramDir(t.base() + QStringLiteral("/gone"));   // no folder there at all
        QCOMPARE(preparaArquivoLog(), t.base() + QStringLiteral("/data/korvante/LOG/LOG") + dia + QStringLiteral(".TXT"));
        QVERIFY(QDir(t.base() + QStringLiteral("/data/korvante/LOG")).exists());
        QVERIFY(!QDir(t.base() + QStringLiteral("/gone")).exists());
        // Mode bits do not restrict root, so the read-only case is tried only for other users.
        if (geteuid() != 0) {   // root may write anywhere
            setProgramDir(t.program());
            QVERIFY(QFile::setPermissions(t.program(), QFile::ReadOwner | QFile::ExeOwner));
            const QString log = preparaArquivoLog();
            // Write permission is given back before the comparison, so a failing check does not
            // leave the folder unwritable for cleanup.
            QVERIFY(QFile::setPermissions(t.program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QCOMPARE(log, t.base() + QStringLiteral("/data/korvante/LOG/LOG") + dia + QStringLiteral(".TXT"));
        }
    }

    // A directory in place of the settings file cannot be read as a file and raises FileError.
    void unreadableFile()
    {
        test::TempFolders t;
        QVERIFY(QDir().mkpath(t.program() + QStringLiteral("/KORVANTE.INI")));
        QVERIFY_THROWS_EXCEPTION(FileError, LeConfiguracoes());
    }

    void labels()
    {
        // The list holds 135 distinct labels, each 48 characters long and ending in ':', with the
        // server address first and the ORDEM label last.
        const QStringList &r = rotulosConfiguracao();
        QCOMPARE(r.size(), 135);
        QCOMPARE(r.first(), QString::fromLatin1(IP));
        QCOMPARE(r.last(), QString::fromLatin1(ORDEM));
        for (const QString &l : r) {
            QCOMPARE(l.size(), 48);
            QVERIFY2(l.endsWith(QLatin1Char(':')), qPrintable(l));
            QCOMPARE(r.count(l), 1);
        }
    }

    void strToInt_data()
    {
        // Accepted: decimal with an optional sign, and hex after $, 0x or 0X, within the 32-bit
        // int range. "$FF00000F" is read as 32 bits, so it equals the negative qint32 of
        // 0xFF00000F, and "-$10" is -16.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << "13222311" << true << 13222311;
        QTest::newRow("negative") << "-12" << true << -12;
        QTest::newRow("plus") << "+12" << true << 12;
        QTest::newRow("dollar hex") << "$C9C1A7" << true << 0xC9C1A7;
        QTest::newRow("0x hex") << "0x1f" << true << 31;
        QTest::newRow("0X hex") << "0X1F" << true << 31;
        QTest::newRow("system colour") << "$FF00000F" << true << qint32(0xFF00000F);
        QTest::newRow("negative hex") << "-$10" << true << -16;
        QTest::newRow("smallest") << "-2147483648" << true << std::numeric_limits<int>::min();
        QTest::newRow("largest") << "2147483647" << true << std::numeric_limits<int>::max();
        // 2147483648 is one past the largest int and $100000000 needs 33 bits, so both are
        // refused. Empty text, a lone sign or $, an inner blank, hex without a prefix and a
        // non-ASCII digit are refused as well.
        QTest::newRow("too large") << "2147483648" << false << 0;
        QTest::newRow("nine hex digits") << "$100000000" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("dollar only") << "$" << false << 0;
        QTest::newRow("inner blank") << "1 2" << false << 0;
        QTest::newRow("hex without prefix") << "FF" << false << 0;
        QTest::newRow("Arabic-Indic digit") << QStringLiteral("1\u0663") << false << 0;
    }

    void strToInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        // Valid rows compare the value. Invalid rows must raise ConvertError, with the text quoted
        // in the message and EConvertError as the class name.
        if (valid) {
            QCOMPARE(StrToInt(text), value);
            return;
        }
        try {
            StrToInt(text);
            QFAIL("accepted");
        } catch (const ConvertError &e) {
            QCOMPARE(e.message(), QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"));
            QCOMPARE(e.className(), QStringLiteral("EConvertError"));
        }
    }
};

// The tests use no widgets, so the test main creates only a QCoreApplication.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
