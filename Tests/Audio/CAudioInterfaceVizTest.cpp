#include "Audio/CAudioVizCollector.h"
#include "Audio/CAudioVizSlotManager.h"
#include "Audio/CAudioVizSource.h"
#include "Other/CAudioInterfaceVizProcessor.h"
#include "Other/CAudioVizData.h"
#include "Other/CInterfaceMessageWriter.h"
#include "Other/CVizPayloadReader.h"
#include "Tests/Audio/CAudioInterfaceTestSupport.h"
#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/Core/CSignalTick.h"

#include <gtest/gtest.h>

#include <thread>

namespace zyn {
namespace {

using Lines = std::vector<std::string>;

// The editor's viz exchange as the client sees it: what reached it, in order.
class CRecordingVizProcessor : public CAudioInterfaceVizProcessor, public CVizPayloadReader::CRecordSink
{
public:
    void startViz() override { calls.push_back("start"); }
    void stopViz() override { calls.push_back("stop"); }
    void clearClient() override { calls.push_back("clear"); }
    ZYN_MUST_CHECK CError* vizData(CInputStream& in) override
    {
        calls.push_back("data");
        return CVizPayloadReader::readVizData(in, *this);
    }
    ZYN_MUST_CHECK CError* exportSlotNames(CInputStream& in) override
    {
        CIntMap<CString> names;
        CError* e = CVizPayloadReader::readExportSlotNames(in, names);
        std::string line = "names";
        for (auto* n = names.begin(); n; n = names.next(n))
            line += " " + std::to_string(n->key) + "=" + narrowText(n->value);
        calls.push_back(line);
        return e;
    }
    double getVizRate() override { return 30.0; }
    void onStreamTime(double streamTime) override { calls.push_back("time " + std::to_string(streamTime)); }
    void onRecord(const CString& source, CAudioVizData* record, double) override
    {
        calls.push_back("record " + narrowText(source));
        delete record;
    }

    Lines calls;
};

class CAudioInterfaceVizTest : public CInterfaceFixture
{
protected:
    void SetUp() override
    {
        CInterfaceFixture::SetUp();
        if (HasFatalFailure())
            return;
        startInterface();
        viz = dynamic_cast<CAudioVizCollector*>(plugin->findChild("viz-collector"));
        ASSERT_NE(viz, nullptr);
        EXPECT_EQ(base->vizCollector(), viz);
    }
    void TearDown() override
    {
        for (CObject* other : others)
            CObject::destroyTree(other);
        CInterfaceFixture::TearDown();
    }

    CAudioInterfaceClient* withProcessor(CRecordingVizProcessor& processor)
    {
        CAudioInterfaceClient* client = openEditor().client;
        client->setVizProcessor(&processor);
        return client;
    }
    static void setReal(CAudioParam* p, int32_t group, double value)
    {
        CAudioParamChange c;
        c.group = group;
        c.elementCount = 1;
        c.layout = p->info().layout();
        c.values = &value;
        p->setValues(c, nullptr, CAudioParamChangeContext());
    }
    // Another instance of the same template, as a second plug-in in the host.
    CAudioParamCollector* openOtherInstance()
    {
        CObject* root = nullptr;
        EXPECT_EQ(takeMessage(CApplication::initRootObject(root, "")), "");
        CObject* other = nullptr;
        EXPECT_EQ(takeMessage(root->createChild(other, "plugin", "plugin", true, nullptr, nullptr)), "");
        others.push_back(root);
        auto* params = dynamic_cast<CAudioParamCollector*>(other->findChild("param-collector"));
        CAudioParam* slots = params->getParam("plugin.modMain.io-params.export-slots");
        auto* def = dynamic_cast<CAudioParamDef*>(shared->findObject("audio.modMain.io-params.export-slots"));
        slots->setInfo(def->info(), nullptr, CAudioParamChangeContext());
        return params;
    }

    CAudioVizCollector* viz = nullptr;
    std::vector<CObject*> others;
};

TEST_F(CAudioInterfaceVizTest, DataGoesToTheAskingClientAndSlotNamesToEveryClient)
{
    CRecordingVizProcessor first;
    CRecordingVizProcessor second;
    CAudioInterfaceClient* a = withProcessor(first);
    withProcessor(second);
    a->requestVizData();
    // Nothing gathered: the stream time and the end marker only. The
    // collector's first look at the slot table announces the (empty) names
    // to every editor, the asking one first.
    EXPECT_EQ(first.calls, (Lines{"names", "data", "time 0.000000"}));
    EXPECT_TRUE(second.calls.empty());
    CMessageQueue::pump();
    EXPECT_EQ(second.calls, Lines{"names"});

    // This instance publishes its first group in slot 0: the new names go
    // to every editor.
    first.calls.clear();
    second.calls.clear();
    setReal(param("io-params.export-slots"), 0, 1.0);
    viz->processBlock();
    CMessageQueue::pump();
    ASSERT_FALSE(first.calls.empty());
    EXPECT_EQ(first.calls.back().rfind("names 0=", 0), 0u) << first.calls.back();
    EXPECT_EQ(second.calls, first.calls);
}

TEST_F(CAudioInterfaceVizTest, AChangedSlotTableIsAnnouncedBeforeTheDataThatFoundIt)
{
    CRecordingVizProcessor processor;
    CAudioInterfaceClient* client = withProcessor(processor);
    client->requestVizData();
    processor.calls.clear();
    // Another instance names a slot: this one learns of it when it next
    // writes its data.
    CAudioParamCollector* other = openOtherInstance();
    setReal(other->getParam("plugin.modMain.io-params.export-slots"), 0, 3.0);
    CMessageQueue::pump();
    EXPECT_TRUE(processor.calls.empty());
    client->requestVizData();
    ASSERT_EQ(processor.calls.size(), 3u);
    EXPECT_EQ(processor.calls[0].rfind("names 2=", 0), 0u) << processor.calls[0];
    EXPECT_EQ(processor.calls[1], "data");

    // Asked for, the names come to the asking client alone.
    processor.calls.clear();
    client->requestExportSlotNames();
    ASSERT_EQ(processor.calls.size(), 1u);
    EXPECT_EQ(processor.calls[0].rfind("names 2=", 0), 0u);
}

TEST_F(CAudioInterfaceVizTest, ListenersHoldOneReferenceEachAndSlotsOutsideTheTableAreRefused)
{
    CAudioInterfaceClient* client = openEditor().client;
    const uint32_t id = client->listenViz(-1, "spectrum");
    EXPECT_EQ(id, 1u);
    // The same id again changes nothing.
    CInterfaceMessageWriter again("listen-viz");
    again.putInt(0xFFFFFFFFu);
    again.putString("spectrum");
    again.putInt(id);
    EXPECT_EQ(editors[0].connector->sendToBase(again.block()), 1);
    viz->processBlock();
    ASSERT_NE(viz->findSource("spectrum"), nullptr);
    EXPECT_EQ(viz->findSource("spectrum")->listenerCount, 1);
    client->unlistenViz(id);
    viz->processBlock();
    EXPECT_EQ(viz->findSource("spectrum")->listenerCount, 0);

    // Slot numbers beyond -1 and 0 to 47 never reach the slot table.
    for (int32_t slot : {-2, 48, 1000000, INT32_MIN}) {
        CInterfaceMessageWriter out("listen-viz");
        out.putInt(uint32_t(slot));
        out.putString("spectrum");
        out.putInt(0x55u);
        EXPECT_EQ(editors[0].connector->sendToBase(out.block()), 0) << slot;
    }
    EXPECT_EQ(base->vizListenerCount(), 0);
    EXPECT_EQ(client->listenViz(47, "spectrum"), 2u);
    EXPECT_EQ(base->vizListenerCount(), 1);

    // Closing the editor ends its listening.
    closeEditor(0);
    EXPECT_EQ(base->vizListenerCount(), 0);
}

TEST_F(CAudioInterfaceVizTest, StartStopAndClearReachTheProcessorWhenThereIsOne)
{
    CRecordingVizProcessor processor;
    CAudioInterfaceClient* client = openEditor().client;
    // Without a processor every message is taken and dropped.
    CTraceCapture trace;
    base->sendStartViz(-1);
    base->sendClearClient();
    client->requestVizData();
    client->requestExportSlotNames();
    EXPECT_TRUE(trace.lines.empty());

    client->setVizProcessor(&processor);
    // The host's suspend and resume come from its own thread.
    std::thread([&] {
        base->sendStopViz(-1);
        base->sendStartViz(-1);
        base->sendClearClient();
    }).join();
    EXPECT_TRUE(processor.calls.empty());
    test::pumpSignalTick();
    EXPECT_EQ(processor.calls, (Lines{"stop", "start", "clear"}));
    client->setVizProcessor(nullptr);
}

} // namespace
} // namespace zyn
