/*
 * Moves a bridge from one base to another under the bridge lock. Both leaving and joining take the
 * base's registry stripe lock first and touch the base only if it is live.
 */
#include "Core/CBridge.h"

#include "Core/CBridgeBase.h"
#include "Core/CBridgeRegistry.h"

namespace zyn {

CBridge::~CBridge()
{
    CCriticalSectionLock hold(m_lock);
    leaveBase();
}

void CBridge::leaveBase()
{
    CBridgeBase* old = m_base.load(std::memory_order_acquire);
    if (!old)
        return;
    CBridgeRegistry& registry = CBridgeRegistry::instance();
    CCriticalSectionLock stripe(registry.stripeLock(old));
    if (registry.isLive(old))
        old->detach(this, m_key);
}

void CBridge::attach(CBridgeBase* newBase, const void* argument)
{
    CCriticalSectionLock hold(m_lock);
    leaveBase();
    m_base.store(newBase, std::memory_order_release);
    if (!newBase)
        return;
    CBridgeRegistry& registry = CBridgeRegistry::instance();
    CCriticalSectionLock stripe(registry.stripeLock(newBase));
    if (!registry.isLive(newBase))
        return;
    // Kept for leaveBase: detach finds the channel by the key used to join it.
    m_key = newBase->channelKey(argument);
    newBase->attach(this, m_key);
}

} // namespace zyn
