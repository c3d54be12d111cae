#pragma once
// The database client library: which one (CaminhoGDS.txt, else the default:
// clientLibraryFromFile and defaultClientLibrary in firebird.h) and loading
// it once per process, with FIREBIRD_LOCK set first.
// Internal to src/data.

#include "data/fbapi.h"

#include <QString>

namespace velix::detail {

/// The library `name`, loaded on first use and kept for the process. Throws
/// DatabaseError when it cannot be loaded or is not a Firebird client.
FbApi &loadLibrary(const QString &name);

} // namespace velix::detail
