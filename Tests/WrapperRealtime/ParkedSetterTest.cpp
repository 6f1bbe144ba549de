// The process call never waits for another thread that is inside a
// parameter change. A setter is parked in the middle of its change, at the
// deepest point it reaches: inside the notification of the changed
// parameter's listeners, holding that parameter's lock, the collector's
// notification lock, whatever the host call holds further out (the
// registry's locks for a program or a chunk), and the environment's lock as
// a setter preempted while it lists its event would. While it stays there
// the host's process calls go on and return; once it goes on, its change
// reaches the graph at the next block. Host state that the process call
// writes meanwhile (the host turns to offline rendering) waits for the
// setter, not the audio thread.
//
// The parked thread is let go only after the blocks have returned; a
// process call that waited for it would never return. So that such a fault
// shows as a failure rather than a hang, the parked thread gives up after a
// long wait and the test reports that it had to.

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/Processes/CModFilterFIR.h"
#include "Core/CBridge.h"
#include "Tests/WrapperRealtime/CParkingPlace.h"
#include "Tests/WrapperRealtime/CRealtimeInstance.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace zyn {
namespace {

using test::CRealtimeHostState;
using test::CRealtimeInstance;
using test::CRealtimeWrapper;

constexpr const char* kGains = "plugin.modMain.modBrisalBSQ.gains";

// Listens to one parameter; armed, the first notification parks the
// notifying thread (with the environment's lock taken as well) until the
// test lets it go.
class CParkingListener : public CBridge
{
public:
    explicit CParkingListener(CAudioEnv& env) : m_env(env) {}
    ~CParkingListener() override { attach(nullptr, nullptr); }

    void arm() { m_armed = true; }
    void notify(const CBridgeNotification*) override
    {
        if (!m_armed)
            return;
        m_armed = false;
        CCriticalSectionLock listing(m_env.lock);
        // Only a process call that waits for this thread keeps the test
        // from letting it go.
        if (!m_place.park())
            gaveUp = true;
    }
    bool waitParked() { return m_place.waitParked(); }
    void release() { m_place.release(); }

    bool gaveUp = false;

private:
    CAudioEnv& m_env;
    bool m_armed = false;
    test::CParkingPlace m_place;
};

struct ParkCase
{
    const char* name;
    // What the other thread does; its change of the band gains parks it.
    std::function<void(CRealtimeWrapper&, const std::vector<uint8_t>&)> change;
};

class ParkedSetterTest : public ::testing::TestWithParam<ParkCase>
{
};

TEST_P(ParkedSetterTest, ProcessCallsReturnWhileTheSetterIsParkedInsideItsChange)
{
    CRealtimeHostState::instance().product = "";
    CRealtimeInstance instance;
    ASSERT_TRUE(instance.open());
    CRealtimeWrapper& wrapper = *instance.wrapper;
    // A program whose first band is raised, for the chunk row.
    wrapper.setParameter(1, 0.9f);
    instance.process();
    void* data = nullptr;
    const int32_t size = wrapper.getChunk(&data, true);
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> raised(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    wrapper.setParameter(1, 0.5f);
    for (int32_t i = 0; i < 8; ++i)
        instance.process();
    const double before = wrapper.heldValue(kGains, 0);

    CParkingListener listener(*wrapper.env());
    listener.attach(wrapper.paramCollector(), wrapper.paramCollector()->findParam(CString(kGains)));
    listener.arm();
    std::thread setter([&] { GetParam().change(wrapper, raised); });
    ASSERT_TRUE(listener.waitParked());

    // The host starts rendering offline meanwhile: the process call's write
    // of that state waits for the parked setter, the block does not.
    CRealtimeHostState::instance().processLevel = kVstProcessLevelOffline;
    auto* fir = dynamic_cast<CModFilterFIR*>(wrapper.findProcess("modBrisalBSQ.modFilterFIRSpline"));
    ASSERT_NE(fir, nullptr);
    int32_t returned = 0;
    for (int32_t i = 0; i < 8; ++i) {
        instance.prepareInput();
        instance.process();
        ++returned;
        EXPECT_EQ(fir->pendingCount(), 0) << "the parked change ran ahead";
    }
    EXPECT_EQ(wrapper.heldValue("plugin.modMain.host-offline", 0), 0.0);
    listener.release();
    setter.join();
    EXPECT_EQ(returned, 8);
    EXPECT_FALSE(listener.gaveUp) << "a process call waited for the parked setter";

    // Let go, the change and the held host state arrive at the next block.
    instance.process();
    EXPECT_GT(fir->pendingCount(), 0);
    EXPECT_NE(wrapper.heldValue(kGains, 0), before);
    EXPECT_EQ(wrapper.heldValue("plugin.modMain.host-offline", 0), 1.0);
    CRealtimeHostState::instance().processLevel = kVstProcessLevelRealtime;
    instance.process();
    wrapper.suspend();
}

INSTANTIATE_TEST_SUITE_P(Setters, ParkedSetterTest,
                         ::testing::Values(ParkCase{"HostParameter",
                                                    [](CRealtimeWrapper& w, const std::vector<uint8_t>&) {
                                                        w.setParameter(1, 0.8f);
                                                    }},
                                           ParkCase{"Program",
                                                    [](CRealtimeWrapper& w, const std::vector<uint8_t>&) {
                                                        w.setProgram(w.getProgram() == 1 ? 2 : 1);
                                                    }},
                                           ParkCase{"Chunk",
                                                    [](CRealtimeWrapper& w, const std::vector<uint8_t>& chunk) {
                                                        std::vector<uint8_t> bytes = chunk;
                                                        w.setChunk(bytes.data(), int32_t(bytes.size()), true);
                                                    }}),
                         [](const ::testing::TestParamInfo<ParkCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zyn
