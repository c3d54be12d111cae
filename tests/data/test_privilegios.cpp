// The program through a Firebird server (started by the test on 127.0.0.1)
// with an account that holds only the role VELIX6 of server/grants.sql and
// server/grants-interface.sql, as a pharmacy sets it up: the whole road works
// (login, registration data, preparation, correction, both books, the viewer,
// the DCB formatting), a statement outside the role is refused in Portuguese
// with nothing written, and a bad credentials file or account is named at the
// login without a crash and without the password.

#include "access/estacao.h"
#include "access/login.h"
#include "access/loginview.h"
#include "book/acerta.h"
#include "book/entrega.h"
#include "book/periodo.h"
#include "book/prepara.h"
#include "book/visualizador.h"
#include "data/credenciais.h"
#include "data/firebird.h"
#include "data/tabelas.h"
#include "data/udm.h"
#include "data/udm2.h"
#include "fakedadoscadastraisview.h"
#include "fakeentregaview.h"
#include "fakelivroview.h"
#include "fakeloginview.h"
#include "faketermometro.h"
#include "fbfixture.h"
#include "fbserver.h"
#include "platform/errors.h"
#include "platform/programa.h"
#include "recordingmodal.h"
#include "registration/dadoscadastrais.h"
#include "book/impressao.h"
#include "report/uRM.h"
#include "tempfolders.h"
#include "utilities/formatadcb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <memory>

using namespace velix;
using namespace velix::test;

namespace {

// The pharmacy's tax number as bare digits, matching the literal that livro uses in its query.
const QString farmacia = QStringLiteral("12345678000195");
const QString host = QStringLiteral("127.0.0.1");
// The restricted account's password: no message may show it.
const QString senhaOperador = QStringLiteral("Op-9x7Kq2w");

// Renders a value for the comparisons: null as "<null>", dates in ISO form, and text trimmed so
// padded columns compare equal. Any other kind shows as "<?>", so such a value would stand out in
// a failed comparison.
QString texto(const Value &v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.kind() == Value::Kind::Integer)
        return QString::number(v.integerValue());
    if (v.kind() == Value::Kind::Date)
        return v.dateValue().toString(Qt::ISODate);
    return v.kind() == Value::Kind::Text ? v.textValue().trimmed() : QStringLiteral("<?>");
}

} // namespace

// The server is started once in initTestCase and stopped in cleanupTestCase, and every slot shares
// it. folders is a pointer so that it can be created after the server starts and released before
// it stops.
class TestPrivilegios : public QObject {
    Q_OBJECT
    FbServer server;
    std::unique_ptr<TempFolders> folders;
    // Both database strings have the form host:path; credenciais is the user's credentials path,
    // and initTestCase places it inside the temporary folders.
    QString farmaciaDb, interfaceDb, credenciais;

    // The administrator's own connection (the test's view of the data): the
    // credentials file is for the program's connections.
    static void comoAdministrador(SQLConnection &con, const QString &banco)
    {
        // The test's own connections log in as the administrator directly instead of reading the
        // credentials file, so the checks see the data whatever the file being tested says.
        con.setDatabase(banco);
        con.setUserName(QStringLiteral("SYSDBA"));
        con.setPassword(QStringLiteral("masterkey"));
    }
    // Opens a connection for a single statement; it ends when con goes out of scope.
    static void adm(const QString &banco, const QString &sql)
    {
        SQLConnection con(QStringLiteral("adm"));
        comoAdministrador(con, banco);
        con.executeDirect(sql);
    }
    // Each row becomes one string with columns joined by '|', for example "2026-11-01|2026-11-30",
    // so a whole result compares as a QStringList.
    QStringList consulta(const QString &banco, const QString &sql)
    {
        SQLConnection con(QStringLiteral("adm"));
        comoAdministrador(con, banco);
        QStringList linhas;
        for (const auto &row : con.select(sql).rows) {
            QStringList c;
            for (const Value &v : row)
                c << texto(v);
            linhas << c.join(QLatin1Char('|'));
        }
        return linhas;
    }
    // Sorted so that before-and-after comparisons do not depend on the order the server returns
    // rows in.
    QStringList livro()
    {
        QStringList l = consulta(farmaciaDb, QStringLiteral("select ") + Campos_VELIX6
                                                 + QStringLiteral(" from VELIX6 where CNPJ = '12345678000195'"));
        l.sort();
        return l;
    }

    // The script that creates the handed-in books table runs before the grant scripts, which give
    // rights on it. The role is then granted to VELIXOP in both databases. The scope guards in
    // livrosEntregues and direitoFaltando call this again to restore revoked rights.
    void concedeDireitos()
    {
        // The table of the books handed in before the rights on it.
        runIsql(sourceDir() + QStringLiteral("/server/entrega.sql"), farmaciaDb);
        runIsql(sourceDir() + QStringLiteral("/server/grants.sql"), farmaciaDb);
        runIsql(sourceDir() + QStringLiteral("/server/grants-interface.sql"), interfaceDb);
        adm(farmaciaDb, QStringLiteral("GRANT VELIX6 TO USER VELIXOP"));
        adm(interfaceDb, QStringLiteral("GRANT VELIX6 TO USER VELIXOP"));
    }

    // Removes whatever sits at the path, file or folder (the login "dir" row leaves a folder),
    // then writes the content and sets the mode. The mode defaults to owner read/write, which the
    // credentials reader accepts.
    void escreveCredenciais(const QByteArray &conteudo, QFile::Permissions permissoes = QFile::ReadOwner | QFile::WriteOwner)
    {
        QFile::remove(credenciais);
        QDir(credenciais).removeRecursively();
        QFile f(credenciais);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        f.close();
        QVERIFY(QFile::setPermissions(credenciais, permissoes));
    }
    void credenciaisDoOperador()
    {
        // The restricted account with the role, behind a comment line holding non-ASCII text; init
        // rewrites it before every slot.
        escreveCredenciais("# a conta da farmácia\nusuario = velixop\nsenha = " + senhaOperador.toUtf8() + "\npapel = VELIX6\n");
    }

    // Everything the general error handler and the message boxes showed.
    static QString mostrado(const RecordingModal &modal)
    {
        // The plain messages and the general error handler's reports are joined into one text, so
        // a single substring check covers both.
        QStringList t = modal.messages;
        for (const ErrorReport &e : modal.errors)
            t << e.message;
        return t.join(QStringLiteral("\n---\n"));
    }

private slots:
    // The three variables are unset so that the file is the only source of the account.
    // XDG_CONFIG_HOME is pointed at the temporary folders before arquivosDeCredenciais is called,
    // so the user's path lands there, which the QCOMPARE confirms.
    void initTestCase()
    {
        qunsetenv("ISC_USER");
        qunsetenv("ISC_PASSWORD");
        qunsetenv("VELIX6_ROLE");
        QVERIFY(server.startWhenPortFree("test_privilegios"));
        AssignColumnLists();
        folders = std::make_unique<TempFolders>();
        QVERIFY(folders->writeShippedReport());
        server.useAsServerRoot();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folders->base() + QStringLiteral("/config")));
        QDir().mkpath(folders->base() + QStringLiteral("/config/korvante"));
        credenciais = arquivosDeCredenciais().front().caminho;
        QCOMPARE(credenciais, folders->base() + QStringLiteral("/config/korvante/velix6.conf"));

        farmaciaDb = server.pharmacyDatabase();
        // The interface database lives under the server's data folder; both folders are created
        // before either database is.
        interfaceDb = host + QLatin1Char(':') + server.dataDir() + QStringLiteral("/interfac01/korvante.bd");
        QDir().mkpath(server.dataDir() + QStringLiteral("/dados"));
        QDir().mkpath(server.dataDir() + QStringLiteral("/interfac01"));
        createDatabase(farmaciaDb, DbKind::Pharmacy);
        runScript(farmaciaDb, sourceDir() + QStringLiteral("/tools/demo/pharmacy.sql"));
        createDatabase(interfaceDb, DbKind::Interface);
        runScript(interfaceDb, sourceDir() + QStringLiteral("/tools/demo/interface.sql"));
        // The accounts live in the server's security database.
        adm(farmaciaDb, QStringLiteral("CREATE USER VELIXOP PASSWORD '%1'").arg(senhaOperador));
        // A second account that is never granted the role; the login rows use it to show the
        // refusals that follow from a missing role.
        adm(farmaciaDb, QStringLiteral("CREATE USER SEMPAPEL PASSWORD '%1'").arg(senhaOperador));
        concedeDireitos();
    }

    // Slots change the pharmacy and station globals and rewrite the credentials file, so each slot
    // starts from an empty pharmacy, no station and the restricted account.
    void init()
    {
        CNPJLoja.clear();
        EstacaoAtual.clear();
        credenciaisDoOperador();
    }

    void cleanupTestCase()
    {
        // Everything the test placed is removed before the server stops: the file, the XDG
        // variable, the folders and the server root variable.
        QFile::remove(credenciais);
        qunsetenv("XDG_CONFIG_HOME");
        folders.reset();
        qunsetenv("KORVANTE_SERVER_DIR");
        QVERIFY(server.stop());
    }

    // The whole road with the restricted account.
    void caminhoCompleto()
    {
        RecordingModal modal;
        RMInstance rm;
        TDM dm(host);
        TDM2 dm2(host);
        FakeLivroView janela;

        // Login and workstation.
        test::FakeLoginView login;
        login.nomeText = QStringLiteral("demo");
        login.senhaText = QStringLiteral("1234");
        // guarded returns false if the lambda threw; the error lands in modal.errors, and the next
        // check prints everything shown.
        QVERIFY(guarded(QStringLiteral("Login"), [&] { QVERIFY(ValidaUsuario(login)); }));
        QVERIFY2(modal.errors.isEmpty(), qPrintable(mostrado(modal)));
        QVERIFY(login.accepted);
        QCOMPARE(CNPJLoja, farmacia);
        const QueryResult quem = dm.sqlcon1.select(QStringLiteral("select CURRENT_USER, CURRENT_ROLE from RDB$DATABASE"));
        // The program's connection must be running as the restricted account under the role, not
        // as the administrator.
        QCOMPARE(texto(quem.rows[0][0]) + QLatin1Char('/') + texto(quem.rows[0][1]), QStringLiteral("VELIXOP/VELIX6"));

        // Registration data: read, changed, stored.
        {
            test::FakeDadosCadastraisView painel;
            CadastroFarmacia cadastro(painel);
            cadastro.actConfCadExecute();
            const QStringList colunas{QStringLiteral("SECRETARIA_SAUDE"), QStringLiteral("AUTORIDADE_SANITARIA"),
                                      QStringLiteral("FIRMA"), QStringLiteral("ENDERECO"), QStringLiteral("NLICENCA_FUNC"),
                                      QStringLiteral("FARMACEUTICO"), QStringLiteral("CRF_Q")};
            // Every field must be accepted for change; after BitBtn36Click stores them, the panel
            // must be hidden and the row must hold the new values.
            for (const QString &c : colunas)
                QVERIFY(cadastro.alteraCampo(c, QStringLiteral("Novo ") + c.left(8)));
            QVERIFY(cadastro.alteraCampo(QStringLiteral("MES"), QStringLiteral("NOVEMBRO")));
            QVERIFY(cadastro.alteraCampo(QStringLiteral("EXERCICIO"), QStringLiteral("2026")));
            cadastro.BitBtn36Click();
            QVERIFY2(!cadastro.recusado(), qPrintable(mostrado(modal)));
            QVERIFY(!painel.visivel);
            QCOMPARE(consulta(farmaciaDb, QStringLiteral("select FIRMA, CRF_Q, MES from DADOSGER where CGC = '%1'").arg(farmacia)),
                     QStringList{QStringLiteral("Novo FIRMA|Novo CRF_Q|NOVEMBRO")});
        }
        // A pharmacy without a row yet gets one.
        {
            // A tax number with no DADOSGER row: storing must insert one. The administrator
            // deletes it afterwards and the global goes back to the demo pharmacy, so the later
            // steps see the original data.
            const QString nova = QStringLiteral("98765432000110");
            CNPJLoja = nova;
            test::FakeDadosCadastraisView painel;
            CadastroFarmacia cadastro(painel);
            cadastro.actConfCadExecute();
            QVERIFY(cadastro.alteraCampo(QStringLiteral("FIRMA"), QStringLiteral("Filial Centro")));
            QVERIFY(cadastro.alteraCampo(QStringLiteral("CGC"), QStringLiteral("98.765.432/0001-10")));
            cadastro.BitBtn36Click();
            QVERIFY2(!cadastro.recusado(), qPrintable(mostrado(modal)));
            QCOMPARE(consulta(farmaciaDb, QStringLiteral("select FIRMA from DADOSGER where CGC = '%1'").arg(nova)),
                     QStringList{QStringLiteral("Filial Centro")});
            adm(farmaciaDb, QStringLiteral("DELETE FROM DADOSGER WHERE CGC = '%1'").arg(nova));
            CNPJLoja = farmacia;
        }

        // Preparation: PERIODO, the book rows, the counts written back, the check, the print.
        adm(farmaciaDb, QStringLiteral("UPDATE PEDIFORM SET QDE_CAPS_PRESCRITA = NULL WHERE NPEDIDO = 1230"));
        // The station's PERIODO row holds another month: its dates are changed.
        adm(interfaceDb, QStringLiteral("UPDATE PERIODO SET DATAINICIAL = '2026-10-01', DATAFINAL = '2026-10-31'"));
        // The preparation must move the station's PERIODO to November 2026, write the eight book
        // rows and preview only rptOficial.
        actPrepararLivroExecute(janela);
        QVERIFY2(modal.errors.isEmpty(), qPrintable(mostrado(modal)));
        QCOMPARE(modal.previews, QStringList{QStringLiteral("rptOficial")});
        QCOMPARE(livro().size(), 8);
        QCOMPARE(consulta(interfaceDb, QStringLiteral("select DATAINICIAL, DATAFINAL from PERIODO")),
                 QStringList{QStringLiteral("2026-11-01|2026-11-30")});
        QCOMPARE(consulta(farmaciaDb, QStringLiteral("select QDE_CAPS_PRESCRITA from PEDIFORM where NPEDIDO = 1230")).value(0),
                 QStringLiteral("60"));
        QVERIFY(!janela.inconsistencias.isEmpty());   // the demo month has findings

        // The capsule correction.
        adm(farmaciaDb, QStringLiteral("UPDATE PEDIFORM SET QDE_CAPS_PRESCRITA = NULL WHERE NPEDIDO = 1230"));
        modal.clear();
        Acerta_Caps_Prescrita(janela);
        QVERIFY2(modal.errors.isEmpty(), qPrintable(mostrado(modal)));
        QCOMPARE(consulta(farmaciaDb, QStringLiteral("select QDE_CAPS_PRESCRITA from PEDIFORM where NPEDIDO = 1230")).value(0),
                 QStringLiteral("60"));
        QCOMPARE(livro().size(), 8);

        // Both books.
        modal.clear();
        // One preview per book, two in all.
        LivroOficial1Click(janela);
        LivroNsdosPedidos1Click(janela);
        QVERIFY2(modal.errors.isEmpty(), qPrintable(mostrado(modal)));
        QCOMPARE(modal.previews.size(), 2);

        // The viewer.
        janela.inconsistencias.clear();
        actInconsistenciasExecute(janela);
        QVERIFY(!janela.inconsistencias.isEmpty());

        // A station without its PERIODO row: the preparation makes it.
        adm(interfaceDb, QStringLiteral("DELETE FROM PERIODO"));
        modal.clear();
        actPrepararLivroExecute(janela);
        QVERIFY2(modal.errors.isEmpty(), qPrintable(mostrado(modal)));
        QCOMPARE(modal.previews, QStringList{QStringLiteral("rptOficial")});
        QCOMPARE(consulta(interfaceDb, QStringLiteral("select DATAINICIAL, DATAFINAL from PERIODO")),
                 QStringList{QStringLiteral("2026-11-01|2026-11-30")});
        QCOMPARE(livro().size(), 8);

        // The DCB formatting.
        adm(farmaciaDb, QStringLiteral("UPDATE DCB SET DESCRICAO = 'ANFEPRAMONA' WHERE DCB = '00733'"));
        modal.clear();
        test::FakeTermometro termometro;
        const ResultadoFormatacao r = FormatarDescrioDCB1Click(termometro);
        QVERIFY2(modal.errors.isEmpty(), qPrintable(mostrado(modal)));
        QCOMPARE(r.falhas, 0);
        QVERIFY(r.gravadas > 0);
        QCOMPARE(consulta(farmaciaDb, QStringLiteral("select DESCRICAO from DCB where DCB = '00733'")).value(0),
                 QStringLiteral("Anfepramona"));
    }

    // A statement outside the role: refused in Portuguese, naming what was
    // refused; what the transaction had done before is rolled back.
    void foraDoPapel()
    {
        RecordingModal modal;
        TDM dm(host);
        const QStringList antes = livro();
        const QStringList pedidos = consulta(farmaciaDb, QStringLiteral("select MEDICO from PEDIDOS order by NPEDIDO"));
        // The INSERT into the book table runs first inside the transaction, then the UPDATE on
        // PEDIDOS fails. Because commit is never reached, livro() equal to antes shows that the
        // insert was rolled back too.
        const bool ok = guarded(QStringLiteral("teste"), [&] {
            TransactionScope scope(dm.sqlcon1);
            dm.sqlcon1.execute(QStringLiteral("INSERT INTO VELIX6 (DCB, DESCRICAO, NUMERONOTIFICACAO, CNPJ) "
                                              "VALUES ('1', 'meio escrito', '1', '12345678000195')"));
            dm.sqlcon1.executeDirect(QStringLiteral("UPDATE PEDIDOS SET MEDICO = 'Outro' WHERE NPEDIDO = 1230"));
            scope.commit();
        });
        QVERIFY(!ok);
        // Exactly one report. Its message must open with the Portuguese explanation naming the
        // account, the role and the table, and must also carry the server's own English text.
        QCOMPARE(modal.errors.size(), 1);
        const QString m = modal.errors[0].message;
        QVERIFY2(m.startsWith(QStringLiteral("A conta \"velixop\" do servidor, com o papel \"VELIX6\", não tem permissão "
                                             "para alterar a tabela PEDIDOS.\nO banco de dados recusou a instrução e nada "
                                             "do que este comando fazia foi gravado.")),
                 qPrintable(m));
        QVERIFY(m.contains(QStringLiteral("no permission for UPDATE access to TABLE PEDIDOS")));
        QVERIFY(!m.contains(senhaOperador));
        QCOMPARE(livro(), antes);
        QCOMPARE(consulta(farmaciaDb, QStringLiteral("select MEDICO from PEDIDOS order by NPEDIDO")), pedidos);

        // Other writes the program never makes.
        for (const QString &sql : {QStringLiteral("DELETE FROM PEDIFORM WHERE NPEDIDO = 1230"),
                                   QStringLiteral("UPDATE PEDIFORM SET POSOLOGIA = 'x' WHERE NPEDIDO = 1230"),
                                   QStringLiteral("UPDATE DADOSGER SET CIDADE = 'x'"),
                                   QStringLiteral("UPDATE VELIX6 SET MEDICO = 'x'"),
                                   QStringLiteral("DELETE FROM USUARIOS")}) {
            try {
                dm.sqlcon1.executeDirect(sql);
                QFAIL(qPrintable(sql + QStringLiteral(": not refused")));
            } catch (const AcessoNegado &) {
            }
        }
    }

    // The books handed in through the restricted role: registered, listed,
    // reopened byte for byte; never changed or removed; a role without the
    // right to add one is refused in Portuguese and nothing is stored.
    void livrosEntregues()
    {
        test::FakeEntregaView entregues;
        RecordingModal modal;
        RMInstance rm;
        TDM dm(host);
        FakeLivroView janela;
        // Registering a book uses the pharmacy, the user name and the station. The scope guard
        // clears the user and has the administrator delete the rows, whether the slot passes or
        // fails.
        CNPJLoja = farmacia;
        NomeUsuario = QStringLiteral("JOAO");
        EstacaoAtual = QStringLiteral("01");
        const auto limpa = qScopeGuard([&] {
            NomeUsuario.clear();
            // The administrator may remove what the program never does.
            adm(farmaciaDb, QStringLiteral("DELETE FROM VELIX6_ENTREGA"));
        });

        // Registered twice for the same month. The count of 2, the user JOAO and 202611 (2026 *
        // 100 + 11) are checked together in one row.
        QVERIFY(guarded(QStringLiteral("registrar"), [&] { RegistrarEntrega1Click(janela, entregues); }));
        QVERIFY2(modal.errors.isEmpty(), qPrintable(mostrado(modal)));
        QVERIFY(guarded(QStringLiteral("registrar"), [&] { RegistrarEntrega1Click(janela, entregues); }));
        QVERIFY2(modal.errors.isEmpty(), qPrintable(mostrado(modal)));
        QCOMPARE(consulta(farmaciaDb, QStringLiteral("select cast(count(*) as integer), min(USUARIO), cast(max(EXERCICIO * 100 + MES) as integer) from VELIX6_ENTREGA")),
                 QStringList{QStringLiteral("2|JOAO|202611")});
        QVERIFY2(entregues.prazo.contains(QStringLiteral("registrado em ")), qPrintable(entregues.prazo));

        QVERIFY(guarded(QStringLiteral("lista"), [&] { LivrosEntregues1Click(entregues); }));
        QCOMPARE(entregues.lista.size(), size_t(2));
        // The first listed entry replaces another and the second is the one replaced; its id is
        // reopened below.
        QVERIFY(entregues.lista[0].substitui && entregues.lista[1].substituido);

        const qint32 id = entregues.lista[1].id;
        modal.saveEachPreviewTo = folders->base() + QStringLiteral("/reaberto.pdf");
        // The reopened preview is saved to a file. Its bytes must equal the stored PDF blob, and
        // the stored SHA256 text must match the hash of that blob.
        QVERIFY(guarded(QStringLiteral("abre"), [&] { AbreLivroEntregue(id); }));
        QVERIFY2(modal.errors.isEmpty(), qPrintable(mostrado(modal)));
        QCOMPARE(modal.previews.size(), 1);
        QFile reaberto(modal.saveEachPreviewTo);
        QVERIFY(reaberto.open(QIODevice::ReadOnly));
        SQLConnection admin(QStringLiteral("adm"));
        comoAdministrador(admin, farmaciaDb);
        const QueryResult guardado =
            admin.select(QStringLiteral("select PDF, SHA256 from VELIX6_ENTREGA where ID = ?"), {Value::integer(id)});
        QCOMPARE(reaberto.readAll(), guardado.rows[0][0].blobValue());
        QCOMPARE(sha256(guardado.rows[0][0].blobValue()), guardado.rows[0][1].textValue());
        admin.close();

        // Never changed, never removed.
        for (const QString &sql : {QStringLiteral("UPDATE VELIX6_ENTREGA SET USUARIO = 'X'"),
                                   QStringLiteral("UPDATE VELIX6_ENTREGA SET PDF = NULL"),
                                   QStringLiteral("DELETE FROM VELIX6_ENTREGA")}) {
            try {
                dm.sqlcon1.executeDirect(sql);
                QFAIL(qPrintable(sql + QStringLiteral(": not refused")));
            } catch (const AcessoNegado &) {
            }
        }
        // After the refused UPDATE and DELETE the two rows are still there.
        QCOMPARE(consulta(farmaciaDb, QStringLiteral("select cast(count(*) as integer) from VELIX6_ENTREGA")), QStringList{QStringLiteral("2")});

        // A role without the right to add one.
        adm(farmaciaDb, QStringLiteral("REVOKE INSERT ON VELIX6_ENTREGA FROM ROLE VELIX6"));
        const auto devolve = qScopeGuard([&] { concedeDireitos(); });
        modal.clear();
        dm.sqlcon1.close();   // the next statement connects with the role as it is now
        // The result is not checked; the refusal is judged by the message shown and by the
        // unchanged count.
        guarded(QStringLiteral("registrar"), [&] { RegistrarEntrega1Click(janela, entregues); });
        const QString m = mostrado(modal);
        QVERIFY2(m.contains(QStringLiteral("não tem permissão para incluir registros na tabela VELIX6_ENTREGA")), qPrintable(m));
        QVERIFY(!m.contains(senhaOperador));
        QCOMPARE(consulta(farmaciaDb, QStringLiteral("select cast(count(*) as integer) from VELIX6_ENTREGA")), QStringList{QStringLiteral("2")});
    }

    // A right missing from the role in the middle of a command: the
    // preparation stops with the refusal and the book stays as it was.
    void direitoFaltando()
    {
        RecordingModal modal;
        RMInstance rm;
        TDM dm(host);
        FakeLivroView janela;
        CNPJLoja = farmacia;
        // The count is nulled and UPDATE on PEDIFORM is revoked, so the preparation fails at the
        // step where it writes the counts back.
        adm(farmaciaDb, QStringLiteral("UPDATE PEDIFORM SET QDE_CAPS_PRESCRITA = NULL WHERE NPEDIDO = 1230"));
        adm(farmaciaDb, QStringLiteral("REVOKE UPDATE ON PEDIFORM FROM ROLE VELIX6"));
        const auto devolve = qScopeGuard([&] { concedeDireitos(); });
        const QStringList antes = livro();
        guarded(QStringLiteral("Preparar Livro"), [&] {
            // Called directly with the November dates instead of through the menu action.
            prepara_velix6(janela, QDateTime(QDate(2026, 11, 1), QTime()), QDateTime(QDate(2026, 11, 30), QTime()));
        });
        const QString m = mostrado(modal);
        QVERIFY2(m.contains(QStringLiteral("não tem permissão para alterar a tabela PEDIFORM")), qPrintable(m));
        QVERIFY(modal.previews.isEmpty());
        // No preview, the same book rows and a count still null all show that nothing of the
        // failed run was kept.
        QCOMPARE(livro(), antes);
        QCOMPARE(consulta(farmaciaDb, QStringLiteral("select QDE_CAPS_PRESCRITA from PEDIFORM where NPEDIDO = 1230")).value(0),
                 QStringLiteral("<null>"));
    }

    // A credentials file or an account the server does not take: a message at
    // the login naming the file (or the account), never the password.
    void login_data()
    {
        // Any other value is written as the file's content.
        QTest::addColumn<QByteArray>("arquivo");      // "-": no file; "dir": a folder in its place
        QTest::addColumn<int>("permissoes");
        // The placeholders <arq> and <dir> are replaced in login with the credentials path and the
        // server's data folder.
        QTest::addColumn<QString>("mensagem");        // empty: the login succeeds
        const QByteArray senha = senhaOperador.toUtf8();
        QTest::newRow("the restricted account") << QByteArray("usuario = velixop\nsenha = " + senha + "\npapel = VELIX6\n")
                                                << 0600 << QString();
        QTest::newRow("no file: the administrator") << QByteArray("-") << 0600 << QString();
        QTest::newRow("wrong password")
            << QByteArray("usuario = velixop\nsenha = " + senha + "-errada\npapel = VELIX6\n") << 0600
            << "O servidor do banco de dados recusou a conta \"velixop\" ao abrir 127.0.0.1:<dir>/dados/korvante.bd: usuário "
               "ou senha incorretos, ou a conta não existe nesse servidor.\nA conta e a senha vêm do arquivo <arq>.";
        QTest::newRow("unknown role")
            << QByteArray("usuario = velixop\nsenha = " + senha + "\npapel = GERENTE\n") << 0600
            << "O servidor do banco de dados não deu à conta \"velixop\" o papel \"GERENTE\" no banco 127.0.0.1:<dir>/dados/"
               "korvante.bd: esse papel não existe nesse banco ou não foi concedido à conta.\nO papel vem do arquivo <arq>.";
        QTest::newRow("account without the role")
            << QByteArray("usuario = sempapel\nsenha = " + senha + "\npapel = VELIX6\n") << 0600
            << "não deu à conta \"sempapel\" o papel \"VELIX6\"";
        // With no role asked for, the login connects but is refused when it reads USUARIOS, and
        // the message says the account has no role.
        QTest::newRow("account without the role, none asked")
            << QByteArray("usuario = sempapel\nsenha = " + senha + "\n") << 0600
            << "A conta \"sempapel\" do servidor, sem papel, não tem permissão para ler a tabela USUARIOS.";
        QTest::newRow("readable by others") << QByteArray("usuario = velixop\nsenha = " + senha + "\npapel = VELIX6\n") << 0644
                                            << "não foi lido: outros usuários deste computador podem lê-lo, e ele guarda a "
                                               "senha da conta do servidor.\nPara corrigir, num terminal:\n    chmod 600 <arq>";
        QTest::newRow("empty") << QByteArray() << 0600 << "O arquivo de credenciais do VELIX6 <arq> não pode ser usado: o "
                                                          "arquivo está vazio";
        QTest::newRow("garbage") << QByteArray("\x7f" "ELF\x02\x01\x01" + senha) << 0600
                                 << "O arquivo de credenciais do VELIX6 <arq> não pode ser usado: a linha 1";
        // mkpath creates the folder, so the 0700 in this row has no effect.
        QTest::newRow("unreadable: a folder") << QByteArray("dir") << 0700
                                              << "O arquivo de credenciais do VELIX6 <arq> não pode ser usado";
    }

    void login()
    {
        QFETCH(QByteArray, arquivo);
        QFETCH(int, permissoes);
        QFETCH(QString, mensagem);
        // Removes any file left by init so that "-" really means no file.
        QFile::remove(credenciais);
        if (arquivo == "dir") {
            QVERIFY(QDir().mkpath(credenciais));
        } else if (arquivo != "-") {
            // Only 0644 produces the wider mode, readable by group and others; any other value
            // gives owner read and write.
            escreveCredenciais(arquivo, permissoes == 0644 ? QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                                  | QFile::ReadOther
                                                            : QFile::ReadOwner | QFile::WriteOwner);
        }
        // Removes a folder left by the "dir" row, so that init in the next case can write the file
        // again.
        const auto limpa = qScopeGuard([&] { QDir(credenciais).removeRecursively(); });
        RecordingModal modal;
        TDM dm(host);
        TDM2 dm2(host);
        test::FakeLoginView login;
        // These are the program's own user and password typed at the login, not the server account
        // from the file.
        login.nomeText = QStringLiteral("demo");
        login.senhaText = QStringLiteral("1234");
        const bool ok = guarded(QStringLiteral("Login"), [&] { ValidaUsuario(login); });
        const QString m = mostrado(modal);
        QVERIFY(!m.contains(senhaOperador));
        if (mensagem.isEmpty()) {
            QVERIFY2(ok && login.accepted && modal.errors.isEmpty(), qPrintable(m));
            return;
        }
        QVERIFY(!ok);
        QVERIFY(!login.accepted);
        // Placeholders are replaced before the substring check; the password check above covers
        // every row, including the ones that succeed.
        mensagem.replace(QStringLiteral("<arq>"), credenciais).replace(QStringLiteral("<dir>"), server.dataDir());
        QVERIFY2(m.contains(mensagem), qPrintable(m));
        // A refused login must leave no pharmacy selected.
        QVERIFY(CNPJLoja.isEmpty());
    }
};

QTEST_MAIN(TestPrivilegios)
#include "test_privilegios.moc"
