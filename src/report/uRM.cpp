/*
 * Finds and loads the report definition file, then lays out and previews its reports by name. The
 * installed copy's path comes from the override kept in relatorioInstalado(), else the environment
 * variable, else the build constant. TRvProject::open() reads ProjectFile or that copy, validating
 * it against the schema of the connections' names and fields. execute() finds a report, maps each
 * connection name to its DataSet and hands both to TRvSystem::run(). run() shows an optional
 * status window and checks for cancellation between pages and rows. TRM's constructor wires the
 * project to the system, the root path and both connections.
 */
#include "report/uRM.h"

#include "data/tabelas.h"
#include "platform/errors.h"
#include "platform/exclusivo.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#ifndef VELIX6_RELATORIO_INSTALADO
#define VELIX6_RELATORIO_INSTALADO "/opt/korvante/velix6/VELIX6.rav"
#endif

namespace velix {
namespace {

// The override set by setArquivoRelatorioInstalado(), held in a function-local static; an empty
// string means no override.
QString &relatorioInstalado()
{
    static QString arquivo;
    return arquivo;
}

// Splits on exactly ", ", so the names come out right only when columnList() joins them with that
// separator.
QStringList columnsOf(const char *table)
{
    return columnList(QLatin1String(table)).split(QStringLiteral(", "));
}

} // namespace

QString arquivoRelatorioInstalado()
{
    const QString &a = relatorioInstalado();
    if (!a.isEmpty())
        return a;
    // An environment variable set to an empty text counts as unset and falls back to the build
    // constant.
    const QString doAmbiente = qEnvironmentVariable("VELIX6_RELATORIO_INSTALADO");
    return doAmbiente.isEmpty() ? QStringLiteral(VELIX6_RELATORIO_INSTALADO) : doAmbiente;
}

void setArquivoRelatorioInstalado(const QString &arquivo)
{
    relatorioInstalado() = arquivo;
}

QString arquivoRelatorioEncontrado()
{
    // The root folder's copy wins over the installed one whenever both exist.
    const QString daRaiz = rootPath(QStringLiteral("RPT/VELIX6.rav"));
    if (QFileInfo(daRaiz).isFile())
        return daRaiz;
    const QString instalado = arquivoRelatorioInstalado();
    return QFileInfo(instalado).isFile() ? instalado : QString();
}

QString ondeProcurarRelatorio(const QString &arquivoDaRaiz)
{
    return QStringLiteral("O arquivo de definição do relatório não está em %1 nem em %2 (a cópia instalada com o "
                          "programa). Reinstale o pacote velix6 (sudo apt-get install --reinstall velix6) ou copie "
                          "o arquivo VELIX6.rav para %3.")
        .arg(QDir::toNativeSeparators(arquivoDaRaiz), QDir::toNativeSeparators(arquivoRelatorioInstalado()),
             QDir::toNativeSeparators(QFileInfo(arquivoDaRaiz).absolutePath()));
}

TRM &reportModule()
{
    if (!RM)
        throw Error(QStringLiteral("The report module does not exist"));
    return *RM;
}

TRvDataSetConnection::TRvDataSetConnection(QString name, QStringList fieldNames)
    : m_name(std::move(name)), m_fields(std::move(fieldNames))
{
}

bool TRvSystem::printerSetup()
{
    // Works on a copy, so a cancelled dialog leaves Printer untouched.
    PrinterChoice choice = Printer;
    if (!modal().printerSetup(choice))
        return false;
    Printer = choice;
    return true;
}

void TRvSystem::run(const report::ReportDef &report, const report::ConnectionMap &connections,
                    const DocumentName &name)
{
    // Declared outside the inner block so the status window is destroyed, and closes, before the
    // preview is shown.
    std::optional<report::RenderedReport> document;
    {
        std::optional<StatusWindow> window;
        if (ShowStatus)
            window.emplace(TitleStatus, StatusFormat, StatusDelayMs, StatusIntervalMs);
        // Between two rows: "Cancelar" in the status window, or the program
        // ending, stops the layout.
        auto stopWhenAsked = [&] {
            if (ComandoExclusivo::cancelamentoPedido() || (window && window->cancelled()))
                throw Interrupted();
        };
        auto status = [&](int page) {
            if (window)
                window->step(page);
            if (ShowStatus && onStatus)
                onStatus(QString(StatusFormat).replace(QLatin1String("%p"), QString::number(page)));
            stopWhenAsked();
        };
        // Asking the system for a pending signal is a system call: between
        // rows it is asked every few rows (a fraction of a millisecond apart).
        int rowsRead = 0;
        auto rowRead = [&] {
            // Checks at rows 32, 64, 96 and so on, rather than on every row.
            if (++rowsRead % 32 == 0)
                stopWhenAsked();
        };
        m_generating = true;
        // Resets m_generating on every exit: a normal return, Interrupted, or any other exception
        // from the layout.
        const auto done = qScopeGuard([this] { m_generating = false; });
        try {
            report::LaidOutReport laidOut = report::layoutReport(report, connections, status, rowRead);
            if (!name.title.isEmpty())
                laidOut.title = name.title;
            // An empty name.title falls back to JobTitle for the print job, while laidOut.title
            // keeps the report's own.
            document.emplace(std::move(laidOut), name.title.isEmpty() ? JobTitle : name.title, name.fileName);
        } catch (const Interrupted &) {
            // Stopped on request: no preview, nothing to say.
            return;
        }
    }
    // The status window has closed before the preview opens.
    modal().showPreview(*document, Printer);
}

report::ConnectionSchema TRvProject::schema() const
{
    report::ConnectionSchema schema;
    for (const TRvDataSetConnection *c : Connections)
        schema.insert(c->name(), c->fieldNames());
    return schema;
}

void TRvProject::open()
{
    // An open project is never reread; only close() makes the next call load the file again.
    if (m_project)
        return;
    QString arquivo = ProjectFile;
    if (!QFileInfo(arquivo).isFile()) {
        const QString instalado = arquivoRelatorioInstalado();
        if (!QFileInfo(instalado).isFile()) {
            // The message names ProjectFile; the details name both places that were looked in.
            report::ReportError e(report::missingProjectMessage(QDir::toNativeSeparators(ProjectFile)));
            e.setDetails(ondeProcurarRelatorio(ProjectFile));
            throw e;
        }
        arquivo = instalado;
    }
    m_project = report::loadReportProject(QDir::toNativeSeparators(arquivo), schema());
}

bool TRvProject::execute(const QString &reportName, const DocumentName &name)
{
    open();
    const report::ReportDef *def = m_project->find(reportName);
    // A missing report or a missing Engine returns false without laying anything out.
    if (!def || !Engine)
        return false;
    report::ConnectionMap connections;
    for (TRvDataSetConnection *c : Connections)
        connections.insert(c->name(), c->DataSet);
    Engine->run(*def, connections, name);
    return true;
}

TRM::TRM()
    : rvdsDadosGer(QStringLiteral("rvdsDadosGer"), columnsOf("DADOSGER")),
      rvdsVELIX6(QStringLiteral("rvdsVELIX6"), columnsOf("VELIX6")),
      rpdf1(report::pdfRenderer()),
      rhtml1(report::htmlRenderer())
{
    // The project runs its reports on this module's own system and reads these two connections.
    rvprjct1.Engine = &rvsystm1;
    rvprjct1.ProjectFile = rootPath(QStringLiteral("RPT/VELIX6.rav"));
    rvprjct1.Connections = {&rvdsDadosGer, &rvdsVELIX6};
}

} // namespace velix
