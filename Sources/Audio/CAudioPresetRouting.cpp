// The routing compatibility test of CAudioPreset.
#include "Audio/CAudioPreset.h"

#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioParamLayout.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"

#include <cmath>

namespace zyn {

namespace {

// testRoutingItem tells only kNotIdentity apart; the other two modes share one comparison, against
// zero.
enum ERoutingTest : int32_t { kAnyNonZero = 0, kNotIdentity = 1, kAnyNonZeroMute = 2 };

// The stream's element size and data type, read ahead so that the storage
// takes the layout the block was written with.
bool peekLayout(const CMemoryBlock& item, CAudioParamLayout& layout)
{
    // This reader is local, so testRoutingItem starts again at the front of the block.
    CMemoryReader in(item.data(), item.size());
    CString name;
    uint32_t version = 0;
    int32_t elementSize = 0;
    uint32_t dataType = 0;
    CError* e = in.readString(name);
    if (!e)
        e = in.readInt(version);
    if (!e)
        e = in.readInt(elementSize);
    if (!e)
        e = in.readInt(dataType);
    if (e) {
        delete e;
        return false;
    }
    layout.elementSize = elementSize;
    layout.dataType = dataType;
    // The layout is filled even when this returns false; the size must be at least 1 because
    // testRoutingItem steps by it.
    return elementSize >= 1 && dataType <= CAudioParamLayout::kRaw;
}

} // namespace

bool CAudioPreset::testRoutingItem(const CMemoryBlock& item, int32_t mode)
{
    CAudioParamLayout layout;
    if (!peekLayout(item, layout) || layout.isTyped())
        return false;
    CMemoryReader in(item.data(), item.size());
    CString name;
    CAudioParamStorage storage;
    storage.reset(layout);
    CError* e = in.readString(name);
    if (!e)
        e = storage.load(in);
    // An unreadable block counts as not using the routing, and its error ends here.
    if (e) {
        delete e;
        return false;
    }
    if (storage.groupCount() < 1)
        return false;
    const int32_t stride = layout.elementSize;
    for (int32_t i = 0; i < storage.elementCount(0); ++i) {
        // Only the first value of each element in group 0 is tested. With an element size of 2,
        // element 3 reads value 6; under kNotIdentity the rounded values 0, 1, 3 stop at element
        // 2, since 3 differs from 2.
        const double v = std::round(storage.values(0)[int64_t(i) * stride]);
        if (mode == kNotIdentity ? v != double(i) : v != 0.0)
            return true;
    }
    return false;
}

bool CAudioPreset::isRoutingCompatible(bool midSideAllowed, bool sideChainPresent) const
{
    const CMemoryBlock* pairs = findItem("ms-pairs");
    const CMemoryBlock* sideChain = findItem("sidechain");
    const CMemoryBlock* sideChainMute = findItem("sidechain-mute");
    const bool usesMidSide = pairs && testRoutingItem(*pairs, kAnyNonZero);
    const bool usesSideChain = (sideChain && testRoutingItem(*sideChain, kNotIdentity)) ||
                               (sideChainMute && testRoutingItem(*sideChainMute, kAnyNonZeroMute));
    // An absent item leaves its flag false, so a preset with none of the three items is compatible
    // whatever the arguments.
    return !(usesMidSide && !midSideAllowed) && !(usesSideChain && !sideChainPresent);
}

} // namespace zyn
