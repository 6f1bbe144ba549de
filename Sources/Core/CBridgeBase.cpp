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
    for (auto* channel = m_channels.begin(); channel; channel = m_channels.next(channel)) {
        for (auto* node = channel->value.begin(); node; node = channel->value.next(node))
            node->key->baseDied();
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
    m_channels.findOrInsert(key)->value.findOrInsert(bridge);
}

void CBridgeBase::detach(CBridge* bridge, int64_t key)
{
    CCriticalSectionLock hold(m_lock);
    auto* channel = m_channels.find(key);
    if (!channel)
        return;
    channel->value.erase(bridge);
    if (channel->value.isEmpty())
        m_channels.erase(channel);
}

void CBridgeBase::notify(const CBridgeNotification* data)
{
    const int64_t key = data ? data->channelKey : 0;
    CCriticalSectionLock hold(m_lock);
    auto* channel = m_channels.find(key);
    if (!channel)
        return;
    auto* first = channel->value.begin();
    for (CBridge* bridge = first ? first->key : nullptr; bridge;) {
        bridge->notify(data);
        // The call may have changed the channel, or removed it: only the
        // address of the bridge just called is used from here on.
        channel = m_channels.find(key);
        if (!channel)
            return;
        bridge = firstAbove(channel->value, bridge);
    }
}

CBridge* CBridgeBase::firstAbove(const CChannel& channel, const CBridge* bridge)
{
    CBridge* found = nullptr;
    const CRbLink* link = channel.rootLink();
    while (!channel.isLeaf(link)) {
        const auto* node = static_cast<const CChannel::Node*>(link);
        if (CAddressOrder::compare(node->key, bridge) > 0) {
            found = node->key;
            link = link->left;
        } else {
            link = link->right;
        }
    }
    return found;
}

int32_t CBridgeBase::bridgeCount(int64_t key)
{
    CCriticalSectionLock hold(m_lock);
    const auto* channel = m_channels.find(key);
    return channel ? channel->value.count() : 0;
}

int32_t CBridgeBase::channelCount()
{
    CCriticalSectionLock hold(m_lock);
    return m_channels.count();
}

} // namespace zyn
