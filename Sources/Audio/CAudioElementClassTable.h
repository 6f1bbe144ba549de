#pragma once

#include "Core/CElementClassTable.h"
#include "Core/MustCheck.h"

namespace zyn {

class CError;

// The element classes of the audio side. The core's class table cannot name
// them without depending on this library, so the application object runs
// this table after the core's.
class CAudioElementClassTable
{
public:
    // The rows, ended by a row without a factory.
    static const CElementClassRow* rows();
    // Registers the rows in order; the first error stops it.
    ZYN_MUST_CHECK static CError* registerAll();
};

} // namespace zyn
