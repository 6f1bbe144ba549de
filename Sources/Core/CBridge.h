#pragma once

#include "Core/CBridgeNotification.h"
#include "Core/CCheckedObject.h"
#include "Platform/CCriticalSection.h"

#include <atomic>
#include <cstdint>

namespace zyn {

class CBridgeBase;

// The observer side of a bridge: an owner embeds one, attaches it to a base
// under a channel and implements notify.
//
// Owners stop following (attach(nullptr, nullptr)) in their deinit or
// destructor, before the bridge is destroyed: attach waits for a notify in
// progress on another thread, whereas by the time ~CBridge runs the derived
// notify is already gone.
class CBridge : public CCheckedObject
{
public:
    CBridge() = default;
    ~CBridge() override;
    CBridge(const CBridge&) = delete;
    CBridge& operator=(const CBridge&) = delete;

    // Leaves the previous base, then joins newBase (when it is live) under
    // the channel key newBase gives for the argument. A base that is not live
    // is still remembered; the bridge then acts as detached (orphaned).
    void attach(CBridgeBase* newBase, const void* argument);

    // Called by the base, on the notifying thread, with the base lock held.
    virtual void notify(const CBridgeNotification* data) = 0;

    // The base last attached to (null when detached or when it has died
    // since) and the key of that attachment.
    CBridgeBase* base() const noexcept { return m_base.load(std::memory_order_acquire); }
    int64_t channelKey() const noexcept { return m_key; }

private:
    friend class CBridgeBase;

    // Leaves the current base when it is live; bridge lock held.
    void leaveBase();
    // A dying base forgets this bridge. The dying base holds its stripe lock
    // and this bridge is in one of its channels, so no other thread can be
    // using the pointer: the write needs no bridge lock, which keeps the
    // lock order and lets a bridge be destroyed on another thread at the
    // same moment.
    void baseDied() noexcept { m_base.store(nullptr, std::memory_order_release); }

    CCriticalSection m_lock{CCriticalSection::kDefaultSpinCount};
    std::atomic<CBridgeBase*> m_base{nullptr};
    int64_t m_key = 0;
};

} // namespace zyn
