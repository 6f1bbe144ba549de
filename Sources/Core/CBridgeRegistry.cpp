#include "Core/CBridgeRegistry.h"

namespace zyn {

namespace {

uint64_t addressOf(const CBridgeBase* base) noexcept
{
    return uint64_t(reinterpret_cast<uintptr_t>(base));
}

} // namespace

CBridgeRegistry& CBridgeRegistry::instance()
{
    static CBridgeRegistry registry;
    return registry;
}

int32_t CBridgeRegistry::stripeIndex(uint64_t a) noexcept
{
    return int32_t(((a >> 4) ^ (a >> 12) ^ (a >> 20) ^ (a >> 28)) & (kStripeCount - 1));
}

int32_t CBridgeRegistry::stripeIndex(const CBridgeBase* base) noexcept
{
    return stripeIndex(addressOf(base));
}

CCriticalSection& CBridgeRegistry::stripeLock(const CBridgeBase* base) noexcept
{
    return stripeOf(base).lock;
}

bool CBridgeRegistry::isLive(const CBridgeBase* base) const
{
    const Stripe& stripe = stripeOf(base);
    return stripe.bases.find(addressOf(base)) != nullptr;
}

void CBridgeRegistry::enter(const CBridgeBase* base)
{
    Stripe& stripe = stripeOf(base);
    CCriticalSectionLock hold(stripe.lock);
    stripe.bases.findOrInsert(addressOf(base));
}

void CBridgeRegistry::leave(const CBridgeBase* base)
{
    Stripe& stripe = stripeOf(base);
    CCriticalSectionLock hold(stripe.lock);
    stripe.bases.erase(addressOf(base));
}

} // namespace zyn
