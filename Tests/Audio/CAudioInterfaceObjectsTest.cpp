/*
 * Checks the link between a plugin instance's interface base and the clients of its editors: how
 * they are built, what a client is told when it opens, how ids are given out, and how updates are
 * ordered. Requests travel from a client through its editor's connector to the base, which answers
 * from the data provider and the parameter collector. Updates travel the other way, either
 * directly on the editor's thread or through a queue that must be pumped. The provider has to be
 * set by startInterface() before an editor opens, or the client's first requests stay unanswered.
 */
#include "Core/CMemoryReader.h"
#include "Other/CInterfaceMessageWriter.h"
#include "Tests/Audio/CAudioInterfaceTestSupport.h"
#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/Core/CSignalTick.h"

#include <gtest/gtest.h>

#include <thread>

namespace zyn {
namespace {

using Lines = std::vector<std::string>;

class CAudioInterfaceObjectsTest : public CInterfaceFixture
{
};

TEST_F(CAudioInterfaceObjectsTest, TheTemplateBuildsTheBaseAndItsConnector)
{
    auto* connector =
        dynamic_cast<CParamInterfaceBaseConnectorUni*>(plugin->findChild("interface-base-connector"));
    ASSERT_NE(connector, nullptr);
    EXPECT_EQ(base->baseConnector(), connector);
    EXPECT_EQ(base->collector(), collector);
    EXPECT_EQ(base->maxSteps(), 32);
    // The registries found the base as their undo object.
    EXPECT_EQ(master->undo(), base);
    // Both registries must end up with the same undo object, or their changes would be recorded in
    // different histories.
    EXPECT_EQ(routing->undo(), base);
}

TEST_F(CAudioInterfaceObjectsTest, RequestsBeforeTheDataProviderAreRefusedAndTheClientKeepsItsDefaults)
{
    CTestInterfaceEditor& editor = openEditor();
    CSpyInterfaceClient* client = editor.client;
    EXPECT_TRUE(client->received.empty());
    EXPECT_EQ(client->internalChannelCount(), 2);
    EXPECT_EQ(client->groupCount(), 2);
    EXPECT_EQ(client->inputChannelCount(), 2);
    EXPECT_EQ(client->outputChannelCount(), 2);
    EXPECT_EQ(client->sidechainChannelCount(), 0);
    EXPECT_EQ(client->sampleRate(), 44100.0);
    // The client's own group-names listener is missing as well: with a provider, an open editor
    // already accounts for one listener.
    EXPECT_EQ(base->paramListenerCount(), 0);
    CString name;
    // With no names received, a group is shown by its index plus one, so index 11 gives "12".
    EXPECT_EQ(narrowText(client->getGroupName(name, 0)), "1");
    EXPECT_EQ(narrowText(client->getGroupName(name, 11)), "12");
}

TEST_F(CAudioInterfaceObjectsTest, AnEditorStartsWithTheInstancesStateAndTheGroupNames)
{
    startInterface();
    CTestInterfaceEditor& editor = openEditor();
    CSpyInterfaceClient* client = editor.client;
    // Answered inside the client's init, in the order asked.
    EXPECT_EQ(client->received,
              (Lines{"update-undo-history", "update-internal-channel-count", "update-group-count",
                     "update-io-channel-counts", "update-sample-rate", "update-param-info", "update-param"}));
    EXPECT_EQ(client->internalChannelCount(), 8);
    EXPECT_EQ(client->groupCount(), 2);
    EXPECT_EQ(client->inputChannelCount(), 6);
    EXPECT_EQ(client->outputChannelCount(), 4);
    EXPECT_EQ(client->sampleRate(), 48000.0);
    EXPECT_EQ(history(client), (Lines{"Undo history start", "@0"}));
    CString name;
    EXPECT_EQ(narrowText(client->getGroupName(name, 0)), "Front");
    EXPECT_EQ(narrowText(client->getGroupName(name, 1)), "Rear");
    // Beyond the names: the first one.
    EXPECT_EQ(narrowText(client->getGroupName(name, 5)), "Front");
}

TEST_F(CAudioInterfaceObjectsTest, IdsOfEachKindCountPerClientAndAnswersReachTheirClient)
{
    startInterface();
    CSpyInterfaceClient* first = openEditor().client;
    CSpyInterfaceClient* second = openEditor().client;
    EXPECT_EQ(first->clientId(), 0);
    EXPECT_EQ(second->clientId(), 1);
    // The group-names listener took the first parameter id of each client.
    CRecordingParamListener a;
    CRecordingParamListener b;
    // Ids hold the client's number in the upper 16 bits and a count from 1 in the lower ones.
    // Client 0 has used 1 for the group names, so this is 2; the same step in client 1 gives 65536
    // + 2 = 65538.
    EXPECT_EQ(first->listenParam("plugin.modMain.bypass-enable", &a), 2u);
    EXPECT_EQ(second->listenParam("plugin.modMain.bypass-enable", &b), 65538u);
    CRecordingRegistryListener r;
    uint32_t registryId = 0;
    second->listenRegistry("plugin.param-registry-io", &r, registryId);
    // Registry listeners and undo steps have counts of their own, so each starts again at 1: 65536
    // + 1 for client 1, whatever parameter ids it has taken.
    EXPECT_EQ(registryId, 65537u);
    EXPECT_EQ(second->createUndoData("step", false, -1), 65537u);
    EXPECT_EQ(first->createUndoData("step", false, -1), 1u);
    // An update for 65538 reaches the second editor only.
    const size_t before = a.changes.size();
    b.changes.clear();
    CAudioParam* bypass = param("bypass-enable");
    const std::vector<double> one = {1.0};
    CAudioParamChange c = change(bypass->info(), 0, 0, one);
    // Setting the value on another thread makes the updates wait until the tick below delivers
    // them. Both clients listen to this parameter under different ids, so each recorder must gain
    // exactly one change.
    std::thread([&] { bypass->setValues(c, nullptr, CAudioParamChangeContext()); }).join();
    test::pumpSignalTick();
    EXPECT_EQ(b.changes.size(), 1u);
    EXPECT_EQ(a.changes.size(), before + 1);
}

TEST_F(CAudioInterfaceObjectsTest, ClosingAnEditorEndsItsListeningAndTheNextEditorIsANewClient)
{
    startInterface();
    CSpyInterfaceClient* client = openEditor().client;
    CRecordingParamListener listener;
    CRecordingRegistryListener registryListener;
    client->listenParam("plugin.modMain.modOutGain.gain", &listener);
    uint32_t registryId = 0;
    client->listenRegistry("plugin.param-registry", &registryListener, registryId);
    // One is the gain, the other the client's own group-names listener.
    EXPECT_EQ(base->paramListenerCount(), 2);
    EXPECT_EQ(base->registryListenerCount(), 1);
    // No listener is removed by hand here: closing the editor must clear its entries from the
    // base, as the recorders above are about to go out of scope.
    closeEditor(0);
    EXPECT_EQ(base->paramListenerCount(), 0);
    EXPECT_EQ(base->registryListenerCount(), 0);
    CSpyInterfaceClient* reopened = openEditor().client;
    // The number 0 is not given out again, so ids formed by the closed client cannot match those
    // of the new one.
    EXPECT_EQ(reopened->clientId(), 1);
    EXPECT_EQ(base->paramListenerCount(), 1);
}

TEST_F(CAudioInterfaceObjectsTest, InitFailuresNameTheAttribute)
{
    // Each case breaks one name attribute: a target of the wrong type, an attribute left out, or a
    // target that does not exist. The names are relative to the probe, so "^audio-env" means its
    // sibling, "plugin.audio-env".
    struct Case
    {
        const char* tag;
        std::vector<std::pair<const char*, const char*>> attrs;
        const char* message;
    };
    const Case cases[] = {
        {"audio:interface-base",
         {{"base-connector", "^interface-base-connector"}, {"param-collector", "^audio-env"}},
         "Name attribute 'param-collector' refers to object '^audio-env' ('plugin.audio-env') of incompatible type."},
        {"audio:interface-base",
         {{"param-collector", "^param-collector"}},
         "Object name attribute 'base-connector' cannot be empty."},
        {"audio:interface-base",
         {{"base-connector", "^nothing"}, {"param-collector", "^param-collector"}},
         "Name attribute 'base-connector' refers to a non-existent object '^nothing' ('plugin.nothing')"},
        {"audio:interface-client",
         {{"client-connector", "^param-collector"}},
         "Name attribute 'client-connector' refers to object '^param-collector' ('plugin.param-collector') of "
         "incompatible type."},
    };
    for (const Case& c : cases) {
        CAttrMap attrs;
        for (const auto& [k, v] : c.attrs)
            attrs.setText(k, v);
        CObject* object = nullptr;
        EXPECT_EQ(takeMessage(plugin->createChild(object, c.tag, "probe", false, nullptr, &attrs)), c.message)
            << c.tag;
        // A failed creation may still leave the child in the tree. It has to go before the next
        // case creates another "probe".
        if (CObject* made = plugin->findChild("probe"))
            CObject::destroyTree(made);
    }
}

TEST_F(CAudioInterfaceObjectsTest, SampleRateUpdatesKeepTheNewestAndCountFromOne)
{
    startInterface();
    CSpyInterfaceClient* client = openEditor().client;
    EXPECT_EQ(client->sampleRate(), 48000.0);
    // An update from the host's thread waits in the queue (counter 2); an
    // answer on the editor's thread overtakes it (counter 3), and the older
    // counter is then dropped.
    provider.sampleRate = 32000.0;
    std::thread([&] { base->sendSampleRate(-1); }).join();
    provider.sampleRate = 64000.0;
    CInterfaceMessageWriter request("request-sample-rate");
    request.putInt(uint32_t(client->clientId()));
    // The answer is delivered before sendToBase() returns, so the new rate can be read without
    // pumping.
    EXPECT_EQ(editors[0].connector->sendToBase(request.block()), 1);
    EXPECT_EQ(client->sampleRate(), 64000.0);
    // Now the queued 32000 arrives with counter 2. The client has already seen 3 and keeps 64000.
    CMessageQueue::pump();
    EXPECT_EQ(client->sampleRate(), 64000.0);

    auto* connector = base->baseConnector();
    auto post = [&](uint32_t counter, double rate) {
        CInterfaceMessageWriter out("update-sample-rate");
        out.putInt(counter);
        out.putDouble(rate);
        connector->sendToClient(client->clientId(), out.block());
    };
    struct Case
    {
        uint32_t counter;
        double rate;
        double expected;
    };
    // Starting from counter 3: 5 is taken although 4 was skipped, 4 is older and dropped, a second
    // 5 is taken because an equal counter is not older, and 6 is taken.
    const Case cases[] = {{5, 96000.0, 96000.0}, {4, 22050.0, 96000.0}, {5, 88200.0, 88200.0}, {6, 44100.0, 44100.0}};
    for (const Case& c : cases) {
        post(c.counter, c.rate);
        EXPECT_EQ(client->sampleRate(), c.expected) << c.counter;
    }
}

TEST_F(CAudioInterfaceObjectsTest, ChannelCountsAndLabelImport)
{
    startInterface();
    CSpyInterfaceClient* client = openEditor().client;
    provider.inputs = 10;
    provider.outputs = 12;
    provider.sidechains = 2;
    base->sendIOChannelCounts(-1);
    EXPECT_EQ(client->inputChannelCount(), 10);
    EXPECT_EQ(client->outputChannelCount(), 12);
    EXPECT_EQ(client->sidechainChannelCount(), 2);

    // Two of three counts: none is taken, and the drain reports it.
    CInterfaceMessageWriter out("update-io-channel-counts");
    // The values sent differ from the 10 and 12 already held, so a client that took counts one at
    // a time would show a 1 below.
    out.putInt(1u);
    out.putInt(1u);
    CTraceCapture trace;
    base->baseConnector()->sendToClient(client->clientId(), out.block());
    EXPECT_EQ(client->inputChannelCount(), 10);
    EXPECT_EQ(client->outputChannelCount(), 12);
    ASSERT_FALSE(trace.lines.empty());
    // rfind() with position 0 matches only at the start of the line, which makes this a prefix
    // check.
    EXPECT_EQ(trace.lines[0].rfind("Premature end of memory resource", 0), 0u) << trace.lines[0];

    // The editor's command reaches the wrapper, which decides.
    EXPECT_EQ(takeMessage(client->runEvent("import-channel-labels")), "");
    EXPECT_EQ(provider.imports, 1);
}

} // namespace
} // namespace zyn
