#pragma once

#include "Core/CString.h"
#include "Core/CTreeMap.h"

namespace zyn {

// Case-sensitive order by code units, the same for 8-bit and 16-bit keys.
struct CStringKeyOrder
{
    static int compare(const CString& a, const CString& b) { return CString::compare(a, b); }
};

// Ordered map keyed by CString: an 8-bit and a 16-bit key of the same
// characters are one key.
template <typename V>
class CStringMap : public CTreeMap<CString, V, CStringKeyOrder>
{
};

} // namespace zyn
