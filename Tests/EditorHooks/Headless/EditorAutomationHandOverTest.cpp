// A host automates the instance on its audio thread while the editor is
// open on another: every change reaches the editor, in order, at the next
// tick of the editor's event bridge, and the automating thread posts no
// window message and never waits for the editor's thread, even while that
// thread is busy running earlier changes.

#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CParamInterfaceClient.h"
#include "Audio/CParamInterfaceParamListener.h"
#include "Audio/VST/CAudioWrapperVST.h"
#include "Audio/VST/CAudioWrapperVSTEditor.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CUIEventBridge.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CThread.h"
#include "Platform/CWindowTimer.h"
#include "Platform/Posix/CHeadlessDesktop.h"

#include "Tests/Support/Module/CModuleLibraryOnce.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zyn {
namespace {

constexpr const char* kGains = "plugin.modMain.modBrisalBSQ.gains";

intptr_t handOverHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Follows the band gains as an editor control does and keeps every value
// the editor receives for one element. Armed, it holds the editor's thread
// inside the drain that delivers the next change until it is let go.
class CGainsRecorder : public CParamInterfaceParamListener
{
public:
    CGainsRecorder(int32_t group, int32_t element) : m_group(group), m_element(element) {}

    ZYN_MUST_CHECK CError* paramInfo(CInputStream& in) override { return info.load(in); }
    void paramValues(const CAudioParamChange& change) override
    {
        if (change.group != m_group || m_element < change.firstElement ||
            m_element >= change.firstElement + change.elementCount)
            return;
        values.push_back(change.values[size_t(m_element - change.firstElement) * size_t(change.layout.elementSize)]);
        if (!m_armed)
            return;
        m_armed = false;
        std::unique_lock<std::mutex> hold(m_mutex);
        m_held = true;
        m_changed.notify_all();
        // Only an automating thread that waits for this one lets it run out.
        if (!m_changed.wait_for(hold, std::chrono::seconds(60), [&] { return m_released; }))
            gaveUp = true;
    }

    void arm() { m_armed = true; }
    bool waitHeld()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        return m_changed.wait_for(hold, std::chrono::seconds(60), [&] { return m_held; });
    }
    void release()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    CAudioParamInfo info;
    std::vector<double> values;
    bool gaveUp = false;

private:
    int32_t m_group;
    int32_t m_element;
    bool m_armed = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
};

// Host automation of one band on a thread of its own: the values it set
// and what the parameter then held, and whether it posted a message.
struct CAutomation
{
    std::vector<double> held;
    uint32_t thread = 0;

    void run(AEffect* effect, CAudioExtParam& band, int32_t calls, float first)
    {
        thread = CThread::currentId();
        CAudioParam& param = *band.param();
        for (int32_t i = 0; i < calls; ++i) {
            effect->setParameter(effect, band.hostIndex(), first + 0.01f * float(i));
            CCriticalSectionLock hold(param.lock());
            held.push_back(param.values().values(band.group())[band.elementIndex()]);
        }
    }
};

class EditorAutomationHandOverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::CModuleLibraryOnce::start("editor-hooks"));
        instance = std::make_unique<CAudioWrapperVST>(&handOverHost);
        CError* error = instance->init();
        ASSERT_EQ(error, nullptr);
        effect = instance->getAeffect();
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        auto* editor = dynamic_cast<CAudioWrapperVSTEditor*>(instance->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->open(nullptr));
        client = dynamic_cast<CParamInterfaceClient*>(editor->editorRoot()->findObject("ui.interface-client"));
        ASSERT_NE(client, nullptr);
        band = instance->extParamList()->entry(1);
        ASSERT_NE(band, nullptr);
        ASSERT_EQ(band->param()->name(), CString(kGains));
        recorder = std::make_unique<CGainsRecorder>(band->group(), band->elementIndex());
        listenerId = client->listenParam(CString(kGains), recorder.get());
        ASSERT_TRUE(recorder->info.isValid());
        recorder->values.clear();
    }

    void TearDown() override
    {
        if (client)
            client->unlistenParam(listenerId);
        if (effect)
            effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
        instance.reset();
        CMessageQueue::pump();
    }

    static void tick()
    {
        CWindowTimer::advanceTestClock(CUIEventBridge::kSignalTickMs);
        CMessageQueue::pump();
    }

    std::unique_ptr<CAudioWrapperVST> instance;
    AEffect* effect = nullptr;
    CParamInterfaceClient* client = nullptr;
    CAudioExtParam* band = nullptr;
    std::unique_ptr<CGainsRecorder> recorder;
    uint32_t listenerId = 0;
};

TEST_F(EditorAutomationHandOverTest, ChangesOnAnotherThreadPostNothingAndArriveInOrderAtTheNextTick)
{
    CAutomation automation;
    std::thread([&] { automation.run(effect, *band, 50, 0.2f); }).join();
    EXPECT_EQ(CHeadlessDesktop::postsBy(automation.thread), 0u);
    // Not at the editor thread's next message: at its bridge's next tick.
    CMessageQueue::pump();
    EXPECT_TRUE(recorder->values.empty());
    tick();
    EXPECT_EQ(recorder->values, automation.held);

    // Again, after the queue ran dry once.
    CAutomation again;
    std::thread([&] { again.run(effect, *band, 5, 0.7f); }).join();
    EXPECT_EQ(CHeadlessDesktop::postsBy(again.thread), 0u);
    tick();
    automation.held.insert(automation.held.end(), again.held.begin(), again.held.end());
    EXPECT_EQ(recorder->values, automation.held);
}

// The editor's thread is held inside the drain that delivers a change, with
// every lock a drain holds: the host's thread goes on automating, and its
// changes follow at the next tick.
TEST_F(EditorAutomationHandOverTest, AnEditorThreadBusyRunningChangesDoesNotHoldUpTheAutomation)
{
    CAutomation first;
    std::thread([&] { first.run(effect, *band, 1, 0.3f); }).join();
    recorder->arm();
    CAutomation later;
    std::atomic<bool> done{false};
    std::thread host([&] {
        if (!recorder->waitHeld())
            return;
        later.run(effect, *band, 20, 0.5f);
        done = true;
        recorder->release();
    });
    tick();
    host.join();
    EXPECT_FALSE(recorder->gaveUp) << "the automating thread waited for the editor's thread";
    EXPECT_TRUE(done);
    EXPECT_EQ(CHeadlessDesktop::postsBy(later.thread), 0u);
    tick();
    first.held.insert(first.held.end(), later.held.begin(), later.held.end());
    EXPECT_EQ(recorder->values, first.held);
}

} // namespace
} // namespace zyn
