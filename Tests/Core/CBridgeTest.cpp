#include "Core/CApplicationDataBridge.h"
#include "Core/CBridgeBase.h"
#include "Core/CBridgeRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace zyn {
namespace {

// What the bridges of one test saw, in order.
struct CCallLog
{
    std::vector<const CBridge*> bridges;
    std::vector<const CBridgeNotification*> data;
};

class CCallLogBridge : public COwnedBridge<CCallLog>
{
public:
    explicit CCallLogBridge(CCallLog* log) { owner = log; }
    ~CCallLogBridge() override { attach(nullptr, nullptr); }

    void notify(const CBridgeNotification* data) override
    {
        owner->bridges.push_back(this);
        owner->data.push_back(data);
        if (onNotify)
            onNotify();
    }

    std::function<void()> onNotify;
};

// A base whose attach argument is a zero-terminated name; the key is its length.
class CNamedBase : public CBridgeBase
{
public:
    int64_t channelKey(const void* argument) override
    {
        return argument ? int64_t(std::strlen(static_cast<const char*>(argument))) : -1;
    }
};

const void* arg(intptr_t key)
{
    return reinterpret_cast<const void*>(key);
}

std::vector<const CBridge*> byAddress(std::vector<const CBridge*> bridges)
{
    std::sort(bridges.begin(), bridges.end(), [](const CBridge* a, const CBridge* b) {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    });
    return bridges;
}

// Registered while the static initialisers run, before main: the registry
// must already be usable then, whatever order the initialisers take.
CBridgeBase g_staticBase;

TEST(CBridgeRegistryTest, StripeIndexFoldsFourAddressNibbleGroups)
{
    struct Case
    {
        uint64_t address;
        int32_t stripe;
    };
    const Case cases[] = {
        {0x40, 4}, {0x3F0, 63}, {0x1000, 1}, {0x1010, 0}, {0x0, 0},
        // Bit 32 reaches the index only through the last shift; all ones
        // cancel out in pairs.
        {uint64_t(1) << 32, 16}, {0xFFFFFFFFFFFFFFFFull, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBridgeRegistry::stripeIndex(c.address), c.stripe) << std::hex << c.address;
}

TEST(CBridgeRegistryTest, StaticBaseIsLiveAndTakesBridges)
{
    CBridgeRegistry& registry = CBridgeRegistry::instance();
    {
        CCriticalSectionLock hold(registry.stripeLock(&g_staticBase));
        EXPECT_TRUE(registry.isLive(&g_staticBase));
    }
    CCallLog log;
    CCallLogBridge bridge(&log);
    bridge.attach(&g_staticBase, nullptr);
    g_staticBase.notify(nullptr);
    EXPECT_EQ(log.bridges, std::vector<const CBridge*>{&bridge});
}

TEST(CBridgeTest, AttachMovesBetweenChannelsAndNullDetaches)
{
    CBridgeBase base;
    CCallLog log;
    CCallLogBridge bridge(&log);

    bridge.attach(&base, arg(5));
    bridge.attach(&base, arg(5));
    EXPECT_EQ(base.bridgeCount(5), 1);
    EXPECT_EQ(bridge.base(), &base);
    EXPECT_EQ(bridge.channelKey(), 5);

    bridge.attach(&base, arg(-9));
    EXPECT_EQ(base.bridgeCount(5), 0);
    EXPECT_EQ(base.bridgeCount(-9), 1);
    EXPECT_EQ(base.channelCount(), 1);

    CBridgeBase other;
    bridge.attach(&other, arg(5));
    EXPECT_EQ(base.channelCount(), 0);
    EXPECT_EQ(other.bridgeCount(5), 1);

    bridge.attach(nullptr, nullptr);
    EXPECT_EQ(other.channelCount(), 0);
    EXPECT_EQ(bridge.base(), nullptr);
    base.notify(nullptr);
    other.notify(nullptr);
    EXPECT_TRUE(log.bridges.empty());
}

TEST(CBridgeTest, NotifyCallsTheBridgesOfOneChannelInAddressOrder)
{
    CBridgeBase base;
    CCallLog log;
    std::vector<std::unique_ptr<CCallLogBridge>> zero, five, negative;
    for (int i = 0; i < 3; ++i) {
        zero.push_back(std::make_unique<CCallLogBridge>(&log));
        zero.back()->attach(&base, nullptr);
        five.push_back(std::make_unique<CCallLogBridge>(&log));
        five.back()->attach(&base, arg(5));
    }
    negative.push_back(std::make_unique<CCallLogBridge>(&log));
    negative.back()->attach(&base, arg(-1));

    base.notify(nullptr);
    EXPECT_EQ(log.bridges, byAddress({zero[0].get(), zero[1].get(), zero[2].get()}));
    EXPECT_EQ(log.data, (std::vector<const CBridgeNotification*>(3, nullptr)));

    log = {};
    CBridgeNotification record{&log, 5};
    base.notify(&record);
    EXPECT_EQ(log.bridges, byAddress({five[0].get(), five[1].get(), five[2].get()}));
    EXPECT_EQ(log.data.front(), &record);

    log = {};
    record.channelKey = -1;
    base.notify(&record);
    EXPECT_EQ(log.bridges, std::vector<const CBridge*>{negative[0].get()});

    log = {};
    record.channelKey = 7;
    base.notify(&record);
    EXPECT_TRUE(log.bridges.empty());
    EXPECT_EQ(base.channelCount(), 3);
}

TEST(CBridgeTest, TheBaseChoosesTheKeyOfAnAttachArgument)
{
    CNamedBase base;
    CCallLog log;
    CCallLogBridge bridge(&log);
    bridge.attach(&base, "gain");
    EXPECT_EQ(bridge.channelKey(), 4);
    CBridgeNotification record{nullptr, 4};
    base.notify(&record);
    EXPECT_EQ(log.bridges.size(), 1u);
}

TEST(CBridgeTest, ABaseDestroyedFirstLeavesItsBridgesDetached)
{
    CCallLog log;
    CCallLogBridge first(&log);
    auto second = std::make_unique<CCallLogBridge>(&log);
    {
        CBridgeBase base;
        first.attach(&base, nullptr);
        second->attach(&base, arg(3));
    }
    EXPECT_EQ(first.base(), nullptr);
    EXPECT_EQ(second->base(), nullptr);
    EXPECT_EQ(second->channelKey(), 3);
    second.reset(); // touches no base (the sanitizer build would see it)

    CBridgeBase next;
    first.attach(&next, nullptr);
    next.notify(nullptr);
    EXPECT_EQ(log.bridges, std::vector<const CBridge*>{&first});
}

TEST(CBridgeTest, ABridgeDestroyedFirstLeavesItsChannel)
{
    CBridgeBase base;
    CCallLog log;
    auto bridge = std::make_unique<CCallLogBridge>(&log);
    bridge->attach(&base, arg(2));
    bridge.reset();
    EXPECT_EQ(base.channelCount(), 0);
    CBridgeNotification record{nullptr, 2};
    base.notify(&record);
    EXPECT_TRUE(log.bridges.empty());
}

TEST(CBridgeTest, ABridgeAttachedToADeadBaseIsOrphaned)
{
    CCallLog log;
    CCallLogBridge bridge(&log);
    auto* dead = new CBridgeBase;
    delete dead;
    bridge.attach(dead, arg(1));
    // Remembered, never used: the registry says the base is gone.
    EXPECT_EQ(bridge.base(), dead);

    CBridgeBase live;
    bridge.attach(&live, arg(1));
    EXPECT_EQ(live.bridgeCount(1), 1);
}

// A bridge may change the channel being walked from its own notify: the
// bridges it detaches or destroys are not called, none is called twice.
TEST(CBridgeTest, NotifySurvivesBridgesThatDetachOrDestroyBridgesOfTheChannel)
{
    CBridgeBase base;
    CCallLog log;
    std::vector<std::unique_ptr<CCallLogBridge>> owned;
    for (int i = 0; i < 4; ++i) {
        owned.push_back(std::make_unique<CCallLogBridge>(&log));
        owned.back()->attach(&base, nullptr);
    }
    std::sort(owned.begin(), owned.end(), [](const auto& a, const auto& b) {
        return reinterpret_cast<uintptr_t>(a.get()) < reinterpret_cast<uintptr_t>(b.get());
    });
    CCallLogBridge* first = owned[0].get();
    CCallLogBridge* third = owned[2].get();
    CCallLogBridge* fourth = owned[3].get();
    // The first detaches itself and destroys the second; the third moves the
    // fourth to another channel and back in again (same place in the order).
    first->onNotify = [&] {
        first->attach(nullptr, nullptr);
        owned[1].reset();
    };
    third->onNotify = [&] {
        fourth->attach(&base, arg(8));
        fourth->attach(&base, nullptr);
    };
    base.notify(nullptr);
    EXPECT_EQ(log.bridges, (std::vector<const CBridge*>{first, third, fourth}));

    // Every bridge of the channel gone from inside the walk.
    log = {};
    first->onNotify = nullptr;
    third->onNotify = [&] {
        third->attach(nullptr, nullptr);
        fourth->attach(nullptr, nullptr);
    };
    base.notify(nullptr);
    EXPECT_EQ(log.bridges, std::vector<const CBridge*>{third});
    EXPECT_EQ(base.channelCount(), 0);
}

TEST(CBridgeTest, AttachNotifyAndDestroyFromTwoThreads)
{
    CBridgeBase base;
    std::atomic<bool> done{false};
    std::atomic<int64_t> calls{0};
    class CCountingBridge : public COwnedBridge<std::atomic<int64_t>>
    {
    public:
        ~CCountingBridge() override { attach(nullptr, nullptr); }
        void notify(const CBridgeNotification*) override { owner->fetch_add(1); }
    };

    std::thread notifier([&] {
        CBridgeNotification record{nullptr, 1};
        while (!done.load()) {
            base.notify(nullptr);
            base.notify(&record);
        }
    });
    CCountingBridge steady;
    steady.owner = &calls;
    steady.attach(&base, arg(1));
    for (int i = 0; i < 5000; ++i) {
        auto bridge = std::make_unique<CCountingBridge>();
        bridge->owner = &calls;
        bridge->attach(&base, arg(i % 2));
        if (i % 3 == 0)
            bridge->attach(&base, arg(1 - i % 2));
    }
    // Wait until the steady bridge has surely been reached at least once.
    while (calls.load() == 0)
        std::this_thread::yield();
    done = true;
    notifier.join();
    EXPECT_EQ(base.bridgeCount(0), 0);
    EXPECT_EQ(base.bridgeCount(1), 1);
}

// Base and bridge destroyed at the same moment on two threads, neither
// detached first: either the bridge leaves the base while it is live, or the
// base forgets the bridge before the bridge can free itself.
TEST(CBridgeTest, BaseAndBridgeDestroyedTogetherOnTwoThreads)
{
    class CSilentBridge : public CBridge
    {
    public:
        void notify(const CBridgeNotification*) override {}
    };
    for (int round = 0; round < 300; ++round) {
        auto* base = new CBridgeBase;
        std::vector<CSilentBridge*> bridges(8);
        for (auto*& bridge : bridges) {
            bridge = new CSilentBridge;
            bridge->attach(base, nullptr);
        }
        std::atomic<int> ready{0};
        auto go = [&] {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
        };
        std::thread killer([&] {
            go();
            delete base;
        });
        go();
        for (CSilentBridge* bridge : bridges)
            delete bridge;
        killer.join();
    }
}

} // namespace
} // namespace zyn
