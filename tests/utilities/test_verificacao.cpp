// "velix6 --verificar" against a Firebird server of the test's own on
// 127.0.0.1: a station set up as the technician does it passes every point;
// each fault a pharmacy meets is named on a line of its own, the check fails,
// and nothing is changed by checking.

#include "data/credenciais.h"
#include "data/firebird.h"
#include "data/tabelas.h"
#include "fbfixture.h"
#include "fbserver.h"
#include "platform/paths.h"
#include "report/uRM.h"
#include "tempfolders.h"
#include "utilities/verificacao.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <functional>
#include <memory>

using namespace velix;
using namespace velix::test;

namespace {

// Used to create the operator account and to write its credentials file; the check's text must
// never contain it.
const QString senhaOperador = QStringLiteral("Op-5t8Lw3q");

// Each value is one fault that falhas() introduces and undoes; Nenhuma introduces none.
enum class Falha { Nenhuma, ServidorParado, SenhaErrada, PapelNaoConcedido, DireitoRevogado, SemRelatorio,
                   SemConfiguracoes, SemBancoDaEstacao };

} // namespace

// Lets QTest data columns hold a Falha.
Q_DECLARE_METATYPE(Falha)

class TestVerificacao : public QObject {
    Q_OBJECT
    FbServer server;
    // Created only after the server has started, and reset before it stops.
    std::unique_ptr<TempFolders> folders;
    // Database paths and file paths, all filled in by initTestCase.
    QString farmaciaDb, interfaceDb, credenciais, ini;

    // Runs a single statement as SYSDBA, outside the operator's credentials the check uses.
    static void adm(const QString &banco, const QString &sql)
    {
        SQLConnection con(QStringLiteral("adm"));
        con.setDatabase(banco);
        con.setUserName(QStringLiteral("SYSDBA"));
        con.setPassword(QStringLiteral("masterkey"));
        con.executeDirect(sql);
    }
    // Lists the rows of RDB$USER_PRIVILEGES for the role and the operator as
    // "user|privilege|table|column". simplified() collapses padding and runs of spaces, and
    // sorting lets a before/after comparison ignore row order.
    static QStringList privilegios(const QString &banco)
    {
        SQLConnection con(QStringLiteral("adm"));
        con.setDatabase(banco);
        con.setUserName(QStringLiteral("SYSDBA"));
        con.setPassword(QStringLiteral("masterkey"));
        QStringList l;
        for (const auto &row : con.select(QStringLiteral(
                 "SELECT RDB$USER || '|' || RDB$PRIVILEGE || '|' || RDB$RELATION_NAME || '|' || "
                 "COALESCE(RDB$FIELD_NAME, '') FROM RDB$USER_PRIVILEGES WHERE RDB$USER IN ('VELIX6', 'VELIXOP')"))
                 .rows)
            l << row[0].textValue().simplified();
        l.sort();
        return l;
    }
    // Overwrites the file, then leaves it readable and writable by its owner only.
    static void escreve(const QString &arquivo, const QByteArray &conteudo)
    {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        f.close();
        QVERIFY(QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner));
    }
    // The operator, its password and the VELIX6 role; a different password produces the
    // SenhaErrada fault.
    void credenciaisDoOperador(const QString &senha = senhaOperador)
    {
        escreve(credenciais, "usuario = velixop\nsenha = " + senha.toUtf8() + "\npapel = VELIX6\n");
    }
    void configuracoes()
    {
        escreve(ini, "IP DO SERVIDOR CENTRAL.........................: 127.0.0.1\r\n"
                     "ORDENAR VELIX6 POR DATA OU DCB, DATA, NUMNOTIF.: DCB\r\n");
    }

private slots:
    void initTestCase()
    {
        // Cleared so that account, password and role set in the environment running the suite
        // cannot reach these tests.
        qunsetenv("ISC_USER");
        qunsetenv("ISC_PASSWORD");
        qunsetenv("VELIX6_ROLE");
        QVERIFY(server.startWhenPortFree("test_verificacao"));
        AssignColumnLists();
        folders = std::make_unique<TempFolders>();
        QVERIFY(folders->writeShippedReport());
        server.useAsServerRoot();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folders->base() + QStringLiteral("/config")));
        QDir().mkpath(folders->base() + QStringLiteral("/config/korvante"));
        credenciais = arquivosDeCredenciais().front().caminho;
        ini = userConfigDir() + QStringLiteral("KORVANTE.INI");
        // No installed copy of the report definition on this machine's behalf.
        setArquivoRelatorioInstalado(folders->base() + QStringLiteral("/instalado/VELIX6.rav"));

        farmaciaDb = server.pharmacyDatabase();
        // The database of station 01, in the interfac01 folder of the server's data directory.
        interfaceDb = QStringLiteral("127.0.0.1:") + server.dataDir() + QStringLiteral("/interfac01/korvante.bd");
        QDir().mkpath(server.dataDir() + QStringLiteral("/dados"));
        QDir().mkpath(server.dataDir() + QStringLiteral("/interfac01"));
        // Both databases are created with demo data, the operator account and the server scripts'
        // grants; the role is then granted to the operator in each database.
        createDatabase(farmaciaDb, DbKind::Pharmacy);
        runScript(farmaciaDb, sourceDir() + QStringLiteral("/tools/demo/pharmacy.sql"));
        createDatabase(interfaceDb, DbKind::Interface);
        runScript(interfaceDb, sourceDir() + QStringLiteral("/tools/demo/interface.sql"));
        adm(farmaciaDb, QStringLiteral("CREATE USER VELIXOP PASSWORD '%1'").arg(senhaOperador));
        runIsql(sourceDir() + QStringLiteral("/server/entrega.sql"), farmaciaDb);
        runIsql(sourceDir() + QStringLiteral("/server/grants.sql"), farmaciaDb);
        runIsql(sourceDir() + QStringLiteral("/server/grants-interface.sql"), interfaceDb);
        adm(farmaciaDb, QStringLiteral("GRANT VELIX6 TO USER VELIXOP"));
        adm(interfaceDb, QStringLiteral("GRANT VELIX6 TO USER VELIXOP"));
        credenciaisDoOperador();
        configuracoes();
    }

    void cleanupTestCase()
    {
        // Undoes the report-file override and removes the temporary folders while the server is
        // still running.
        setArquivoRelatorioInstalado(QString());
        folders.reset();
        qunsetenv("KORVANTE_SERVER_DIR");
        QVERIFY(server.stop());
    }

    // The rights the check asks for are those the scripts grant, no more, no less.
    void direitosSaoOsDosScripts()
    {
        // Compares the grants script of each database with the rights the check demands for it;
        // this loop variable hides the member of the same name.
        for (const bool interfaceDb : {false, true}) {
            QFile f(sourceDir() + (interfaceDb ? QStringLiteral("/server/grants-interface.sql")
                                               : QStringLiteral("/server/grants.sql")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Statements joined over their lines, comments dropped.
            QString sql;
            // Comment lines are dropped and the rest joined with spaces, so a GRANT split over
            // lines still matches as one.
            for (const QByteArray &l : f.readAll().split('\n'))
                if (!l.trimmed().startsWith("--"))
                    sql += QString::fromUtf8(l) + QLatin1Char(' ');
            QSet<QString> doScript;
            // Captures the privilege list, an optional column list and the object; SEQUENCE is
            // optional, and only grants to ROLE VELIX6 count. For example, "GRANT UPDATE
            // (DESCRICAO) ON DCB TO ROLE VELIX6" yields "U|DCB|DESCRICAO".
            static const QRegularExpression grant(
                QStringLiteral(R"(GRANT\s+([A-Z ,]+?)(?:\s*\(([A-Z_ ,]+)\))?\s+ON\s+(?:SEQUENCE\s+)?(\w+)\s+TO\s+ROLE\s+VELIX6)"));
            for (auto m = grant.globalMatch(sql); m.hasNext();) {
                const auto g = m.next();
                for (const QString &op : g.captured(1).split(QLatin1Char(','))) {
                    // USAGE is 'G' in the catalogue ('U' is UPDATE).
                    const QString o = op.trimmed() == QLatin1String("USAGE") ? QStringLiteral("G") : op.trimmed();
                    // Without a column list, a single empty column is used, matching a right on
                    // the whole table.
                    const QStringList colunas = g.captured(2).isEmpty() ? QStringList{QString()}
                                                                        : g.captured(2).split(QLatin1Char(','));
                    for (const QString &c : colunas)
                        doScript.insert(o.left(1) + QLatin1Char('|') + g.captured(3) + QLatin1Char('|')
                                        + c.trimmed());
                }
            }
            QSet<QString> daVerificacao;
            for (const DireitoNecessario &d : direitosNecessarios(interfaceDb))
                daVerificacao.insert(QChar::fromLatin1(d.privilegio) + QLatin1Char('|') + QLatin1String(d.tabela)
                                     + QLatin1Char('|') + QLatin1String(d.coluna));
            // Sets, so duplicate grants and their order do not matter; any extra or missing right
            // fails.
            QCOMPARE(daVerificacao, doScript);
        }
    }

    // Without a station asked for, the stations of ESTACOES (read with the
    // role, as the program reads them).
    void estacoesDaTabela()
    {
        // No station list is passed, so the stations come from ESTACOES; the demo data names
        // station 01.
        const auto itens = verificaInstalacao();
        const QString texto = textoDaVerificacao(itens);
        QVERIFY2(verificacaoPassou(itens), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("\n✔ Banco da estação 01 (") + interfaceDb), qPrintable(texto));
    }

    void falhas_data()
    {
        QTest::addColumn<Falha>("falha");
        QTest::addColumn<QString>("linha");   // the start of the line that names it
        // No fault, so there is no failure line to look for.
        QTest::newRow("tudo certo") << Falha::Nenhuma << QString();
        QTest::newRow("servidor parado") << Falha::ServidorParado
                                         << QStringLiteral("O servidor 127.0.0.1, porta 3050, não responde.");
        QTest::newRow("senha errada") << Falha::SenhaErrada
                                      << QStringLiteral("O servidor recusou a conta \"velixop\" ou a sua senha");
        QTest::newRow("papel não concedido")
            << Falha::PapelNaoConcedido
            << QStringLiteral("O papel VELIX6 não foi concedido à conta \"velixop\" no banco da farmácia.");
        QTest::newRow("um direito revogado")
            << Falha::DireitoRevogado << QStringLiteral("Falta ao papel VELIX6 no banco da farmácia: UPDATE (DESCRICAO) em DCB.");
        QTest::newRow("sem definição do relatório")
            << Falha::SemRelatorio << QStringLiteral("O arquivo de definição do relatório não está em ");
        QTest::newRow("sem arquivo de configurações")
            << Falha::SemConfiguracoes << QStringLiteral("Arquivo de configurações KORVANTE.INI não encontrado");
        QTest::newRow("sem o banco da estação")
            << Falha::SemBancoDaEstacao << QStringLiteral("Banco da estação 02 (127.0.0.1:");
    }

    void falhas()
    {
        QFETCH(Falha, falha);
        QFETCH(QString, linha);
        const QString rav = folders->root() + QStringLiteral("/RPT/VELIX6.rav");
        // Only station 01 exists unless the case adds 02.
        QStringList estacoes{QStringLiteral("01")};
        // No undo by default; each fault case installs its own.
        std::function<void()> desfaz = [] {};
        switch (falha) {
        case Falha::Nenhuma: break;
        case Falha::ServidorParado:
            QVERIFY(server.stop());
            // The server is restarted afterwards so the following rows can reach it.
            desfaz = [this] { QVERIFY(server.start()); };
            break;
        case Falha::SenhaErrada:
            credenciaisDoOperador(QStringLiteral("Outra-senha-1"));
            desfaz = [this] { credenciaisDoOperador(); };
            break;
        case Falha::PapelNaoConcedido:
            adm(farmaciaDb, QStringLiteral("REVOKE VELIX6 FROM USER VELIXOP"));
            desfaz = [this] { adm(farmaciaDb, QStringLiteral("GRANT VELIX6 TO USER VELIXOP")); };
            break;
        case Falha::DireitoRevogado:
            adm(farmaciaDb, QStringLiteral("REVOKE UPDATE (DESCRICAO) ON DCB FROM ROLE VELIX6"));
            desfaz = [this] { adm(farmaciaDb, QStringLiteral("GRANT UPDATE (DESCRICAO) ON DCB TO ROLE VELIX6")); };
            break;
        case Falha::SemRelatorio:
            QVERIFY(QFile::remove(rav));
            desfaz = [this] { QVERIFY(folders->writeShippedReport()); };
            break;
        case Falha::SemConfiguracoes:
            QVERIFY(QFile::remove(ini));
            desfaz = [this] { configuracoes(); };
            break;
        case Falha::SemBancoDaEstacao:
            estacoes << QStringLiteral("02");
            break;
        }
        // Runs the undo even when a QVERIFY returns early, so the next row starts from a correctly
        // set-up station.
        const auto volta = qScopeGuard([&] { desfaz(); });

        // The rights cannot be read while the server is stopped, so that row skips both the
        // reading and the final comparison.
        const QStringList antes = falha == Falha::ServidorParado ? QStringList() : privilegios(farmaciaDb);
        const auto itens = verificaInstalacao(estacoes);
        const QString texto = textoDaVerificacao(itens);
        // Each item takes exactly one line of the text.
        QCOMPARE(texto.count(QLatin1Char('\n')), qsizetype(itens.size()));
        if (falha == Falha::Nenhuma) {
            QVERIFY2(verificacaoPassou(itens), qPrintable(texto));
            // Each point of a station set up by the scripts.
            for (const QString &e : {QStringLiteral("✔ Arquivo de configurações: ") + ini,
                                     QStringLiteral("✔ Definição do relatório: ") + rav,
                                     QStringLiteral("✔ Servidor 127.0.0.1, porta 3050: responde."),
                                     QStringLiteral("✔ Conta \"velixop\" e senha aceitas pelo servidor (vêm do arquivo ")
                                         + credenciais,
                                     QStringLiteral("✔ Banco da farmácia (") + farmaciaDb
                                         + QStringLiteral(") abre; conjunto de caracteres WIN1252."),
                                     QStringLiteral("✔ Papel VELIX6 concedido à conta \"velixop\" no banco da farmácia."),
                                     QStringLiteral("✔ O papel VELIX6 tem no banco da farmácia os 28 direitos"),
                                     QStringLiteral("✔ Banco da estação 01 (") + interfaceDb
                                         + QStringLiteral(") abre; conjunto de caracteres WIN1252."),
                                     QStringLiteral("✔ O papel VELIX6 tem no banco da estação 01 os 4 direitos")})
                QVERIFY2(texto.contains(QLatin1Char('\n') + e) || texto.startsWith(e), qPrintable(e + "\n\n" + texto));
        } else {
            QVERIFY2(!verificacaoPassou(itens), qPrintable(texto));
            // Lines starting with "✘" are failed points; each fault must produce exactly one.
            const QStringList erradas = texto.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^✘ ")));
            QCOMPARE(erradas.size(), 1);
            QVERIFY2(erradas.first().startsWith(QStringLiteral("✘ ") + linha), qPrintable(texto));
            // Neither the right password nor the wrong one may appear in the report.
            QVERIFY2(!texto.contains(senhaOperador) && !texto.contains(QStringLiteral("Outra-senha-1")), qPrintable(texto));
        }
        // The missing report must be reported with both paths.
        if (falha == Falha::SemRelatorio) {
            // Both places, and what to do.
            QVERIFY(texto.contains(rav));
            QVERIFY(texto.contains(arquivoRelatorioInstalado()));
        }
        // Both configuration file locations must be named, along with the command that sets up a
        // station.
        if (falha == Falha::SemConfiguracoes) {
            QVERIFY(texto.contains(programDir() + QStringLiteral("KORVANTE.INI")));
            QVERIFY(texto.contains(ini));
            QVERIFY(texto.contains(QStringLiteral("velix6-estacao --servidor")));
        }
        // Checking must leave the rights of the role and of the operator exactly as they were.
        if (falha != Falha::ServidorParado)
            QCOMPARE(privilegios(farmaciaDb), antes);
    }
};

QTEST_GUILESS_MAIN(TestVerificacao)
#include "test_verificacao.moc"
