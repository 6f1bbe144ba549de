#pragma once

#include "Core/CString.h"

#include <cstdint>

namespace zyn {

class CAudioVizCollector;

// One named visualisation source of an instance and the number of its
// listeners: the instance's own and those that come through the export
// slots of its channel groups. Entries live in the collector's name map
// from their creation to the collector's destruction, so a pointer to one
// stays valid that long. Counts change only on the collector's audio thread.
struct CAudioVizSource
{
    static constexpr int32_t kGroupCount = 8;

    CAudioVizCollector* collector = nullptr;
    // The key of the entry in the collector's map.
    const CString* name = nullptr;
    // Never below 0.
    int32_t listenerCount = 0;
    // Sum of the changes that came through export slots, and per channel
    // group.
    int32_t exportListenerCount = 0;
    int32_t groupListenerCounts[kGroupCount] = {};
};

} // namespace zyn
