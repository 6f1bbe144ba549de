#pragma once

#include "Core/CElementClassTable.h"
#include "Core/MustCheck.h"

namespace zyn {

class CError;

// The element classes of the library both sides share, registered after the
// core's.
class COtherElementClassTable
{
public:
    // The rows, ended by a row without a factory.
    static const CElementClassRow* rows();
    // Registers the rows in order; the first error stops it.
    ZYN_MUST_CHECK static CError* registerAll();
};

} // namespace zyn
