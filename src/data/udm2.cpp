/*
 * Builds the interface data module: one connection and the PERIODO datasets, posting through TDM's
 * shared handler. The constructor registers the instance and reads the client library under
 * guarded. The database stays at the fixed default until setStation combines the stored address
 * with a workstation name. setIpServidorCentral only stores the address, so setStation must follow
 * it.
 */
#include "data/udm2.h"
#include "data/udm.h"
#include "platform/errors.h"

namespace velix {
namespace {
TDM2 *instance = nullptr;
}

TDM2::TDM2(const QString &ipServidorCentral)
    : SQLConnection1(QStringLiteral("Interfac")),
      SQLDS_Periodo(QStringLiteral("SQLDS_Periodo"), SQLConnection1,
                    QStringLiteral("select DATAINICIAL, DATAFINAL, HORAINICIAL, HORAFINAL, CHAVE, ESTACAO, NPEDIDO, "
                                   "NFORMULA, VALORTOTAL, VALORTOTAL2 from PERIODO")),
      Periodo(QStringLiteral("Periodo"), SQLDS_Periodo, QStringLiteral("PERIODO"), UpdateMode::WhereAll),
      m_ip(ipServidorCentral)
{
    SQLConnection1.setDatabase(QStringLiteral("c:/korvante/interfac/korvante.bd"));
    // Reuses TDM's static handler, so the same four failure kinds propagate from posts here.
    Periodo.afterPost = &TDM::applyAndRefresh;
    instance = this;
    guarded(QStringLiteral("TDM2.DataModuleCreate"), [this] { DataModuleCreate(); });
}

TDM2::~TDM2()
{
    // The pointer is cleared only while it still names this object.
    if (instance == this)
        instance = nullptr;
}

void TDM2::DataModuleCreate()
{
    SQLConnection1.setLibraryName(clientLibraryFromFile());
}

void TDM2::setStation(const QString &estacao)
{
    SQLConnection1.setDatabase(interfaceDatabaseLocation(m_ip, estacao));
}

TDM2 &DM2()
{
    if (!instance)
        throw Error(QStringLiteral("The interface data module does not exist"));
    return *instance;
}

} // namespace velix
