/*
 * Tests the login check ValidaUsuario and the workstation choice SelecionaEstacao against an
 * embedded pharmacy database with the interface module. Each test works through a FakeLoginView,
 * whose fields hold the typed name and password and record focus, title, acceptance and closing. A
 * RecordingModal collects the message boxes and errors raised meanwhile. init rewrites USUARIOS,
 * ESTACOES and DADOSGER and clears the login globals before every test, so each case sees the same
 * rows and only its own effects. Other tests cover the log folder, duplicate stations, a user
 * without a station, and that logging in never changes the tables.
 */
#include "access/UChKProt.h"
#include "access/estacao.h"
#include "access/login.h"
#include "data/tabelas.h"
#include "data/udm.h"
#include "data/udm2.h"
#include "platform/programa.h"
#include "recordingmodal.h"
#include "fbfixture.h"
#include "fakeloginview.h"
#include "pharmacyfixture.h"
#include "tempfolders.h"

#include <QDate>
#include <QDir>
#include <QtTest>

#include <memory>

using namespace velix;

namespace {

// Fourteen digits, stored both in every ESTACOES row and as DADOSGER.CGC, so an accepted login is
// expected to leave CNPJLoja equal to it.
const QString Cnpj = QStringLiteral("12345678000195");

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<test::EmbeddedPharmacy> f;

    // Runs a multi-statement script on the pharmacy database.
    void sql(const QString &text) { f->db.pharmacySql(text); }

    // Users: DEMO/1234 (access granted), CURTO (ACESSO too short), ERRADO
    // (wrong 14th character), VAZIO (empty password), JOÃO/1 (accented name).
    void resetUsers()
    {
        // Name and password go through CodificaTexto before being stored, while ACESSO is stored
        // as given.
        const auto user = [](const QString &nome, const QString &senha, const QString &acesso) {
            return QStringLiteral("INSERT INTO USUARIOS (USUARIO, SENHA, ACESSO) VALUES ('%1', '%2', '%3');\n")
                .arg(CodificaTexto(nome), CodificaTexto(senha), acesso);
        };
        // Clearing the three tables first makes the rows below the only ones, whatever an earlier
        // test inserted.
        QString s = QStringLiteral("DELETE FROM USUARIOS;\nDELETE FROM ESTACOES;\nDELETE FROM DADOSGER;\n");
        s += user(QStringLiteral("DEMO"), QStringLiteral("1234"), QString(20, QLatin1Char('S')));
        // Thirteen characters, so there is no 14th access character; this is the too-short case.
        s += user(QStringLiteral("CURTO"), QStringLiteral("1"), QStringLiteral("RRRRRRRRRRRRR"));
        s += user(QStringLiteral("ERRADO"), QStringLiteral("1"), QString(20, QLatin1Char('S')));
        s += user(QStringLiteral("VAZIO"), QString(), QString(20, QLatin1Char('e')));
        s += user(QStringLiteral("JOÃO"), QStringLiteral("1"), QString(20, QLatin1Char('Y')));
        s += user(QStringLiteral("O'NEIL"), QStringLiteral("1"), QString(20, QLatin1Char('^')));
        // Station 01 belongs to demo in lower case, and the accepted cases expect DEMO to get it,
        // so the station lookup ignores the user's case.
        s += QStringLiteral("INSERT INTO ESTACOES (ESTACAO, DATBASNAM, USUARIO, CNPJ) VALUES ('01', 'interfac01', 'demo', '%1');\n").arg(Cnpj);
        // Every other user gets station 02; O''NEIL is the doubled apostrophe SQL needs inside a
        // quoted literal.
        for (const char *u : {"CURTO", "ERRADO", "VAZIO", "JOÃO", "O''NEIL"})
            s += QStringLiteral("INSERT INTO ESTACOES (ESTACAO, DATBASNAM, USUARIO, CNPJ) VALUES ('02', 'interfac02', '%1', '%2');\n")
                     .arg(QString::fromUtf8(u), Cnpj);
        // One general-data row, which an accepted login must leave open holding exactly this row.
        s += QStringLiteral("INSERT INTO DADOSGER (CGC, FIRMA, MES, EXERCICIO) VALUES ('%1', 'Farmácia Modelo', 'NOVEMBRO', '2026');\n").arg(Cnpj);
        sql(s);
    }

private slots:
    void initTestCase()
    {
        // Called before the fixture is built; the interface module gives the fixture dm2, whose
        // connection the tests inspect.
        AssignColumnLists();
        f = std::make_unique<test::EmbeddedPharmacy>(test::EmbeddedPharmacy::Options{.interfaceModule = true});
        QVERIFY(f->folders.isValid());
    }

    void init()
    {
        resetUsers();
        // A value no case logs in as, so a refused login can be seen to leave NomeUsuario
        // untouched.
        NomeUsuario = QStringLiteral("root");
        CNPJLoja.clear();
        EstacaoAtual.clear();
        AcessoUsuario.clear();
        // Closed so the DadosGer checks see only what the current login opened.
        f->dm.DadosGer.close();
    }

    void cleanupTestCase()
    {
        // Destroys the database fixture before the test application ends.
        f.reset();
    }

    void refused_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("message");
        // Object name of the field the login must give focus to after the refusal.
        QTest::addColumn<QString>("focus");
        const QString naoAutorizado = QStringLiteral("Usuário %1 não autorizado");
        QTest::newRow("empty name") << QString() << QStringLiteral("1234")
                                    << QStringLiteral("Não foi informado o Nome do Usuário.") << "EditNome";
        // The message keeps the blanks as typed, so a name of blanks is refused as an unknown
        // user, not as an empty name.
        QTest::newRow("name of blanks") << QStringLiteral("   ") << QStringLiteral("1234")
                                        << naoAutorizado.arg(QStringLiteral("   ")) << "EditNome";
        QTest::newRow("unknown user") << QStringLiteral("fulano") << QStringLiteral("1234")
                                      << naoAutorizado.arg(QStringLiteral("fulano")) << "EditNome";
        QTest::newRow("wrong password") << QStringLiteral("DEMO") << QStringLiteral("4321")
                                        << QStringLiteral("Senha incorreta. Tente novamente.") << "EditSenhaU";
        QTest::newRow("empty password for a user who has one")
            << QStringLiteral("DEMO") << QString() << QStringLiteral("Senha incorreta. Tente novamente.") << "EditSenhaU";
        // Over-long names and passwords must be refused with the ordinary messages and no database
        // error, which refused checks through seam.errors.
        QTest::newRow("name of 16 letters") << QStringLiteral("DEMODEMODEMODEMO") << QStringLiteral("1234")
                                            << naoAutorizado.arg(QStringLiteral("DEMODEMODEMODEMO")) << "EditNome";
        const QString longo(400, QLatin1Char('x'));
        QTest::newRow("name of 400 characters") << longo << QStringLiteral("1234") << naoAutorizado.arg(longo) << "EditNome";
        QTest::newRow("password of 500 characters") << QStringLiteral("DEMO") << QString(500, QLatin1Char('1'))
                                                    << QStringLiteral("Senha incorreta. Tente novamente.") << "EditSenhaU";
        QTest::newRow("password of 7 characters") << QStringLiteral("DEMO") << QStringLiteral("1234567")
                                                  << QStringLiteral("Senha incorreta. Tente novamente.") << "EditSenhaU";
        // A name full of quotes and SQL text must match no user and raise no error.
        QTest::newRow("apostrophe in the name") << QStringLiteral("d'avila' or ''='") << QStringLiteral("1")
                                                << naoAutorizado.arg(QStringLiteral("d'avila' or ''='")) << "EditNome";
        QTest::newRow("access value too short") << QStringLiteral("CURTO") << QStringLiteral("1")
                                                << naoAutorizado.arg(QStringLiteral("CURTO")) << "EditNome";
        QTest::newRow("wrong 14th access character") << QStringLiteral("ERRADO") << QStringLiteral("1")
                                                     << naoAutorizado.arg(QStringLiteral("ERRADO")) << "EditNome";
        // JOÃO is stored in upper case, but typing joão does not reach it, because the accented
        // letter stays lower case.
        QTest::newRow("accented letters are not upper-cased") << QStringLiteral("joão") << QStringLiteral("1")
                                                              << naoAutorizado.arg(QStringLiteral("joão")) << "EditNome";
    }
    // Besides the message and focus, a refusal must change nothing: the panel is neither accepted
    // nor closed, the name field keeps what was typed, and the globals and both datasets stay as
    // init left them.
    void refused()
    {
        QFETCH(QString, nome);
        QFETCH(QString, senha);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        test::RecordingModal seam;
        test::FakeLoginView panel;
        panel.nomeText = nome;
        panel.senhaText = senha;

        QVERIFY(!ValidaUsuario(panel));

        QCOMPARE(seam.messages, QStringList{message});
        QCOMPARE(panel.focus, focus);
        QVERIFY(!panel.accepted);
        QVERIFY(!panel.closed);
        QCOMPARE(panel.nomeText, nome);
        QCOMPARE(NomeUsuario, QStringLiteral("root"));
        QVERIFY(CNPJLoja.isEmpty());
        QVERIFY(!f->dm.Usuarios.isOpen());
        QVERIFY(!f->dm.DadosGer.isOpen());
        QVERIFY(seam.errors.isEmpty());
    }

    void accepted_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("senha");
        // usuario is the stored name the login should adopt, estacao the station assigned to it.
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("estacao");
        QTest::newRow("demo") << QStringLiteral("DEMO") << QStringLiteral("1234") << QStringLiteral("DEMO") << "01";
        QTest::newRow("typed in lower case") << QStringLiteral("demo") << QStringLiteral("1234") << QStringLiteral("DEMO") << "01";
        // An empty typed password matches an empty stored one.
        QTest::newRow("empty stored password") << QStringLiteral("vazio") << QString() << QStringLiteral("VAZIO") << "02";
        QTest::newRow("accented name") << QStringLiteral("JOÃO") << QStringLiteral("1") << QStringLiteral("JOÃO") << "02";
        // o'neil is upper-cased to O'NEIL and found despite the apostrophe.
        QTest::newRow("apostrophe in a real name") << QStringLiteral("o'neil") << QStringLiteral("1") << QStringLiteral("O'NEIL") << "02";
    }
    void accepted()
    {
        QFETCH(QString, nome);
        QFETCH(QString, senha);
        QFETCH(QString, usuario);
        QFETCH(QString, estacao);
        test::RecordingModal seam;
        test::FakeLoginView panel;
        panel.nomeText = nome;
        panel.senhaText = senha;

        QVERIFY(ValidaUsuario(panel));

        QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.join(QLatin1Char('\n'))));
        QVERIFY(seam.errors.isEmpty());
        QVERIFY(panel.accepted);
        QVERIFY(!panel.closed);
        QCOMPARE(NomeUsuario, usuario);
        QCOMPARE(panel.nomeText, usuario);   // the workstation selection puts the name back
        QCOMPARE(EstacaoAtual, estacao);
        QCOMPARE(CNPJLoja, Cnpj);
        // Each accepted user's ACESSO is 20 characters, and the whole value is kept.
        QCOMPARE(AcessoUsuario.size(), 20);
        // The window title comes from tituloEstacao with the same user, station and CNPJ the login
        // chose.
        QCOMPARE(panel.title, tituloEstacao(usuario, estacao, Cnpj));
        QVERIFY(!f->dm.Usuarios.isOpen());
        QVERIFY(f->dm.DadosGer.isOpen());
        QCOMPARE(f->dm.DadosGer.recordCount(), 1);
        QCOMPARE(f->dm.DadosGer.fieldByName(QStringLiteral("FIRMA")).asString(), QStringLiteral("Farmácia Modelo"));
        // The interface connection now points into the chosen station's folder under the fixture
        // root, e.g. interfac01 for station 01.
        QCOMPARE(f->dm2->SQLConnection1.database(),
                 f->folders.root() + QStringLiteral("/interfac") + estacao + QStringLiteral("/korvante.bd"));
    }

    // A panel with no name is refused, yet the LOG folder beside the program is created; the log
    // file's name is set even though nothing is written to it.
    void logFolderBesideTheExecutable()
    {
        test::RecordingModal seam;
        test::FakeLoginView panel;
        QVERIFY(!ValidaUsuario(panel));   // even a refused attempt creates it
        QVERIFY(QDir(f->folders.program() + QStringLiteral("/LOG")).exists());
        // LOG, then month and day as MMdd, then .TXT, so one name per day of the year.
        QCOMPARE(ArquivoLog, f->folders.program() + QStringLiteral("/LOG/LOG") + QDate::currentDate().toString(QStringLiteral("MMdd"))
                                 + QStringLiteral(".TXT"));
        QVERIFY(!QFile::exists(ArquivoLog));
        // A second refusal with the folder already present must raise no error.
        QVERIFY(!ValidaUsuario(panel));   // and an existing folder is no error
        QCOMPARE(seam.errors.size(), 0);
    }

    void workstation_data()
    {
        QTest::addColumn<QString>("rows");        // INSERTs into ESTACOES
        QTest::addColumn<QString>("datbasnam");
        QTest::addColumn<QString>("estacao");
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("title");
        // Message boxes expected, in order.
        QTest::addColumn<QStringList>("messages");
        // Carriage return, the line break the configuration message uses.
        const QString cr(QChar(13));
        const QString semEstacao = QStringLiteral(
            "Não foi possível selecionar uma área de trabalho para o usuário \"ANA\". \r\rCausas prováveis: \r\r"
            "  1) Na tabela \"Estacoes.db\" não foi incluída uma estação para o usuário \"ANA\".\r"
            "     Obs: Criar também a área de trabalho física (pasta C:\\Korvante\\InterfacXX) para este usuário.\r"
            "  --> Favor contactar o suporte técnico da KVT SISTEMAS <--");
        // Builds one ESTACOES row in use; a null station becomes an empty string, and a null
        // DATBASNAM or CNPJ becomes SQL NULL.
        const auto row = [](const char *estacao, const char *datbasnam, const char *usuario, const char *cnpj) {
            return QStringLiteral("INSERT INTO ESTACOES (ESTACAO, DATBASNAM, USUARIO, CNPJ, EMUSO) VALUES (%1, %2, %3, %4, 'S');\n")
                .arg(estacao ? QStringLiteral("'%1'").arg(QLatin1String(estacao)) : QStringLiteral("''"),
                     datbasnam ? QStringLiteral("'%1'").arg(QLatin1String(datbasnam)) : QStringLiteral("NULL"),
                     QStringLiteral("'%1'").arg(QLatin1String(usuario)),
                     cnpj ? QStringLiteral("'%1'").arg(QLatin1String(cnpj)) : QStringLiteral("NULL"));
        };
        // The CNPJ is shown masked: 11222333000144 becomes 11.222.333/0001-44.
        QTest::newRow("one row in use") << row("07", "interfac07", "ANA", "11222333000144") << "interfac07" << "07"
                                        << "11222333000144"
                                        << "  VELIX6  -  Usuário: \"ANA\"   Estação: 07  Loja: 11.222.333/0001-44" << QStringList();
        // A user stored as aNa is found for ANA, and the title shows the name as NomeUsuario holds
        // it.
        QTest::newRow("mixed-case user") << row("07", "x", "aNa", "11222333000144") << "x" << "07" << "11222333000144"
                                         << "  VELIX6  -  Usuário: \"ANA\"   Estação: 07  Loja: 11.222.333/0001-44" << QStringList();
        // Only the first two characters of the station are kept: 123 becomes 12, and the database
        // path uses 12 too.
        QTest::newRow("station of three characters") << row("123", "x", "ana", "11222333000144") << "x" << "12"
                                                      << "11222333000144"
                                                      << "  VELIX6  -  Usuário: \"ANA\"   Estação: 12  Loja: 11.222.333/0001-44"
                                                      << QStringList();
        // The mask takes the digits there are: 1122233 gives 11, 222 and 33, and nothing after the
        // slash or the dash.
        QTest::newRow("short CNPJ") << row("07", "x", "ana", "1122233") << "x" << "07" << "1122233"
                                    << "  VELIX6  -  Usuário: \"ANA\"   Estação: 07  Loja: 11.222.33/-" << QStringList();
        // A missing CNPJ is reported in a message, but the station is still chosen, its DATBASNAM
        // returned and the title set with an empty mask.
        QTest::newRow("no CNPJ") << row("07", "x", "ana", nullptr) << "x" << "07" << ""
                                 << "  VELIX6  -  Usuário: \"ANA\"   Estação: 07  Loja: ../-"
                                 << QStringList{QStringLiteral("Erro na configuração da tabela ESTACOES:") + cr
                                                + QStringLiteral("O campo CNPJ tabela ESTACOES não foi preenchido para o a estação 07")};
        // A null DATBASNAM returns an empty string, yet the station, title and interface
        // connection are still set.
        QTest::newRow("no DATBASNAM") << row("07", nullptr, "ana", "11222333000144") << "" << "07" << "11222333000144"
                                      << "  VELIX6  -  Usuário: \"ANA\"   Estação: 07  Loja: 11.222.333/0001-44" << QStringList();
        // anabela does not match ANA, so nothing is selected: empty results, one message, and the
        // connection unchanged.
        QTest::newRow("no row for the user") << row("07", "x", "anabela", "11222333000144") << "" << "" << "" << ""
                                             << QStringList{semEstacao};
        QTest::newRow("no row at all") << QString() << "" << "" << "" << "" << QStringList{semEstacao};
    }
    // Calls SelecionaEstacao directly with NomeUsuario set, without going through the password
    // check.
    void workstation()
    {
        QFETCH(QString, rows);
        QFETCH(QString, datbasnam);
        QFETCH(QString, estacao);
        QFETCH(QString, cnpj);
        QFETCH(QString, title);
        QFETCH(QStringList, messages);
        sql(QStringLiteral("DELETE FROM ESTACOES;\n") + rows);
        test::RecordingModal seam;
        test::FakeLoginView panel;
        NomeUsuario = QStringLiteral("ANA");
        const QString before = f->dm2->SQLConnection1.database();

        QCOMPARE(SelecionaEstacao(panel), datbasnam);

        QCOMPARE(seam.messages, messages);
        QCOMPARE(panel.nomeText, QStringLiteral("ANA"));
        QCOMPARE(EstacaoAtual, estacao);
        QCOMPARE(CNPJLoja, cnpj);
        QCOMPARE(panel.title, title);
        // The Estacoes dataset must be closed again after the selection.
        QVERIFY(!f->dm.Estacoes.isOpen());
        // An empty expected title marks the cases where no station was chosen and the interface
        // connection must not move.
        if (title.isEmpty())
            QCOMPARE(f->dm2->SQLConnection1.database(), before);
        else
            QCOMPARE(f->dm2->SQLConnection1.database(),
                     f->folders.root() + QStringLiteral("/interfac") + estacao + QStringLiteral("/korvante.bd"));
    }

    // Two rows for the same user, differing in case.
    void twoRowsTakeTheFirstTheDatabaseGives()
    {
        sql(QStringLiteral("DELETE FROM ESTACOES;\n"
                                     "INSERT INTO ESTACOES (ESTACAO, DATBASNAM, USUARIO, CNPJ) VALUES ('05', 'a', 'ANA', '1');\n"
                                     "INSERT INTO ESTACOES (ESTACAO, DATBASNAM, USUARIO, CNPJ) VALUES ('06', 'b', 'ana', '2');\n"));
        test::RecordingModal seam;
        test::FakeLoginView panel;
        NomeUsuario = QStringLiteral("ANA");
        // The selection has no order: whichever row comes first is used, whole.
        const QString datbasnam = SelecionaEstacao(panel);
        // The assertions only require that station and CNPJ come from the same row as the returned
        // DATBASNAM.
        QVERIFY(datbasnam == QLatin1String("a") || datbasnam == QLatin1String("b"));
        QCOMPARE(EstacaoAtual, datbasnam == QLatin1String("a") ? QStringLiteral("05") : QStringLiteral("06"));
        QCOMPARE(CNPJLoja, datbasnam == QLatin1String("a") ? QStringLiteral("1") : QStringLiteral("2"));
    }

    // With no station for the user, the login still returns true, but a second message follows the
    // selection's and the panel is closed, leaving DadosGer unopened.
    void noWorkstationEndsTheProgram()
    {
        sql(QStringLiteral("DELETE FROM ESTACOES;\n"));
        test::RecordingModal seam;
        test::FakeLoginView panel;
        panel.nomeText = QStringLiteral("demo");
        panel.senhaText = QStringLiteral("1234");
        QVERIFY(ValidaUsuario(panel));
        QCOMPARE(seam.messages.size(), 2);
        QVERIFY(seam.messages[0].startsWith(QStringLiteral("Não foi possível selecionar uma área de trabalho para o usuário \"DEMO\".")));
        QCOMPARE(seam.messages[1], QStringLiteral("Não foi identificada uma área de trabalho para o usuáro DEMO"));
        QVERIFY(panel.closed);
        QVERIFY(!f->dm.DadosGer.isOpen());
    }

    void checksChangeNoTable()
    {
        // Every path of the check only reads: users and workstations stay as they were.
        const QString estacoes = QStringLiteral(
            "select ESTACAO, DATBASNAM, TIPO, ATCAIXA, ESVAZIAR, EMUSO, CAMINHOREQUISICAO, CAMINHOOM, CAMINHOECF, "
            "CAMINHOSEQUENCIAL1, CAMINHO2, ROTULO1, ROTULO2, ROTULO3, ROTULO4, ROTULO5, ROTULO6, USUARIO, CNPJ "
            "from ESTACOES order by ESTACAO, USUARIO");
        // Reads every column of both tables in a fixed order, each row joined with '|', so any
        // inserted, deleted or changed value makes the two snapshots differ.
        const auto snapshot = [&] {
            QStringList rows;
            const std::pair<ClientDataSet *, QString> tables[] = {
                {&f->dm.Usuarios, QStringLiteral("select ") + Campos_USUARIOS + QStringLiteral(" from USUARIOS order by USUARIO")},
                {&f->dm.Estacoes, estacoes}};
            for (const auto &[ds, select] : tables) {
                // Closed before the command changes and again after, so the datasets are left
                // closed as the other tests expect.
                ds->close();
                ds->setCommandText(select);
                ds->open();
                for (ds->first(); !ds->eof(); ds->next()) {
                    QStringList values;
                    for (int i = 0; i < ds->fieldCount(); ++i)
                        values << ds->field(i).asString();
                    rows << values.join(QLatin1Char('|'));
                }
                ds->close();
            }
            return rows;
        };
        const QStringList before = snapshot();
        test::RecordingModal seam;
        // Covers an accepted login, a wrong password, a too-short access value, empty fields and a
        // name with an apostrophe; results are ignored, since only the tables matter.
        for (const auto &[nome, senha] : {std::pair{"demo", "1234"}, {"demo", "x"}, {"curto", "1"}, {"", ""}, {"x'y", "1"}}) {
            test::FakeLoginView panel;
            panel.nomeText = QString::fromUtf8(nome);
            panel.senhaText = QString::fromUtf8(senha);
            ValidaUsuario(panel);
        }
        QCOMPARE(snapshot(), before);
        QVERIFY(seam.errors.isEmpty());
    }
};

// A main without a GUI application; the login panel is the fake view, so no window is needed.
QTEST_GUILESS_MAIN(TestLogin)
#include "test_login.moc"
