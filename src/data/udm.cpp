/*
 * Builds the pharmacy data module. The constructor pairs each statement dataset with a cached
 * dataset on the single connection, installs the post, scroll and insert handlers, and registers
 * the object as the process-wide instance. It then runs DataModuleCreate under guarded, so a
 * failure there still leaves a module. The location helpers turn the central server's address into
 * a database path, which is local when the address is empty. Scrolling cdsPedidos re-selects
 * cdsPediform, and scrolling cdsPediform re-selects cdsCompedid.
 */
#include "data/udm.h"
#include "data/credenciais.h"
#include "data/sqltext.h"
#include "platform/errors.h"
#include "platform/modal.h"
#include "platform/paths.h"
#include "platform/programa.h"

namespace velix {
namespace {

// Set by each TDM constructor and read by DM() and hasDM().
TDM *instance = nullptr;

// Checks three sources in order: the environment variable, then the credentials file's server
// folder, then rootDir(). An empty value at either of the first two steps falls through to the
// next.
QString serverRoot()
{
    const QString env = qEnvironmentVariable("KORVANTE_SERVER_DIR");
    if (!env.isEmpty())
        return env;
    try {
        const QString pasta = pastaServidorDasCredenciais();
        if (!pasta.isEmpty())
            return pasta;
    } catch (const CredenciaisInvalidas &) {
        // Said at the first connect, which reads the file again.
    }
    return rootDir();
}

// Example: ip "srv", root C:\KORVANTE and relative dados/korvante.bd give
// srv:C:\KORVANTE/dados/korvante.bd, because the root lacks a trailing separator and gets "/"
// appended.
QString location(const QString &ip, const QString &relative)
{
    if (ip.isEmpty())
        return rootPath(relative);
    QString root = serverRoot();
    if (!root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1Char('\\')))
        root += QLatin1Char('/');
    return ip + QLatin1Char(':') + root + relative;
}

// The spaces inside prefix and suffix are the only word breaks around the column list.
QString initial(const char *prefix, const char *table, const char *suffix)
{
    return QLatin1String(prefix) + columnList(QLatin1String(table)) + QLatin1String(suffix);
}

} // namespace

QString pharmacyDatabaseLocation(const QString &ipServidorCentral)
{
    return location(ipServidorCentral, QStringLiteral("dados/korvante.bd"));
}

// The station name follows "interfac" directly: station 03 gives interfac03/korvante.bd.
QString interfaceDatabaseLocation(const QString &ipServidorCentral, const QString &estacao)
{
    return location(ipServidorCentral, QStringLiteral("interfac") + estacao + QStringLiteral("/korvante.bd"));
}

// Members are built in declaration order, so sqlcon1 exists before the statement datasets that use
// it, and each of those exists before its cached dataset. The statements for Pediform, Compedid
// and DadosGer are replaced by the handlers below before they select real rows.
TDM::TDM(const QString &ipServidorCentral)
    : sqlcon1(QStringLiteral("KORVANTE")),
      sqldsPedidos(QStringLiteral("sqldsPedidos"), sqlcon1, initial("Select First 1 ", "PEDIDOS", " from pedidos")),
      sqldsPediform(QStringLiteral("sqldsPediform"), sqlcon1, initial("Select first 1 ", "PEDIFORM", " from pediform")),
      sqldsCompedid(QStringLiteral("sqldsCompedid"), sqlcon1, initial("Select first 1 ", "COMPEDID", " from Compedid")),
      sqldsEntregar(QStringLiteral("sqldsEntregar"), sqlcon1, initial("Select first 1 ", "ENTREGAR", " from Entregar")),
      sqldsItens(QStringLiteral("sqldsItens"), sqlcon1, initial("Select first 1 ", "ITENS", " from itens")),
      SQLDS_DadosGer(QStringLiteral("SQLDS_DadosGer"), sqlcon1, initial("select ", "DADOSGER", " from DADOSGER")),
      SQLDS_Componen(QStringLiteral("SQLDS_Componen"), sqlcon1, initial("select first 1 ", "COMPONEN", " from COMPONEN")),
      SQLDS_DCB(QStringLiteral("SQLDS_DCB"), sqlcon1, QStringLiteral("select DCB, DESCRICAO from DCB")),
      SQLDS_VELIX6(QStringLiteral("SQLDS_VELIX6"), sqlcon1, initial("select ", "VELIX6", " from VELIX6")),
      SQLDS_Usuarios(QStringLiteral("SQLDS_Usuarios"), sqlcon1, initial("select ", "USUARIOS", " from USUARIOS")),
      SQLDS_Estacoes(QStringLiteral("SQLDS_Estacoes"), sqlcon1, initial("select ", "ESTACOES", " from ESTACOES")),
      SQLDS_TabLab(QStringLiteral("SQLDS_TabLab"), sqlcon1, QStringLiteral("select LABORATORIO, LOJA from TABLAB")),
      cdsPedidos(QStringLiteral("cdsPedidos"), sqldsPedidos, QStringLiteral("PEDIDOS"), UpdateMode::WhereAll),
      cdsPediform(QStringLiteral("cdsPediform"), sqldsPediform, QStringLiteral("PEDIFORM"), UpdateMode::WhereAll),
      cdsCompedid(QStringLiteral("cdsCompedid"), sqldsCompedid, QStringLiteral("COMPEDID"), UpdateMode::WhereAll),
      cdsEntregar(QStringLiteral("cdsEntregar"), sqldsEntregar, QStringLiteral("ENTREGAR"), UpdateMode::WhereAll),
      cdsItens(QStringLiteral("cdsItens"), sqldsItens, QStringLiteral("ITENS"), UpdateMode::WhereAll),
      DadosGer(QStringLiteral("DadosGer"), SQLDS_DadosGer, QStringLiteral("DADOSGER"), UpdateMode::WhereAll),
      Componen(QStringLiteral("Componen"), SQLDS_Componen, QStringLiteral("COMPONEN"), UpdateMode::WhereKeyOnly),
      DCB(QStringLiteral("DCB"), SQLDS_DCB, QStringLiteral("DCB"), UpdateMode::WhereKeyOnly),
      VELIX6(QStringLiteral("VELIX6"), SQLDS_VELIX6, QStringLiteral("VELIX6"), UpdateMode::WhereKeyOnly),
      Usuarios(QStringLiteral("Usuarios"), SQLDS_Usuarios, QStringLiteral("USUARIOS"), UpdateMode::WhereKeyOnly),
      Estacoes(QStringLiteral("Estacoes"), SQLDS_Estacoes, QStringLiteral("ESTACOES"), UpdateMode::WhereAll),
      TabLab(QStringLiteral("TabLab"), SQLDS_TabLab, QStringLiteral("TABLAB"), UpdateMode::WhereAll),
      m_ip(ipServidorCentral)
{
    // This default stays only if reading the client library throws inside DataModuleCreate, before
    // that method sets the location.
    sqlcon1.setDatabase(QStringLiteral("C:/KORVANTE/DADOS/KORVANTE.BD"));
    // Usuarios, Estacoes, TabLab and cdsItens get no after-post handler here, so this module never
    // applies their posted changes.
    for (ClientDataSet *ds : {&cdsPedidos, &cdsPediform, &cdsCompedid, &cdsEntregar, &DadosGer, &Componen, &DCB, &VELIX6})
        ds->afterPost = &TDM::applyAndRefresh;
    cdsPedidos.afterScroll = [this](ClientDataSet &ds) { cdsPedidosAfterScroll(ds); };
    cdsPediform.afterScroll = [this](ClientDataSet &ds) { cdsPediformAfterScroll(ds); };
    VELIX6.afterInsert = [this](ClientDataSet &ds) { VELIX6AfterInsert(ds); };
    // Registered before DataModuleCreate, so DM() already answers while that method runs.
    instance = this;
    guarded(QStringLiteral("TDM.DataModuleCreate"), [this] { DataModuleCreate(); });
}

TDM::~TDM()
{
    // The pointer is cleared only if it still names this object, so a newer module registered
    // later stays reachable.
    if (instance == this)
        instance = nullptr;
}

// The library is set before the database, so a throwing file read leaves the constructor's default
// location.
void TDM::DataModuleCreate()
{
    sqlcon1.setLibraryName(clientLibraryFromFile());
    sqlcon1.setDatabase(pharmacyDatabaseLocation(m_ip));
}

void TDM::setIpServidorCentral(const QString &ipServidorCentral)
{
    m_ip = ipServidorCentral;
    sqlcon1.setDatabase(pharmacyDatabaseLocation(m_ip));
}

// When applyUpdates returns more than zero, the recorded failure is rethrown and sorted. The four
// listed kinds propagate and skip the refresh. Any other kind, or no recorded failure, is dropped
// and the refresh runs.
void TDM::applyAndRefresh(ClientDataSet &dataSet)
{
    if (dataSet.applyUpdates() > 0) {
        // A change refused because another transaction holds its row, the
        // server is gone or the account lacks the right: that message, in the
        // user's words, and not the refresh's refusal of pending changes.
        const std::exception_ptr falha = dataSet.lastApplyFailure();
        try {
            // A null exception_ptr must not be rethrown, so an absent failure goes straight on to
            // the refresh.
            if (falha)
                std::rethrow_exception(falha);
        } catch (const RegistroEmUso &) {
            throw;
        } catch (const ConexaoPerdida &) {
            throw;
        } catch (const AcessoNegado &) {
            throw;
        } catch (const BancoDanificado &) {
            throw;
        } catch (...) {
        }
    }
    // Reached after a clean apply or after a failure of any unlisted kind.
    dataSet.refresh();
}

// A row with an empty ESTACAO, or with NPED of zero or less, returns early and leaves cdsPediform
// on whatever it last selected.
void TDM::cdsPedidosAfterScroll(ClientDataSet &dataSet)
{
    const QString estacao = dataSet.fieldByName(QStringLiteral("ESTACAO")).asString();
    if (estacao.isEmpty() || dataSet.fieldByName(QStringLiteral("NPED")).asInteger() <= 0)
        return;
    // Any exception is caught here, including one from the TABLAB lookup, and is shown instead of
    // reaching the caller.
    try {
        cdsPediform.close();
        // PegaLaboratorio runs while this string is built, so TabLab is reopened and closed on
        // every qualifying scroll. NPEDIDO goes in as an unquoted integer.
        sqldsPediform.setCommandText(QStringLiteral("Select ") + Campos_PEDIFORM
                                     + QStringLiteral(" from PEDIFORM where ESTACAO = '") + sqlQuote(estacao)
                                     + QStringLiteral("' and NPEDIDO = ")
                                     + QString::number(dataSet.fieldByName(QStringLiteral("NPEDIDO")).asInteger())
                                     + QStringLiteral(" and  LABORATORIO = '") + sqlQuote(PegaLaboratorio(CNPJLoja))
                                     + QStringLiteral("'"));
        cdsPediform.open();
    } catch (...) {
        // If close() or PegaLaboratorio throws, setCommandText has not run yet, so the message
        // shows the previous statement.
        ShowMessage(QStringLiteral("Erro tentando abrir Pediform com ") + sqldsPediform.commandText());
    }
}

// Runs with no key check and no try, so empty keys still produce a query and errors propagate.
// Example: ESTACAO 03, NPEDIDO 12 and NFORMULA 1 give "where ESTACAO = '03' and NPEDIDO = '12' and
// NFORMULA = '1'". Here NPEDIDO is quoted as text.
void TDM::cdsPediformAfterScroll(ClientDataSet &dataSet)
{
    cdsCompedid.close();
    sqldsCompedid.setCommandText(QStringLiteral("Select ") + Campos_COMPEDID
                                 + QStringLiteral(" from COMPEDID where ESTACAO = '")
                                 + sqlQuote(cdsPedidos.fieldByName(QStringLiteral("ESTACAO")).asString())
                                 + QStringLiteral("' and NPEDIDO = '")
                                 + sqlQuote(cdsPedidos.fieldByName(QStringLiteral("NPEDIDO")).asString())
                                 + QStringLiteral("' and NFORMULA = '")
                                 + sqlQuote(dataSet.fieldByName(QStringLiteral("NFORMULA")).asString())
                                 + QStringLiteral("'"));
    cdsCompedid.open();
}

void TDM::VELIX6AfterInsert(ClientDataSet &dataSet)
{
    // CNPJLoja is read at insert time, so later changes to it leave inserted rows untouched.
    dataSet.fieldByName(QStringLiteral("CNPJ")).setAsString(CNPJLoja);
}

void TDM::AbreDadosGer()
{
    DadosGer.close();
    SQLDS_DadosGer.setCommandText(QStringLiteral("Select ") + Campos_DADOSGER
                                  + QStringLiteral(" from DADOSGER where CGC = '") + sqlQuote(CNPJLoja)
                                  + QStringLiteral("'"));
    DadosGer.open();
}

QString TDM::PegaLaboratorio(const QString &Loja)
{
    QString result = QStringLiteral("Almoxarifado");
    TabLab.close();
    SQLDS_TabLab.setCommandText(QStringLiteral("Select LABORATORIO, LOJA from TABLAB where LOJA = '") + sqlQuote(Loja)
                                + QStringLiteral("'"));
    TabLab.open();
    // With no row, LOJA reads empty. For Loja "L1" the comparison then fails and "Almoxarifado" is
    // kept. The match is exact, whatever the database's own comparison accepted.
    if (TabLab.fieldByName(QStringLiteral("LOJA")).asString() == Loja)
        result = TabLab.fieldByName(QStringLiteral("LABORATORIO")).asString();
    // TabLab is closed again so every lookup starts from a closed dataset.
    TabLab.close();
    return result;
}

TDM &DM()
{
    if (!instance)
        throw Error(QStringLiteral("The pharmacy data module does not exist"));
    return *instance;
}

bool hasDM()
{
    return instance != nullptr;
}

} // namespace velix
