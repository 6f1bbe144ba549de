#pragma once

#include "Core/CArray.h"
#include "Core/CObject.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CAudioExtParam;

// The element "audio:ext-param-list": the host's parameter list, its
// "audio:ext-param" children in the order they were added. The children
// belong to the object tree; the list only refers to them.
class CAudioExtParamList : public CObject
{
public:
    CAudioExtParamList() = default;

    ZYN_MUST_CHECK CError* onChildAdded(CObject* child) override;
    void onChildRemoved(CObject* child) override;

    int32_t count() const { return m_entries.count(); }
    // Null for an index outside the list.
    CAudioExtParam* entry(int32_t index) const;

private:
    CArray<CAudioExtParam*> m_entries;
};

} // namespace zyn
