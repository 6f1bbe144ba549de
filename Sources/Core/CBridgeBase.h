#pragma once

#include "Core/CBridgeNotification.h"
#include "Core/CCheckedObject.h"
#include "Core/CTreeMap.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CBridge;

// The observed side of a bridge: keeps, per channel key, the bridges attached
// to it and calls them on notify. A live base is in the registry of live
// bases (CBridgeRegistry) from its construction to the first step of its
// destruction; bridges test that before they touch it, so bridges and bases
// may be destroyed in either order.
//
// Lock order: bridge, then registry stripe, then base.
class CBridgeBase : public CCheckedObject
{
public:
    CBridgeBase();
    ~CBridgeBase() override;
    CBridgeBase(const CBridgeBase&) = delete;
    CBridgeBase& operator=(const CBridgeBase&) = delete;

    // The channel key of the argument a caller passed to CBridge::attach; by
    // default the argument's value itself (an object's address, or null for
    // the base as a whole).
    virtual int64_t channelKey(const void* argument);

    // Calls every bridge of the record's channel (channel 0 for null), in
    // ascending order of address, on this thread with the base lock held.
    // A bridge's notify may attach or detach bridges of the channel being
    // walked, itself included: after each call the walk looks the channel up
    // again and goes on with the first bridge above the one just called, so
    // a bridge detached meanwhile is not called and none is called twice.
    // No allocation either way.
    void notify(const CBridgeNotification* data);
    // The base lock without waiting, for a caller that must not wait behind
    // another thread's notification: while held, its own notifications
    // enter at once. False when another thread holds it.
    bool tryHoldNotifications() { return m_lock.tryEnter(); }
    void releaseNotifications() { m_lock.leave(); }

    // Number of bridges under a key (0 when the channel does not exist) and
    // number of channels: what the base holds right now.
    int32_t bridgeCount(int64_t key);
    int32_t channelCount();

private:
    friend class CBridge;

    // Used by CBridge, with the stripe lock of this base held.
    void detach(CBridge* bridge, int64_t key);
    void attach(CBridge* bridge, int64_t key);

    // Bridges in ascending order of address, compared as unsigned 64-bit
    // values; the node values are unused.
    struct CAddressOrder
    {
        static int compare(const CBridge* a, const CBridge* b)
        {
            const uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(a));
            const uint64_t y = uint64_t(reinterpret_cast<uintptr_t>(b));
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    };
    using CChannel = CTreeMap<CBridge*, uint8_t, CAddressOrder>;

    // The first bridge of the channel above the given address; null when none.
    static CBridge* firstAbove(const CChannel& channel, const CBridge* bridge);

    CCriticalSection m_lock{CCriticalSection::kDefaultSpinCount};
    // A channel exists only while its set is non-empty.
    CTreeMap<int64_t, CChannel> m_channels;
};

} // namespace zyn
