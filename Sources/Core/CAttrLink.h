#pragma once

#include "Core/CString.h"
#include "Core/CStringMap.h"

namespace zyn {

// What one listening object copies from a source object: source attribute
// name to the listener's attribute that receives it.
struct CAttrLink
{
    CStringMap<CString> names;
};

} // namespace zyn
