#pragma once

#include "Core/CElementClassTable.h"

namespace zyn {

class CError;

// The element classes of the user-interface library, registered after the
// core's.
class CUIElementClassTable
{
public:
    // The rows, ended by a row without a factory.
    static const CElementClassRow* rows();
    static CError* registerAll();
};

} // namespace zyn
