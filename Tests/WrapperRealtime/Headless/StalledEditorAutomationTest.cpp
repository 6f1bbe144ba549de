// The host's user-interface thread sleeps, so the instance's editors run
// none of the messages the audio side sends them, while the host's audio
// thread goes on automating every host parameter. However long the stall,
// the audio thread's setParameter and process calls touch no heap, and the
// interface holds as many message blocks afterwards as before; once the
// editors' thread runs again, every editor shows every parameter's last
// value. The same holds while editors open and close during the automation.

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/VST/CAudioWrapperVSTEditor.h"
#include "Core/CObject.h"
#include "Other/CParamInterfaceBaseConnector.h"
#include "Other/CParamInterfaceClientConnector.h"
#include "Tests/AudioRealtime/AllocationCounting.h"
#include "Tests/AudioRealtime/CHeapCounting.h"
#include "Tests/Core/CSignalTick.h"
#include "Tests/Core/CStreamTestSupport.h"
#include "Tests/WrapperRealtime/CRealtimeInstance.h"
#include "UI/CParamBridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace zyn {
namespace {

using test::CRealtimeHostState;
using test::CRealtimeInstance;
using test::CRealtimeWrapper;

// What the heap saw of one thread's calls, summed over the calls counted.
struct CThreadHeap
{
    long news = 0;
    long deletes = 0;
    long cHeapAllocations = 0;
    long cHeapFrees = 0;

    void begin()
    {
        test::startCountingCHeapThisThread();
        test::startCountingThisThread();
    }
    void end()
    {
        test::stopCounting();
        test::stopCountingCHeap();
        news += test::countedNews();
        deletes += test::countedDeletes();
        cHeapAllocations += test::countedCHeapAllocations();
        cHeapFrees += test::countedCHeapFrees();
    }
    ::testing::AssertionResult untouched() const
    {
        if (news == 0 && deletes == 0 && cHeapAllocations == 0 && cHeapFrees == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "news " << news << ", deletes " << deletes << ", C heap allocations "
                                             << cHeapAllocations << ", C heap frees " << cHeapFrees;
    }
};

// The host's audio thread: random values on random host parameters, one to
// three before each block, every parameter among them; the heap counted
// inside setParameter and inside process separately.
class CAutomation
{
public:
    explicit CAutomation(CRealtimeInstance& instance)
        : m_instance(instance), m_last(size_t(instance.wrapper->getNumParams()), -1.0f)
    {
    }

    void blocks(int32_t count)
    {
        CRealtimeWrapper& wrapper = *m_instance.wrapper;
        const auto params = uint32_t(wrapper.getNumParams());
        for (int32_t block = 0; block < count; ++block) {
            const int32_t together = 1 + int32_t(m_random() % 3u);
            for (int32_t k = 0; k < together; ++k) {
                // Every parameter in turn, then at random.
                const auto index = m_next < params ? m_next++ : m_random() % params;
                const float value = float(m_random() % 1001u) / 1000.0f;
                setters.begin();
                wrapper.setParameter(int32_t(index), value);
                setters.end();
                m_last[index] = value;
                ++calls;
            }
            processing.begin();
            m_instance.process();
            processing.end();
        }
    }

    // Blocks about a millisecond apart until told to stop, from another
    // thread.
    void blocksUntil(const std::atomic<bool>& stop)
    {
        while (!stop.load()) {
            blocks(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The instance's own first-time room: every parameter set before each
    // of two blocks, so that the events waiting for a block never again
    // outgrow what the setters' two queues hold. Then the counts start
    // again.
    void warmUp()
    {
        CRealtimeWrapper& wrapper = *m_instance.wrapper;
        for (const float value : {0.25f, 0.75f}) {
            for (int32_t i = 0; i < wrapper.getNumParams(); ++i)
                wrapper.setParameter(i, value);
            m_instance.process();
        }
        blocks(8);
        restartCounts();
    }

    // The host's view: every parameter reads as it was last set.
    ::testing::AssertionResult hostSeesLastValues() const
    {
        CRealtimeWrapper& wrapper = *m_instance.wrapper;
        for (size_t i = 0; i < m_last.size(); ++i) {
            if (m_last[i] < 0.0f)
                return ::testing::AssertionFailure() << "parameter " << i << " never set";
            // The normalised value the host reads back passes through the
            // parameter's plain value.
            if (std::abs(wrapper.getParameter(int32_t(i)) - m_last[i]) > 1e-3f)
                return ::testing::AssertionFailure() << "parameter " << i << " reads "
                                                     << wrapper.getParameter(int32_t(i)) << ", last set " << m_last[i];
        }
        return ::testing::AssertionSuccess();
    }

    CThreadHeap setters;
    CThreadHeap processing;
    long calls = 0;

private:
    void restartCounts()
    {
        setters = CThreadHeap();
        processing = CThreadHeap();
        calls = 0;
    }

    CRealtimeInstance& m_instance;
    std::vector<float> m_last;
    std::mt19937 m_random{20240617};
    uint32_t m_next = 0;
};

// One more editor of the instance, as a host with several views of one
// plug-in opens them; the host's own editor is one of these too.
std::unique_ptr<CAudioWrapperVSTEditor> openEditor(CRealtimeWrapper& wrapper)
{
    auto editor = std::make_unique<CAudioWrapperVSTEditor>(&wrapper, wrapper.rootObject(), 800, 600);
    EXPECT_TRUE(editor->open(nullptr));
    return editor;
}

CParamInterfaceClientConnector* connectorOf(const CAudioWrapperVSTEditor& editor)
{
    CObject* root = editor.editorRoot();
    return root ? dynamic_cast<CParamInterfaceClientConnector*>(
                      root->findObject(CString("ui.interface-client-connector")))
                : nullptr;
}

CParamInterfaceBaseConnector* baseConnectorOf(CRealtimeWrapper& wrapper)
{
    return dynamic_cast<CParamInterfaceBaseConnector*>(
        wrapper.rootObject()->findObject(CString("plugin.interface-base-connector")));
}

void collectBridges(CObject* object, std::vector<CParamBridge*>& bridges)
{
    if (auto* bridge = dynamic_cast<CParamBridge*>(object))
        bridges.push_back(bridge);
    for (int32_t i = 0; i < object->getChildCount(); ++i)
        collectBridges(object->getChild(i), bridges);
}

// Every value of every group as the parameter holds it, or as the bridge
// holds its copy.
std::vector<std::vector<double>> valuesOf(const CAudioParamStorage& storage)
{
    const CAudioParamLayout& layout = storage.layout();
    const int32_t perElement = layout.isTyped() ? 1 : (layout.elementSize > 0 ? layout.elementSize : 1);
    std::vector<std::vector<double>> groups;
    for (int32_t g = 0; g < storage.groupCount(); ++g) {
        const double* values = storage.values(g);
        groups.emplace_back(values, values + int64_t(storage.elementCount(g)) * perElement);
    }
    return groups;
}

// Every parameter bridge of the editor holds the numbers its parameter
// holds (a text parameter's numbers name texts in each side's own table);
// the band gains, which the host automates, are among them.
::testing::AssertionResult showsTheAudioSidesValues(CRealtimeWrapper& wrapper, const CAudioWrapperVSTEditor& editor)
{
    std::vector<CParamBridge*> bridges;
    collectBridges(editor.editorRoot(), bridges);
    bool gains = false;
    for (CParamBridge* bridge : bridges) {
        if (!bridge->hasParamInfo() || bridge->values().layout().isTyped())
            continue;
        const CString name = bridge->getAttrString("param");
        CAudioParam* param = wrapper.paramCollector()->findParam(name);
        if (!param)
            return ::testing::AssertionFailure() << "no parameter for a bridge";
        std::vector<std::vector<double>> held;
        {
            CCriticalSectionLock hold(param->lock());
            held = valuesOf(param->values());
        }
        if (valuesOf(bridge->values()) != held) {
            return ::testing::AssertionFailure() << "bridge " << narrowText(bridge->getFullName()) << " of "
                                                 << narrowText(name) << " shows other values";
        }
        gains = gains || name == CString("plugin.modMain.modBrisalBSQ.gains");
    }
    if (!gains)
        return ::testing::AssertionFailure() << "no bridge of the band gains";
    return ::testing::AssertionSuccess();
}

// The editors' thread runs what waits for it: the ticks of its event
// bridge, until the editors' queues stay empty.
void runEditorThread(const std::vector<std::unique_ptr<CAudioWrapperVSTEditor>>& editors)
{
    for (int32_t quiet = 0, ticks = 0; quiet < 3 && ticks < 200; ++ticks) {
        test::pumpSignalTick();
        bool waiting = false;
        for (const auto& editor : editors)
            waiting = waiting || connectorOf(*editor)->queuedCount() > 0;
        quiet = waiting ? 0 : quiet + 1;
    }
}

struct CPoolSizes
{
    int32_t base = 0;
    std::vector<int32_t> clients;

    bool operator==(const CPoolSizes& other) const { return base == other.base && clients == other.clients; }
};

std::ostream& operator<<(std::ostream& out, const CPoolSizes& sizes)
{
    out << "base " << sizes.base << ", clients";
    for (int32_t n : sizes.clients)
        out << " " << n;
    return out;
}

CPoolSizes poolSizes(CRealtimeWrapper& wrapper, const std::vector<std::unique_ptr<CAudioWrapperVSTEditor>>& editors)
{
    CPoolSizes sizes;
    sizes.base = baseConnectorOf(wrapper)->messagePool().nodeCount();
    for (const auto& editor : editors)
        sizes.clients.push_back(connectorOf(*editor)->entries().nodeCount());
    return sizes;
}

class StalledEditorAutomationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CRealtimeHostState::instance().product = "";
        ASSERT_TRUE(instance.open());
        CMessageQueue::pump();
    }

    void TearDown() override
    {
        editors.clear();
        CMessageQueue::pump();
        if (instance.wrapper)
            instance.wrapper->suspend();
    }

    CRealtimeInstance instance;
    std::vector<std::unique_ptr<CAudioWrapperVSTEditor>> editors;
};

TEST_F(StalledEditorAutomationTest, AStalledEditorThreadCostsTheAudioThreadNoHeapAndLosesNoLastValue)
{
    CRealtimeWrapper& wrapper = *instance.wrapper;
    for (int i = 0; i < 3; ++i)
        editors.push_back(openEditor(wrapper));
    for (const auto& editor : editors)
        ASSERT_NE(connectorOf(*editor), nullptr);
    runEditorThread(editors);
    CAutomation automation(instance);
    // A first round while the editors' thread runs, so that whatever the
    // instance and the editors set up at the first changes is in place.
    automation.warmUp();
    runEditorThread(editors);
    const CPoolSizes before = poolSizes(wrapper, editors);

    // The stall: the editors' thread runs nothing while the audio thread
    // plays a few seconds' worth of blocks.
    std::thread([&] { automation.blocks(1500); }).join();
    EXPECT_TRUE(automation.setters.untouched()) << "in " << automation.calls << " setParameter calls";
    EXPECT_TRUE(automation.processing.untouched());
    // The stall outlasted every editor's queue.
    for (const auto& editor : editors)
        EXPECT_GE(connectorOf(*editor)->queuedCount(), CParamInterfaceClientConnector::kQueueBlocks);

    runEditorThread(editors);
    EXPECT_TRUE(automation.hostSeesLastValues());
    for (const auto& editor : editors) {
        EXPECT_TRUE(showsTheAudioSidesValues(wrapper, *editor));
        EXPECT_EQ(connectorOf(*editor)->queuedCount(), 0);
    }
    EXPECT_EQ(poolSizes(wrapper, editors), before);
}

TEST_F(StalledEditorAutomationTest, EditorsOpenAndCloseWhileTheAudioThreadAutomates)
{
    CRealtimeWrapper& wrapper = *instance.wrapper;
    editors.push_back(openEditor(wrapper));
    runEditorThread(editors);
    CAutomation automation(instance);
    automation.warmUp();
    std::atomic<bool> stop{false};
    std::thread audio([&] { automation.blocksUntil(stop); });
    // Editors open, stall, run, and close while the blocks go on: the
    // newest and the oldest leave in turn.
    for (int round = 0; round < 4; ++round) {
        editors.push_back(openEditor(wrapper));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        for (int tick = 0; tick < 3; ++tick)
            test::pumpSignalTick();
        editors.erase(round % 2 ? editors.begin() : editors.end() - 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    editors.push_back(openEditor(wrapper));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    audio.join();
    EXPECT_TRUE(automation.setters.untouched()) << "in " << automation.calls << " setParameter calls";
    EXPECT_TRUE(automation.processing.untouched());

    runEditorThread(editors);
    EXPECT_TRUE(automation.hostSeesLastValues());
    for (const auto& editor : editors) {
        EXPECT_TRUE(showsTheAudioSidesValues(wrapper, *editor));
        EXPECT_EQ(connectorOf(*editor)->entries().nodeCount(), CParamInterfaceClientConnector::kQueueBlocks);
    }
    EXPECT_LE(baseConnectorOf(wrapper)->messagePool().nodeCount(), CParamInterfaceBaseConnector::kPoolMaxBlocks);
}

} // namespace
} // namespace zyn
