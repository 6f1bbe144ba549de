#pragma once

#include "Core/CElementClassTable.h"
#include "Core/MustCheck.h"

namespace zyn {

class CError;

// The element classes of the editor that talk to the audio side's interface
// client (the visualisation exchange), registered after the user-interface
// and audio tables.
class CUIVizElementClassTable
{
public:
    // The rows, ended by a row without a factory.
    static const CElementClassRow* rows();
    ZYN_MUST_CHECK static CError* registerAll();
};

} // namespace zyn
