// The pharmacy database shared with the family's other programs, through a
// Firebird server started by the test on 127.0.0.1: another connection holds
// a row in an open transaction, changes a row meanwhile, deletes the book, or
// the server goes away. After each case the database is as the command leaves
// it (all or nothing), `gfix -v -full` finds nothing, and the user read a
// Portuguese message that says what was held.

#include "book/acerta.h"
#include "book/selecao.h"
#include "book/travalivro.h"
#include "book/inconsistencias.h"
#include "book/prepara.h"
#include "book/reconstrucao.h"
#include "data/espera.h"
#include "data/firebird.h"
#include "data/tabelas.h"
#include "data/udm.h"
#include "fakedadoscadastraisview.h"
#include "fakelivroview.h"
#include "faketermometro.h"
#include "fbfixture.h"
#include "fbserver.h"
#include "pharmacyfixture.h"
#include "platform/exclusivo.h"
#include "platform/programa.h"
#include "platform/sinais.h"
#include "recordingmodal.h"
#include "registration/dadoscadastrais.h"
#include "book/impressao.h"
#include "book/ordemlivro.h"
#include "report/uRM.h"
#include "tempfolders.h"
#include "utilities/formatadcb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>
#include <pthread.h>
#include <optional>
#include <thread>

using namespace velix;
using namespace velix::test;

namespace {

const QString farmacia = QStringLiteral("12345678000195");
const QDateTime novembro1(QDate(2026, 11, 1), QTime());
const QDateTime novembro30(QDate(2026, 11, 30), QTime());

// Another program of the family: its own connection and transaction.
struct OutroPrograma {
    explicit OutroPrograma(const QString &database) : con(QStringLiteral("outro"))
    {
        con.setDatabase(database);
        con.open();
    }
    // Changes rows in a transaction it keeps open (a clerk editing).
    void segura(const QString &sql)
    {
        scope.emplace(con);
        con.execute(sql, {}, SQLConnection::RowCount::NotAsked);
    }
    void solta() { scope.reset(); }
    SQLConnection con;
    std::optional<TransactionScope> scope;
};

} // namespace

class TestCompartilhado : public QObject {
    Q_OBJECT
    ServerPharmacy central;
    QString arquivo;
    QString database;

    // A fresh demo pharmacy for each case.
    void novoBanco()
    {
        QFile::remove(arquivo);
        createDatabase(database, DbKind::Pharmacy);
        runScript(database, sourceDir() + QStringLiteral("/tools/demo/pharmacy.sql"));
    }

    QStringList consulta(const QString &sql)
    {
        QStringList linhas;
        for (const auto &row : query(database, sql).rows) {
            QStringList c;
            for (const Value &v : row)
                c << (v.isNull()                       ? QStringLiteral("<null>")
                      : v.kind() == Value::Kind::Text    ? v.textValue()
                      : v.kind() == Value::Kind::Date    ? v.dateValue().toString(Qt::ISODate)
                      : v.kind() == Value::Kind::Integer ? QString::number(v.integerValue())
                                                         : QStringLiteral("<?>"));
            linhas << c.join(QLatin1Char('|'));
        }
        return linhas;
    }
    QStringList livro()
    {
        QStringList l = consulta(QStringLiteral("select ") + Campos_VELIX6
                                 + QStringLiteral(" from VELIX6 where CNPJ = '12345678000195'"));
        l.sort();
        return l;
    }
    QString prescrita(int npedido, int nformula)
    {
        return consulta(QStringLiteral("select QDE_CAPS_PRESCRITA from PEDIFORM where ESTACAO = '01' and NPEDIDO = %1 "
                                       "and NFORMULA = %2")
                            .arg(npedido)
                            .arg(nformula))
            .value(0);
    }

    // A trigger on the book's rows that keeps the server busy on the first
    // row inserted (`gatilho`, a CREATE TRIGGER using the sequence G_LENTO).
    void lento(const QString &gatilho)
    {
        SQLConnection con(QStringLiteral("lento"));
        con.setDatabase(database);
        con.executeDirect(QStringLiteral("CREATE SEQUENCE G_LENTO"));
        con.executeDirect(gatilho);
    }

    // gfix's full validation of the database finds nothing.
    void validado()
    {
        QProcess gfix;
        gfix.setProcessChannelMode(QProcess::MergedChannels);
        gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"),
                                            QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                                            QStringLiteral("masterkey"), database});
        QVERIFY(gfix.waitForFinished(60000));
        const QString saida = QString::fromLocal8Bit(gfix.readAll()).trimmed();
        QVERIFY2(gfix.exitCode() == 0 && saida.isEmpty(), qPrintable(saida));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(central.start(), qPrintable(central.error()));
        arquivo = central.server.dataDir() + QStringLiteral("/dados/korvante.bd");
        database = central.pharmacyDb();
    }

    void init()
    {
        novoBanco();
        CNPJLoja = farmacia;
    }

    void cleanup()
    {
        CNPJLoja.clear();
        if (central.server.running())
            validado();
    }

    void cleanupTestCase()
    {
        QVERIFY(central.stop());
    }

    // A formula the preparation (or the correction) must write back is held
    // by another program: the command waits a bounded time, repainting and
    // saying so, then gives up naming the order; nothing changed. Once the
    // other program lets go, the same command works.
    void formulaSegura_data()
    {
        QTest::addColumn<bool>("correcao");
        QTest::newRow("preparation") << false;
        QTest::newRow("capsule correction") << true;
    }
    void formulaSegura()
    {
        QFETCH(bool, correcao);
        RecordingModal modal;
        RMInstance rm;
        TDM dm(central.host);
        FakeLivroView janela;
        // Two formulas without a prescribed count: 1230 comes first in the walk.
        runSql(database, QStringLiteral("UPDATE PEDIFORM SET QDE_CAPS_PRESCRITA = NULL WHERE NPEDIDO = 1238"));
        const QStringList antes = livro();
        OutroPrograma outro(database);
        outro.segura(QStringLiteral("UPDATE PEDIFORM SET POSOLOGIA = 'em edição' WHERE ESTACAO = '01' AND "
                                    "NPEDIDO = 1238 AND NFORMULA = 1"));
        QElapsedTimer relogio;
        relogio.start();
        QString mensagem;
        try {
            if (correcao)
                Acerta_Caps_Prescrita(janela);
            else
                prepara_velix6(janela, novembro1, novembro30);
        } catch (const RegistroEmUso &e) {
            mensagem = e.message();
        }
        const qint64 ms = relogio.elapsed();
        QVERIFY2(mensagem.startsWith(mensagemPedidoEmUso(QStringLiteral("01"), 1238, 1)), qPrintable(mensagem));
        QVERIFY2(ms >= (Espera::segundosMaximos - 1) * 1000 && ms < (Espera::segundosMaximos + 4) * 1000,
                 qPrintable(QString::number(ms)));
        QVERIFY(!janela.legendas.filter(QStringLiteral("Aguardando outro programa")).isEmpty());
        QVERIFY(!janela.termometroVisivel);
        // All or nothing: the book and the count written back to the earlier
        // formula as they were.
        QCOMPARE(livro(), antes);
        QCOMPARE(prescrita(1230, 1), QStringLiteral("<null>"));
        QVERIFY(modal.previews.isEmpty());

        outro.solta();
        if (correcao)
            Acerta_Caps_Prescrita(janela);
        else
            prepara_velix6(janela, novembro1, novembro30);
        QCOMPARE(prescrita(1230, 1), QStringLiteral("60"));
        QCOMPARE(prescrita(1238, 1), QStringLiteral("45"));
    }

    // Another user stores a count for a formula the preparation must write
    // back, and commits while the preparation waits for that row: the count
    // is kept, and the book prints it.
    void contagemDeOutroUsuario()
    {
        RecordingModal modal;
        RMInstance rm;
        TDM dm(central.host);
        FakeLivroView janela;
        OutroPrograma outro(database);
        outro.segura(QStringLiteral("UPDATE PEDIFORM SET QDE_CAPS_PRESCRITA = 90 WHERE ESTACAO = '01' AND NPEDIDO = 1230 "
                                    "AND NFORMULA = 1"));
        std::thread grava([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            outro.scope->commit();
        });
        const auto junta = qScopeGuard([&] { grava.join(); });
        prepara_velix6(janela, novembro1, novembro30);
        QCOMPARE(prescrita(1230, 1), QStringLiteral("90"));
        const QStringList linha = consulta(QStringLiteral(
            "select QDE_PRESCRICAO, QDE_DISPENSADA from VELIX6 where NPEDIDO = '1230'"));
        QCOMPARE(linha, QStringList(2, QStringLiteral("90 CAP|60 CAP")));   // two B2 lines
    }

    // Another program deletes (or adds) the pharmacy's book rows and commits
    // while the preparation waits for them: the preparation goes on with the
    // book as it then stands and ends with its own rows only.
    void livroAlteradoDuranteEspera_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("deleted") << QStringLiteral("DELETE FROM VELIX6 WHERE CNPJ = '12345678000195'");
        QTest::newRow("changed") << QStringLiteral("UPDATE VELIX6 SET MEDICO = 'OUTRO' WHERE CNPJ = '12345678000195'");
    }
    void livroAlteradoDuranteEspera()
    {
        QFETCH(QString, sql);
        RecordingModal modal;
        RMInstance rm;
        TDM dm(central.host);
        FakeLivroView janela;
        OutroPrograma outro(database);
        outro.segura(sql);
        outro.con.execute(QStringLiteral("INSERT INTO VELIX6 (DCB, CNPJ, MEDICO) VALUES ('X', '12345678000195', 'OUTRO')"), {},
                          SQLConnection::RowCount::NotAsked);
        std::thread solta([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            outro.scope->commit();
        });
        const auto junta = qScopeGuard([&] { solta.join(); });
        try {
            prepara_velix6(janela, novembro1, novembro30);
        } catch (const Error &e) {
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY2(modal.errors.isEmpty(), qPrintable(modal.errors.value(0).message));
        const QStringList l = livro();
        QCOMPARE(l.size(), 8);
        QVERIFY(!l.join(QLatin1Char('\n')).contains(QStringLiteral("OUTRO")));
        QCOMPARE(modal.previews, QStringList{QStringLiteral("rptOficial")});
    }

    // Two stations prepare a month without rows at once: one empty-book row.
    void mesVazioEmDuasEstacoes()
    {
        runSql(database, QStringLiteral("UPDATE PEDIDOS SET DATAPEDIDO = '2025-01-10'"));
        RecordingModal modal;
        RMInstance rm;
        TDM dm(central.host);
        FakeLivroView janela;
        std::optional<std::thread> outra;
        QString erro;
        janela.aoProcessarMensagens = [&] {
            if (outra)
                return;
            outra.emplace([&] {
                try {
                    SQLConnection con(QStringLiteral("outra"));
                    con.setDatabase(database);
                    TransactionScope scope = iniciaTransacaoDoLivro(con, farmacia);
                    esvaziaLivro(con, farmacia);
                    gravaLinhaLivroVazio(con, farmacia);
                    scope.commit();
                } catch (const std::exception &e) {
                    erro = QString::fromUtf8(e.what());
                }
            });
        };
        prepara_velix6(janela, novembro1, novembro30);
        outra->join();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(livro().size(), 1);
        QCOMPARE(modal.previews, QStringList{QStringLiteral("vazio")});
    }

    // A month of a thousand more orders (2,000 more book rows) through the
    // server: a few statements, not one per row; the rows and counts are
    // those the rows give one by one; a row refused in the middle of a block
    // or as the very last row ends the preparation with that row's own
    // refusal, and nothing changes.
    void mesGrande_data()
    {
        QTest::addColumn<QString>("recusada");   // "NPEDIDO|DCB" of the refused row, or empty
        QTest::newRow("no refusal") << QString();
        QTest::newRow("refused in the middle of a block") << QStringLiteral("2150|00733");
        QTest::newRow("refused as the last row") << QStringLiteral("2999|03853");
    }
    void mesGrande()
    {
        QFETCH(QString, recusada);
        {
            SQLConnection ddl(QStringLiteral("ddl"));
            ddl.setDatabase(database);
            ddl.executeDirect(QStringLiteral(
                "EXECUTE BLOCK AS DECLARE n INTEGER = 2000; BEGIN WHILE (n < 3000) DO BEGIN "
                "INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, DATAPEDIDO, TIPOPEDIDO, MEDICO, CRM, NPED) "
                "VALUES ('01', :n, '2026-11-15', 'Pedido', 'Dr. Teste', '111', 1); "
                "INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, FORMAFARMA, QDECAPSULAS, NUMERONOTIFICACAO, "
                "DATAPRESCRICAO, QDE_CAPS_PRESCRITA, LABORATORIO) VALUES ('01', :n, 1, 'CAPSULAS', 60, 'SP' || :n, "
                "'2026-11-10', IIF(MOD(:n, 2) = 1, NULL, 45), 'Matriz'); "
                "INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDEDIG, UNIDDIG, CODIGOCOMP, CONTROLADA) "
                "VALUES ('01', :n, 1, 'ANFEPRAMONA', 25, 'mg', '1001', 'Sim'); "
                "INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDEDIG, UNIDDIG, CODIGOCOMP, CONTROLADA) "
                "VALUES ('01', :n, 1, 'FEMPROPOREX', 10, 'mg', '1002', 'Sim'); "
                "n = n + 1; END END"));
            if (!recusada.isEmpty()) {
                ddl.executeDirect(QStringLiteral("CREATE EXCEPTION RECUSADA 'linha recusada'"));
                ddl.executeDirect(QStringLiteral("CREATE TRIGGER RECUSA FOR VELIX6 BEFORE INSERT AS BEGIN "
                                                 "IF (NEW.NPEDIDO = '%1' AND NEW.DCB = '%2') THEN EXCEPTION RECUSADA; END")
                                      .arg(recusada.section(QLatin1Char('|'), 0, 0), recusada.section(QLatin1Char('|'), 1)));
            }
        }
        RecordingModal modal;
        RMInstance rm;
        TDM dm(central.host);
        FakeLivroView janela;
        const QStringList antes = livro();
        const QStringList prescritasAntes = consulta(QStringLiteral(
            "select NPEDIDO, NFORMULA, QDE_CAPS_PRESCRITA from PEDIFORM order by NPEDIDO, NFORMULA"));
        const quint64 statements = dm.sqlcon1.statementsRun();
        QString erro;
        try {
            prepara_velix6(janela, novembro1, novembro30);
        } catch (const Error &e) {
            erro = e.message();
        }
        if (!recusada.isEmpty()) {
            // The refused row's own refusal, not that of the block around it.
            QVERIFY2(erro.contains(QLatin1String("linha recusada")), qPrintable(erro));
            QVERIFY2(!erro.contains(QLatin1String("At block")), qPrintable(erro));
            QCOMPARE(livro(), antes);
            QCOMPARE(consulta(QStringLiteral("select NPEDIDO, NFORMULA, QDE_CAPS_PRESCRITA from PEDIFORM "
                                             "order by NPEDIDO, NFORMULA")),
                     prescritasAntes);
            return;
        }
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        const quint64 feitos = dm.sqlcon1.statementsRun() - statements;
        QVERIFY2(feitos < 50, qPrintable(QString::number(feitos)));
        const QStringList l = livro();
        QCOMPARE(l.size(), 2008);
        QVERIFY(l.contains(QStringLiteral("00733|Anfepramona|-|CAP e 25 mg|SP2000|2026-11-10|Dr. Teste|111|45 CAP|60 CAP|"
                                          "01|2000|1|12345678000195")));
        QVERIFY(l.contains(QStringLiteral("03853|Femproporex|-|CAP e 10 mg|SP2999|2026-11-10|Dr. Teste|111|60 CAP|60 CAP|"
                                          "01|2999|1|12345678000195")));
        QCOMPARE(consulta(QStringLiteral("select cast(count(*) as integer) from PEDIFORM where NPEDIDO >= 2000 and "
                                         "QDE_CAPS_PRESCRITA = 60")),
                 QStringList{QStringLiteral("500")});
        // The check reports what a check of the stored book reports.
        FakeLivroView relida;
        Abre_Livro(relida.ordemVelix6());
        Verifica_Inconsistencias(relida, 0);
        dm.VELIX6.close();
        QCOMPARE(janela.memo, relida.memo);
    }

    // SIGTERM while the preparation waits on a held row: it stops within
    // moments, nothing is changed.
    void sinalDuranteEspera()
    {
        bloqueiaSinaisDeEncerramento();
        RecordingModal modal;
        RMInstance rm;
        TDM dm(central.host);
        FakeLivroView janela;
        const QStringList antes = livro();
        OutroPrograma outro(database);
        outro.segura(QStringLiteral("DELETE FROM VELIX6"));
        janela.aoProcessarMensagens = [&] {
            if (janela.legenda.startsWith(QStringLiteral("Aguardando")))
                pthread_kill(pthread_self(), SIGTERM);
        };
        QElapsedTimer relogio;
        relogio.start();
        QVERIFY_THROWS_EXCEPTION(Cancelado, prepara_velix6(janela, novembro1, novembro30));
        QVERIFY2(relogio.elapsed() < 3000, qPrintable(QString::number(relogio.elapsed())));
        // The signal read, as the window would.
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, SIGTERM);
        const timespec zero{0, 0};
        QCOMPARE(sigtimedwait(&s, nullptr, &zero), SIGTERM);
        outro.solta();
        QCOMPARE(livro(), antes);
        QCOMPARE(prescrita(1230, 1), QStringLiteral("<null>"));
    }

    // A DCB row held by another program: the others are formatted, the held
    // one is reported once, with its code; the wait is bounded.
    void dcbSegura()
    {
        runSql(database, QStringLiteral("UPDATE DCB SET DESCRICAO = UPPER(DESCRICAO)"));
        RecordingModal modal;
        RMInstance rm;
        TDM dm(central.host);
        FakeTermometro janela;
        OutroPrograma outro(database);
        outro.segura(QStringLiteral("UPDATE DCB SET DESCRICAO = 'MAZINDOL' WHERE DCB = '05635'"));
        QElapsedTimer relogio;
        relogio.start();
        const ResultadoFormatacao r = FormatarDescrioDCB1Click(janela);
        QVERIFY(relogio.elapsed() < (Espera::segundosMaximos + 4) * 1000);
        QCOMPARE(r.falhas, 1);
        QCOMPARE(r.gravadas, r.linhas - 1);
        const QStringList falhas = modal.messages.filter(QStringLiteral("UM ERRO NÃO TRATADO"));
        QCOMPARE(falhas.size(), 1);
        QVERIFY2(falhas[0].contains(mensagemDcbEmUso(QStringLiteral("05635"))), qPrintable(falhas[0]));
        outro.solta();
        QCOMPARE(consulta(QStringLiteral("select DESCRICAO from DCB where DCB = '00733'")),
                 QStringList{QStringLiteral("Anfepramona")});
        QCOMPARE(consulta(QStringLiteral("select DESCRICAO from DCB where DCB = '05635'")),
                 QStringList{QStringLiteral("MAZINDOL")});
    }

    // The registration data: a row held by another program is not waited
    // for without end; a row another user changed since it was shown is not
    // overwritten, and the user reads what is stored now.
    void dadosCadastrais()
    {
        RecordingModal modal;
        TDM dm(central.host);
        FakeDadosCadastraisView painel;
        CadastroFarmacia cadastro(painel);
        OutroPrograma outro(database);

        cadastro.actConfCadExecute();
        QVERIFY(cadastro.alteraCampo(QStringLiteral("FARMACEUTICO"), QStringLiteral("Ana")));
        outro.segura(QStringLiteral("UPDATE DADOSGER SET TELEFONE = '1133334444'"));
        QElapsedTimer relogio;
        relogio.start();
        cadastro.BitBtn36Click();
        QVERIFY(relogio.elapsed() < (Espera::segundosMaximos + 4) * 1000);
        QCOMPARE(modal.messages.size(), 1);
        QVERIFY2(modal.messages[0].contains(QStringLiteral("em uso por outro programa")), qPrintable(modal.messages[0]));

        outro.scope->commit();
        outro.scope.reset();
        modal.messages.clear();
        QVERIFY(cadastro.alteraCampo(QStringLiteral("FARMACEUTICO"), QStringLiteral("Ana Maria")));
        cadastro.BitBtn36Click();
        QCOMPARE(modal.messages.size(), 1);
        QVERIFY2(modal.messages[0].contains(QStringLiteral("alterados por outro usuário")), qPrintable(modal.messages[0]));
        QVERIFY2(modal.messages[0].contains(QStringLiteral("TELEFONE: 1133334444")), qPrintable(modal.messages[0]));
        QCOMPARE(consulta(QStringLiteral("select FARMACEUTICO, TELEFONE from DADOSGER")).value(0).section(QLatin1Char('|'), 1),
                 QStringLiteral("1133334444"));
        QVERIFY(!consulta(QStringLiteral("select FARMACEUTICO from DADOSGER")).contains(QStringLiteral("Ana Maria")));
    }

    // The server stops during a preparation: the user is told in Portuguese,
    // nothing is changed, and once the server is back the same program
    // prepares the book without being started again.
    void servidorPerdido()
    {
        RecordingModal modal;
        RMInstance rm;
        TDM dm(central.host);
        FakeLivroView janela;
        const QStringList antes = livro();
        bool parado = false;
        janela.aoProcessarMensagens = [&] {
            if (!parado && janela.legenda.startsWith(QStringLiteral("Pedido "))) {
                parado = true;
                QVERIFY(central.server.kill());
            }
        };
        QString mensagem;
        try {
            prepara_velix6(janela, novembro1, novembro30);
        } catch (const ConexaoPerdida &e) {
            mensagem = e.message();
        }
        QVERIFY(parado);
        QVERIFY2(mensagem.startsWith(QStringLiteral("A conexão com o servidor do banco de dados")), qPrintable(mensagem));
        QVERIFY(mensagem.contains(QStringLiteral("Nada do que este comando fazia foi gravado")));

        // While the server is away, a command says so at once.
        QVERIFY_THROWS_EXCEPTION(ConexaoPerdida, prepara_velix6(janela, novembro1, novembro30));

        QVERIFY2(central.server.start(), qPrintable(central.server.error()));
        QCOMPARE(livro(), antes);
        janela.aoProcessarMensagens = nullptr;
        modal.clear();
        prepara_velix6(janela, novembro1, novembro30);
        QCOMPARE(livro().size(), 8);
        QCOMPARE(modal.previews, QStringList{QStringLiteral("rptOficial")});

        // The server restarts between two commands: the next one connects
        // again before it begins, and the user sees nothing of it.
        QVERIFY(central.server.kill());
        QVERIFY2(central.server.start(), qPrintable(central.server.error()));
        modal.clear();
        prepara_velix6(janela, novembro1, novembro30);
        QVERIFY(modal.errors.isEmpty());
        QCOMPARE(modal.previews, QStringList{QStringLiteral("rptOficial")});
    }

    // A server that stops answering: the command ends with a message within
    // the silence bound, and the next one works once the server answers.
    void servidorMudo()
    {
        qputenv("VELIX6_SILENCIO_SERVIDOR", "3");
        RecordingModal modal;
        RMInstance rm;
        TDM dm(central.host);
        FakeLivroView janela;
        dm.sqlcon1.open();
        const qint64 pid = central.server.pid();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGSTOP);
        QElapsedTimer relogio;
        relogio.start();
        QString mensagem;
        try {
            prepara_velix6(janela, novembro1, novembro30);
        } catch (const ConexaoPerdida &e) {
            mensagem = e.message();
        }
        const qint64 ms = relogio.elapsed();
        ::kill(pid_t(pid), SIGCONT);
        qunsetenv("VELIX6_SILENCIO_SERVIDOR");
        QVERIFY2(mensagem.contains(QStringLiteral("não respondeu por 3 segundos")), qPrintable(mensagem));
        QVERIFY2(ms < 8000, qPrintable(QString::number(ms)));
        modal.clear();
        prepara_velix6(janela, novembro1, novembro30);
        QCOMPARE(livro().size(), 8);
    }

    // The server ends at each stage of a preparation: what the user reads
    // says what the server holds once it is back.
    void servidorPerdidoEmCadaEtapa_data()
    {
        QTest::addColumn<int>("etapa");
        QTest::addColumn<QString>("diz");
        QTest::addColumn<bool>("gravado");
        QTest::newRow("before the lock") << int(EtapaDoLivro::Trava) << "Nada foi alterado" << false;
        QTest::newRow("during the writes") << int(EtapaDoLivro::Escrita) << "Nada do que este comando fazia foi gravado"
                                           << false;
        QTest::newRow("at the commit") << int(EtapaDoLivro::Confirmacao) << "não tem como saber" << false;
        QTest::newRow("during the check") << int(EtapaDoLivro::Verificacao) << "O livro do mês já estava gravado" << true;
        QTest::newRow("during the printing") << int(EtapaDoLivro::Impressao) << "O livro do mês já estava gravado" << true;
    }
    void servidorPerdidoEmCadaEtapa()
    {
        QFETCH(int, etapa);
        QFETCH(QString, diz);
        QFETCH(bool, gravado);
        runSql(database, QStringLiteral("INSERT INTO VELIX6 (DCB, MEDICO, CNPJ) VALUES ('00733', 'LIVRO ANTERIOR', '")
                             + farmacia + QStringLiteral("')"));
        const QStringList antes = livro();
        RecordingModal modal;
        RMInstance rm;
        TDM dm(central.host);
        FakeLivroView janela;
        bool parado = false;
        defineObservadorDeEtapas([&](EtapaDoLivro e) {
            if (int(e) == etapa && !parado) {
                parado = true;
                QVERIFY(central.server.kill());
            }
        });
        const auto solta = qScopeGuard([] { defineObservadorDeEtapas(nullptr); });
        QString mensagem;
        try {
            prepara_velix6(janela, novembro1, novembro30);
        } catch (const ConexaoPerdida &e) {
            mensagem = e.message();
        }
        QVERIFY(parado);
        QVERIFY2(central.server.start(), qPrintable(central.server.error()));
        QVERIFY2(mensagem.contains(diz), qPrintable(mensagem));
        QVERIFY(modal.previews.isEmpty());
        const QStringList l = livro();
        if (gravado) {
            QVERIFY2(mensagem.contains(QStringLiteral("8 linhas do livro")), qPrintable(mensagem));
            QVERIFY(!mensagem.contains(QStringLiteral("Nada")));
            QCOMPARE(l.size(), 8);
        } else if (etapa != int(EtapaDoLivro::Confirmacao)) {
            QCOMPARE(l, antes);
        } else {
            // Either the whole new book or the old one, never a mixture.
            QVERIFY2((l.size() == 8 && l.filter(QStringLiteral("LIVRO ANTERIOR")).isEmpty()) || l == antes,
                     qPrintable(l.join(QLatin1Char('\n'))));
        }
        validado();
    }

    // The server freezes during the check after the commit: the user reads
    // that the book is stored, not that nothing was.
    void servidorMudoDepoisDeGravado()
    {
        qputenv("VELIX6_SILENCIO_SERVIDOR", "3");
        const auto volta = qScopeGuard([] {
            qunsetenv("VELIX6_SILENCIO_SERVIDOR");
            defineObservadorDeEtapas(nullptr);
        });
        RecordingModal modal;
        RMInstance rm;
        TDM dm(central.host);
        FakeLivroView janela;
        const qint64 pid = central.server.pid();
        defineObservadorDeEtapas([pid](EtapaDoLivro e) {
            if (e == EtapaDoLivro::Verificacao)
                ::kill(pid_t(pid), SIGSTOP);
        });
        QString mensagem;
        try {
            prepara_velix6(janela, novembro1, novembro30);
        } catch (const ConexaoPerdida &e) {
            mensagem = e.message();
        }
        ::kill(pid_t(pid), SIGCONT);
        QVERIFY2(mensagem.contains(QStringLiteral("não respondeu por 3 segundos")), qPrintable(mensagem));
        QVERIFY2(mensagem.contains(QStringLiteral("O livro do mês já estava gravado quando isso aconteceu: 8 linhas")), qPrintable(mensagem));
        QVERIFY(!mensagem.contains(QStringLiteral("Nada do que")));
        QCOMPARE(livro().size(), 8);
    }

    // A statement the server works on for longer than the silence bound (a
    // slow trigger on the book's rows) is waited for: the server answers the
    // watch's probe, the panel says so, and the book is prepared.
    void servidorOcupado()
    {
        qputenv("VELIX6_SILENCIO_SERVIDOR", "3");
        const auto volta = qScopeGuard([] { qunsetenv("VELIX6_SILENCIO_SERVIDOR"); });
        lento(QStringLiteral(
                             "CREATE TRIGGER VELIX6_LENTO FOR VELIX6 BEFORE INSERT AS DECLARE T TIMESTAMP; BEGIN "
                             "IF (GEN_ID(G_LENTO, 1) = 1) THEN BEGIN T = CAST('NOW' AS TIMESTAMP); "
                             "WHILE (DATEDIFF(MILLISECOND FROM T TO CAST('NOW' AS TIMESTAMP)) < 9000) DO BEGIN END "
                             "END END"));
        RecordingModal modal;
        RMInstance rm;
        TDM dm(central.host);
        FakeLivroView janela;
        QElapsedTimer relogio;
        relogio.start();
        prepara_velix6(janela, novembro1, novembro30);
        QVERIFY(relogio.elapsed() >= 9000);
        QVERIFY(modal.errors.isEmpty());
        QCOMPARE(modal.previews, QStringList{QStringLiteral("rptOficial")});
        QCOMPARE(livro().size(), 8);
        const QStringList processando =
            janela.legendas.filter(QStringLiteral("O servidor está processando… ("));
        QVERIFY2(!processando.isEmpty(), qPrintable(janela.legendas.join(QLatin1Char('\n'))));
    }

    // A stop request (SIGTERM, "Cancelar") while the server works on a long
    // statement cancels it on the server: the command ends soon, nothing
    // stored, and the connection serves the next command.
    void servidorOcupadoCancelado()
    {
        lento(QStringLiteral(
                             "CREATE TRIGGER VELIX6_LENTO FOR VELIX6 BEFORE INSERT AS DECLARE T TIMESTAMP; BEGIN "
                             "IF (GEN_ID(G_LENTO, 1) = 1) THEN BEGIN T = CAST('NOW' AS TIMESTAMP); "
                             "WHILE (DATEDIFF(MILLISECOND FROM T TO CAST('NOW' AS TIMESTAMP)) < 60000) DO BEGIN END "
                             "END END"));
        RecordingModal modal;
        RMInstance rm;
        TDM dm(central.host);
        FakeLivroView janela;
        const QStringList antes = livro();
        janela.aoProcessarMensagens = [&] {
            if (janela.legenda.startsWith(QStringLiteral("O servidor está processando")))
                ComandoExclusivo::pedeCancelamento();
        };
        QElapsedTimer relogio;
        relogio.start();
        QVERIFY_THROWS_EXCEPTION(Cancelado, prepara_velix6(janela, novembro1, novembro30));
        QVERIFY2(relogio.elapsed() < 20000, qPrintable(QString::number(relogio.elapsed())));
        QCOMPARE(livro(), antes);
        janela.aoProcessarMensagens = nullptr;
        QCOMPARE(dm.sqlcon1.select(QStringLiteral("select count(*) from RDB$DATABASE")).rows.size(), size_t(1));
    }
};

QTEST_MAIN(TestCompartilhado)
#include "test_compartilhado.moc"
