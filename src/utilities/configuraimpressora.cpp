/*
 * Opens the printer setup of the report module's rvsystm1.
 */
#include "utilities/configuraimpressora.h"

#include "report/uRM.h"

namespace velix {

void actConfImpressoraExecute()
{
    reportModule().rvsystm1.printerSetup();
}

} // namespace velix
