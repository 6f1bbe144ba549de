#pragma once

#include "Core/CArray.h"
#include "Core/CObject.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CAudioFilterGen;
class CAudioFilterGenArrayItem;

// The element "audio:fltgen-array": its "audio:fltgen-array-item" children
// as a table of generators by their "index". A later item with an index
// replaces an earlier one; slots no item claims hold no generator.
class CAudioFilterGenArray : public CObject
{
public:
    CAudioFilterGenArray() = default;

    ZYN_MUST_CHECK CError* initChilds() override;

    // The generator of the item in that slot; null below 0, beyond the table
    // or for an empty slot.
    CAudioFilterGen* getItemGenerator(int32_t index) const;
    int32_t slotCount() const { return m_items.count(); }

private:
    CArray<CAudioFilterGenArrayItem*> m_items;
};

} // namespace zyn
