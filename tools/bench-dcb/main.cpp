// Formats the descriptions of a DCB table of 1,000 and of 20,000 rows, each in
// a fresh embedded database and a process of its own; prints the time and the
// peak memory of each and whether the targets are met (20 times the rows in
// at most 22 times the time; peak memory under 300 MB). Each size runs three
// times; the best time counts.
//   bench-dcb              both sizes, each in a child process
//   bench-dcb --rows N     one size in this process
//   bench-dcb relay [--delays D1,D2] [--sizes N,...] [--port P]
//   bench-dcb --help
//
// Mode relay: the formatting of 1,000 and 20,000 descriptions in a database
// of a Firebird server of its own on 127.0.0.1 (port P, by default a free
// one, never the suites' 3050), reached through a relay
// (tools/relay) that adds a round-trip time; one run at 0 ms added and at two
// added delays d1 < d2: 2 and 5 ms at 1,000 rows, 1 and 3 ms at 20,000, or
// larger ones (up to 20 and 50 ms) when the requests at 0 ms would add less
// than 10 s at d2; --delays sets them for every size. The sequential round
// trips are the slope of the time against the added delay, (t(d2) - t(d1)) /
// (d2 - d1); next to it, the requests the relay counted (client data after an
// answer). Target: at most 200 at 20,000 rows.

#include "data/firebird.h"
#include "data/tabelas.h"
#include "data/udm.h"
#include "faketermometro.h"
#include "fbserver.h"
#include "platform/modal.h"
#include "utilities/convertecodigo.h"
#include "utilities/formatadcb.h"
#include "relay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>

using namespace velix;

namespace {

class Mensagens : public ModalSeam {
public:
    void showMessage(const QString &text, MessageIcon) override { textos << text; }
    void showError(const ErrorReport &r) override { textos << r.message; }
    void showPreview(const ReportDocument &, const PrinterChoice &) override {}
    bool printerSetup(PrinterChoice &) override { return false; }
    QStringList textos;
};

QString descricao(int i)
{
    static const char *const nomes[] = {"FLUOXETINA", "CLORIDRATO DE SIBUTRAMINA", "ÁCIDO ASCÓRBICO", "VITAMINA B1 + B6",
                                        "Anfepramona", "SÓDIO", "ÉTER", "FEMPROPOREX", "MAZINDOL", "vitamina e"};
    return QString::fromUtf8(nomes[i % 10]) + QStringLiteral(" %1").arg(i);
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int umTamanho(int rows)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/root");
    QDir().mkpath(root + QStringLiteral("/dados"));
    QDir().mkpath(tmp.path() + QStringLiteral("/lock"));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(tmp.path() + QStringLiteral("/lock")));
    qputenv("KORVANTE_DIR", QFile::encodeName(root));
    const QString file = root + QStringLiteral("/dados/korvante.bd");
    SQLConnection::createDatabase(file, QStringLiteral("WIN1252"));
    {
        SQLConnection con(QStringLiteral("bench"));
        con.setDatabase(file);
        con.executeDirect(QStringLiteral("CREATE TABLE DCB (DCB VARCHAR(10) NOT NULL, DESCRICAO VARCHAR(60), "
                                         "CONSTRAINT PK_DCB PRIMARY KEY (DCB))"));
        TransactionScope scope(con);
        for (int i = 0; i < rows; ++i)
            con.execute(QStringLiteral("INSERT INTO DCB (DCB, DESCRICAO) VALUES (?, ?)"),
                        {Value::text(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))), Value::text(descricao(i))});
        scope.commit();
    }

    AssignColumnLists();
    Mensagens mensagens;
    setModal(&mensagens);
    test::FakeTermometro painel;
    const long antes = peakKilobytes();
    ResultadoFormatacao r;
    qint64 ms = 0;
    {
        TDM dm;
        dm.sqlcon1.open();
        QElapsedTimer t;
        t.start();
        r = FormatarDescrioDCB1Click(painel);
        ms = t.elapsed();

        // Every description is in its new form, every code still there.
        const QueryResult q = dm.sqlcon1.select(QStringLiteral("select DCB, DESCRICAO from DCB"));
        int certas = 0;
        for (const auto &row : q.rows)
            certas += row[1].textValue() == Converte_Codigo(descricao(row[0].textValue().toInt()));
        if (certas != rows || int(q.rows.size()) != rows)
            std::fprintf(stderr, "bench-dcb: %d of %d rows formatted as expected\n", certas, rows);
    }
    setModal(nullptr);
    std::printf("rows=%d ms=%lld stored=%d failed=%d message_pumps=%d peak_mb=%.1f before_mb=%.1f closing=\"%s\"\n",
                rows, ms, r.gravadas, r.falhas, painel.mensagensProcessadas, peakKilobytes() / 1024.0, antes / 1024.0,
                mensagens.textos.isEmpty() ? "" : qPrintable(mensagens.textos.last().section(QLatin1Char('\n'), 0, 0)));
    return r.falhas == 0 ? 0 : 1;
}

int modoRelay(double d1, double d2, const QList<int> &tamanhos, int porta)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/root");
    QDir().mkpath(root);
    QDir().mkpath(tmp.path() + QStringLiteral("/lock"));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(tmp.path() + QStringLiteral("/lock")));
    qputenv("KORVANTE_DIR", QFile::encodeName(root));
    test::FbServer server(porta);
    if (!server.startWhenPortFree("bench-dcb"))
        return 1;
    velix::bench::Relay relay(server.listenPort());
    if (!relay.start()) {
        std::fprintf(stderr, "bench-dcb: relay: %s\n", relay.error().c_str());
        return 1;
    }
    AssignColumnLists();
    Mensagens mensagens;
    setModal(&mensagens);
    test::FakeTermometro painel;
    std::printf("relay: a server of its own on 127.0.0.1:%d reached through a relay on 127.0.0.1:%u that holds every "
                "chunk for half the added round-trip time in each direction\n"
                "method: one run per added delay: 0, d1 and d2 ms; sequential round trips = (t(d2) - t(d1)) / (d2 - d1); "
                "d1 and d2 are 2 and 5 ms at 1,000 rows, 1 and 3 ms at 20,000, larger (up to 20 and 50 ms) when the "
                "requests at 0 ms would add less than 10 s at d2; \"requests\" = what the relay counted (client data "
                "after an answer); \"late\" = the relay's own mean lateness per chunk\n",
                server.listenPort(), relay.port());
    std::printf("wire compression: %s (VELIX6_COMPRESSAO_REDE)\n",
                qEnvironmentVariable("VELIX6_COMPRESSAO_REDE") == QLatin1String("0") ? "off" : "on");
    std::printf("%8s %11s %14s %9s %9s %8s\n", "rows", "added (ms)", "formatting (ms)", "requests", "late (us)", "stored");
    double voltas20000 = -1;
    qint64 contadas20000 = -1;
    for (int rows : tamanhos) {
        const QString pasta = server.dataDir() + QStringLiteral("/dcb%1").arg(rows);
        QDir().mkpath(pasta + QStringLiteral("/dados"));
        const QString direto = server.host() + QLatin1Char(':') + pasta + QStringLiteral("/dados/korvante.bd");
        SQLConnection::createDatabase(direto, QStringLiteral("WIN1252"));
        // The table and a copy of its rows as generated, through a connection
        // that does not cross the relay.
        SQLConnection direta(QStringLiteral("direta"));
        direta.setDatabase(direto);
        direta.executeDirect(QStringLiteral("CREATE TABLE DCB (DCB VARCHAR(10) NOT NULL, DESCRICAO VARCHAR(60), "
                                            "CONSTRAINT PK_DCB PRIMARY KEY (DCB))"));
        direta.executeDirect(QStringLiteral("CREATE TABLE DCB_GERADA (DCB VARCHAR(10) NOT NULL, DESCRICAO VARCHAR(60))"));
        {
            TransactionScope scope(direta);
            for (int i = 0; i < rows; ++i)
                direta.execute(QStringLiteral("INSERT INTO DCB_GERADA (DCB, DESCRICAO) VALUES (?, ?)"),
                                   {Value::text(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))), Value::text(descricao(i))},
                               SQLConnection::RowCount::NotAsked);
            scope.commit();
        }
        qputenv("KORVANTE_SERVER_DIR", QFile::encodeName(pasta));
        relay.setRoundTrip(std::chrono::microseconds(0));
        TDM dm(QStringLiteral("127.0.0.1/%1").arg(relay.port()));
        dm.sqlcon1.open();
        double tempo[3] = {};
        double atrasos[3] = {0, d1, d2};
        velix::bench::Relay::Counts c;
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && d1 <= 0) {
                const std::array<double, 2> d = velix::bench::delaysFor(c.requests, rows <= 1000 ? 1 : 0);
                atrasos[1] = d[0];
                atrasos[2] = d[1];
            }
            direta.executeDirect(QStringLiteral("DELETE FROM DCB"));
            direta.executeDirect(QStringLiteral("INSERT INTO DCB (DCB, DESCRICAO) SELECT DCB, DESCRICAO FROM DCB_GERADA"));
            direta.select(QStringLiteral("select count(*) from DCB"));
            relay.setRoundTrip(std::chrono::microseconds(std::llround(atrasos[i] * 1000)));
            relay.resetCounts();
            QElapsedTimer t;
            t.start();
            const ResultadoFormatacao r = FormatarDescrioDCB1Click(painel);
            tempo[i] = double(t.nsecsElapsed()) / 1e6;
            c = relay.counts();
            relay.setRoundTrip(std::chrono::microseconds(0));
            // Every description is in its new form, every code still there.
            const QueryResult q = direta.select(QStringLiteral("select DCB, DESCRICAO from DCB"));
            int certas = 0;
            for (const auto &row : q.rows)
                certas += row[1].textValue() == Converte_Codigo(descricao(row[0].textValue().toInt()));
            if (certas != rows || int(q.rows.size()) != rows || r.falhas != 0)
                std::fprintf(stderr, "bench-dcb: %d of %d rows formatted as expected, %d failed\n", certas, rows, r.falhas);
            std::printf("%8d %11g %14.1f %9lld %9.0f %8d\n", rows, atrasos[i], tempo[i], (long long)c.requests,
                        c.chunks ? double(c.lateNs) / c.chunks / 1e3 : 0.0, r.gravadas);
            std::fflush(stdout);
        }
        const double voltas = (tempo[2] - tempo[1]) / (atrasos[2] - atrasos[1]);
        std::printf("%8d sequential round trips: %.0f (relay count %lld)\n", rows, voltas, (long long)c.requests);
        std::fflush(stdout);
        if (rows == 20000) {
            voltas20000 = voltas;
            contadas20000 = c.requests;
        }
        dm.sqlcon1.close();
        direta.close();
    }
    if (voltas20000 >= 0)
        std::printf("target (at most 200 sequential round trips at 20,000 rows): %.0f %s (relay count %lld)\n", voltas20000,
                    voltas20000 <= 200 ? "met" : "NOT MET", (long long)contadas20000);
    setModal(nullptr);
    relay.stop();
    server.stop();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const char *uso = "usage: bench-dcb                     both sizes, each in a child process\n"
                      "       bench-dcb --rows N            one size in this process\n"
                      "       bench-dcb relay [--delays D1,D2] [--sizes N,...] [--port P]   (0 < D1 < D2, milliseconds)\n"
                      "Mode relay starts a Firebird server of its own on 127.0.0.1:P (default: a free port).\n";
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::printf("%s", uso);
        return 0;
    }
    try {
        if (args.value(1) == QLatin1String("--rows")) {
            const int rows = args.value(2).toInt();
            if (args.size() != 3 || rows <= 0) {
                std::fprintf(stderr, "%s", uso);
                return 2;
            }
            return umTamanho(rows);
        }
        if (args.value(1) == QLatin1String("relay")) {
            double d1 = 0, d2 = 0;
            QList<int> tamanhos = {1000, 20000};
            int porta = 0;
            bool certo = args.size() % 2 == 0;
            for (int a = 2; a + 1 < args.size(); a += 2) {
                const QStringList v = args[a + 1].split(QLatin1Char(','));
                if (args[a] == QLatin1String("--delays") && v.size() == 2) {
                    d1 = v[0].toDouble();
                    d2 = v[1].toDouble();
                    certo = certo && d1 > 0 && d2 > d1;
                } else if (args[a] == QLatin1String("--sizes")) {
                    tamanhos.clear();
                    for (const QString &n : v)
                        tamanhos << n.toInt();
                    certo = certo && !tamanhos.contains(0);
                } else if (args[a] == QLatin1String("--port") && v.size() == 1) {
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
            // Never the suites' port: a benchmark must not wait for, or stop, a suite.
            if (porta == 0 && (porta = test::freePort()) == 0) {
                std::fprintf(stderr, "bench-dcb: no free port on 127.0.0.1\n");
                return 1;
            }
            return modoRelay(d1, d2, tamanhos, porta);
        }
        if (args.size() > 1) {
            std::fprintf(stderr, "%s", uso);
            return 2;
        }

        QMap<int, double> tempo, pico;
        // Three runs of each size, the best time and the highest peak counted:
        // the machine may be busy with other work.
        for (int rows : {1000, 20000}) {
            for (int run = 0; run < 3; ++run) {
                QProcess filho;
                filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                filho.start(app.applicationFilePath(), {QStringLiteral("--rows"), QString::number(rows)});
                filho.waitForFinished(-1);
                const QString linha = QString::fromLocal8Bit(filho.readAllStandardOutput()).trimmed();
                std::printf("%s\n", qPrintable(linha));
                if (filho.exitCode() != 0)
                    return 1;
                const double ms = QRegularExpression(QStringLiteral("ms=(\\d+)")).match(linha).captured(1).toDouble();
                const double mb = QRegularExpression(QStringLiteral("peak_mb=([\\d.]+)")).match(linha).captured(1).toDouble();
                tempo[rows] = run == 0 ? ms : std::min(tempo[rows], ms);
                pico[rows] = std::max(pico[rows], mb);
            }
        }
        std::printf("best of three: %.0f ms for 1,000 rows, %.0f ms for 20,000 rows\n", tempo[1000], tempo[20000]);
        const double razao = tempo[20000] / std::max(1.0, tempo[1000]);
        std::printf("time for 20x the rows = %.2fx (target <= 22x): %s\n", razao, razao <= 22.0 ? "met" : "NOT MET");
        std::printf("peak memory at 20,000 rows = %.1f MB (target < 300): %s\n", pico[20000],
                    pico[20000] < 300.0 ? "met" : "NOT MET");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench-dcb: %s\n", e.what());
        return 1;
    }
    return 0;
}
