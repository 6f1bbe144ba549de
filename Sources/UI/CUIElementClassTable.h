#pragma once

#include "Core/CElementClassTable.h"
#include "Core/MustCheck.h"

namespace zyn {

class CError;

// The element classes of the view framework (views, states, styles, windows,
// resource objects) and of the editor's end of the parameter interface,
// registered after the core's. The controls keep a table of their own
// (UI/Controls/CUIControlsElementClassTable).
class CUIElementClassTable
{
public:
    // The rows, ended by a row without a factory.
    static const CElementClassRow* rows();
    ZYN_MUST_CHECK static CError* registerAll();
};

} // namespace zyn
