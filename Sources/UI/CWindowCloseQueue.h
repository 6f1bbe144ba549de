#pragma once

#include "Core/CArray.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"

#include <cstdint>

namespace zyn {

// One close request of the window closer: the views to ask, in asking
// order, with one answer each, and the object that performs the close.
struct CWindowCloseQueue
{
    CPtrArray<CString> windows;
    CArray<uint8_t> answered;
    CArray<uint8_t> accepted;
    CString target;
};

} // namespace zyn
