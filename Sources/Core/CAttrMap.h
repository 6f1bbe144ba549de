#pragma once

#include "Core/CAttrValue.h"
#include "Core/CStringMap.h"

namespace zyn {

// Attributes by name, in name order. Attributes are never removed one by one,
// so a stored value stays at its place until the map is destroyed.
class CAttrMap : public CStringMap<CAttrValue>
{
public:
    Node* findOrInsertCStr(const char* name) { return findOrInsert(CString(name)); }

    // Convenience for building event data and creation maps.
    void setText(const CString& name, const CString& text) { findOrInsert(name)->value.setFromText(text); }
    void setInt(const CString& name, int32_t value) { findOrInsert(name)->value.setInt(value); }
};

} // namespace zyn
