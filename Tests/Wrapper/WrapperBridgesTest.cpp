/*
 * Drives in-process instances through their host entry points and checks what arrives on the other
 * sides: the joined editor, the recorded host calls and the application-data stores. A test
 * typically builds an instance with makeInstance, acts through dispatch or a parameter, then reads
 * the host log, the editor or another instance. The host log, the shared project's settings, the
 * stores and the interface scale outlive a single test, so tests clear the log before the step
 * they measure and put changed settings and scale back. Several case tables run in order on one
 * instance, each case starting from what the previous one left.
 */
#include "Tests/Wrapper/CWrapperMainParams.h"
#include "Tests/Wrapper/CWrapperTestInstance.h"

#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CParamInterfaceParamListener.h"
#include "Core/CApplicationData.h"
#include "Core/CBridge.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Other/CParamInterfaceIds.h"

#include <cstring>
#include <functional>

namespace zyn {
namespace {

using test::CRecordingHost;
using test::CTestEditor;
using test::CTestWrapper;
using test::CWrapperMainParams;
using test::makeInstance;

// Registered during static initialisation, before the test runner starts, so the library is up
// before the first test builds an instance. Googletest takes ownership of the environment object
// and deletes it.
const ::testing::Environment* const g_wrapperEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::CWrapperTestEnvironment());

using Texts = std::vector<std::string>;

std::string narrowed(CString text)
{
    text.narrow();
    return text.chars();
}

Texts textsOf(const std::vector<CString>& texts)
{
    Texts out;
    for (const CString& text : texts)
        out.push_back(narrowed(text));
    return out;
}

// Changes the shared project's setting for the instances made while it lives.
class CProjectSetting
{
public:
    // Saves the old text before writing the new one. An instance meant to see the setting has to
    // be made after this object.
    CProjectSetting(const char* name, const char* value) : m_name(name)
    {
        m_project = CObject::sharedObject()->findObject("project");
        m_old = m_project->getAttrString(CString(name));
        EXPECT_EQ(m_project->setAttrVerbatim(CString(name), CString(value), true), nullptr);
    }
    // A destructor cannot hand an error on, so a failed restore is logged and its error deleted.
    ~CProjectSetting() { CError::logAndDelete(m_project->setAttrVerbatim(CString(m_name), m_old, true)); }

private:
    // Only the pointer is kept, and the destructor uses it again, so the text has to outlive this
    // object; the tests pass literals.
    const char* m_name;
    CObject* m_project = nullptr;
    CString m_old;
};

// Counts what a store reports for one item.
class CItemWatch : public CBridge
{
public:
    // The bridge is attached with the address of m_item, so the item name has to stay in place for
    // as long as the watch is attached.
    CItemWatch(CApplicationData& store, const char* item) : m_item(item) { attach(&store, &m_item); }
    // Detaches here and not in the base class, because m_item is already destroyed by the time the
    // base destructor runs.
    ~CItemWatch() override { attach(nullptr, nullptr); }
    void notify(const CBridgeNotification*) override { ++count; }
    int32_t count = 0;

private:
    CString m_item;
};

std::string storedText(CApplicationData& store, const char* item)
{
    return narrowed(CApplicationData::readString(store, CString(item), CString()));
}

// Writes a text straight into the store, past any parameter and its converter. A failed ASSERT
// leaves only this helper; the calling test goes on.
void storeText(CApplicationData& store, const char* item, const char* text)
{
    CMemoryWriteBuffer buffer;
    ASSERT_EQ(buffer.writeString(CString(text)), nullptr);
    CMemoryBlock block;
    buffer.getData(block, true);
    CError* error = store.write(CString(item), block, nullptr, CApplicationData::kTypeString);
    EXPECT_EQ(error, nullptr);
    // The error belongs to the caller; deleting null, the normal case, does nothing.
    delete error;
}

intptr_t dispatch(CTestWrapper& wrapper, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0.0f)
{
    return wrapper.dispatcher(opcode, index, value, ptr, opt);
}

// Follows the host's order: rate and block size first, then mains on. The rate travels in the
// float argument, the block size and the on/off flag in the value argument.
void resume(CTestWrapper& wrapper, float rate)
{
    dispatch(wrapper, effSetSampleRate, 0, 0, nullptr, rate);
    dispatch(wrapper, effSetBlockSize, 0, 512);
    dispatch(wrapper, effMainsChanged, 0, 1);
}

TEST(WrapperBridgesTest, ResumeAndSuspendTellTheEditorAboutVisualisationRateAndChannels)
{
    struct Case
    {
        const char* alwaysActive;
        Texts onResume;
        Texts onSuspend;
    };
    // With the setting on, suspending only clears the editor's display. With it off, resuming
    // starts and clears, and suspending stops.
    const Case cases[] = {
        {"true", {"start"}, {"clear"}},
        {"false", {"start", "clear"}, {"stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("viz always active: ") + c.alwaysActive);
        // Declared before the instance, so the setting is in force while the instance is made and
        // is put back only after editor and instance are gone.
        CProjectSetting setting("is-viz-always-active", c.alwaysActive);
        auto wrapper = makeInstance();
        ASSERT_TRUE(wrapper);
        // Its root points at the instance's root slot, so the editor is declared later and thus
        // destroyed first.
        CTestEditor editor(*wrapper);
        ASSERT_TRUE(editor.client);
        // Answered while the client starts: the instance's own counts.
        EXPECT_EQ(editor.client->internalChannelCount(), 16);
        EXPECT_EQ(editor.client->groupCount(), 8);

        resume(*wrapper, 48000.0f);
        // takeViz pumps the message queue and empties the record, so each of these checks sees
        // only the calls made since the one before.
        EXPECT_EQ(editor.takeViz(), c.onResume);
        EXPECT_EQ(editor.client->sampleRate(), 48000.0);
        EXPECT_EQ(editor.client->inputChannelCount(), 16);
        EXPECT_EQ(editor.client->outputChannelCount(), 16);
        EXPECT_EQ(editor.client->sidechainChannelCount(), 0);
        // A second resume starts nothing.
        dispatch(*wrapper, effMainsChanged, 0, 1);
        EXPECT_EQ(editor.takeViz(), Texts{});

        dispatch(*wrapper, effMainsChanged, 0, 0);
        EXPECT_EQ(editor.takeViz(), c.onSuspend);
        dispatch(*wrapper, effMainsChanged, 0, 0);
        EXPECT_EQ(editor.takeViz(), Texts{});

        // A new rate and a narrower arrangement reach the editor at the next
        // resume; zero, negative and NaN rates do not.
        VstSpeakerArrangement in{};
        VstSpeakerArrangement out{};
        in.numChannels = 2;
        out.numChannels = 2;
        // The input arrangement goes in as an integer in the value argument, the output
        // arrangement as the pointer. The instance is suspended at this point.
        ASSERT_EQ(dispatch(*wrapper, effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 1);
        resume(*wrapper, 96000.0f);
        EXPECT_EQ(editor.client->sampleRate(), 96000.0);
        EXPECT_EQ(editor.client->inputChannelCount(), 2);
        EXPECT_EQ(editor.client->outputChannelCount(), 2);
        for (float wrong : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN()}) {
            // Suspends first so that the following resume is a real one; a resume while already
            // running would start nothing and prove nothing about the rate.
            dispatch(*wrapper, effMainsChanged, 0, 0);
            resume(*wrapper, wrong);
            // The last good rate stays in force for all three bad ones.
            EXPECT_EQ(editor.client->sampleRate(), 96000.0) << wrong;
        }
    }
}

TEST(WrapperBridgesTest, ProgramChangesAskTheHostForADisplayUpdateOnlyOnceStarted)
{
    // Cleared before the instance is made, so the check below covers everything asked during
    // initialisation.
    CRecordingHost::instance().clear();
    auto wrapper = makeInstance();
    ASSERT_TRUE(wrapper);
    AEffect* effect = wrapper->getAeffect();
    // Initialisation activates the initial program: the host hears nothing.
    EXPECT_TRUE(CRecordingHost::instance().calls(effect, audioMasterUpdateDisplay).empty());

    // A writable array, because the dispatcher takes a non-const pointer.
    char name[] = "Mine";
    struct Case
    {
        const char* what;
        int32_t opcode;
        intptr_t value;
        void* ptr;
    };
    const Case cases[] = {
        {"program switch", effSetProgram, 1, nullptr},
        {"program rename", effSetProgramName, 0, name},
        {"switch back", effSetProgram, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, an update asked for by an earlier case would satisfy the check for this
        // one.
        CRecordingHost::instance().clear();
        dispatch(*wrapper, c.opcode, 0, c.value, c.ptr);
        EXPECT_FALSE(CRecordingHost::instance().calls(effect, audioMasterUpdateDisplay).empty());
    }
    // The last case went back to program 0, so this shows that the switches took effect as well as
    // being announced.
    EXPECT_EQ(wrapper->getProgram(), 0);
}

TEST(WrapperBridgesTest, HostEditBracketsNameTheHostParameterOfTheElement)
{
    auto wrapper = makeInstance();
    ASSERT_TRUE(wrapper);
    AEffect* effect = wrapper->getAeffect();
    CAudioExtParamList* list = wrapper->extParamList();
    // More than two entries make the first, the second and the last three different ones.
    ASSERT_GT(list->count(), 2);
    for (int32_t i : {0, 1, list->count() - 1}) {
        SCOPED_TRACE(i);
        const CAudioExtParam* item = list->entry(i);
        ASSERT_TRUE(item);
        CRecordingHost::instance().clear();
        wrapper->beginParamEdit(item->param(), item->group(), item->elementIndex());
        wrapper->endParamEdit(item->param(), item->group(), item->elementIndex());
        const auto begins = CRecordingHost::instance().calls(effect, audioMasterBeginEdit);
        const auto ends = CRecordingHost::instance().calls(effect, audioMasterEndEdit);
        ASSERT_EQ(begins.size(), 1u);
        ASSERT_EQ(ends.size(), 1u);
        // The later of two host parameters naming one element wins.
        const int32_t index = wrapper->hostIndexOf(item->param(), item->elementIndex(), item->group());
        EXPECT_EQ(begins[0].index, index);
        EXPECT_EQ(ends[0].index, index);
    }
    // An element no host parameter names, and a parameter none names.
    CRecordingHost::instance().clear();
    // The begin call tries the unnamed element and the end call the unnamed parameter; neither may
    // reach the host.
    wrapper->beginParamEdit(list->entry(0)->param(), list->entry(0)->group(), 200);
    wrapper->endParamEdit(CWrapperMainParams::find(*wrapper, "io-params.in-channel-names"), 0, 0);
    EXPECT_TRUE(CRecordingHost::instance().calls(effect, audioMasterBeginEdit).empty());
    EXPECT_TRUE(CRecordingHost::instance().calls(effect, audioMasterEndEdit).empty());
}

// An arrangement with room for more speakers than the declared eight.
struct Arrangement
{
    VstSpeakerArrangement head;
    // Lies directly behind the declared speakers, giving 8 + 32 = 40 entries in all, the most
    // names arrangementOf can take.
    VstSpeakerProperties more[32];
};

std::unique_ptr<Arrangement> arrangementOf(const Texts& names)
{
    auto a = std::make_unique<Arrangement>();
    // Zeroing also supplies the terminator of every name shorter than its field.
    std::memset(a.get(), 0, sizeof(Arrangement));
    a->head.type = kSpeakerArrUserDefined;
    a->head.numChannels = int32_t(names.size());
    // Computed from the start of the whole block and not from the declared array, so that entries
    // past the eighth run on into the extra room.
    auto* speakers =
        reinterpret_cast<VstSpeakerProperties*>(reinterpret_cast<char*>(a.get()) + kVstSpeakerArrangementHeader);
    for (size_t i = 0; i < names.size(); ++i) {
        // A name of the whole field is left unterminated, as some hosts do,
        // with bytes right behind it.
        std::memcpy(speakers[i].name, names[i].data(), std::min(names[i].size(), sizeof speakers[i].name));
        // No byte of this is zero, so a reader that runs past an unterminated name picks up extra
        // characters and the label no longer matches.
        speakers[i].type = 0x41414141;
    }
    return a;
}

// True only when the dispatcher answers 1. Both blocks live until the call has returned.
bool setArrangement(CTestWrapper& wrapper, const Texts& in, const Texts& out)
{
    auto inputs = arrangementOf(in);
    auto outputs = arrangementOf(out);
    return dispatch(wrapper, effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&inputs->head), &outputs->head) ==
           1;
}

TEST(WrapperBridgesTest, ChannelLabelsFollowTheHostsSpeakerNames)
{
    auto wrapper = makeInstance();
    ASSERT_TRUE(wrapper);
    Texts numbered;
    for (int32_t i = 1; i <= 16; ++i)
        numbered.push_back("IN" + std::to_string(i));
    EXPECT_EQ(textsOf(wrapper->channelLabels()), numbered);

    // Exactly as long as the name field, so arrangementOf leaves it without a terminator.
    const std::string full(kVstMaxNameLen, 'x');
    struct Case
    {
        Texts in;
        Texts out;
        bool accepted;
        Texts labels;
    };
    // All cases run on one instance, so their order matters. The labels follow the inputs alone:
    // two inputs with the single output "Out" still give two labels.
    const Case cases[] = {
        {{"L", "R"}, {"L", "R"}, true, {"L", "R"}},
        {{"Kick", full}, {"Out"}, true, {"Kick", full}},
        // Refused: the labels stay those of the last accepted arrangement.
        {{"A", "B"}, {"A", "B", "C"}, false, {"Kick", full}},
        {{"Mono"}, {"Mono"}, true, {"Mono"}},
        // No channels at all is no arrangement an instance can run.
        {{}, {}, false, {"Mono"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.size());
        EXPECT_EQ(setArrangement(*wrapper, c.in, c.out), c.accepted);
        EXPECT_EQ(textsOf(wrapper->channelLabels()), c.labels);
    }
}

// Counts the undo entries by their title over the whole history, whatever the current position is,
// so other kinds of step do not disturb the result.
int32_t importSteps(CTestWrapper& wrapper)
{
    CPtrArray<CString> history;
    uint32_t position = 0;
    static_cast<CAudioParamUndo*>(wrapper.interfaceBase())->getHistory(history, position);
    int32_t count = 0;
    for (int32_t i = 0; i < history.count(); ++i)
        count += narrowed(*history[i]) == "Channel label import" ? 1 : 0;
    return count;
}

Texts channelNames(CTestWrapper& wrapper, int32_t count)
{
    CAudioParam* param = CWrapperMainParams::find(wrapper, "io-params.in-channel-names");
    // Held over the whole loop, so the names come from one state of the parameter.
    CCriticalSectionLock hold(param->lock());
    Texts names;
    for (int32_t i = 0; i < count; ++i)
        names.push_back(narrowed(param->getStringValue(0, i)));
    return names;
}

TEST(WrapperBridgesTest, ImportedLabelsBecomeTheChannelNamesAsOneUndoStepWhenTheyDiffer)
{
    struct Case
    {
        Texts speakers;
        int32_t steps;
        Texts names;
    };
    // Two speakers name only the first two channels; the third keeps its default "IN3" in both
    // cases.
    const Case cases[] = {
        // The definitions' own first names: nothing to import.
        {{"L", "R"}, 0, {"L", "R", "IN3"}},
        {{"Kick", "Snare"}, 1, {"Kick", "Snare", "IN3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speakers.size());
        auto wrapper = makeInstance();
        ASSERT_TRUE(wrapper);
        ASSERT_TRUE(setArrangement(*wrapper, c.speakers, c.speakers));
        // Setting the arrangement changes only the labels; this call is what carries them into the
        // parameter.
        wrapper->importChannelLabels();
        EXPECT_EQ(importSteps(*wrapper), c.steps);
        EXPECT_EQ(channelNames(*wrapper, 3), c.names);
        // The same labels again add no step.
        wrapper->importChannelLabels();
        EXPECT_EQ(importSteps(*wrapper), c.steps);
    }
    // Without an arrangement every input is numbered, and all of them differ
    // from the definitions' names.
    auto wrapper = makeInstance();
    ASSERT_TRUE(wrapper);
    // The labels here are IN1 to IN16. IN1 and IN2 differ from the default names L and R, so one
    // step is added, and it covers all the channels.
    wrapper->importChannelLabels();
    EXPECT_EQ(importSteps(*wrapper), 1);
    EXPECT_EQ(channelNames(*wrapper, 3), (Texts{"IN1", "IN2", "IN3"}));
}

TEST(WrapperBridgesTest, GlobalSettingsReachEveryInstanceAndLaterOnesWithoutEcho)
{
    struct Case
    {
        const char* param;
        bool vendorWide;
        const char* item;
        double value;
        double defaultValue;
    };
    // The parameter and its stored item can have different names: "meter-rmstime" is kept under
    // "integration-time". The flag picks the global store over the local one.
    const Case cases[] = {
        {"lp-oversampling-enable", false, "lp-oversampling-enable", 1.0, 0.0},
        // Times in seconds (the definitions give milliseconds).
        {"meter-rmstime", false, "integration-time", 0.5, 0.3},
        {"meter-releasetime", false, "release-time", 2.0, 1.0},
        {"meter-peaktime", false, "peak-level-hold-time", 0.0, 1.0},
        {"denorm-enable", true, "denorm-enable", 0.0, 1.0},
    };
    // Both instances exist before any change, so the second can get the new value only by being
    // told of it while running.
    auto first = makeInstance();
    auto second = makeInstance();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->globalParamCount(), 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        // The casts give both branches the common base type that the conditional needs.
        CApplicationData& store = c.vendorWide ? static_cast<CApplicationData&>(CGlobalData::instance())
                                               : static_cast<CApplicationData&>(CLocalData::instance());
        EXPECT_EQ(CWrapperMainParams::first(*first, c.param), c.defaultValue);
        // Attached before the change and made anew for each case, so the count starts at 0 and
        // covers this item only.
        CItemWatch watch(store, c.item);
        CWrapperMainParams::setFirst(*first, c.param, c.value);
        // Written once: the second instance takes the value and writes
        // nothing back.
        EXPECT_EQ(watch.count, 1);
        EXPECT_FALSE(storedText(store, c.item).empty());
        EXPECT_EQ(CWrapperMainParams::first(*second, c.param), c.value);
        // Made after the change, so it has to pick the value up from the store while it
        // initialises.
        auto later = makeInstance();
        ASSERT_TRUE(later);
        EXPECT_EQ(CWrapperMainParams::first(*later, c.param), c.value);
        // And back, from the later instance this time.
        CWrapperMainParams::setFirst(*later, c.param, c.defaultValue);
        // One write for each of the two changes; the count also shows that making the later
        // instance wrote nothing.
        EXPECT_EQ(watch.count, 2);
        EXPECT_EQ(CWrapperMainParams::first(*first, c.param), c.defaultValue);
        EXPECT_EQ(CWrapperMainParams::first(*second, c.param), c.defaultValue);
    }
}

TEST(WrapperBridgesTest, AStoredTextTheConverterRefusesLeavesTheValueAsItWas)
{
    auto running = makeInstance();
    ASSERT_TRUE(running);
    // Different from the default 0.3, so a value that was kept can be told from one that was
    // reset.
    CWrapperMainParams::setFirst(*running, "meter-rmstime", 0.7);
    for (const char* text : {"no time", "On", "1.2.3"}) {
        SCOPED_TRACE(text);
        storeText(CLocalData::instance(), "integration-time", text);
        EXPECT_EQ(CWrapperMainParams::first(*running, "meter-rmstime"), 0.7);
        auto later = makeInstance();
        ASSERT_TRUE(later);
        // A new instance has no earlier value to keep, so it stays at the definitions' default and
        // not at the 0.7 of the running one.
        EXPECT_EQ(CWrapperMainParams::first(*later, "meter-rmstime"), 0.3);
    }
    // Besides resetting the value, this replaces the unreadable text in the store, which instances
    // of later tests would otherwise meet.
    CWrapperMainParams::setFirst(*running, "meter-rmstime", 0.3);
}

// Sets elements 0 and 1 of group 0.
void setPair(CAudioParam* param, double first, double second)
{
    const double values[2] = {first, second};
    CAudioParamChange change;
    {
        // Guards only the copy of the layout and is released before setValues.
        CCriticalSectionLock hold(param->lock());
        change.layout = param->info().layout();
    }
    change.elementCount = 2;
    change.values = values;
    change.source = &change;
    param->setValues(change, nullptr, CAudioParamChangeContext());
}

TEST(WrapperBridgesTest, TheWindowSizeFollowsItsParameterAtTheInterfaceScale)
{
    CProjectSetting resizing("use-window-resizing", "true");
    // In force only while the instance is made, which shows below that the initial size was fixed
    // then: 800 x 480 at 1.25 gives 1000 x 600.
    setUiScaleForTests(1.25);
    auto wrapper = makeInstance();
    // Put back before the ASSERT, which would leave the test and keep the scale for those that
    // follow.
    setUiScaleForTests(1.0);
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->windowWidth(), 1000);
    EXPECT_EQ(wrapper->windowHeight(), 600);
    // Not described: the size stays.
    EXPECT_EQ(wrapper->syncWindowSizeForTest(), 0);

    // Describes the parameter by hand: one number per element, limits 100 to 4000, and two
    // defaults, which give it a width and a height. The limits and defaults are texts, set after
    // the converter names are parsed.
    CAudioParamInfo info;
    info.layout().elementSize = 1;
    info.setParamName(CString("main-window-size"));
    info.converterNames().add(new CString("shared::audio.paramcvt.real"));
    ASSERT_EQ(info.parseConverterNames(), nullptr);
    ASSERT_EQ(info.convertMinMaxValues(CString("100"), CString("4000")), nullptr);
    ASSERT_EQ(info.parseDefValues(CString("800,480")), nullptr);
    CAudioParam* size = CWrapperMainParams::find(*wrapper, "main-window-size");
    size->setInfo(info, nullptr, CAudioParamChangeContext());

    struct Case
    {
        double width, height;
        std::vector<std::pair<int32_t, int32_t>> asked;
    };
    setUiScaleForTests(1.25);
    // Worked at 1.25: 600 x 400 gives 750 x 500. 602 x 402 gives 752.5 x 502.5, which becomes 753
    // x 503; rounding halves to even would give 752 x 502.
    const Case cases[] = {
        {600.0, 400.0, {{750, 500}}},
        // The same size again asks nothing.
        {600.0, 400.0, {}},
        // Halves away from zero.
        {602.0, 402.0, {{753, 503}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Drops whatever was asked before, so the comparison holds only what this one change
        // caused.
        wrapper->sizes.clear();
        setPair(size, c.width, c.height);
        EXPECT_EQ(wrapper->sizes, c.asked);
    }
    EXPECT_EQ(wrapper->windowWidth(), 753);
    EXPECT_EQ(wrapper->windowHeight(), 503);
    setUiScaleForTests(1.0);
}

// The editor's end of one parameter: keeps the description, so that a test
// can write the parameter as the editor writes it.
class CDescribedParam : public CParamInterfaceParamListener
{
public:
    ZYN_MUST_CHECK CError* paramInfo(CInputStream& in) override { return info.load(in); }
    // The values are ignored; the test reads them back through the instance.
    void paramValues(const CAudioParamChange&) override {}

    CAudioParamInfo info;
};

// Index 1 asks for the current program, 0 for the whole bank. The dispatcher stores a pointer to
// its data and returns the size; the bytes are copied so that the result does not depend on the
// instance's buffer. Without data the result is empty.
std::vector<uint8_t> chunkOf(CTestWrapper& wrapper, bool program)
{
    void* data = nullptr;
    const intptr_t size = dispatch(wrapper, effGetChunk, program ? 1 : 0, 0, &data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

// A program change or a chunk is the host's own request: it hears of the
// new values by the display update and reads them, but is not told of them
// as if a user had moved the controls, which a host writing automation would
// record. An edit in the editor is the user's and still reaches the host.
TEST(WrapperBridgesTest, LoadsTheHostAsksForAreNotReportedAsAutomationButEditorEditsAre)
{
    auto wrapper = makeInstance();
    ASSERT_TRUE(wrapper);
    resume(*wrapper, 48000.0f);
    AEffect* effect = wrapper->getAeffect();
    CRecordingHost& host = CRecordingHost::instance();
    const int32_t band = 1;
    const int32_t output = 17;
    // The state every load brings: program 1 holds it, and the chunks.
    dispatch(*wrapper, effSetProgram, 0, 1);
    wrapper->setParameter(band, 0.8f);
    wrapper->setParameter(output, 0.3f);
    std::vector<uint8_t> program = chunkOf(*wrapper, true);
    std::vector<uint8_t> bank = chunkOf(*wrapper, false);
    // Goes to program 0 before changing anything, so that program 1 keeps 0.8 and 0.3. The values
    // 0.2 and 0.6 differ from those, so finding 0.8 and 0.3 afterwards proves that the load
    // worked.
    auto startOver = [&] {
        dispatch(*wrapper, effSetProgram, 0, 0);
        wrapper->setParameter(band, 0.2f);
        wrapper->setParameter(output, 0.6f);
    };
    const struct
    {
        const char* what;
        std::function<intptr_t()> load;
    } loads[] = {
        {"program change", [&] { return dispatch(*wrapper, effSetProgram, 0, 1); }},
        {"program chunk", [&] { return dispatch(*wrapper, effSetChunk, 1, intptr_t(program.size()), program.data()); }},
        {"bank chunk", [&] { return dispatch(*wrapper, effSetChunk, 0, intptr_t(bank.size()), bank.data()); }},
    };
    for (const auto& c : loads) {
        SCOPED_TRACE(c.what);
        startOver();
        // Comes after startOver, whose own program switch and parameter changes must not be
        // counted.
        host.clear();
        c.load();
        EXPECT_EQ(host.calls(effect, audioMasterAutomate).size(), 0u);
        EXPECT_FALSE(host.calls(effect, audioMasterUpdateDisplay).empty());
        EXPECT_NEAR(wrapper->getParameter(band), 0.8f, 1e-4);
        EXPECT_NEAR(wrapper->getParameter(output), 0.3f, 1e-4);
    }

    // Brings the band back to 0.2, the value the last check compares with.
    startOver();
    CTestEditor editor(*wrapper);
    ASSERT_TRUE(editor.client);
    const CAudioExtParam* item = wrapper->extParamList()->entry(band);
    CDescribedParam described;
    const uint32_t id = editor.client->listenParam(item->param()->name(), &described);
    // Nothing is pumped in between, so the description has to arrive before listenParam returns;
    // the edit below needs its layout.
    ASSERT_TRUE(described.info.isValid());
    // Given in the parameter's own units and not on the host's 0 to 1 scale, which is why the end
    // of the test only checks that the host value has moved.
    const double value = 2.0;
    CAudioParamChange edit;
    edit.layout = described.info.layout();
    edit.group = item->group();
    edit.firstElement = item->elementIndex();
    edit.elementCount = 1;
    edit.values = &value;
    host.clear();
    editor.client->changeParam(id, edit, CParamInterfaceIds::kNone);
    const std::vector<test::CHostCall> automated = host.calls(effect, audioMasterAutomate);
    // One edit gives exactly one report, under the host index of the entry the edit was aimed at.
    ASSERT_EQ(automated.size(), 1u);
    EXPECT_EQ(automated[0].index, band);
    EXPECT_NE(wrapper->getParameter(band), 0.2f);
}

} // namespace
} // namespace zyn
