#include "Core/CBridgeRegistry.h"

#include <new>

namespace zyn {

namespace {

uint64_t addressOf(const CBridgeBase* base) noexcept
{
    return uint64_t(reinterpret_cast<uintptr_t>(base));
}

} // namespace

CBridgeRegistry& CBridgeRegistry::instance()
{
    // Never destroyed. A host may close its instances from an exit handler
    // it registered before loading the module; on Posix that handler runs
    // after the library's static destructors, and the bases its instances
    // own still leave the registry then. By the time the library unloads
    // every base has left, so the stripes hold nothing to give back.
    alignas(CBridgeRegistry) static unsigned char storage[sizeof(CBridgeRegistry)];
    static CBridgeRegistry* const registry = new (storage) CBridgeRegistry();
    return *registry;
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
