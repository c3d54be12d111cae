// Workstations at once on one Firebird server (a server of its own on
// 127.0.0.1, on a port of its own: never the suites' 3050). Every station is
// a process of its own (this program started again with --estacao) that runs
// the real command through the data module, as the window would: a pharmacy's
// station shares nothing with another but the server.
//
// 1. One pharmacy, three stations: two run "Preparar Livro" while a third
//    runs the capsule correction, all started together. Afterwards the
//    pharmacy has one book (exactly the month's lines, none twice), no
//    prescribed count is missing or other than the prescribed one, and every
//    station says what it was told (success, or the message it read).
// 2. N pharmacies (N = 2, 5, 10 by default), each with its own database on
//    the server and a month of --lines list-B2 lines (2,000), one station
//    each, all preparing at once; against one station alone on the same
//    server. Every book must be complete and exact, every station must end
//    with its book printed and no message; the total time against one
//    station's is printed (target: N stations in at most N times one
//    station's time).
//
// The month is that of bench-prepara: orders of two formulas, each with two
// list-B2 component lines and one of another list; half of the formulas
// without a prescribed count.
//
//   bench-estacoes [--port P] [--lines N] [--stations 2,5,10]
//   bench-estacoes --help

#include "book/acerta.h"
#include "book/prepara.h"
#include "data/udm.h"
#include "fakelivroview.h"
#include "fbfixture.h"
#include "fbserver.h"
#include "platform/modal.h"
#include "platform/programa.h"
#include "report/uRM.h"
#include "tempfolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace velix;

namespace {

const QString cnpj = QStringLiteral("12345678000195");

// What the station's user would read, on one line each.
class Registro : public ModalSeam {
public:
    QStringList mensagens;
    int previas = 0;
    void showMessage(const QString &text, MessageIcon) override { mensagens << text; }
    void showError(const ErrorReport &r) override { mensagens << r.message; }
    void showPreview(const ReportDocument &, const PrinterChoice &) override { ++previas; }
    bool printerSetup(PrinterChoice &) override { return false; }
};

QString umaLinha(QString t)
{
    return t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// A free TCP port of 127.0.0.1 other than 3050.
int portaLivre()
{
    for (;;) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t n = sizeof a;
        int porta = 0;
        if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
            && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &n) == 0)
            porta = ntohs(a.sin_port);
        ::close(s);
        if (porta > 0 && porta != test::FbServer::port)
            return porta;
    }
}

// The month, generated on the server in a few statements.
void gera(const QString &database, int linhas)
{
    test::createDatabase(database, test::DbKind::Pharmacy);
    SQLConnection con(QStringLiteral("gera"));
    con.setDatabase(database);
    con.executeDirect(QStringLiteral("CREATE INDEX IX_PEDIDOS_DATA ON PEDIDOS (DATAPEDIDO)"));
    con.executeDirect(QStringLiteral("CREATE INDEX IX_COMPONEN_NOME ON COMPONEN (COMPONENTE)"));
    TransactionScope scope(con);
    con.execute(QStringLiteral("INSERT INTO TABLAB (LABORATORIO, LOJA) VALUES ('Matriz', ?)"), {Value::text(cnpj)});
    con.execute(QStringLiteral("INSERT INTO DADOSGER (CGC, EXERCICIO, MES) VALUES (?, '2026', 'NOVEMBRO')"),
                {Value::text(cnpj)});
    con.executeDirect(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE C INTEGER = 0; BEGIN WHILE (C < 200) DO BEGIN "
        "INSERT INTO COMPONEN (CODIGO, COMPONENTE, CONTROLADA, DCB, LISTA) VALUES (1000 + :C, 'COMPONENTE ' || :C, "
        "'Sim', LPAD(:C, 5, '0'), IIF(:C < 20, 'B2', 'C1')); "
        "INSERT INTO DCB (DCB, DESCRICAO) VALUES (LPAD(:C, 5, '0'), 'Descrição ' || :C); C = C + 1; END END"));
    const int formulas = linhas / 2;
    const int pedidos = (formulas + 1) / 2;
    con.executeDirect(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE P INTEGER = 0; DECLARE F INTEGER; DECLARE FORM INTEGER = 0; DECLARE L INTEGER; "
        "DECLARE C INTEGER; BEGIN WHILE (P < %1) DO BEGIN "
        "INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, MEDICO, CRM, DATAPEDIDO, TIPOPEDIDO, LABORATORIO, NPED) VALUES "
        "('01', 10000 + :P, 'Cliente', 'Dr. João Araújo', '45678', DATEADD(MOD(:P, 30) DAY TO DATE '2026-11-01'), "
        "'Pedido', 'Matriz', 1); F = 1; "
        "WHILE (F <= 2 AND FORM < %2) DO BEGIN "
        "INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, FORMAFARMA, QDECAPSULAS, NUMERONOTIFICACAO, DATAPRESCRICAO, "
        "QDE_CAPS_PRESCRITA, LABORATORIO, POSOLOGIA) VALUES ('01', 10000 + :P, :F, 'CAPSULAS', 60, 'SP' || :FORM, "
        "DATEADD(MOD(:P, 30) DAY TO DATE '2026-10-01'), IIF(MOD(:FORM, 2) = 1, NULL, 60), 'Matriz', "
        "'Tomar uma cápsula ao dia, antes do almoço'); L = 0; "
        "WHILE (L < 3) DO BEGIN C = IIF(L < 2, MOD(FORM * 2 + L, 20), 20 + MOD(FORM, 180)); "
        "INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE, UNID, QDEDIG, UNIDDIG, CODIGOCOMP, "
        "CONTROLADA, ORDEM) VALUES ('01', 10000 + :P, :F, 'COMPONENTE ' || :C, 1.5, 'g', 25, 'mg', 1000 + :C, 'Sim', "
        ":L + 1); L = L + 1; END "
        "F = F + 1; FORM = FORM + 1; END P = P + 1; END END")
                          .arg(pedidos)
                          .arg(formulas));
    scope.commit();
}

qint64 inteiro(const Value &v)
{
    return v.isNull() ? -1 : v.kind() == Value::Kind::Integer ? v.integerValue() : v.decimalValue().toString().toLongLong();
}

// The book of the pharmacy is exactly the month's: `linhas` rows, none
// twice, every order of the month, prescribed and dispensed counts 60; no
// prescribed count missing or changed. Empty when so, else what is wrong.
QString confere(const QString &database, int linhas)
{
    SQLConnection con(QStringLiteral("confere"));
    con.setDatabase(database);
    const auto um = [&](const QString &sql) { return inteiro(con.select(sql).rows.at(0).at(0)); };
    QStringList erros;
    const qint64 n = um(QStringLiteral("select count(*) from VELIX6 where CNPJ = '%1'").arg(cnpj));
    if (n != linhas)
        erros << QStringLiteral("%1 rows, %2 expected").arg(n).arg(linhas);
    const qint64 repetidas = um(QStringLiteral("select count(*) from (select NPEDIDO, NFORMULA, DCB from VELIX6 "
                                               "group by NPEDIDO, NFORMULA, DCB having count(*) > 1)"));
    if (repetidas)
        erros << QStringLiteral("%1 rows twice").arg(repetidas);
    const qint64 pedidos = um(QStringLiteral("select count(distinct NPEDIDO) from VELIX6"));
    if (pedidos != (linhas / 2 + 1) / 2)
        erros << QStringLiteral("%1 orders, %2 expected").arg(pedidos).arg((linhas / 2 + 1) / 2);
    // The counts as the book prints them ("60 CAPSULAS"): all of one text.
    const qint64 contagens = um(QStringLiteral("select count(distinct QDE_PRESCRICAO || '|' || QDE_DISPENSADA) from VELIX6"));
    const QueryResult exemplo = con.select(QStringLiteral("select first 1 QDE_PRESCRICAO, QDE_DISPENSADA from VELIX6"));
    const QString prescricao = exemplo.rows.empty() || exemplo.rows[0][0].isNull() ? QString() : exemplo.rows[0][0].textValue();
    if (contagens != 1 || !prescricao.startsWith(QLatin1String("60")))
        erros << QStringLiteral("the counts are not all 60 (%1 different, \"%2\")").arg(contagens).arg(prescricao);
    const qint64 faltam = um(QStringLiteral("select count(*) from PEDIFORM where QDE_CAPS_PRESCRITA is distinct from 60"));
    if (faltam)
        erros << QStringLiteral("%1 formulas without their prescribed count").arg(faltam);
    return erros.join(QStringLiteral("; "));
}

// One station: the command, then what its user read, on stdout:
// "ok <ms> previews=<n>" and one "message: ..." line per message; or
// "error: ..." when the command ended with an error.
int estacao(const QString &comando, const QString &host, const QString &pastaServidor, const QString &raiz)
{
    qputenv("KORVANTE_DIR", QFile::encodeName(raiz));
    qputenv("KORVANTE_SERVER_DIR", QFile::encodeName(pastaServidor));
    Registro registro;
    setModal(&registro);
    AssignColumnLists();
    CNPJLoja = cnpj;
    RMInstance rm;
    TDM dm(host);
    test::FakeLivroView janela;
    QElapsedTimer t;
    t.start();
    int status = 0;
    try {
        if (comando == QLatin1String("acerta"))
            Acerta_Caps_Prescrita(janela);
        else
            prepara_velix6(janela, QDateTime(QDate(2026, 11, 1), QTime()), QDateTime(QDate(2026, 11, 30), QTime()));
        std::printf("ok %lld previews=%d\n", (long long)t.elapsed(), registro.previas);
    } catch (const Error &e) {
        std::printf("error: %s\n", qPrintable(umaLinha(e.message())));
        status = 1;
    }
    for (const QString &m : registro.mensagens)
        std::printf("message: %s\n", qPrintable(umaLinha(m)));
    std::fflush(stdout);
    dm.sqlcon1.close();
    return status;
}

struct Estacao {
    QString comando;
    QString pastaServidor;   // the folder on the server that holds dados/korvante.bd
    QString raiz;            // the station's own root folder
    std::unique_ptr<QProcess> processo;
    QString saida;
    bool ok = false;
    bool semMensagem = false;
    bool imprimiu = false;
};

// Starts every station at once; returns the wall time until the last ended.
qint64 rodaJuntas(std::vector<Estacao> &estacoes, const QString &host)
{
    QElapsedTimer t;
    t.start();
    for (Estacao &e : estacoes) {
        e.processo = std::make_unique<QProcess>();
        e.processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QDir().mkpath(e.raiz + QStringLiteral("/run"));
        QFile::setPermissions(e.raiz + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), e.raiz + QStringLiteral("/run"));
        // The server's administrator, as the server of its own knows it: no
        // credentials file of this computer's user, no account of the shell.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), e.raiz + QStringLiteral("/config"));
        env.remove(QStringLiteral("ISC_USER"));
        env.remove(QStringLiteral("ISC_PASSWORD"));
        env.remove(QStringLiteral("VELIX6_ROLE"));
        e.processo->setProcessEnvironment(env);
        e.processo->start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--estacao"), e.comando, host, e.pastaServidor, e.raiz});
    }
    for (Estacao &e : estacoes) {
        e.processo->waitForFinished(-1);
        e.saida = QString::fromLocal8Bit(e.processo->readAllStandardOutput()).trimmed();
        e.ok = e.processo->exitStatus() == QProcess::NormalExit && e.processo->exitCode() == 0;
        e.semMensagem = !e.saida.contains(QLatin1String("message: ")) && !e.saida.contains(QLatin1String("error: "));
        e.imprimiu = e.saida.contains(QLatin1String("previews=1"));
    }
    return t.elapsed();
}

Estacao nova(const QString &comando, const QString &pastaServidor, const QString &raiz)
{
    Estacao e;
    e.comando = comando;
    e.pastaServidor = pastaServidor;
    e.raiz = raiz;
    QDir().mkpath(raiz + QStringLiteral("/RPT"));
    QFile::remove(raiz + QStringLiteral("/RPT/VELIX6.rav"));
    QFile::copy(test::sourceDir() + QStringLiteral("/src/report/VELIX6.rav"), raiz + QStringLiteral("/RPT/VELIX6.rav"));
    return e;
}

void uso(FILE *f)
{
    std::fprintf(f, "usage: bench-estacoes [--port P] [--lines N] [--stations N1,N2,...]\n"
                    "  --port P        the port of the benchmark's own Firebird server on 127.0.0.1\n"
                    "                  (default: a free port; never 3050, the test suites' port)\n"
                    "  --lines N       list-B2 lines of each pharmacy's month (default 2000)\n"
                    "  --stations ...  how many pharmacies prepare at once (default 2,5,10)\n"
                    "Runs (1) two stations preparing one pharmacy's book while a third corrects it, and (2) N\n"
                    "stations of N pharmacies preparing at once, against one station alone; prints the times,\n"
                    "their ratio and whether every book is exact.\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 6 && QByteArray(argv[1]) == "--estacao") {
        QGuiApplication app(argc, argv);
        return estacao(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                       QString::fromLocal8Bit(argv[5]));
    }
    QCoreApplication app(argc, argv);
    int porta = 0;
    int linhas = 2000;
    QList<int> quantas = {2, 5, 10};
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        const bool temValor = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            uso(stdout);
            return 0;
        } else if (a == "--port" && temValor) {
            porta = QByteArray(argv[++i]).toInt();
            if (porta <= 0 || porta > 65535 || porta == test::FbServer::port) {
                std::fprintf(stderr, "bench-estacoes: --port: a port from 1 to 65535 other than 3050\n");
                return 2;
            }
        } else if (a == "--lines" && temValor) {
            linhas = QByteArray(argv[++i]).toInt();
            if (linhas < 4) {
                std::fprintf(stderr, "bench-estacoes: --lines: at least 4\n");
                return 2;
            }
        } else if (a == "--stations" && temValor) {
            quantas.clear();
            for (const QString &n : QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','))) {
                const int q = n.toInt();
                if (q < 1 || q > 50) {
                    std::fprintf(stderr, "bench-estacoes: --stations: numbers from 1 to 50\n");
                    return 2;
                }
                quantas << q;
            }
        } else {
            uso(stderr);
            return 2;
        }
    }
    if (!porta)
        porta = portaLivre();

    test::useProcessLockFolder();
    AssignColumnLists();
    QTemporaryDir tmp;
    test::FbServer server;
    server.setPort(porta);
    if (!server.start()) {
        std::fprintf(stderr, "bench-estacoes: server: %s\n", qPrintable(server.error()));
        return 1;
    }
    const QString host = QStringLiteral("127.0.0.1/%1").arg(porta);
    const auto banco = [&](const QString &pasta) -> QString {
        return host + QLatin1Char(':') + pasta + QStringLiteral("/dados/korvante.bd");
    };
    std::printf("server: /usr/sbin/firebird of its own on 127.0.0.1:%d; months of %d list-B2 lines; every station a "
                "process of its own\n",
                porta, linhas);
    bool tudoCerto = true;
    try {
        // 1. Two stations prepare one pharmacy while a third corrects it.
        {
            const QString pasta = server.dataDir() + QStringLiteral("/mesma");
            QDir().mkpath(pasta + QStringLiteral("/dados"));
            gera(banco(pasta), linhas);
            std::vector<Estacao> e;
            e.push_back(nova(QStringLiteral("prepara"), pasta, tmp.path() + QStringLiteral("/m1")));
            e.push_back(nova(QStringLiteral("prepara"), pasta, tmp.path() + QStringLiteral("/m2")));
            e.push_back(nova(QStringLiteral("acerta"), pasta, tmp.path() + QStringLiteral("/m3")));
            const qint64 ms = rodaJuntas(e, host);
            const QString erro = confere(banco(pasta), linhas);
            std::printf("\n1. one pharmacy: two stations prepare its book while a third corrects it (%lld ms)\n",
                        (long long)ms);
            for (size_t i = 0; i < e.size(); ++i)
                std::printf("   station %zu (%s): %s\n", i + 1, qPrintable(e[i].comando),
                            qPrintable(QString(e[i].saida).replace(QLatin1Char('\n'), QStringLiteral("\n      "))));
            std::printf("   book: %s\n", erro.isEmpty() ? "one book, exact, no count lost" : qPrintable(erro));
            bool todasSouberam = true;
            for (const Estacao &x : e)
                todasSouberam = todasSouberam && !x.saida.isEmpty();
            tudoCerto = tudoCerto && erro.isEmpty() && todasSouberam;
        }

        // 2. N stations of N pharmacies at once, against one alone.
        const int maximo = *std::max_element(quantas.begin(), quantas.end());
        QStringList pastas;
        for (int i = 0; i < maximo; ++i) {
            const QString pasta = server.dataDir() + QStringLiteral("/farmacia%1").arg(i + 1);
            QDir().mkpath(pasta + QStringLiteral("/dados"));
            gera(banco(pasta), linhas);
            pastas << pasta;
        }
        const auto raizDe = [&](int i) -> QString { return tmp.path() + QStringLiteral("/estacao%1").arg(i + 1); };
        // One station alone: the least of three runs, after one that warms the server.
        qint64 uma = -1;
        for (int vez = 0; vez < 4; ++vez) {
            std::vector<Estacao> e;
            e.push_back(nova(QStringLiteral("prepara"), pastas[0], raizDe(0)));
            const qint64 ms = rodaJuntas(e, host);
            if (!e[0].ok || !e[0].semMensagem || !e[0].imprimiu) {
                std::printf("one station: %s\n", qPrintable(e[0].saida));
                tudoCerto = false;
            }
            if (vez > 0)
                uma = uma < 0 ? ms : std::min(uma, ms);
        }
        std::printf("\n2. N stations of N pharmacies preparing at once (%d cores on this machine)\n",
                    QThread::idealThreadCount());
        std::printf("%4s %14s %20s %8s %10s %12s %14s\n", "N", "total (ms)", "one station (ms)", "ratio", "target",
                    "books exact", "only success");
        std::printf("%4d %14lld %20lld %8.2f %10s %12s %14s\n", 1, (long long)uma, (long long)uma, 1.0, "1", "yes",
                    "yes");
        for (int n : quantas) {
            std::vector<Estacao> e;
            for (int i = 0; i < n; ++i)
                e.push_back(nova(QStringLiteral("prepara"), pastas[i], raizDe(i)));
            const qint64 ms = rodaJuntas(e, host);
            bool exatos = true, sucesso = true;
            for (int i = 0; i < n; ++i) {
                const QString erro = confere(banco(pastas[i]), linhas);
                if (!erro.isEmpty()) {
                    std::printf("     pharmacy %d: %s\n", i + 1, qPrintable(erro));
                    exatos = false;
                }
                if (!e[size_t(i)].ok || !e[size_t(i)].semMensagem || !e[size_t(i)].imprimiu) {
                    std::printf("     station %d: %s\n", i + 1, qPrintable(e[size_t(i)].saida));
                    sucesso = false;
                }
            }
            const double razao = double(ms) / double(uma);
            std::printf("%4d %14lld %20lld %8.2f %10s %12s %14s\n", n, (long long)ms, (long long)uma, razao,
                        razao <= n ? "met" : "NOT MET", exatos ? "yes" : "NO", sucesso ? "yes" : "NO");
            std::fflush(stdout);
            tudoCerto = tudoCerto && exatos && sucesso;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench-estacoes: %s\n", e.what());
        server.stop();
        return 1;
    }
    server.stop();
    return tudoCerto ? 0 : 1;
}
