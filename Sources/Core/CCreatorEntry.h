#pragma once

#include "Core/CObject.h"

namespace zyn {

class CClassInfo;

// The creator registry's entry for one tag: the class's factory and the
// tag's own class info.
struct CCreatorEntry
{
    CObject::Factory factory = nullptr;
    CClassInfo* classInfo = nullptr;
};

} // namespace zyn
