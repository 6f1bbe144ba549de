#pragma once

#include "Core/CString.h"

namespace zyn {

// Two names that belong together: a parameter name and the name it stands for.
struct CStringPair
{
    CString origName;
    CString newName;
};

} // namespace zyn
