#include "Audio/CAudioProcessContainerFactory.h"

namespace zyn {

CAudioProcess* newMultibandProcess()
{
    return nullptr;
}

CAudioProcess* newStackedProcess()
{
    return nullptr;
}

} // namespace zyn
