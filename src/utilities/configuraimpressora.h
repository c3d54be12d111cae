#pragma once
// "Configurar Impressora": the printer the books print on, for the rest of
// the run.

namespace velix {

/// Opens the print-setup dialog of the report module RM over the installed
/// printers (through the modal seam); a confirmed choice holds for the books
/// printed afterwards, a cancelled one changes nothing.
void actConfImpressoraExecute();

} // namespace velix
