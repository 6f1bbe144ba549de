/*
 * Runs a visualisation exchange against the real audio side instead of a script. The fixture
 * starts the interface, loads an editor whose definitions hold a client and an exchange, and keeps
 * the exchange's timer so that the test can send the ticks itself. A record then travels from the
 * collector's source through the interface base and the client to the exchange, which hands it to
 * the subscriber once the stream time has reached it. Listening goes the other way, and the
 * collector takes it over in processBlock().
 */
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/CAudioVizSource.h"
#include "Core/CTimer.h"
#include "Core/CTimerClass.h"
#include "Tests/Audio/CAudioInterfaceTestSupport.h"
#include "Tests/UIViz/CVizExchangeTestSupport.h"
#include "UI/CUIElementClassTable.h"
#include "UI/CVizExchange.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zyn {
namespace {

using test::CRecordingSubscriber;
using test::VizLines;
using test::vizMeter;

// An instance with the real interface base and visualisation collector, and
// an editor from the fixture definitions that hold the exchange as the
// editor's definitions will: rate 30, the core timer.
class CVizExchangeInstanceTest : public CInterfaceFixture
{
protected:
    void SetUp() override
    {
        CInterfaceFixture::SetUp();
        // A failed ASSERT in the base fixture returns from that function alone, so its result is
        // checked here.
        if (HasFatalFailure())
            return;
        // Class tables and timer class are set up once per process. The lookup avoids registering
        // the UI classes again when another suite has done it, and the flag is set last, so a
        // failed attempt is repeated.
        static bool registered = false;
        if (!registered) {
            CObject::Factory factory;
            CClassInfo* info;
            if (!CObject::findCreator("ui:viz-exchange", factory, info)) {
                ASSERT_EQ(takeMessage(CUIElementClassTable::registerAll()), "");
            }
            ASSERT_EQ(takeMessage(CTimerClass::instance().init("zyn viz exchange test ")), "");
            registered = true;
        }
        startInterface();
        viz = dynamic_cast<CAudioVizCollector*>(plugin->findChild("viz-collector"));
        ASSERT_NE(viz, nullptr);
        CTestInterfaceEditor e;
        e.root = new CObject();
        e.root->initBase();
        e.root->setNotifyServer(new CNotifyServer());
        ASSERT_EQ(e.root->setAttrPtr("BaseConnectorRootPtr", &audioRoot), nullptr);
        editors.push_back(e);
        ASSERT_EQ(takeMessage(e.root->loadDefinition("VizExchangeEditorDefs.xml", true)), "");
        // The list holds a copy of e, so the client is stored in that copy and not in e.
        editors.back().client = dynamic_cast<CSpyInterfaceClient*>(e.root->findObject("ui.interface-client"));
        exchange = dynamic_cast<CVizExchange*>(e.root->findObject("ui.viz-exchange"));
        ASSERT_NE(editors.back().client, nullptr);
        ASSERT_NE(exchange, nullptr);
        timer = dynamic_cast<CTimer*>(exchange->findChild("timer"));
        ASSERT_NE(timer, nullptr);
    }

    void tick() { ASSERT_EQ(takeMessage(timer->sendEvent("tick")), ""); }

    CAudioVizCollector* viz = nullptr;
    CVizExchange* exchange = nullptr;
    CTimer* timer = nullptr;
    VizLines log;
};

TEST_F(CVizExchangeInstanceTest, RecordsOfTheCollectorReachTheSubscriberWhenDue)
{
    CSpyInterfaceClient* client = editors[0].client;
    EXPECT_EQ(client->vizProcessor(), exchange);
    EXPECT_NEAR(timer->getInterval(), 0.020, 1e-12);
    EXPECT_TRUE(timer->isActive());
    // Asked for by init: no export slots, so no names.
    EXPECT_NE(std::find(client->received.begin(), client->received.end(), "export-slot-names"), client->received.end());
    EXPECT_EQ(exchange->exportSlotNameSet().count(), 0);

    CRecordingSubscriber sub("s", log);
    ASSERT_EQ(takeMessage(exchange->subscribe(&sub, "spectrum", -1, -1, -1)), "");
    EXPECT_EQ(base->vizListenerCount(), 1);
    // The base counts the listener at once, the source after the next block.
    viz->processBlock();
    CAudioVizSource* source = viz->findSource("spectrum");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->listenerCount, 1);

    // A producer posts two records; the answer carries the stream time 2.
    viz->env()->time = 2.0;
    // release() gives the record away. At stream time 2.0 the first record is due and the one of
    // 2.5 waits; its group 1 and channel 3 match the subscriber's -1 for both.
    viz->postRecord(source, vizMeter(1, 2.0).release());
    viz->postRecord(source, vizMeter(2, 2.5, -1, 1, 3).release());
    tick();
    EXPECT_EQ(log, VizLines{"s spectrum 1"});
    EXPECT_EQ(exchange->queuedRecordCount(), 1);
    viz->env()->time = 2.5;
    tick();
    EXPECT_EQ(log, (VizLines{"s spectrum 1", "s spectrum 2"}));

    // The host suspends: "clear-client" with a record still waiting.
    viz->postRecord(source, vizMeter(3, 9.0).release());
    tick();
    EXPECT_EQ(exchange->queuedRecordCount(), 1);
    log.clear();
    base->sendClearClient();
    EXPECT_EQ(log, VizLines{"s cleared"});
    EXPECT_EQ(exchange->queuedRecordCount(), 0);
    base->sendStopViz(-1);
    EXPECT_FALSE(exchange->isActive());
    base->sendStartViz(-1);
    EXPECT_TRUE(exchange->isActive());

    // Closing the editor ends the listening at the audio side.
    closeEditor(0);
    EXPECT_EQ(base->vizListenerCount(), 0);
    // The source drops its listener in the block, as it gained it.
    viz->processBlock();
    EXPECT_EQ(viz->findSource("spectrum")->listenerCount, 0);
}

} // namespace
} // namespace zyn
