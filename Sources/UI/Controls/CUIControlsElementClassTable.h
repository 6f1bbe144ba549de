#pragma once

#include "Core/CElementClassTable.h"
#include "Core/MustCheck.h"

namespace zyn {

class CError;

// The element classes of the controls library: the views an editor document
// builds its windows from, above the view framework. Registered after the
// framework's table (UI/CUIElementClassTable), whose handler tables the
// controls' classes extend.
class CUIControlsElementClassTable
{
public:
    // The rows, ended by a row without a factory.
    static const CElementClassRow* rows();
    ZYN_MUST_CHECK static CError* registerAll();
};

} // namespace zyn
