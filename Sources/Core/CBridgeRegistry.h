#pragma once

#include "Core/CTreeMap.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CBridgeBase;

// The process-wide set of live bridge bases, split into 64 stripes by address
// so that threads working on unrelated bases rarely meet on one lock. A
// bridge tests its base here, under the stripe lock, before it touches it;
// a dying base leaves its stripe first, under the same lock.
class CBridgeRegistry
{
public:
    static constexpr int32_t kStripeCount = 64;

    // The registry, built on first use. Static bases (the application-data
    // stores) register while the library's static initialisers run, in an
    // order no translation unit controls; the registry is built by the first
    // of them, whichever it is, and is never destroyed, so it outlives every
    // base, also one that leaves after the library's static destructors.
    static CBridgeRegistry& instance();

    // ((a >> 4) ^ (a >> 12) ^ (a >> 20) ^ (a >> 28)) & 63.
    static int32_t stripeIndex(uint64_t address) noexcept;
    static int32_t stripeIndex(const CBridgeBase* base) noexcept;

    // The lock of the base's stripe; enter it around isLive and the use of
    // the base that depends on it.
    CCriticalSection& stripeLock(const CBridgeBase* base) noexcept;
    // Callers hold the stripe lock.
    bool isLive(const CBridgeBase* base) const;

    // Each takes the stripe lock itself.
    void enter(const CBridgeBase* base);
    void leave(const CBridgeBase* base);

    CBridgeRegistry(const CBridgeRegistry&) = delete;
    CBridgeRegistry& operator=(const CBridgeRegistry&) = delete;

private:
    CBridgeRegistry() = default;
    ~CBridgeRegistry() = default; // never runs: see instance()

    struct Stripe
    {
        CCriticalSection lock{CCriticalSection::kDefaultSpinCount};
        CTreeMap<uint64_t, uint8_t> bases; // addresses; the values are unused
    };

    Stripe& stripeOf(const CBridgeBase* base) noexcept { return m_stripes[stripeIndex(base)]; }
    const Stripe& stripeOf(const CBridgeBase* base) const noexcept { return m_stripes[stripeIndex(base)]; }

    Stripe m_stripes[kStripeCount];
};

} // namespace zyn
