// Times "Preparar Livro" on a generated month of N list-B2 component lines
// (N = 2,000 and 20,000) from the command to the call of the print, next to a
// lower bound for the same work: the order selection statement, one read of
// the month's formulas and one of its component lines (a join each), and the
// N book rows inserted with one prepared statement, in one committed
// transaction; and the capsule correction of the same month. Once with the
// embedded engine and once through a Firebird server of its own on 127.0.0.1
// (as the server tests start it); each figure is the least of five runs (as
// many at both sizes, so that the growth is not biased). Prints the times,
// their ratio, the growth for 10x the lines and the peak memory.
//
// Mode relay: the same months through the server of its own, reached through
// a relay (tools/relay) that adds a round-trip time; one run of each command
// at 0 ms added and at two added delays d1 < d2: 2 and 5 ms at 2,000 lines,
// 1 and 3 ms at 20,000, or larger ones (up to 20 and 50 ms) for a command
// whose requests at 0 ms would add less than 10 s at d2; --delays D1,D2 sets
// them for every size and command. The sequential round trips of a command
// are the slope of its time against the added delay, (t(d2) - t(d1)) /
// (d2 - d1); next to it, the requests the relay counted (client data after an
// answer, all connections). Target: at most 400 at 20,000 lines, for the
// preparation and for the correction.
//
// Mode compression: the preparation through the relay with a limited
// bandwidth (none, 10 MB/s, 1 MB/s each way), with the wire compression off
// and on (VELIX6_COMPRESSAO_REDE), at 2,000 and 20,000 lines: the time and the
// bytes that crossed the relay each way.
//
// The month: orders of two formulas; each formula has two list-B2 component
// lines and one line of another list; half of the formulas have no
// prescribed count. 200 components (20 of list B2, with DCB rows), the keys
// of the family's tables and the indexes PEDIDOS.DATAPEDIDO and
// COMPONEN.COMPONENTE.
//
// Mode preview: "Preparar Livro" on the embedded engine up to the first page
// shown in the preview window (off screen), against the preparation alone up
// to the call of the print; processor time of seven runs and their medians,
// at 20,000 lines (--lines to change). Target: at most 1.3x at 20,000 lines
// (the median of the runs' ratios).
//
// The server of its own listens on 127.0.0.1:P, P given by --port or a free
// port, never the suites' 3050.
//
//   bench-prepara [embedded|server|both] [--port P]   (default both)
//   bench-prepara relay [--delays D1,D2] [--lines N,...] [--port P]
//   bench-prepara compression [--lines N,...] [--port P]
//   bench-prepara preview [--lines N,...]
//   bench-prepara --help

#include "book/acerta.h"
#include "book/linhalivro.h"
#include "book/prepara.h"
#include "book/selecao.h"
#include "data/udm.h"
#include "fakelivroview.h"
#include "fbfixture.h"
#include "fbserver.h"
#include "platform/exclusivo.h"
#include "platform/modal.h"
#include "platform/paths.h"
#include "platform/programa.h"
#include "relay.h"

#include "report/reportdialogs.h"
#include "report/reportpageview.h"
#include "report/uRM.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace velix;

namespace {

const QString cnpj = QStringLiteral("12345678000195");

// Messages and errors are dropped.
class Silencio : public ModalSeam {
public:
    void showMessage(const QString &text, MessageIcon) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    void showError(const ErrorReport &r) override { std::fprintf(stderr, "error: %s\n", qPrintable(r.message)); }
    void showPreview(const ReportDocument &document, const PrinterChoice &printer) override
    {
        if (aoMostrar)
            aoMostrar(document, printer);
    }
    bool printerSetup(PrinterChoice &) override { return false; }
    std::function<void(const ReportDocument &, const PrinterChoice &)> aoMostrar;
};

// Processor time of this process so far (every thread, the embedded engine's
// too), milliseconds.
double cpuMs()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return (uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1e3 + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e3;
}

long picoMemoriaKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void gera(const QString &database, int n)
{
    SQLConnection con(QStringLiteral("gera"));
    con.setDatabase(database);
    con.executeDirect(QStringLiteral("CREATE INDEX IX_PEDIDOS_DATA ON PEDIDOS (DATAPEDIDO)"));
    con.executeDirect(QStringLiteral("CREATE INDEX IX_COMPONEN_NOME ON COMPONEN (COMPONENTE)"));
    TransactionScope scope(con);
    con.execute(QStringLiteral("INSERT INTO TABLAB (LABORATORIO, LOJA) VALUES ('Matriz', ?)"), {Value::text(cnpj)});
    con.execute(QStringLiteral("INSERT INTO DADOSGER (CGC, EXERCICIO, MES) VALUES (?, '2026', 'NOVEMBRO')"),
                {Value::text(cnpj)});
    for (int c = 0; c < 200; ++c) {
        const bool b2 = c < 20;
        const QString dcb = QStringLiteral("%1").arg(c, 5, 10, QLatin1Char('0'));
        con.execute(QStringLiteral("INSERT INTO COMPONEN (CODIGO, COMPONENTE, CONTROLADA, DCB, LISTA) VALUES (?, ?, ?, ?, ?)"),
                    {Value::text(QString::number(1000 + c)), Value::text(QStringLiteral("COMPONENTE %1").arg(c)),
                     Value::text(QStringLiteral("Sim")), Value::text(dcb),
                     Value::text(b2 ? QStringLiteral("B2") : QStringLiteral("C1"))});
        con.execute(QStringLiteral("INSERT INTO DCB (DCB, DESCRICAO) VALUES (?, ?)"),
                    {Value::text(dcb), Value::text(QStringLiteral("Descrição %1").arg(c))});
    }
    const int formulas = n / 2;
    const int pedidos = (formulas + 1) / 2;
    const QString insPedido = QStringLiteral(
        "INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, MEDICO, CRM, DATAPEDIDO, TIPOPEDIDO, LABORATORIO, NPED) "
        "VALUES ('01', ?, 'Cliente', 'Dr. João Araújo', '45678', ?, 'Pedido', 'Matriz', 1)");
    const QString insFormula = QStringLiteral(
        "INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, FORMAFARMA, QDECAPSULAS, NUMERONOTIFICACAO, DATAPRESCRICAO, "
        "QDE_CAPS_PRESCRITA, LABORATORIO, POSOLOGIA) VALUES ('01', ?, ?, 'CAPSULAS', 60, ?, ?, ?, 'Matriz', "
        "'Tomar uma cápsula ao dia, antes do almoço')");
    const QString insLinha = QStringLiteral(
        "INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE, UNID, QDEDIG, UNIDDIG, CODIGOCOMP, CONTROLADA, ORDEM) "
        "VALUES ('01', ?, ?, ?, 1.5, 'g', 25, 'mg', ?, 'Sim', ?)");
    int formula = 0;
    for (int p = 0; p < pedidos; ++p) {
        const int npedido = 10000 + p;
        con.execute(insPedido, {Value::integer(npedido), Value::date(QDate(2026, 11, 1 + p % 30))});
        for (int f = 1; f <= 2 && formula < formulas; ++f, ++formula) {
            con.execute(insFormula, {Value::integer(npedido), Value::integer(f),
                                     Value::text(QStringLiteral("SP%1").arg(formula)), Value::date(QDate(2026, 10, 1 + p % 30)),
                                     formula % 2 ? Value() : Value::integer(60)});
            for (int l = 0; l < 3; ++l) {
                const int c = l < 2 ? (formula * 2 + l) % 20 : 20 + formula % 180;
                con.execute(insLinha, {Value::integer(npedido), Value::integer(f),
                                       Value::text(QStringLiteral("COMPONENTE %1").arg(c)),
                                       Value::text(QString::number(1000 + c)), Value::integer(l + 1)});
            }
        }
    }
    scope.commit();
}

// The least work: the order selection, the month's formulas and component
// lines (a join each), N rows inserted with one prepared statement.
double limite(TDM &dm, int n)
{
    SQLConnection &con = dm.sqlcon1;
    QElapsedTimer t;
    t.start();
    {
        TransactionScope scope(con);
        const QueryResult pedidos = con.select(selecaoPedidos(QDate(2026, 11, 1), QDate(2026, 11, 30), QStringLiteral("Matriz")));
        const QueryResult formulas = con.select(QStringLiteral(
            "select f.ESTACAO, f.NPEDIDO, f.NFORMULA, f.FORMAFARMA, f.QDECAPSULAS, f.NUMERONOTIFICACAO, f.DATAPRESCRICAO, "
            "f.QDE_CAPS_PRESCRITA from PEDIFORM f join PEDIDOS p on p.ESTACAO = f.ESTACAO and p.NPEDIDO = f.NPEDIDO "
            "where p.DATAPEDIDO between '2026-11-01' and '2026-11-30'"));
        const QueryResult linhas = con.select(QStringLiteral(
            "select l.ESTACAO, l.NPEDIDO, l.NFORMULA, l.COMPONENTE, l.QDEDIG, l.UNIDDIG, l.CODIGOCOMP from COMPEDID l "
            "join PEDIDOS p on p.ESTACAO = l.ESTACAO and p.NPEDIDO = l.NPEDIDO "
            "where p.DATAPEDIDO between '2026-11-01' and '2026-11-30'"));
        if (pedidos.rows.empty() || formulas.rows.empty() || linhas.rows.empty())
            std::fprintf(stderr, "bound: nothing read\n");
        const QString insert = insertLinhaLivro();
        // Rows as large as the book's own.
        OrigemLinha o;
        o.cnpj = QStringLiteral("00000000000000");
        o.formaFarma = QStringLiteral("CAPSULAS");
        o.medico = QStringLiteral("Dr. João Araújo");
        o.crm = QStringLiteral("45678");
        o.estacao = QStringLiteral("01");
        o.unidDig = QStringLiteral("mg");
        o.qdeDig = Value::floating(25);
        o.dispensadas = o.prescritas = 60;
        o.dcbConfere = true;
        o.dataPrescricao = QDate(2026, 10, 15);
        for (int i = 0; i < n; ++i) {
            o.npedido = 10000 + i / 4;
            o.nformula = 1 + i / 2 % 2;
            o.dcb = QStringLiteral("%1").arg(i % 20, 5, 10, QLatin1Char('0'));
            o.descricaoDcb = QStringLiteral("Descrição %1").arg(i % 20);
            o.numeroNotificacao = QStringLiteral("SP%1").arg(i / 2);
            con.execute(insert, linhaLivro(o), SQLConnection::RowCount::NotAsked);
        }
        scope.commit();
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    con.executeDirect(QStringLiteral("DELETE FROM VELIX6 WHERE CNPJ = '00000000000000'"));
    // The deleted rows' space is collected now, not by the next reader.
    con.select(QStringLiteral("select count(*) from VELIX6"));
    return ms;
}

// "Preparar Livro" of the generated month, timed up to the print (the window's
// Habilita_Botoes_Relatorios just before it), where `aoImprimir` runs.
double prepara(test::FakeLivroView &janela, int n, const std::function<void()> &aoImprimir = {})
{
    QElapsedTimer t;
    qint64 imprimeEm = -1;
    janela.aoHabilitar = [&] {
        imprimeEm = t.nsecsElapsed();
        if (aoImprimir)
            aoImprimir();
    };
    const auto solta = qScopeGuard([&janela] { janela.aoHabilitar = nullptr; });
    t.start();
    try {
        prepara_velix6(janela, QDateTime(QDate(2026, 11, 1), QTime()), QDateTime(QDate(2026, 11, 30), QTime()));
    } catch (const Error &) {
        // No report module here: the print itself fails, after the moment measured.
    }
    if (imprimeEm < 0)
        throw Error(QStringLiteral("the preparation did not reach the print"));
    const QueryResult r = DM().sqlcon1.select(QStringLiteral("select count(*) from VELIX6 where CNPJ = ?"), {Value::text(cnpj)});
    const Value &c = r.rows.at(0).at(0);
    const qint64 linhas = c.kind() == Value::Kind::Integer ? c.integerValue() : c.decimalValue().toString().toLongLong();
    if (linhas != n)
        std::fprintf(stderr, "preparation: %lld rows, %d expected\n", linhas, n);
    return double(imprimeEm) / 1e6;
}

// The capsule correction of the same month, every prescribed count missing.
double acerta(test::FakeLivroView &janela)
{
    DM().sqlcon1.executeDirect(QStringLiteral("UPDATE PEDIFORM SET QDE_CAPS_PRESCRITA = NULL"));
    // The old versions this leaves are collected now, not by the correction.
    DM().sqlcon1.select(QStringLiteral("select count(*) from PEDIFORM"));
    QElapsedTimer t;
    t.start();
    Acerta_Caps_Prescrita(janela);
    return double(t.nsecsElapsed()) / 1e6;
}

struct Medida {
    double limite = 0;
    double prepara = 0;
    double acerta = 0;
};

Medida mede(const QString &ip, const QString &pasta, int n)
{
    const QString database = ip.isEmpty() ? pasta + QStringLiteral("/dados/korvante.bd")
                                          : ip + QLatin1Char(':') + pasta + QStringLiteral("/dados/korvante.bd");
    QDir().mkpath(pasta + QStringLiteral("/dados"));
    test::createDatabase(database, test::DbKind::Pharmacy);
    gera(database, n);
    Medida m;
    TDM dm(ip);
    test::FakeLivroView janela;
    // The least of a few runs: the machine's other work only adds time.
    const int vezes = 5;
    for (int i = 0; i < vezes; ++i) {
        const double l = limite(dm, n);
        const double p = prepara(janela, n);
        const double a = acerta(janela);
        m.limite = i ? std::min(m.limite, l) : l;
        m.prepara = i ? std::min(m.prepara, p) : p;
        m.acerta = i ? std::min(m.acerta, a) : a;
    }
    dm.sqlcon1.close();
    return m;
}

void serie(const char *nome, const QString &ip, const QString &base)
{
    std::printf("%s\n%8s %12s %16s %7s %15s\n", nome, "N", "bound (ms)", "preparation (ms)", "ratio",
                "correction (ms)");
    double anterior = 0, anteriorAcerta = 0;
    for (int n : {2000, 20000}) {
        const QString pasta = base + QStringLiteral("/n%1").arg(n);
        if (ip.isEmpty())
            qputenv("KORVANTE_DIR", QFile::encodeName(pasta));
        else
            qputenv("KORVANTE_SERVER_DIR", QFile::encodeName(pasta));
        const Medida m = mede(ip, pasta, n);
        std::printf("%8d %12.1f %16.1f %7.2f %15.1f\n", n, m.limite, m.prepara, m.prepara / m.limite, m.acerta);
        if (anterior > 0)
            std::printf("time for 10x the lines: preparation %.2fx, correction %.2fx\n", m.prepara / anterior,
                        m.acerta / anteriorAcerta);
        anterior = m.prepara;
        anteriorAcerta = m.acerta;
        std::fflush(stdout);
    }
}

// The month as generated, through a connection that does not cross the
// relay: no book rows, the prescribed count of every other formula missing,
// the old versions collected, so that every run does the same work.
void restaura(SQLConnection &direta)
{
    direta.executeDirect(QStringLiteral("DELETE FROM VELIX6"));
    direta.executeDirect(QStringLiteral(
        "UPDATE PEDIFORM SET QDE_CAPS_PRESCRITA = CASE WHEN MOD(CAST(SUBSTRING(NUMERONOTIFICACAO FROM 3) AS INTEGER), 2) = 0 "
        "THEN 60 END"));
    direta.select(QStringLiteral("select count(*) from VELIX6"));
    direta.select(QStringLiteral("select count(*) from PEDIFORM"));
}

// A generated month in a database of the server; its location without the relay.
QString geraNoServidor(const test::FbServer &server, const QString &pasta, int n)
{
    const QString direto = server.host() + QLatin1Char(':') + pasta + QStringLiteral("/dados/korvante.bd");
    QDir().mkpath(pasta + QStringLiteral("/dados"));
    test::createDatabase(direto, test::DbKind::Pharmacy);
    gera(direto, n);
    qputenv("KORVANTE_SERVER_DIR", QFile::encodeName(pasta));
    return direto;
}

QString atravesDo(const velix::bench::Relay &relay)
{
    return QStringLiteral("127.0.0.1/%1").arg(relay.port());
}

std::chrono::microseconds us(double ms)
{
    return std::chrono::microseconds(std::llround(ms * 1000));
}

// The preparation timed as prepara() does, with the relay's counts at the print.
double preparaContando(test::FakeLivroView &janela, int n, velix::bench::Relay &relay,
                       velix::bench::Relay::Counts &contagem)
{
    relay.resetCounts();
    return prepara(janela, n, [&] { contagem = relay.counts(); });
}

void serieRelay(test::FbServer &server, velix::bench::Relay &relay, double d1, double d2, const QList<int> &tamanhos)
{
    std::printf("relay: the server of its own on 127.0.0.1:%d reached through a relay on 127.0.0.1:%u that holds every "
                "chunk for half the added round-trip time in each direction\n"
                "method: one run of each command per added delay: 0, d1 and d2 ms; sequential round trips = "
                "(t(d2) - t(d1)) / (d2 - d1); d1 and d2 are 2 and 5 ms at 2,000 lines, 1 and 3 ms at 20,000, larger (up to "
                "20 and 50 ms) for a command whose requests at 0 ms would add less than 10 s at d2; \"requests\" = what the "
                "relay counted (client data after an answer, all connections); "
                "\"late\" = the relay's own mean lateness per chunk\n",
                server.listenPort(), relay.port());
    std::printf("wire compression: %s (VELIX6_COMPRESSAO_REDE)\n",
                qEnvironmentVariable("VELIX6_COMPRESSAO_REDE") == QLatin1String("0") ? "off" : "on");
    std::printf("%8s %11s %16s %9s %9s %11s %15s %9s %9s\n", "N", "added (ms)", "preparation (ms)", "requests",
                "late (us)", "added (ms)", "correction (ms)", "requests", "late (us)");
    const auto atraso = [](const velix::bench::Relay::Counts &c) { return c.chunks ? double(c.lateNs) / c.chunks / 1e3 : 0.0; };
    double voltasPrepara = -1, voltasAcerta = -1;
    qint64 contadasPrepara = -1, contadasAcerta = -1;
    for (int n : tamanhos) {
        SQLConnection direta(QStringLiteral("direta"));
        direta.setDatabase(geraNoServidor(server, server.dataDir() + QStringLiteral("/relay%1").arg(n), n));
        relay.setRoundTrip(us(0));
        TDM dm(atravesDo(relay));
        dm.sqlcon1.open();
        test::FakeLivroView janela;
        double prep[3] = {}, corr[3] = {};
        velix::bench::Relay::Counts cp, ca;
        std::array<double, 3> atrasosP = {0, d1, d2}, atrasosA = {0, d1, d2};
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && d1 <= 0) {
                // Each command's delays from the requests it made at 0 ms.
                const std::array<double, 2> p = velix::bench::delaysFor(cp.requests, n <= 2000 ? 1 : 0),
                                             a = velix::bench::delaysFor(ca.requests, n <= 2000 ? 1 : 0);
                atrasosP = {0, p[0], p[1]};
                atrasosA = {0, a[0], a[1]};
            }
            relay.setRoundTrip(us(atrasosP[i]));
            restaura(direta);
            prep[i] = preparaContando(janela, n, relay, cp);
            direta.executeDirect(QStringLiteral("UPDATE PEDIFORM SET QDE_CAPS_PRESCRITA = NULL"));
            direta.select(QStringLiteral("select count(*) from PEDIFORM"));
            relay.setRoundTrip(us(atrasosA[i]));
            relay.resetCounts();
            QElapsedTimer t;
            t.start();
            Acerta_Caps_Prescrita(janela);
            corr[i] = double(t.nsecsElapsed()) / 1e6;
            ca = relay.counts();
            std::printf("%8d %11g %16.1f %9lld %9.0f %11g %15.1f %9lld %9.0f\n", n, atrasosP[i], prep[i],
                        (long long)cp.requests, atraso(cp), atrasosA[i], corr[i], (long long)ca.requests, atraso(ca));
            std::fflush(stdout);
        }
        const double vp = (prep[2] - prep[1]) / (atrasosP[2] - atrasosP[1]);
        const double va = (corr[2] - corr[1]) / (atrasosA[2] - atrasosA[1]);
        std::printf("%8d sequential round trips: preparation %.0f (relay count %lld), correction %.0f (relay count %lld)\n",
                    n, vp, (long long)cp.requests, va, (long long)ca.requests);
        std::fflush(stdout);
        if (n == 20000) {
            voltasPrepara = vp;
            voltasAcerta = va;
            contadasPrepara = cp.requests;
            contadasAcerta = ca.requests;
        }
        dm.sqlcon1.close();
        direta.close();
        relay.setRoundTrip(us(0));
    }
    if (voltasPrepara >= 0)
        std::printf("target (at most 400 sequential round trips at 20,000 lines): preparation %.0f %s, correction %.0f %s "
                    "(relay counts %lld and %lld)\n",
                    voltasPrepara, voltasPrepara <= 400 ? "met" : "NOT MET", voltasAcerta,
                    voltasAcerta <= 400 ? "met" : "NOT MET", (long long)contadasPrepara, (long long)contadasAcerta);
}

void serieCompressao(test::FbServer &server, velix::bench::Relay &relay, const QList<int> &tamanhos)
{
    std::printf("wire compression: the preparation through a relay on 127.0.0.1:%u with a bandwidth each way and no added "
                "delay, one run each, the wire compression off and on (VELIX6_COMPRESSAO_REDE)\n",
                relay.port());
    std::printf("%8s %16s %11s %16s %16s %16s\n", "N", "bandwidth (B/s)", "compression", "preparation (ms)",
                "to server (B)", "to client (B)");
    relay.setRoundTrip(us(0));
    for (int n : tamanhos) {
        SQLConnection direta(QStringLiteral("direta"));
        direta.setDatabase(geraNoServidor(server, server.dataDir() + QStringLiteral("/compressao%1").arg(n), n));
        bool aquecido = false;
        for (qint64 banda : {qint64(0), qint64(10000000), qint64(1000000)}) {
            for (bool comprime : {false, true}) {
                qputenv("VELIX6_COMPRESSAO_REDE", comprime ? "1" : "0");
                relay.setBandwidth(0);
                TDM dm(atravesDo(relay));
                dm.sqlcon1.open();
                test::FakeLivroView janela;
                if (!aquecido) {
                    // A first run that no figure counts: the server's caches.
                    restaura(direta);
                    prepara(janela, n);
                    aquecido = true;
                }
                restaura(direta);
                relay.setBandwidth(banda);
                velix::bench::Relay::Counts c;
                const double ms = preparaContando(janela, n, relay, c);
                relay.setBandwidth(0);
                std::printf("%8d %16s %11s %16.1f %16lld %16lld\n", n,
                            banda ? qPrintable(QString::number(banda)) : "no limit", comprime ? "on" : "off", ms,
                            (long long)c.toServer, (long long)c.toClient);
                std::fflush(stdout);
                dm.sqlcon1.close();
            }
        }
        direta.close();
    }
    qunsetenv("VELIX6_COMPRESSAO_REDE");
}

// "Preparar Livro" on the embedded engine up to the first page shown in the
// preview (off screen), against the preparation alone (up to the call of the
// print): processor time of each, seven runs, the medians (and each run).
void seriePreview(const QString &base, const QList<int> &tamanhos)
{
    constexpr int vezes = 7;
    std::printf("preview: \"Preparar Livro\" to the first page of the preview, embedded (processor time, median of %d "
                "runs)\n",
                vezes);
    bool atingido = true;
    const auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    for (int n : tamanhos) {
        const QString pasta = base + QStringLiteral("/preview%1").arg(n);
        qputenv("KORVANTE_DIR", QFile::encodeName(pasta));
        const QString database = pasta + QStringLiteral("/dados/korvante.bd");
        QDir().mkpath(pasta + QStringLiteral("/dados"));
        QDir().mkpath(pasta + QStringLiteral("/RPT"));
        QFile::copy(QStringLiteral(VELIX6_DEFINITION), pasta + QStringLiteral("/RPT/VELIX6.rav"));
        test::createDatabase(database, test::DbKind::Pharmacy);
        gera(database, n);
        RMInstance rm;
        // The status window's first page marks where the layout starts.
        double paginaEm = -1;
        rm->rvsystm1.StatusDelayMs = 1 << 30;
        rm->rvsystm1.onStatus = [&](const QString &) {
            if (paginaEm < 0)
                paginaEm = cpuMs();
        };
        Silencio *silencio = dynamic_cast<Silencio *>(&modal());
        double mostradoEm = -1, chamadoEm = -1;
        silencio->aoMostrar = [&](const ReportDocument &document, const PrinterChoice &printer) {
            chamadoEm = cpuMs();
            ReportPreviewDialog dialog(document, printer);
            dialog.resize(1400, 900);
            dialog.show();
            QElapsedTimer espera;
            espera.start();
            while (dialog.view()->pagesPainted() < 1 && espera.elapsed() < 120000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (dialog.view()->pagesPainted() >= 1)
                mostradoEm = cpuMs();
        };
        std::vector<double> preparos, totais, leituras, livros, razoes;
        std::printf("%8s %4s %18s %22s %7s %14s %12s %12s\n", "N", "run", "preparation (ms)", "to the preview (ms)",
                    "ratio", "read back (ms)", "layout (ms)", "shown (ms)");
        {
            TDM dm;
            test::FakeLivroView janela;
            double imprimeEm = 0;
            const auto imprime = [&] { imprimeEm = cpuMs(); };
            for (int vez = 0; vez < vezes; ++vez) {
                mostradoEm = -1;
                paginaEm = -1;
                const double inicio = cpuMs();
                prepara(janela, n, imprime);
                if (mostradoEm < 0)
                    throw Error(QStringLiteral("the preview showed no page"));
                preparos.push_back(imprimeEm - inicio);
                totais.push_back(mostradoEm - inicio);
                leituras.push_back(paginaEm - imprimeEm);
                livros.push_back(chamadoEm - paginaEm);
                razoes.push_back(totais.back() / std::max(1.0, preparos.back()));
                std::printf("%8d %4d %18.0f %22.0f %7.2f %14.0f %12.0f %12.0f\n", n, vez + 1, preparos.back(),
                            totais.back(), razoes.back(), leituras.back(), livros.back(), mostradoEm - chamadoEm);
                std::fflush(stdout);
            }
            dm.sqlcon1.close();
        }
        silencio->aoMostrar = nullptr;
        const double razao = mediana(razoes);
        std::printf("%8d %4s %18.0f %22.0f %7.2f %14.0f %12.0f %12s   peak %.1f MB\n", n, "med", mediana(preparos),
                    mediana(totais), razao, mediana(leituras), mediana(livros), "",
                    double(picoMemoriaKb()) / 1024.0);
        std::printf("ratio: median %.2f, least %.2f, most %.2f of %d runs\n", razao,
                    *std::min_element(razoes.begin(), razoes.end()), *std::max_element(razoes.begin(), razoes.end()),
                    vezes);
        if (n == 20000) {
            atingido = razao <= 1.3;
            std::printf("click to the preview at 20,000 lines = %.2fx the preparation alone (median; target <= 1.3x): %s\n",
                        razao, atingido ? "met" : "NOT MET");
        }
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char *uso =
        "usage: bench-prepara [embedded|server|both] [--port P]\n"
        "       bench-prepara relay [--delays D1,D2] [--lines N,...] [--port P]   (0 < D1 < D2, milliseconds)\n"
        "       bench-prepara compression [--lines N,...] [--port P]\n"
        "       bench-prepara preview [--lines N,...]\n"
        "The server modes start a Firebird server of their own on 127.0.0.1:P (default: a free port).\n";
    QString modo = QStringLiteral("both");
    int primeira = 1;
    if (argc > 1 && argv[1][0] != '-') {
        modo = QString::fromLocal8Bit(argv[1]);
        primeira = 2;
    }
    double d1 = 0, d2 = 0;
    QList<int> tamanhos = {2000, 20000};
    int porta = 0;
    const bool rede = modo == QLatin1String("relay") || modo == QLatin1String("compression");
    const bool servidor = rede || modo == QLatin1String("server") || modo == QLatin1String("both");
    bool certo = servidor || modo == QLatin1String("embedded") || modo == QLatin1String("preview");
    for (int i = primeira; i < argc; i += 2) {
        const QByteArray opcao = argv[i];
        if (opcao == "--help" || opcao == "-h") {
            std::printf("%s", uso);
            return 0;
        }
        if (i + 1 >= argc) {
            certo = false;
            break;
        }
        const QStringList v = QString::fromLocal8Bit(argv[i + 1]).split(QLatin1Char(','));
        if (opcao == "--delays" && v.size() == 2 && modo == QLatin1String("relay")) {
            d1 = v[0].toDouble();
            d2 = v[1].toDouble();
            certo = certo && d1 > 0 && d2 > d1;
        } else if (opcao == "--lines" && (rede || modo == QLatin1String("preview"))) {
            tamanhos.clear();
            for (const QString &n : v)
                tamanhos << n.toInt();
            certo = certo && !tamanhos.contains(0);
        } else if (opcao == "--port" && servidor && v.size() == 1) {
            porta = v[0].toInt();
            certo = certo && porta > 0 && porta < 65536 && porta != test::FbServer::port;
        } else {
            certo = false;
        }
    }
    if (!certo) {
        std::fprintf(stderr, "%s", uso);
        return 2;
    }
    if (modo == QLatin1String("preview") && primeira + 1 >= argc)
        tamanhos = {20000};
    // Never the suites' port: a benchmark must not wait for, or stop, a suite.
    if (servidor && porta == 0 && (porta = test::freePort()) == 0) {
        std::fprintf(stderr, "bench-prepara: no free port on 127.0.0.1\n");
        return 1;
    }
    QTemporaryDir tmp;
    test::useProcessLockFolder();
    Silencio silencio;
    setModal(&silencio);
    AssignColumnLists();
    CNPJLoja = cnpj;
    // SQL1.txt and the error report go to a root folder of this run.
    const QString raiz = tmp.path() + QStringLiteral("/root");
    QDir().mkpath(raiz);
    try {
        if (modo == QLatin1String("preview")) {
            seriePreview(raiz, tamanhos);
        } else if (!rede && modo != QLatin1String("server")) {
            serie("embedded", QString(), raiz);
        }
        if (servidor && !rede && modo != QLatin1String("embedded")) {
            test::FbServer server(porta);
            if (!server.startWhenPortFree("bench-prepara"))
                return 1;
            qputenv("KORVANTE_DIR", QFile::encodeName(raiz));
            serie("server 127.0.0.1", server.host(), server.dataDir());
            server.stop();
        }
        if (rede) {
            test::FbServer server(porta);
            if (!server.startWhenPortFree("bench-prepara"))
                return 1;
            velix::bench::Relay relay(server.listenPort());
            if (!relay.start()) {
                std::fprintf(stderr, "bench-prepara: relay: %s\n", relay.error().c_str());
                return 1;
            }
            qputenv("KORVANTE_DIR", QFile::encodeName(raiz));
            if (modo == QLatin1String("relay"))
                serieRelay(server, relay, d1, d2, tamanhos);
            else
                serieCompressao(server, relay, tamanhos);
            relay.stop();
            server.stop();
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench-prepara: %s\n", e.what());
        return 1;
    }
    std::printf("peak memory: %.1f MB\n", double(picoMemoriaKb()) / 1024.0);
    return 0;
}
