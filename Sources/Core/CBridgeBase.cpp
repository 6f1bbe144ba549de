#include "Core/CBridgeBase.h"

#include "Core/CBridge.h"
#include "Core/CBridgeRegistry.h"

namespace zyn {

CBridgeBase::CBridgeBase()
{
    CBridgeRegistry::instance().enter(this);
}

CBridgeBase::~CBridgeBase()
{
    // Leaving the registry and forgetting the bridges happen under one hold
    // of the stripe lock: a bridge destroyed on another thread meanwhile
    // either detaches before (the base still live) or finds the base dead
    // after, when the base no longer refers to it.
    CBridgeRegistry& registry = CBridgeRegistry::instance();
    CCriticalSectionLock stripe(registry.stripeLock(this));
    registry.leave(this);
    CCriticalSectionLock hold(m_lock);
    for (auto& [key, channel] : m_channels) {
        for (CBridge* bridge : channel)
            bridge->baseDied();
    }
    m_channels.clear();
}

int64_t CBridgeBase::channelKey(const void* argument)
{
    return int64_t(reinterpret_cast<intptr_t>(argument));
}

void CBridgeBase::attach(CBridge* bridge, int64_t key)
{
    CCriticalSectionLock hold(m_lock);
    m_channels[key].insert(bridge);
}

void CBridgeBase::detach(CBridge* bridge, int64_t key)
{
    CCriticalSectionLock hold(m_lock);
    auto channel = m_channels.find(key);
    if (channel == m_channels.end())
        return;
    channel->second.erase(bridge);
    if (channel->second.empty())
        m_channels.erase(channel);
}

void CBridgeBase::notify(const CBridgeNotification* data)
{
    const int64_t key = data ? data->channelKey : 0;
    CCriticalSectionLock hold(m_lock);
    auto channel = m_channels.find(key);
    if (channel == m_channels.end())
        return;
    auto next = channel->second.begin();
    while (next != channel->second.end()) {
        CBridge* bridge = *next;
        bridge->notify(data);
        // The call may have changed the channel, or removed it: only the
        // address of the bridge just called is used from here on.
        channel = m_channels.find(key);
        if (channel == m_channels.end())
            return;
        next = channel->second.upper_bound(bridge);
    }
}

int32_t CBridgeBase::bridgeCount(int64_t key)
{
    CCriticalSectionLock hold(m_lock);
    auto channel = m_channels.find(key);
    return channel == m_channels.end() ? 0 : int32_t(channel->second.size());
}

int32_t CBridgeBase::channelCount()
{
    CCriticalSectionLock hold(m_lock);
    return int32_t(m_channels.size());
}

} // namespace zyn
