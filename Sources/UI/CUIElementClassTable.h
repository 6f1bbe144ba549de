#pragma once

#include "Core/CElementClassTable.h"
#include "Core/MustCheck.h"

namespace zyn {

class CError;

// The element classes of the user-interface library, registered after the
// core's.
class CUIElementClassTable
{
public:
    // The rows, ended by a row without a factory.
    static const CElementClassRow* rows();
    ZYN_MUST_CHECK static CError* registerAll();
};

} // namespace zyn
