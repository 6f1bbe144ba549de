// The shipped instance template carries the interface: an editor joined to an
// instance built from the library's own shared definitions reaches its real
// parameters and hears their changes.

#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioVizCollector.h"
#include "Core/CAttrMap.h"
#include "Core/CNotifyServer.h"
#include "Other/CParamInterfaceBaseConnectorUni.h"
#include "Other/CParamInterfaceIds.h"
#include "Platform/CMessageQueue.h"
#include "Tests/Audio/CAudioInterfaceTestSupport.h"
#include "Tests/Support/Instance/CAudioInstanceHarness.h"
#include "Tests/Support/Instance/CAudioInterfaceInstance.h"
#include "Tests/Core/CSignalTick.h"

#include <gtest/gtest.h>

#include <thread>

namespace zyn {
namespace {

TEST(CAudioInterfaceTemplateTest, TheShippedTemplateBuildsTheInterfaceAndAnEditorReachesItsParameters)
{
    test::CAudioInstanceHarness harness;
    ASSERT_TRUE(harness.build(48000.0)) << harness.error();
    // The collector is a direct child of the plugin object, which makes its parent the place to
    // look up the other children by name.
    CObject* plugin = harness.collector()->getParent();
    ASSERT_NE(plugin, nullptr);
    // The cast gives null both for a missing child and for one of another class, so the assertions
    // below cover the name and the type together.
    auto* connector = dynamic_cast<CParamInterfaceBaseConnectorUni*>(plugin->findChild("interface-base-connector"));
    auto* base = dynamic_cast<CAudioInterfaceBase*>(plugin->findChild("interface-base"));
    ASSERT_NE(connector, nullptr);
    ASSERT_NE(base, nullptr);
    EXPECT_NE(dynamic_cast<CAudioVizCollector*>(plugin->findChild("viz-collector")), nullptr);
    EXPECT_EQ(base->baseConnector(), connector);
    EXPECT_EQ(base->collector(), harness.collector());
    EXPECT_EQ(base->maxSteps(), 32);

    // The editor's root, as the wrapper's editor makes it.
    registerTestBridgeWindowClass();
    CObject* audioRoot = plugin->getParent();
    CObject* editorRoot = new CObject();
    editorRoot->initBase();
    editorRoot->setNotifyServer(new CNotifyServer());
    // The attribute takes the address of the pointer, not the pointer. It is set before the
    // connector is created, since the connector's "base-connector" path starts at the plugin,
    // which lives in the other tree.
    ASSERT_EQ(editorRoot->setAttrPtr("BaseConnectorRootPtr", &audioRoot), nullptr);
    CObject* ui = nullptr;
    ASSERT_EQ(editorRoot->addChild(ui, "ui:ui-event-bridge", "ui", false), nullptr);
    CObject* clientConnector = nullptr;
    CAttrMap connectorAttrs;
    connectorAttrs.setText("base-connector", "plugin.interface-base-connector");
    ASSERT_EQ(ui->createChild(clientConnector, "other:param-interface-client-connector-uni",
                              "interface-client-connector", false, nullptr, &connectorAttrs),
              nullptr);
    test::CFixedDataProvider provider;
    // The provider is in place before the client is created, and the client can then report the
    // sample rate of 48000 straight after its creation.
    base->setDataProvider(&provider);
    CAudioInterfaceClient* client = nullptr;
    CAttrMap clientAttrs;
    clientAttrs.setText("client-connector", "^interface-client-connector");
    ASSERT_EQ(ui->createChild(client, "audio:interface-client", "interface-client", false, nullptr, &clientAttrs),
              nullptr);
    EXPECT_EQ(client->sampleRate(), 48000.0);

    // The band gains: a description, one update per group; an edit from the
    // editor reaches the parameter and comes back; an automation from
    // another thread arrives at the next drain.
    CRecordingParamListener listener;
    const uint32_t id = client->listenParam("plugin.modMain.modBrisalBSQ.gains", &listener);
    ASSERT_NE(id, CParamInterfaceIds::kNone);
    ASSERT_TRUE(listener.info.isValid());
    CAudioParam* gains = harness.collector()->getParam("plugin.modMain.modBrisalBSQ.gains");
    ASSERT_NE(gains, nullptr);
    ASSERT_FALSE(listener.changes.empty());
    // The description has to arrive before the values, because a listener needs the layout to read
    // them.
    EXPECT_EQ(listener.events.front(), "info");
    // Drops the initial updates, so that the counts below start from zero and cover only the two
    // edits.
    listener.changes.clear();

    const std::vector<double> three = {3.0};
    CAudioParamChange edit;
    edit.group = 0;
    edit.firstElement = 2;
    edit.elementCount = 1;
    edit.layout = gains->info().layout();
    // The layout is taken from the parameter itself, so the change describes its values in the
    // form the parameter holds them.
    edit.values = three.data();
    // kNone in place of an undo step sends the edit outside the undo history. The listener has the
    // change as soon as the call returns, without a pump.
    client->changeParam(id, edit, CParamInterfaceIds::kNone);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].values, three);
    {
        // The parameter can be written from other threads, so its values are read under its lock.
        CCriticalSectionLock hold(gains->lock());
        EXPECT_EQ(gains->values().values(0)[2], 3.0);
    }

    const std::vector<double> minusTwo = {-2.0};
    edit.firstElement = 5;
    edit.values = minusTwo.data();
    // The thread is joined before the count is checked. The change has certainly been made by
    // then, and a count of still 1 proves that it waits for the drain instead of calling the
    // listener from the foreign thread.
    std::thread([&] { gains->setValues(edit, nullptr, CAudioParamChangeContext()); }).join();
    EXPECT_EQ(listener.changes.size(), 1u);
    test::pumpSignalTick();
    ASSERT_EQ(listener.changes.size(), 2u);
    // Element 5 and the value -2 identify this as the change from the thread; the earlier edit was
    // element 2 with 3.
    EXPECT_EQ(listener.changes[1].first, 5);
    EXPECT_EQ(listener.changes[1].values, minusTwo);

    client->unlistenParam(id);
    EXPECT_EQ(base->paramListenerCount(), 0);
    // The editor tree is destroyed by hand while the harness still exists, because it is joined to
    // the audio root that the harness holds.
    CObject::destroyTree(editorRoot);
}

} // namespace
} // namespace zyn
