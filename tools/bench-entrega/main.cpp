// "Registrar entrega do livro" on a month of many rows (50,000 unless given)
// against the book printed to a PDF file from its preview: the time and the
// peak memory of each, each in a process of its own over the same embedded
// database, and the registration's peak against the printed book's bound
// (300 MB, the target of bench-report). Besides what printing takes, the
// registration holds the PDF read back once and the rows' text once, each
// handed to the database in segments without another copy.
//
//   bench-entrega [ROWS]

#include "book/entrega.h"
#include "book/impressao.h"
#include "data/firebird.h"
#include "data/tabelas.h"
#include "data/udm.h"
#include "fakeentregaview.h"
#include "fakelivroview.h"
#include "fbfixture.h"
#include "platform/modal.h"
#include "platform/programa.h"
#include "report/uRM.h"
#include "tempfolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include <sys/resource.h>

#include <cstdio>

using namespace velix;

namespace {

// The same CNPJ fills the CNPJ column of every inserted row and is set as CNPJLoja in each child
// run.
const QString cnpj = QStringLiteral("12345678000195");

// ru_maxrss is the highest resident size this process has reached so far, so it never goes down;
// the prints divide it by 1024, treating it as kilobytes, as Linux reports it.
long picoKb()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

// Says nothing; a preview is "printed" to `pdf` as its "Salvar" would.
class Silencio final : public ModalSeam {
public:
    QString pdf;
    void showMessage(const QString &, MessageIcon) override {}
    void showError(const ErrorReport &r) override { std::fprintf(stderr, "error: %s\n", qPrintable(r.message)); }
    void showPreview(const ReportDocument &d, const PrinterChoice &) override
    {
        // An empty path discards the preview; only the "imprime" run sets one before printing.
        if (!pdf.isEmpty())
            d.saveAs(pdf);
    }
    bool printerSetup(PrinterChoice &) override { return false; }
};

// Builds the database under raiz/dados, loads the demo pharmacy, runs the entrega script's EXECUTE
// BLOCK, refills VELIX6 with exactly `linhas` rows in one transaction, and puts the report layout
// under raiz/RPT.
void preparaBanco(const QString &raiz, int linhas)
{
    const QString banco = raiz + QStringLiteral("/dados/korvante.bd");
    test::createDatabase(banco, test::DbKind::Pharmacy);
    test::runScript(banco, test::sourceDir() + QStringLiteral("/tools/demo/pharmacy.sql"));
    QFile f(test::sourceDir() + QStringLiteral("/server/entrega.sql"));
    f.open(QIODevice::ReadOnly);
    const QString script = QString::fromUtf8(f.readAll());
    // Only the text from the first "EXECUTE BLOCK" to its "END^" is run; fim + 3 keeps "END" and
    // leaves out "^". For example, inicio 100 and fim 500 give mid(100, 403), which ends at index
    // 502, the "D".
    const qsizetype inicio = script.indexOf(QStringLiteral("EXECUTE BLOCK"));
    const qsizetype fim = script.indexOf(QStringLiteral("END^"), inicio);
    SQLConnection con(QStringLiteral("bench"));
    con.setDatabase(banco);
    con.executeDirect(script.mid(inicio, fim + 3 - inicio));
    // The table is emptied so the rows counted afterwards are only those inserted here.
    con.executeDirect(QStringLiteral("DELETE FROM VELIX6"));
    const char *dcbs[] = {"00733", "02317", "03853", "05635"};
    const char *nomes[] = {"Anfepramona", "Cloridrato de sibutramina", "Femproporex", "Mazindol"};
    TransactionScope t(con);
    for (int i = 0; i < linhas; ++i) {
        // k cycles through the four DCB/name pairs, and the day runs 1 to 30. For example, i = 5
        // gives k = 1, so "02317" on 6 November; i = 29 gives 30 November.
        const int k = i % 4;
        con.execute(QStringLiteral("INSERT INTO VELIX6 VALUES (?, ?, '-', 'CAP e 25 mg', ?, ?, ?, ?, '60 CAP', "
                                       "'60 CAP', '01', ?, '1', ?)"),
                        {Value::text(QLatin1String(dcbs[k])), Value::text(QLatin1String(nomes[k])),
                         Value::text(QStringLiteral("SP%1").arg(1000000 + i)),
                         Value::date(QDate(2026, 11, 1 + i % 30)),
                         Value::text(QStringLiteral("Dr. Prescritor %1").arg(i % 97)),
                         Value::text(QString::number(10000 + i % 89)), Value::text(QString::number(i)),
                         Value::text(cnpj)}, SQLConnection::RowCount::NotAsked);
    }
    // All inserts are committed at once, so the children never see a partial month.
    t.commit();
    con.close();
    QDir().mkpath(raiz + QStringLiteral("/RPT"));
    QFile::copy(test::sourceDir() + QStringLiteral("/src/report/VELIX6.rav"), raiz + QStringLiteral("/RPT/VELIX6.rav"));
}

// One run in this process: "imprime" (the official book printed to a PDF
// file from its preview) or "registra".
int execucao(const QString &modo, const QString &raiz)
{
    // The root is set before the report system, data module and views below are built.
    qputenv("KORVANTE_DIR", QFile::encodeName(raiz));
    Silencio silencio;
    setModal(&silencio);
    AssignColumnLists();
    CNPJLoja = cnpj;
    NomeUsuario = QStringLiteral("BENCH");
    EstacaoAtual = QStringLiteral("01");
    RMInstance rm;
    rm->rvsystm1.ShowStatus = false;
    TDM dm;
    test::FakeLivroView livro;
    test::FakeEntregaView janela;
    QElapsedTimer relogio;
    relogio.start();
    // Taken after setup, so start_mb shows what the command added on top of its baseline.
    const long antes = picoKb();
    if (modo == QLatin1String("imprime")) {
        silencio.pdf = raiz + QStringLiteral("/impresso.pdf");
        LivroOficial1Click(livro);
        // If no PDF was written, the size reads 0.
        std::printf("ms=%lld peak_mb=%.1f start_mb=%.1f pdf_kb=%lld\n", relogio.elapsed(), picoKb() / 1024.0,
                    antes / 1024.0, QFileInfo(silencio.pdf).size() / 1024);
    } else {
        RegistrarEntrega1Click(livro, janela);
        // The registration is checked by reading back its stored row. The sizes come in KB, cast
        // to integer so integerValue reads them.
        const QueryResult r = dm.sqlcon1.select(
            QStringLiteral("select cast(LINHAS as integer), cast(octet_length(PDF) / 1024 as integer), "
                           "cast(octet_length(TEXTO_LINHAS) / 1024 as integer) from VELIX6_ENTREGA"));
        // Anything other than one row, none or several, ends with exit code 1, and the parent then
        // stops before comparing.
        if (r.rows.size() != 1) {
            std::fprintf(stderr, "bench-entrega: nothing registered\n");
            return 1;
        }
        std::printf("ms=%lld peak_mb=%.1f start_mb=%.1f rows=%d pdf_kb=%d rows_kb=%d\n", relogio.elapsed(),
                    picoKb() / 1024.0, antes / 1024.0, r.rows[0][0].integerValue(), r.rows[0][1].integerValue(),
                    r.rows[0][2].integerValue());
        // The registered row is removed after it is measured.
        dm.sqlcon1.executeDirect(QStringLiteral("delete from VELIX6_ENTREGA"));
    }
    return 0;
}

// Reads the number after "nome=" in a child's line. For example, "ms=812 peak_mb=214.3" with
// "peak_mb" gives 214.3; a missing field gives 0.
double campo(const QString &linha, const char *nome)
{
    return QRegularExpression(QLatin1String(nome) + QStringLiteral("=([\\d.]+)")).match(linha).captured(1).toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless the caller chose a platform; the children inherit this environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    test::useProcessLockFolder();
    const QStringList args = app.arguments();
    // Exactly a mode and a root means this process is one of the two runs the parent starts.
    if (args.size() == 3 && (args[1] == QLatin1String("imprime") || args[1] == QLatin1String("registra"))) {
        try {
            return execucao(args[1], args[2]);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench-entrega: %s\n", e.what());
            return 1;
        }
    }
    // A non-numeric argument converts to 0 and is rejected by the check below.
    const int linhas = args.size() > 1 ? args[1].toInt() : 50000;
    if (linhas <= 0) {
        std::fprintf(stderr, "usage: bench-entrega [ROWS]\n");
        return 2;
    }
    test::TempFolders pastas;
    const QString raiz = pastas.root();
    try {
        preparaBanco(raiz, linhas);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench-entrega: %s\n", e.what());
        return 1;
    }
    std::printf("%d rows\n", linhas);
    QMap<QString, QString> saida;
    // Each mode runs in a fresh process, one after the other, so one run's peak cannot raise the
    // other's.
    for (const QString modo : {QStringLiteral("imprime"), QStringLiteral("registra")}) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(app.applicationFilePath(), {modo, raiz});
        // -1 waits with no time limit.
        p.waitForFinished(-1);
        saida[modo] = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        std::printf("%s: %s\n", modo == QLatin1String("imprime") ? "printed to PDF" : "registered    ",
                    qPrintable(saida[modo]));
        if (p.exitCode() != 0)
            return 1;
    }
    const double impresso = campo(saida[QStringLiteral("imprime")], "peak_mb");
    const double registrado = campo(saida[QStringLiteral("registra")], "peak_mb");
    // Stored size in MB: the PDF's KB plus the rows' text KB, divided by 1024.
    const double dados =
        (campo(saida[QStringLiteral("registra")], "pdf_kb") + campo(saida[QStringLiteral("registra")], "rows_kb")) / 1024.0;
    // The verdict uses only the registration's peak; the printed book's peak and the stored size
    // are printed for comparison.
    std::printf("registration peak %.1f MB (printed book %.1f MB; stored %.1f MB); target < 300 MB: %s\n",
                registrado, impresso, dados, registrado < 300.0 ? "met" : "NOT MET");
    return 0;
}
