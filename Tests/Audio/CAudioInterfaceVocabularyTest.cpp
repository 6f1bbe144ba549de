/*
 * Checks the message exchange between an editor's client and the base in both directions, byte by
 * byte. The shared fixture leaves behind open and finished undo steps and listener ids, which the
 * payloads then name. For a request, the test writes the message, sends every form cut inside its
 * payload and expects silence and an unchanged state text, then sends it whole and compares the
 * set of answers. For the base's own messages the same cutting is done towards the client, with a
 * text of the client's state as the witness. The whole message goes last, because the comparison
 * with the earlier text relies on the cut ones having changed nothing.
 */
#include "Other/CInterfaceMessageWriter.h"
#include "Other/CParamInterfaceIds.h"
#include "Tests/Audio/CInterfaceEditorFixture.h"
#include "Tests/Core/CObjectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>

namespace zyn {
namespace {

using Names = std::set<std::string>;

// Every request of the base, sent raw from an editor on the instance
// template: what the editor receives and what it changes. Every shorter
// form of each request changes nothing.
class CAudioInterfaceVocabularyTest : public CInterfaceEditorFixture
{
protected:
    void SetUp() override
    {
        CInterfaceEditorFixture::SetUp();
        // A fatal failure in the parent's SetUp only returns from that function, so without this
        // check the code below would go on with editors and a client that may not exist.
        if (HasFatalFailure())
            return;
        editor = &editors.back();
        gains = param("modBrisalBSQ.gains");
        gainsId = client->listenParam("plugin.modMain.modBrisalBSQ.gains", &gainsListener);
        client->listenRegistry("plugin.param-registry", &registryListener, registryId);
        // One step in the history and one open step with a change.
        const uint32_t done = client->createUndoData("Done", false, -1);
        // This submitted step gives the history something to go back over: the
        // set-undo-history-pos row moves to position 0 and expects an update-param, which needs a
        // change to undo.
        client->changeParam(gainsId, change(gains->info(), 0, 0, {0.5}), done);
        client->submitUndoData(done, CString());
        // Left unsubmitted on purpose: the submit-undo-data and remove-undo-data rows both act on
        // this id, and state() shows the number of open steps.
        openStep = client->createUndoData("Open", false, -1);
        client->changeParam(gainsId, change(gains->info(), 0, 1, {0.25}), openStep);
        vizId = client->listenViz(-1, "meter");
    }

    // What a request could change, as one text.
    std::string state()
    {
        // One string lets a single comparison cover everything. A request whose effect appears
        // nowhere in this text would fail the "changed nothing" check, so a new kind of effect has
        // to be added here.
        std::ostringstream out;
        for (const char* name : {"modBrisalBSQ.gains", "modOutGain.gain", "io-params.ms-pairs"}) {
            CAudioParam* p = param(name);
            CCriticalSectionLock hold(p->lock());
            // Defaults are printed beside the values, so a request that alters only the defaults
            // still shows.
            for (const CAudioParamStorage* s : {&p->values(), &p->defaults()}) {
                for (int32_t g = 0; g < s->groupCount(); ++g)
                    for (int32_t e = 0; e < s->elementCount(g); ++e)
                        out << s->values(g)[e] << ",";
                out << ";";
            }
        }
        CPtrArray<CString> titles;
        uint32_t position = 0;
        base->getHistory(titles, position);
        // Several entries serve particular rows: program name 2 is the one rename-preset renames,
        // and the import count shows import-channel-labels. The shadow preset is shown only as
        // present or absent, not by its contents.
        out << titles.count() << "@" << position << " " << master->getCurrentProgram() << " "
            << narrowText(master->getProgramName(2)) << " " << base->paramListenerCount() << " "
            << base->registryListenerCount() << " " << base->openStepCount() << " " << provider.imports << " "
            << (master->shadowPreset() ? "shadow" : "-") << " " << base->vizListenerCount();
        return out.str();
    }

    Names sent(const CMemoryBlock& request, int& result)
    {
        client->received.clear();
        // The connector works on a copy, so the caller's block stays whole for further use.
        CMemoryBlock copy = request;
        result = editor->connector->sendToBase(copy);
        // Messages still waiting in the queue are delivered here; reading the received names
        // before this could miss answers.
        CMessageQueue::pump();
        // A set drops order and repeats: two update-param messages count the same as one.
        return Names(client->received.begin(), client->received.end());
    }

    CTestInterfaceEditor* editor = nullptr;
    CAudioParam* gains = nullptr;
    CRecordingParamListener gainsListener;
    CRecordingRegistryListener registryListener;
    uint32_t gainsId = 0;
    uint32_t registryId = 0;
    uint32_t openStep = 0;
    uint32_t vizId = 0;
};

// One row of the table. The payload function writes only what follows the name, since the writer
// is constructed with the name.
struct VocabularyRequest
{
    const char* name;
    std::function<void(CInterfaceMessageWriter&)> payload;
    Names answers;
};

// The rows, built over a fixture's ids.
std::vector<VocabularyRequest> requestsOf(uint32_t client0, uint32_t vizId, uint32_t gainsId,
                                 uint32_t registryId, uint32_t openStep, const CAudioParamInfo& gainsInfo)
{
    constexpr uint32_t fresh = 0x100u; // an id client 0 has not used
    // Makes a payload of plain integers, written in list order. The list is copied into a vector
    // because an initializer list's storage is gone by the time the payload runs.
    auto u = [](std::initializer_list<uint32_t> list) {
        std::vector<uint32_t> fields(list);
        return [fields](CInterfaceMessageWriter& out) {
            for (uint32_t f : fields)
                out.putInt(f);
        };
    };
    // The value goes to modOutGain.gain because state() prints that parameter, so applying the
    // preset becomes visible.
    auto preset = [](CInterfaceMessageWriter& o) {
        CAudioPreset p;
        p.setName("168a:Table");
        p.items().findOrInsert("modOutGain.gain")->value = realState({{0.75}});
        o.note(p.write(o));
    };
    auto gainsChange = [gainsInfo](CInterfaceMessageWriter& o) {
        // The change record holds only a pointer to this local, so it has to be written out before
        // the lambda returns.
        const double v = 2.0;
        CAudioParamChange c;
        c.group = 1;
        c.firstElement = 2;
        c.elementCount = 1;
        c.layout = gainsInfo.layout();
        c.values = &v;
        o.note(CAudioParamStorage::writeChange(c, o));
    };
    // No answer does not mean no effect: unless its name starts with "request-", a row with this
    // set must still change state().
    const Names none;
    const Names programChange = {"update-param", "update-registry", "update-undo-history"};
    return {
        {"create-undo-data",
         [](CInterfaceMessageWriter& o) {
             o.putInt(0x100u);
             o.putString("Made");
             o.putInt(1u);
             o.putInt(5u);
         },
         none},
        {"remove-undo-data", u({openStep}), none},
        {"submit-undo-data",
         [openStep](CInterfaceMessageWriter& o) {
             o.putInt(openStep);
             o.putString("Closed");
         },
         {"update-undo-history"}},
        {"request-undo-history", u({client0}), {"update-undo-history"}},
        {"set-undo-history-pos", u({0u}), {"update-param", "update-undo-history"}},
        {"listen-param",
         [](CInterfaceMessageWriter& o) {
             // SetUp listens to the gains parameter only, so listening to this one raises the
             // listener count in state().
             o.putString("plugin.modMain.modOutGain.gain");
             o.putInt(fresh);
         },
         {"update-param-info", "update-param"}},
        {"unlisten-param", u({gainsId}), none},
        {"change-param",
         [gainsId, gainsChange](CInterfaceMessageWriter& o) {
             o.putInt(gainsId);
             o.putInt(CParamInterfaceIds::kNone);
             gainsChange(o);
         },
         {"update-param"}},
        {"reset-param", u({gainsId, 0u, 0xFFFFFFFFu, CParamInterfaceIds::kNone, 0u}), {"update-param"}},
        {"listen-registry",
         [](CInterfaceMessageWriter& o) {
             o.putString("plugin.param-registry");
             o.putInt(fresh);
         },
         {"update-registry"}},
        {"unlisten-registry", u({registryId}), none},
        {"set-current-program", u({registryId, 1u}), programChange},
        {"rename-preset",
         [registryId](CInterfaceMessageWriter& o) {
             o.putInt(registryId);
             o.putInt(2u);
             o.putString("Renamed");
         },
         {"update-registry"}},
        {"activate-factory-preset", u({registryId, 1u}), programChange},
        {"activate-preset",
         [registryId, preset](CInterfaceMessageWriter& o) {
             o.putInt(registryId);
             o.putInt(0xFFFFFFFFu);
             preset(o);
         },
         programChange},
        {"request-preset", u({registryId, 9u, 1u, 0u, 0xFFFFFFFFu}), {"registry-data"}},
        {"request-bank", u({registryId, 9u, 0u}), {"registry-data"}},
        {"set-default-preset",
         [registryId, preset](CInterfaceMessageWriter& o) {
             o.putInt(registryId);
             preset(o);
         },
         none},
        {"activate-default-preset", u({registryId}), programChange},
        {"exchange-shadow-preset", u({registryId}), programChange},
        {"update-shadow-preset", u({registryId}), none},
        {"request-internal-channel-count", u({client0}), {"update-internal-channel-count"}},
        {"request-group-count", u({client0}), {"update-group-count"}},
        {"request-io-channel-counts", u({client0}), {"update-io-channel-counts"}},
        {"request-sample-rate", u({client0}), {"update-sample-rate"}},
        {"import-channel-labels", [](CInterfaceMessageWriter&) {}, none},
        {"listen-viz",
         [](CInterfaceMessageWriter& o) {
             // The bit pattern of -1, the value SetUp passes first to listenViz.
             o.putInt(0xFFFFFFFFu);
             o.putString("spectrum");
             o.putInt(fresh);
         },
         none},
        {"unlisten-viz", u({vizId}), none},
        {"request-viz-data", u({client0}), {"export-slot-names", "viz-data"}},
        {"request-export-slot-names", u({client0}), {"export-slot-names"}},
    };
}

// The parameter is an index, not a row, because gtest creates parameters before any fixture
// exists, while the rows need ids that SetUp obtains.
class CAudioInterfaceRequestTest : public CAudioInterfaceVocabularyTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(CAudioInterfaceRequestTest, AnswersAndChangesWhatItsPartSaysAndNothingWhenCut)
{
    const std::vector<VocabularyRequest> requests =
        requestsOf(uint32_t(client->clientId()), vizId, gainsId, registryId, openStep, gains->info());
    const VocabularyRequest& r = requests[size_t(GetParam())];
    CInterfaceMessageWriter out(r.name);
    r.payload(out);
    ASSERT_FALSE(out.failed()) << r.name;
    const CMemoryBlock request = out.block();
    // The name is taken to fill 4 bytes plus its characters, so for "listen-viz" the first cut is
    // at 14. Cuts start there, leaving the name whole and shortening only the payload.
    const int32_t nameBytes = 4 + int32_t(std::string(r.name).size());

    // Cut anywhere inside its payload: refused, or read as nothing, and
    // nothing changes.
    const std::string before = state();
    for (int32_t cut = nameBytes; cut < request.size(); ++cut) {
        CMemoryBlock shorter;
        shorter.set(request.data(), cut);
        // The result of a cut request is not asserted, since both refusal and an empty reading are
        // allowed.
        int result = -1;
        const Names got = sent(shorter, result);
        EXPECT_EQ(state(), before) << r.name << " cut at " << cut;
        EXPECT_TRUE(got.empty()) << r.name << " cut at " << cut;
    }

    int result = 0;
    const Names got = sent(request, result);
    EXPECT_EQ(result, 1) << r.name;
    // The sets must be equal, so an unexpected extra message fails as well as a missing one.
    EXPECT_EQ(got, r.answers) << r.name;
    // rfind from position 0 is a prefix test: "request-bank" gives 0 and is skipped, "reset-param"
    // gives npos and must change the state.
    if (std::string(r.name).rfind("request-", 0) != 0) {
        EXPECT_NE(state(), before) << r.name << " changed nothing";
    }
}

// The upper bound is exclusive and must equal the number of rows: 30 rows are indices 0 to 29. A
// row added without raising it is never run, and one removed without lowering it makes the last
// index run past the table.
INSTANTIATE_TEST_SUITE_P(EveryRequest, CAudioInterfaceRequestTest, ::testing::Range(0, 30),
                         [](const ::testing::TestParamInfo<int>& info) { return "R" + std::to_string(info.param); });

// The messages the base sends, cut short at every byte: the client and its
// listeners see nothing of a cut message.
class CAudioInterfaceClientMessageTest : public CAudioInterfaceVocabularyTest,
                                         public ::testing::WithParamInterface<const char*>
{
protected:
    std::string clientState()
    {
        std::ostringstream out;
        for (const std::string& t : history(client))
            out << t << ",";
        // Listener entries are counts, so a repeated value still shows. Channel counts and the
        // sample rate are compared by value, so fill() must send numbers the client does not
        // already hold.
        out << gainsListener.events.size() << " " << registryListener.lines.size() << " "
            << client->internalChannelCount() << " " << client->groupCount() << " " << client->inputChannelCount()
            << " " << client->outputChannelCount() << " " << client->sidechainChannelCount() << " "
            << client->sampleRate();
        return out.str();
    }
    // Writes a valid payload for the named message. Parameter and registry messages carry the ids
    // from SetUp, which ties them to the recording listeners.
    void fill(const std::string& name, CInterfaceMessageWriter& o)
    {
        const double v = 1.5;
        CAudioParamChange c = change(gains->info(), 0, 0, {v});
        // change() was given a temporary list, so the pointer is set to v, which lives until
        // fill() returns.
        c.values = &v;
        if (name == "update-undo-history") {
            o.putInt(1u);
            o.putInt(2u);
            o.putString("Undo history start");
            o.putString("Step");
        } else if (name == "update-param-info") {
            o.putInt(gainsId);
            o.note(gains->info().save(o));
            o.putInt(1u);
            o.note(CAudioParamStorage::writeChange(c, o));
        } else if (name == "update-param") {
            o.putInt(gainsId);
            o.note(CAudioParamStorage::writeChange(c, o));
        } else if (name == "update-registry") {
            o.putInt(registryId);
            o.putInt(0u);
            o.putString("168a");
            o.putInt(0u);
            o.putInt(1u);
            o.putString("168a:Only");
        } else if (name == "registry-data") {
            CAudioPreset p;
            p.setName("168a:Sent");
            p.items().findOrInsert("modOutGain.gain")->value = realState({{0.5}});
            o.putInt(registryId);
            o.putInt(4u);
            o.putInt(1u);
            o.note(p.write(o));
        } else if (name == "update-io-channel-counts") {
            for (uint32_t n : {7u, 5u, 1u})
                o.putInt(n);
        } else if (name == "update-sample-rate") {
            o.putInt(1000u);
            o.putDouble(96000.0);
        } else {
            // Serves the two messages that carry a single count. A new message name without its
            // own branch also ends up here.
            o.putInt(3u);
        }
    }
};

TEST_P(CAudioInterfaceClientMessageTest, ACutMessageChangesNothingAtTheClient)
{
    const std::string name = GetParam();
    CInterfaceMessageWriter out(name.c_str());
    fill(name, out);
    ASSERT_FALSE(out.failed());
    const CMemoryBlock message = out.block();
    const int32_t nameBytes = 4 + int32_t(name.size());
    const std::string before = clientState();
    CTraceCapture trace;
    for (int32_t cut = nameBytes; cut < message.size(); ++cut) {
        CMemoryBlock shorter;
        shorter.set(message.data(), cut);
        // Nothing is pumped here, so the client's state is read directly after the send.
        base->baseConnector()->sendToClient(client->clientId(), shorter);
        EXPECT_EQ(clientState(), before) << name << " cut at " << cut;
    }
    // Cut messages must leave at least one trace line, unless there was no payload to cut. The
    // check stands before the whole message is sent, so traces of that one do not count.
    EXPECT_EQ(trace.lines.empty(), message.size() == nameBytes);
    CMemoryBlock whole = message;
    base->baseConnector()->sendToClient(client->clientId(), whole);
    EXPECT_NE(clientState(), before) << name;
}

INSTANTIATE_TEST_SUITE_P(EveryClientMessage, CAudioInterfaceClientMessageTest,
                         ::testing::Values("update-undo-history", "update-param-info", "update-param",
                                           "update-registry", "registry-data", "update-internal-channel-count",
                                           "update-group-count", "update-io-channel-counts", "update-sample-rate"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             // gtest does not accept a hyphen in a test name, so
                             // "update-param-info" becomes "update_param_info".
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

} // namespace
} // namespace zyn
