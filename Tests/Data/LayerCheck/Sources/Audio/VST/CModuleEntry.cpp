/*
 * Defines an attach step that does nothing and reports success.
 */
#include "Platform/CModuleEntry.h"

#include "Audio/CAudioProcess.h"
#include "UI/CView.h"

namespace zyn {

bool CModuleEntry::attach()
{
    return true;
}

} // namespace zyn
