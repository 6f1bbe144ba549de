// What any host sees of an instance, checked the way a host drives it. The
// same checks run against the plug-in and against the test host's gain
// fixture.

#include "Platform/CDesktop.h"
#include "Platform/CFloatControl.h"
#include "Tools/host/CHost.h"
#include "Tools/host/CHostChannels.h"
#include "Tools/host/CHostModule.h"
#include "Tools/host/CHostPlugin.h"

#include "Tests/Host/CStartedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zyn {
namespace {

// One module to check. The name becomes the suffix of the test names, so it must be unique and
// hold nothing but letters, digits and underscores.
struct SCheckedModule
{
    const char* name;
    const char* path;
};

const SCheckedModule kCheckedModules[] = {
    {"plugin", ZYN_PLUGIN_PATH},
    {"gainFixture", ZYN_GAIN_PLUGIN_PATH},
};

// Gives each test its own host, loaded module and running instance. Tests reach the instance
// through CHostPlugin and look at flags and raw fields through m_record.
class HostChecksTest : public ::testing::TestWithParam<SCheckedModule>
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_module.open(GetParam().path, error)) << error;
        m_plugin = create(error);
        ASSERT_TRUE(m_plugin) << error;
        m_record = m_plugin->effect();
    }
    void TearDown() override
    {
        m_fresh.reset();
        m_plugin.reset();
    }

    // A created instance, prepared as hosts do: rate, block size,
    // precision, then running.
    std::unique_ptr<CHostPlugin> create(std::string& error, int32_t precision = kVstProcessPrecision32)
    {
        return CStartedPlugin::start(m_host, m_module, error, precision);
    }

    std::vector<float> parameters(CHostPlugin& plugin)
    {
        std::vector<float> values;
        for (int32_t i = 0; i < plugin.numParams(); ++i)
            values.push_back(plugin.getParameter(i));
        return values;
    }

    template <typename T>
    void processChecked(int32_t frames, bool dropChannels);

    // Members are destroyed in reverse order, so the order here matters: instances must go before
    // the module that holds their code and before the host they call.
    CHost m_host;
    CHostModule m_module;
    std::unique_ptr<CHostPlugin> m_plugin;
    // The second instance of the chunk test, which receives the state saved from the first.
    std::unique_ptr<CHostPlugin> m_fresh;
    // Borrowed from m_plugin and valid no longer than that instance.
    AEffect* m_record = nullptr;
};

// Judges how the buffer was used, not what the text says, so it also serves for answers that must
// be empty.
void expectHostText(const CHostPlugin::SText& text, const std::string& what)
{
    EXPECT_TRUE(text.terminated) << what << " has no terminator within its buffer";
    EXPECT_FALSE(text.overran) << what << " was written past its buffer";
}

TEST_P(HostChecksTest, IdentityTextsStayWithinTheirBuffers)
{
    EXPECT_EQ(m_record->magic, kEffectMagic);
    EXPECT_NE(m_record->uniqueID, 0);
    EXPECT_EQ(m_plugin->dispatch(effGetVstVersion), kVstVersion);
    EXPECT_TRUE(m_record->flags & effFlagsCanReplacing);
    // Double precision is optional, but an instance that announces it must also supply the
    // function.
    if (m_record->flags & effFlagsCanDoubleReplacing) {
        EXPECT_NE(m_record->processDoubleReplacing, nullptr);
    }
    EXPECT_GT(m_plugin->dispatch(effGetVendorVersion), 0);
    const intptr_t category = m_plugin->dispatch(effGetPlugCategory);
    EXPECT_GE(category, kPlugCategUnknown);
    EXPECT_LT(category, kPlugCategMaxCount);
    // Each text has its own limit, and getText is given exactly that size so that a longer answer
    // shows as an overrun.
    struct SQuery
    {
        int32_t opcode;
        size_t size;
        const char* what;
    };
    for (const SQuery& query : {SQuery{effGetEffectName, kVstMaxEffectNameLen, "effect name"},
                                SQuery{effGetVendorString, kVstMaxVendorStrLen, "vendor"},
                                SQuery{effGetProductString, kVstMaxProductStrLen, "product"}}) {
        const CHostPlugin::SText text = m_plugin->getText(query.opcode, 0, query.size);
        expectHostText(text, query.what);
        EXPECT_EQ(text.result, 1) << query.what;
        EXPECT_FALSE(text.text.empty()) << query.what;
    }
}

TEST_P(HostChecksTest, ParameterTextsAndValuesStayWithinTheirLimits)
{
    ASSERT_GT(m_plugin->numParams(), 0);
    std::set<std::string> names;
    for (int32_t i = 0; i < m_plugin->numParams(); ++i) {
        const std::string what = "parameter " + std::to_string(i);
        const CHostPlugin::SText name = m_plugin->getText(effGetParamName, i, kVstMaxParamStrLen);
        expectHostText(name, what + " name");
        expectHostText(m_plugin->getText(effGetParamLabel, i, kVstMaxParamStrLen), what + " label");
        expectHostText(m_plugin->getText(effGetParamDisplay, i, kVstMaxParamStrLen), what + " display");
        EXPECT_FALSE(name.text.empty()) << what;
        // The render tool and hosts' automation lists find parameters by name.
        EXPECT_TRUE(names.insert(name.text).second) << what << " repeats the name " << name.text;
        const float value = m_plugin->getParameter(i);
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << what << ": " << value;
        // Both ends of every parameter are taken and read back exactly.
        for (float end : {0.0f, 1.0f}) {
            // 0 and 1 are exact as floats and valid for switches as well as for continuous
            // parameters, so equality without a tolerance is fair here.
            m_plugin->setParameter(i, end);
            EXPECT_EQ(m_plugin->getParameter(i), end) << what;
        }
    }
    // Outside the list: empty texts and 0, nothing written past the buffers.
    for (int32_t index : {-1, m_plugin->numParams()}) {
        // -1 and numParams() are the nearest indices on either side of the valid range. The last
        // call of the pass also writes to such an index, which must do no harm.
        const CHostPlugin::SText name = m_plugin->getText(effGetParamName, index, kVstMaxParamStrLen);
        expectHostText(name, "name outside the list");
        EXPECT_EQ(name.text, "");
        EXPECT_EQ(m_plugin->getParameter(index), 0.0f);
        m_plugin->setParameter(index, 0.5f);
    }
    // What no host should send leaves every value inside 0..1.
    for (float wrong : {std::numeric_limits<float>::quiet_NaN(), 2.0f, -1.0f,
                        std::numeric_limits<float>::infinity()}) {
        m_plugin->setParameter(0, wrong);
        const float value = m_plugin->getParameter(0);
        // NaN fails both comparisons, so an instance that stored it would fail here rather than
        // slip through.
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << "after " << wrong << ": " << value;
    }
}

TEST_P(HostChecksTest, ProgramsHaveNamesWithinTheirBuffersAndCanBeSelected)
{
    ASSERT_GT(m_plugin->numPrograms(), 0);
    for (int32_t i = 0; i < m_plugin->numPrograms(); ++i) {
        const std::string what = "program " + std::to_string(i);
        const CHostPlugin::SText indexed = m_plugin->getText(effGetProgramNameIndexed, i, kVstMaxProgNameLen, -1);
        expectHostText(indexed, what);
        EXPECT_EQ(indexed.result, 1) << what;
        m_plugin->dispatch(effSetProgram, 0, i);
        EXPECT_EQ(m_plugin->dispatch(effGetProgram), i) << what;
        const CHostPlugin::SText current = m_plugin->getText(effGetProgramName, 0, kVstMaxProgNameLen);
        expectHostText(current, what);
        // The name found by index and the name of the selected program must agree, or a host's
        // list and its display would differ.
        EXPECT_EQ(current.text, indexed.text) << what;
    }
    // No name for a program that does not exist.
    for (int32_t index : {-1, m_plugin->numPrograms()}) {
        const CHostPlugin::SText missing = m_plugin->getText(effGetProgramNameIndexed, index, kVstMaxProgNameLen, -1);
        EXPECT_EQ(missing.result, 0) << index;
        expectHostText(missing, "program outside the list");
    }
    // The loop above left the last program selected. Neither of the two invalid selections may
    // move away from it.
    const intptr_t before = m_plugin->dispatch(effGetProgram);
    m_plugin->dispatch(effSetProgram, 0, -1);
    m_plugin->dispatch(effSetProgram, 0, m_plugin->numPrograms());
    EXPECT_EQ(m_plugin->dispatch(effGetProgram), before);
}

// Sends one block of repeatable noise through m_plugin and asserts that the output is finite. With
// dropChannels the first input and the last output are taken away, and the check then leaves that
// output out. A failed assertion ends this helper, not the test that called it.
template <typename T>
void HostChecksTest::processChecked(int32_t frames, bool dropChannels)
{
    CHostChannels<T> inputs(m_plugin->numInputs(), frames);
    CHostChannels<T> outputs(m_plugin->numOutputs(), frames);
    // The seed depends only on the block length, so a failing block can be repeated exactly.
    uint32_t seed = 12345u + uint32_t(frames);
    for (int32_t c = 0; c < inputs.channels(); ++c)
        for (int32_t i = 0; i < frames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The shift drops the low bits, which repeat quickly in a generator of this kind, and
            // leaves 24 bits. Subtracting 2^23 and dividing by 2^25 gives -0.25 to just under
            // 0.25.
            inputs.channel(c)[i] = T(int32_t(seed >> 8) - (1 << 23)) / T(1 << 25);
        }
    outputs.fill(T(7));
    if (dropChannels) {
        inputs.dropChannel(0);
        outputs.dropChannel(outputs.channels() - 1);
    }
    m_plugin->process(inputs.pointers(), outputs.pointers(), frames);
    for (int32_t c = 0; c < outputs.channels() - (dropChannels ? 1 : 0); ++c)
        for (int32_t i = 0; i < frames; ++i)
            ASSERT_TRUE(std::isfinite(double(outputs.channel(c)[i])))
                << "channel " << c << ", frame " << i << " of a block of " << frames;
}

TEST_P(HostChecksTest, ProcessesOddAndLongBlocksAndMissingChannelsInBothPrecisions)
{
    // The floating-point control word as the host has it. Processing may change it for its own
    // arithmetic but must give it back, which the last check of the test compares.
    const uint32_t hostWord = CFloatControl::get();
    // The lengths include a single frame, odd counts and both neighbours of 512, where code that
    // splits a block into fixed pieces would go wrong at the edges.
    const int32_t blocks[] = {1, 7, 64, 511, 512, 513, 1000, 4096};
    for (int32_t frames : blocks) {
        SCOPED_TRACE(frames);
        processChecked<float>(frames, false);
        processChecked<float>(frames, true);
    }
    if (m_record->flags & effFlagsCanDoubleReplacing) {
        // The precision is changed between a suspend and a resume, never while the instance runs.
        m_plugin->suspend();
        ASSERT_TRUE(m_plugin->setProcessPrecision(kVstProcessPrecision64));
        m_plugin->resume();
        for (int32_t frames : blocks) {
            SCOPED_TRACE(frames);
            processChecked<double>(frames, false);
            processChecked<double>(frames, true);
        }
    }
    EXPECT_EQ(CFloatControl::get(), hostWord);
}

TEST_P(HostChecksTest, ProcessCallsWithoutFramesLeaveTheOutputsAlone)
{
    CHostChannels<float> inputs(m_plugin->numInputs(), 64);
    CHostChannels<float> outputs(m_plugin->numOutputs(), 64);
    // 7 marks the buffers. The calls that follow have no output array, no frames and a negative
    // count, and the mark must survive all three.
    outputs.fill(7.0f);
    m_plugin->process(inputs.pointers(), static_cast<float**>(nullptr), 64);
    m_plugin->process(inputs.pointers(), outputs.pointers(), 0);
    m_plugin->process(inputs.pointers(), outputs.pointers(), -64);
    for (int32_t c = 0; c < outputs.channels(); ++c)
        for (int32_t i = 0; i < 64; ++i)
            ASSERT_EQ(outputs.channel(c)[i], 7.0f);
}

TEST_P(HostChecksTest, ProgramAndBankChunksRestoreTheStateInAFreshInstance)
{
    ASSERT_TRUE(m_record->flags & effFlagsProgramChunks);
    // Parameter i gets ((i * 37 + 11) % 100) / 100 in the program pass and 53 in place of 11 in
    // the bank pass: parameter 1 becomes 0.48, then 0.90. Neighbouring parameters differ, so a
    // value restored to the wrong index shows.
    for (bool program : {true, false}) {
        SCOPED_TRACE(program ? "program" : "bank");
        // The first parameter (the plug-in's bypass switch) at the end of its
        // range, which a fresh instance does not start at: a switch holds no
        // value in between.
        for (int32_t i = 0; i < m_plugin->numParams(); ++i)
            m_plugin->setParameter(i, i == 0 ? 1.0f : float((i * 37 + (program ? 11 : 53)) % 100) / 100.0f);
        const std::vector<float> saved = parameters(*m_plugin);
        const std::vector<uint8_t> chunk = m_plugin->getChunk(program);
        ASSERT_FALSE(chunk.empty());
        std::string error;
        // A new instance for each pass, so nothing the program chunk restored can make the bank
        // chunk look right.
        m_fresh = create(error);
        ASSERT_TRUE(m_fresh) << error;
        EXPECT_EQ(m_fresh->setChunk(program, chunk), 1);
        const std::vector<float> restored = parameters(*m_fresh);
        ASSERT_EQ(restored.size(), saved.size());
        for (size_t i = 0; i < saved.size(); ++i) {
            EXPECT_NEAR(restored[i], saved[i], 1e-4) << "parameter " << i;
            // The values may differ by a rounding error, the displayed texts may not: the user
            // must see the same setting after a reload.
            EXPECT_EQ(m_fresh->getText(effGetParamDisplay, int32_t(i), kVstMaxParamStrLen).text,
                      m_plugin->getText(effGetParamDisplay, int32_t(i), kVstMaxParamStrLen).text)
                << "parameter " << i;
        }
    }
}

TEST_P(HostChecksTest, AGarbageChunkIsRefusedAndKeepsTheState)
{
    for (int32_t i = 0; i < m_plugin->numParams(); ++i)
        m_plugin->setParameter(i, 0.3f);
    const std::vector<float> before = parameters(*m_plugin);
    std::vector<uint8_t> garbage(300);
    uint32_t seed = 99;
    for (uint8_t& byte : garbage) {
        seed = seed * 1664525u + 1013904223u;
        // The top eight bits of the state, which vary best. The fixed seed makes the garbage the
        // same on each run.
        byte = uint8_t(seed >> 24);
    }
    std::vector<uint8_t> headerThenGarbage = garbage;
    // Valid chunks of both modules begin with 16 zero bytes, so this variant looks right at the
    // start and has to be refused for what follows.
    std::memset(headerThenGarbage.data(), 0, 16);
    for (const std::vector<uint8_t>& chunk : {garbage, headerThenGarbage}) {
        for (bool program : {true, false}) {
            EXPECT_EQ(m_plugin->setChunk(program, chunk), 0);
            // Compared exactly, not within a tolerance: a refused chunk must not have touched a
            // single value.
            EXPECT_EQ(parameters(*m_plugin), before);
        }
    }
}

TEST_P(HostChecksTest, SuspendAndResumeCyclesKeepALatencyTheHostCanRead)
{
    for (int cycle = 0; cycle < 3; ++cycle) {
        m_plugin->suspend();
        m_plugin->resume();
        EXPECT_GE(m_plugin->latency(), 0);
        processChecked<float>(256, false);
    }
    // A host re-reads the latency after the plug-in reports a change; one
    // that never changes reports none.
    const int32_t latency = m_plugin->latency();
    const int64_t reports = m_host.count(audioMasterIOChanged);
    processChecked<float>(512, false);
    // If a report came during the block the latency may have changed, so the comparison applies
    // only when the count stood still.
    if (m_host.count(audioMasterIOChanged) == reports) {
        EXPECT_EQ(m_plugin->latency(), latency);
    }
}

TEST_P(HostChecksTest, SpeakerArrangementsWithoutBlocksAreRefused)
{
    VstSpeakerArrangement arrangement{};
    arrangement.type = kSpeakerArrStereo;
    arrangement.numChannels = 2;
    // The input arrangement travels in the value and the output arrangement in the pointer. The
    // first call lacks the input, the second the output, the third has negative counts, and the
    // last asks for the arrangements without a place to put them.
    EXPECT_EQ(m_plugin->dispatch(effSetSpeakerArrangement, 0, 0, &arrangement), 0);
    EXPECT_EQ(m_plugin->dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&arrangement), nullptr), 0);
    arrangement.numChannels = -2;
    VstSpeakerArrangement output = arrangement;
    EXPECT_EQ(m_plugin->dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&arrangement), &output), 0);
    EXPECT_EQ(m_plugin->dispatch(effGetSpeakerArrangement, 0, 0, nullptr), 0);
}

// Neither instance offers parameter properties: hosts then take the
// parameter names.
TEST_P(HostChecksTest, ParameterPropertiesAreNotOffered)
{
    // Runs from -1 to numParams() inclusive, so one index on either side of the list is asked too.
    for (int32_t i = -1; i <= m_plugin->numParams(); ++i) {
        SCOPED_TRACE("parameter " + std::to_string(i));
        VstParameterProperties properties;
        std::memset(&properties, 0x55, sizeof properties);
        EXPECT_EQ(m_plugin->dispatch(effGetParameterProperties, i, 0, &properties), 0);
    }
    EXPECT_EQ(m_plugin->dispatch(effGetParameterProperties, 0, 0, nullptr), 0);
}

TEST_P(HostChecksTest, TheEditorRectangleIsThereExactlyWhenAnEditorIsAnnounced)
{
    // The plug-in fills in the address of a rectangle it owns, so the test reads it but does not
    // free it.
    ERect* rect = nullptr;
    const intptr_t answer = m_plugin->dispatch(effEditGetRect, 0, 0, &rect);
    if (m_record->flags & effFlagsHasEditor) {
        EXPECT_EQ(answer, 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_GT(rect->right - rect->left, 0);
        EXPECT_GT(rect->bottom - rect->top, 0);
    } else {
        EXPECT_EQ(answer, 0);
        // Without an editor the open request must be refused as well, although it comes with no
        // window here.
        EXPECT_EQ(m_plugin->dispatch(effEditOpen), 0);
    }
}

// The plug-in's own answers to the host's questions.
class PluginAnswersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_module.open(ZYN_PLUGIN_PATH, error)) << error;
        m_plugin = CStartedPlugin::start(m_host, m_module, error);
        ASSERT_NE(m_plugin, nullptr) << error;
    }

    // Asks for a text and checks its buffer use on the way. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    std::string text(int32_t opcode, int32_t index = 0, size_t size = kVstMaxProgNameLen)
    {
        const CHostPlugin::SText answer = m_plugin->getText(opcode, index, size);
        EXPECT_TRUE(answer.terminated && !answer.overran) << opcode;
        return answer.text;
    }

    CHost m_host;
    CHostModule m_module;
    std::unique_ptr<CHostPlugin> m_plugin;
};

TEST_F(PluginAnswersTest, CapabilityTextsAreAnsweredExactly)
{
    struct SCase
    {
        const char* text;
        intptr_t answer;
    };
    // The match is exact: another case or a trailing space gets 0. The first answer is built from
    // an unsigned number, so a 64-bit intptr_t holds 0xBEEF0000 without a sign extended into the
    // upper half.
    const SCase cases[] = {
        {"hasCockosExtensions", intptr_t(0xBEEF0000u)},
        {"receiveVstMidiEvent", 1},
        {"receiveVstTimeInfo", 1},
        {"receivevsttimeinfo", 0},
        {"receiveVstTimeInfo ", 0},
        {"sendVstEvents", 0},
        {"", 0},
    };
    for (const SCase& test : cases) {
        // Copied into a string because the dispatcher takes a pointer to writable memory.
        std::string text = test.text;
        EXPECT_EQ(m_plugin->dispatch(effCanDo, 0, 0, text.data()), test.answer) << "'" << test.text << "'";
    }
    EXPECT_EQ(m_plugin->dispatch(effCanDo), 0);
}

TEST_F(PluginAnswersTest, VendorSpecificRequestsWithoutTheirDataAnswerNothing)
{
    // The two request codes differ only in the case of their last letter and must not be mixed up.
    const int32_t stCA = vstFourCharCode('s', 't', 'C', 'A');
    const int32_t stCa = vstFourCharCode('s', 't', 'C', 'a');
    // Requests 7 and 27 convert between a value and a text in the buffer passed with them, so
    // without a buffer there is nothing to answer.
    EXPECT_EQ(m_plugin->dispatch(effVendorSpecific, 7, 0, nullptr, 0.5f), 0);
    EXPECT_EQ(m_plugin->dispatch(effVendorSpecific, 27, 0, nullptr), 0);
    EXPECT_EQ(m_plugin->dispatch(effVendorSpecific, stCA, vstFourCharCode('F', 'U', 'I', 'D'), nullptr), 0);
    EXPECT_EQ(m_plugin->dispatch(effVendorSpecific, stCa, vstFourCharCode('W', 'h', 'e', 'e'), nullptr, 1.0f), 0)
        << "no editor to turn the wheel in";
    EXPECT_EQ(m_plugin->dispatch(effVendorSpecific, 12345, 678), 0);
}

TEST_F(PluginAnswersTest, IdentityComesFromTheProjectDefinitions)
{
    EXPECT_EQ(text(effGetEffectName, 0, kVstMaxEffectNameLen), "Brisal BSQ");
    EXPECT_EQ(text(effGetVendorString, 0, kVstMaxVendorStrLen), "Zynthar");
    EXPECT_EQ(text(effGetProductString, 0, kVstMaxProductStrLen), "Zynthar Brisal BSQ");
    // Major version from bit 16, minor from bit 8, then the last part: 1.2.0 gives 0x010200.
    EXPECT_EQ(m_plugin->dispatch(effGetVendorVersion), (1 << 16) | (2 << 8) | 0);
    EXPECT_EQ(m_plugin->effect()->uniqueID, vstFourCharCode('z', 'B', 's', 'Q'));
    EXPECT_EQ(m_plugin->dispatch(effGetPlugCategory), kPlugCategEffect);
    // One bypass switch and two groups of 17: 1 + 2 * 17 = 35. The names checked below stand at
    // the edges of this layout, with 1 and 17 as the ends of the first group and 34 as the end of
    // the second.
    EXPECT_EQ(m_plugin->numParams(), 35);
    EXPECT_EQ(m_plugin->numInputs(), 16);
    EXPECT_EQ(m_plugin->numOutputs(), 16);
    const int32_t flags = m_plugin->effect()->flags;
    EXPECT_TRUE(flags & effFlagsProgramChunks);
    EXPECT_TRUE(flags & effFlagsCanReplacing);
    EXPECT_TRUE(flags & effFlagsCanDoubleReplacing);
    // The editor comes with its document wherever the platform shows windows,
    // and nowhere else.
    EXPECT_EQ((flags & effFlagsHasEditor) != 0, CDesktop::showsWindows());
    EXPECT_EQ(m_plugin->parameterName(0), "Bypass");
    EXPECT_EQ(m_plugin->parameterName(1), "1EQ0");
    EXPECT_EQ(m_plugin->parameterName(17), "1OGain");
    EXPECT_EQ(m_plugin->parameterName(34), "2OGain");
    // The middle of the normalised range of a gain is 0 dB, so the display must read 0.0.
    m_plugin->setParameter(1, 0.5f);
    EXPECT_EQ(text(effGetParamDisplay, 1, kVstMaxParamStrLen), "0.0");
    EXPECT_EQ(text(effGetParamLabel, 1, kVstMaxParamStrLen), "dB");
    EXPECT_EQ(text(effGetParamDisplay, 0, kVstMaxParamStrLen), "Off");
}

TEST_F(PluginAnswersTest, ProgramChangesAskTheHostToUpdateItsDisplay)
{
    // Creation, opening and resuming change no program the host shows.
    EXPECT_EQ(m_host.count(audioMasterUpdateDisplay), 0);
    char name[kVstMaxProgNameLen] = "Mine";
    struct Case
    {
        const char* what;
        int32_t opcode;
        intptr_t value;
        void* ptr;
    };
    // The order matters: the rename acts on the selected program, which the first switch has set
    // to 1. That is why the last check finds the new name at index 1.
    const Case cases[] = {
        {"switch", effSetProgram, 1, nullptr},
        {"rename", effSetProgramName, 0, name},
        {"switch back", effSetProgram, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Counted afresh for each step, so a notice from the step before cannot stand in for a
        // missing one. More than one notice is accepted.
        const int64_t before = m_host.count(audioMasterUpdateDisplay);
        m_plugin->dispatch(c.opcode, 0, c.value, c.ptr);
        EXPECT_GT(m_host.count(audioMasterUpdateDisplay), before) << c.what;
    }
    EXPECT_EQ(text(effGetProgramNameIndexed, 1), "Mine");
}

TEST_F(PluginAnswersTest, OldOrNarrowHostsGetTwoChannels)
{
    struct Case
    {
        intptr_t version;
        const char* product;
        int32_t channels;
    };
    // 2300 still gets 16 channels and 2200 gets two. The product name has to match as a whole and
    // in its case: the longer and the lower-case spelling keep 16.
    const Case cases[] = {
        {kVstVersion, "Test Host", 16},
        {2300, "Test Host", 16},
        {2200, "Test Host", 2},
        {kVstVersion, "Sony ACID Pro", 2},
        {kVstVersion, "Sony ACID Pro 7", 16},
        {kVstVersion, "sony acid pro", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " " + std::to_string(c.version));
        CHost::SSettings settings;
        settings.version = c.version;
        settings.product = c.product;
        // A new host for each row, because the channel count is read straight after create() and
        // so must be settled from what the host answers during creation.
        CHost host(settings);
        CHostPlugin plugin(host);
        std::string error;
        ASSERT_TRUE(plugin.create(m_module, error)) << error;
        EXPECT_EQ(plugin.numInputs(), c.channels);
        EXPECT_EQ(plugin.numOutputs(), c.channels);
    }
}

TEST_F(PluginAnswersTest, VendorSpecificRequestsConvertValuesWithinBounds)
{
    const intptr_t marker = 0xBEEF;
    char buffer[64];
    // Fills the buffer with G before copying the content, so that bytes written behind an answer
    // can be recognised. The content must fit the 64 bytes with its terminator.
    auto reset = [&](const char* content) {
        std::memset(buffer, 'G', sizeof buffer);
        std::strcpy(buffer, content);
    };
    // Value to text: the gain at 0.5 is 0 dB.
    reset("");
    EXPECT_EQ(m_plugin->dispatch(effVendorSpecific, 7, 1, buffer, 0.5f), marker);
    EXPECT_STREQ(buffer, "0.0");
    reset("stale");
    // 35 is the first index past the last parameter. The request is still acknowledged with the
    // marker, but the old text must be emptied so the host does not show it.
    EXPECT_EQ(m_plugin->dispatch(effVendorSpecific, 7, 35, buffer, 0.5f), marker);
    EXPECT_STREQ(buffer, "");
    // Text to value, written back with six decimals and never past them.
    reset("0");
    // The way back: 0 dB is read from the buffer and replaced by the normalised 0.5.
    EXPECT_EQ(m_plugin->dispatch(effVendorSpecific, 27, 1, buffer), marker);
    EXPECT_STREQ(buffer, "0.500000");
    // The answer takes eight characters and a terminator at index 8, so index 9 is the first byte
    // that must still hold the fill.
    EXPECT_EQ(buffer[9], 'G');
    reset("1");
    EXPECT_EQ(m_plugin->dispatch(effVendorSpecific, 27, -1, buffer), marker);
    EXPECT_STREQ(buffer, "");
    // Digits past what 64 bits hold stay at the end of the range they point
    // to, for the bypass switch and a gain alike.
    struct LongText
    {
        int32_t index;
        std::string text;
        const char* normalised;
    };
    // 18 nines still fit a signed 64-bit integer, whose largest value is 9223372036854775807,
    // while 19 nines do not. The rows sit on both sides of that limit, go far past it, and repeat
    // it with a minus sign and with a fraction.
    const LongText longTexts[] = {
        {1, std::string(18, '9'), "1.000000"},         {1, std::string(19, '9'), "1.000000"},
        {1, std::string(60, '9'), "1.000000"},         {1, "-" + std::string(19, '9'), "0.000000"},
        {0, std::string(19, '9'), "1.000000"},         {0, "-" + std::string(19, '9'), "0.000000"},
        {17, std::string(19, '9') + ".5", "1.000000"},
    };
    for (const LongText& t : longTexts) {
        std::vector<char> text(t.text.begin(), t.text.end());
        // The answer overwrites the text, so the copy gets a terminator and room for at least 16
        // bytes; the answer needs nine.
        text.resize(std::max<size_t>(text.size() + 1, 16), 0);
        EXPECT_EQ(m_plugin->dispatch(effVendorSpecific, 27, t.index, text.data()), marker) << t.text;
        EXPECT_STREQ(text.data(), t.normalised) << "parameter " << t.index << ": " << t.text;
    }
    // A host text without a terminator is read only to a bound.
    std::vector<char> unterminated(4096, '5');
    EXPECT_EQ(m_plugin->dispatch(effVendorSpecific, 27, 1, unterminated.data()), marker);
    // The answer is again eight characters long. Index 9 still holds the host's own digit, so
    // nothing was written past the terminator.
    EXPECT_EQ(std::strlen(unterminated.data()), 8u);
    EXPECT_EQ(unterminated[9], '5');
    // The GUID of the project, in the Windows layout.
    uint8_t guid[16];
    std::memset(guid, 0xAA, sizeof guid);
    // This request is answered with 1, unlike the conversions above, which return the marker.
    EXPECT_EQ(m_plugin->dispatch(effVendorSpecific, vstFourCharCode('s', 't', 'C', 'A'),
                                 vstFourCharCode('F', 'U', 'I', 'D'), guid),
              1);
    const uint8_t expected[16] = {0x1D, 0xC3, 0x92, 0x26, 0x2D, 0xE3, 0x83, 0x4F,
                                  0x9F, 0x69, 0x0C, 0x83, 0x57, 0x3B, 0x10, 0x26};
    EXPECT_EQ(std::memcmp(guid, expected, 16), 0);
}

// A user-defined arrangement of channels speakers, with room for more than
// the declared eight; the first speaker is named firstName.
struct SRoomyArrangement
{
    VstSpeakerArrangement head;
    // Speakers after the eighth fall in here. A reader that walks 16 or 17 entries from the head
    // stays inside the allocation, which has 8 + 32 = 40 places.
    VstSpeakerProperties more[32];
};

// The count is stored as given, even when it is negative or larger than the room, so that callers
// can build arrangements that must be refused. Apart from the first name the speakers stay zeroed,
// and that name must fit its field.
std::unique_ptr<SRoomyArrangement> roomyArrangement(int32_t channels, const char* firstName)
{
    auto a = std::make_unique<SRoomyArrangement>();
    std::memset(a.get(), 0, sizeof(SRoomyArrangement));
    a->head.type = kSpeakerArrUserDefined;
    a->head.numChannels = channels;
    std::strcpy(a->head.speakers[0].name, firstName);
    return a;
}

TEST_F(PluginAnswersTest, SpeakerArrangementsFollowTheChannelRules)
{
    struct Case
    {
        int32_t in;
        int32_t out;
        bool accepted;
    };
    // In the accepted rows the outputs never outnumber the inputs and neither count passes 16.
    // Each refused row breaks at least one of these rules: 2 in and 3 out the first, 17 and 17 the
    // second.
    const Case cases[] = {{2, 1, true}, {2, 2, true}, {1, 1, true}, {16, 16, true}, {3, 3, true},
                          {2, 3, false}, {3, 1, true}, {17, 17, false}, {2, 17, false}, {4, 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.in) + " in, " + std::to_string(c.out) + " out");
        auto in = roomyArrangement(c.in, "L");
        auto out = roomyArrangement(c.out, "R");
        EXPECT_EQ(m_plugin->dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in->head), &out->head),
                  c.accepted ? 1 : 0);
        if (!c.accepted)
            continue;
        // The plug-in writes the addresses of its two arrangements here; the place for the input
        // one is passed in the value, that for the output one in the pointer.
        VstSpeakerArrangement* gotIn = nullptr;
        VstSpeakerArrangement* gotOut = nullptr;
        ASSERT_EQ(m_plugin->dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&gotIn), &gotOut), 1);
        ASSERT_TRUE(gotIn && gotOut);
        EXPECT_EQ(gotIn->numChannels, c.in);
        EXPECT_EQ(gotOut->numChannels, c.out);
        // The name shows that the host's speakers were taken over and not just their number.
        EXPECT_STREQ(gotIn->speakers[0].name, "L");
    }
    // The last accepted arrangement (3 in, 1 out) runs at the next resume:
    // one output carries the audio, the host's other buffers are silence,
    // never what they held before.
    m_plugin->suspend();
    m_plugin->resume();
    // The instance still has 16 channels to the host, so all 16 buffers are passed although the
    // arrangement uses three inputs and one output.
    CHostChannels<float> inputs(16, 600);
    CHostChannels<float> outputs(16, 600);
    inputs.fill(0.25f);
    outputs.fill(9.0f);
    m_plugin->process(inputs.pointers(), outputs.pointers(), 600);
    // 9 is the fill from above, far from the 0.25 sent in; finding it would mean that the frame
    // was never written.
    for (int32_t i = 0; i < 600; ++i)
        ASSERT_TRUE(std::isfinite(outputs.channel(0)[i]) && outputs.channel(0)[i] != 9.0f) << i;
    for (int32_t c = 1; c < 16; ++c)
        for (int32_t i = 0; i < 600; ++i)
            ASSERT_EQ(outputs.channel(c)[i], 0.0f) << c << " " << i;
}

// A host may call the process before the first resume or after a suspend.
// The call finds the processing stopped: the outputs are silence, but it is
// still a process call to the host, which hears the latency report a new
// instance owes it (its first resume announces the latency instead) and is
// asked for its time; after the resume the audio comes back.
TEST_F(PluginAnswersTest, ProcessCallsOutsideAResumeGiveSilenceAndStillReportToTheHost)
{
    std::string error;
    // Built by hand, because the start helper would resume the instance and this test needs one
    // that has not been resumed yet.
    CHostPlugin fresh(m_host);
    ASSERT_TRUE(fresh.create(m_module, error)) << error;
    fresh.open();
    fresh.setSampleRate(48000.0f);
    fresh.setBlockSize(512);
    CHostChannels<float> inputs(16, 512);
    CHostChannels<float> outputs(16, 512);
    // Both buffers are refilled for each run. Without the 9 a block that wrote nothing could pass
    // for silence left from the run before.
    const auto run = [&] {
        inputs.fill(0.25f);
        outputs.fill(9.0f);
        fresh.process(inputs.pointers(), outputs.pointers(), 512);
    };
    const auto silent = [&] {
        for (int32_t c = 0; c < 16; ++c)
            for (int32_t i = 0; i < 512; ++i)
                if (outputs.channel(c)[i] != 0.0f)
                    return false;
        return true;
    };
    // Both counts are baselines: m_plugin shares this host and has already called it, and so has
    // the fresh instance while it was created and opened.
    const int64_t reports = m_host.count(audioMasterIOChanged);
    const int64_t asked = m_host.count(audioMasterGetCurrentProcessLevel);
    run();
    EXPECT_TRUE(silent()) << "before the first resume";
    EXPECT_EQ(m_host.count(audioMasterIOChanged), reports + 1);
    EXPECT_GT(m_host.count(audioMasterGetCurrentProcessLevel), asked);
    run();
    EXPECT_EQ(m_host.count(audioMasterIOChanged), reports + 1) << "reported once";
    fresh.resume();
    run();
    EXPECT_FALSE(silent()) << "resumed";
    fresh.suspend();
    // Taken again because the blocks since the first baseline have raised the count.
    const int64_t askedSuspended = m_host.count(audioMasterGetCurrentProcessLevel);
    run();
    EXPECT_TRUE(silent()) << "suspended";
    EXPECT_GT(m_host.count(audioMasterGetCurrentProcessLevel), askedSuspended) << "suspended: the host still followed";
    EXPECT_EQ(m_host.count(audioMasterIOChanged), reports + 1);
    fresh.resume();
    // Two blocks run before the check. The second refills the outputs, so it is the later block
    // that is judged.
    run();
    run();
    EXPECT_FALSE(silent()) << "resumed again";
}

// Every shape the instance cannot run is refused, and the arrangement the
// host set before stays exactly as it was: counts and speaker names.
TEST_F(PluginAnswersTest, ARefusedArrangementLeavesTheLastOneInPlace)
{
    // Asks the instance for its arrangements and compares them with the pair set below. It runs
    // once after the accepted call and again after each refused one, so the row that disturbs the
    // state is the one named in the trace.
    auto kept = [&](const char* what) {
        SCOPED_TRACE(what);
        VstSpeakerArrangement* in = nullptr;
        VstSpeakerArrangement* out = nullptr;
        // Stops the lambda before null pointers are followed; the test itself goes on with the
        // next row.
        ASSERT_EQ(m_plugin->dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 1);
        ASSERT_TRUE(in && out);
        EXPECT_EQ(in->numChannels, 3);
        EXPECT_EQ(out->numChannels, 1);
        EXPECT_STREQ(in->speakers[0].name, "Kept");
        EXPECT_STREQ(out->speakers[0].name, "Out");
    };
    auto in = roomyArrangement(3, "Kept");
    auto out = roomyArrangement(1, "Out");
    ASSERT_EQ(m_plugin->dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in->head), &out->head), 1);
    kept("accepted");

    struct Case
    {
        const char* what;
        bool inNull;
        bool outNull;
        int32_t in;
        int32_t out;
    };
    // INT32_MAX speakers would run far past the 40 places behind each arrangement, and a negative
    // count turns huge when it is converted to an unsigned size. Counts therefore have to be
    // refused before any speaker is read.
    const Case cases[] = {
        {"null input", true, false, 2, 2},
        {"null output", false, true, 2, 2},
        {"both null", true, true, 2, 2},
        {"no channels", false, false, 0, 0},
        {"no input channels", false, false, 0, 2},
        {"no output channels", false, false, 2, 0},
        {"negative input", false, false, -2, 2},
        {"negative output", false, false, 2, -1},
        {"lowest counts", false, false, INT32_MIN, INT32_MIN},
        {"one input more than the instance has", false, false, 17, 2},
        {"one output more than the instance has", false, false, 17, 17},
        {"highest counts", false, false, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        // The refused pair carries other names than the kept one, so even a partial copy would
        // show in the next query.
        auto refusedIn = roomyArrangement(c.in, "New");
        auto refusedOut = roomyArrangement(c.out, "New");
        VstSpeakerArrangement* inArg = c.inNull ? nullptr : &refusedIn->head;
        VstSpeakerArrangement* outArg = c.outNull ? nullptr : &refusedOut->head;
        EXPECT_EQ(m_plugin->dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(inArg), outArg), 0)
            << c.what;
        kept(c.what);
    }
    // And the kept arrangement is what runs: one output carries the audio.
    m_plugin->suspend();
    m_plugin->resume();
    CHostChannels<float> inputs(16, 256);
    CHostChannels<float> outputs(16, 256);
    inputs.fill(0.25f);
    outputs.fill(9.0f);
    m_plugin->process(inputs.pointers(), outputs.pointers(), 256);
    // The last frame of the block tells whether the whole length was written: channel 0 must have
    // lost its fill, and channel 1, unused by the arrangement, must be silent.
    EXPECT_NE(outputs.channel(0)[255], 9.0f);
    EXPECT_EQ(outputs.channel(1)[255], 0.0f);
}

TEST_F(PluginAnswersTest, PrecisionProgramNamesAndHostValuesAreChecked)
{
    // 2 is neither of the two precisions, so it is refused; the two calls after it must still be
    // accepted.
    EXPECT_EQ(m_plugin->dispatch(effSetProcessPrecision, 0, 2), 0);
    EXPECT_EQ(m_plugin->dispatch(effSetProcessPrecision, 0, kVstProcessPrecision64), 1);
    EXPECT_EQ(m_plugin->dispatch(effSetProcessPrecision, 0, kVstProcessPrecision32), 1);

    char name[64] = "Bright";
    m_plugin->dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(text(effGetProgramName), "Bright");
    // The text has 29 characters. The instance keeps the first 23, "A name of thirty charac", and
    // with the terminator they fit the host's buffer.
    std::strcpy(name, "A name of thirty characters..");
    m_plugin->dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(text(effGetProgramName), std::string(name).substr(0, 23));
    EXPECT_EQ(text(effGetProgramNameIndexed, 0), std::string(name).substr(0, 23));
    EXPECT_EQ(m_plugin->getText(effGetProgramNameIndexed, m_plugin->numPrograms(), kVstMaxProgNameLen).result, 0);
    EXPECT_EQ(m_plugin->getText(effGetProgramNameIndexed, -1, kVstMaxProgNameLen).result, 0);

    m_plugin->setParameter(1, 0.25f);
    for (float wrong : {std::numeric_limits<float>::quiet_NaN(), 2.0f, -1.0f}) {
        m_plugin->setParameter(1, wrong);
        const float value = m_plugin->getParameter(1);
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << wrong;
    }
    // 35 is one past the last index. Writing on either side of the list is ignored and reading
    // there gives 0.
    m_plugin->setParameter(-1, 0.5f);
    m_plugin->setParameter(35, 0.5f);
    EXPECT_EQ(m_plugin->getParameter(-1), 0.0f);
    EXPECT_EQ(m_plugin->getParameter(35), 0.0f);
}

TEST_F(PluginAnswersTest, ChunksCarryTheirHeadAndTagAndRefuseWhatDoesNotFit)
{
    const std::vector<uint8_t> preset = m_plugin->getChunk(true);
    const std::vector<uint8_t> bank = m_plugin->getChunk(false);
    // Makes sure that the offsets used below exist; the highest one is byte 24.
    ASSERT_GT(preset.size(), 28u);
    ASSERT_GT(bank.size(), 28u);
    EXPECT_EQ(std::vector<uint8_t>(preset.begin(), preset.begin() + 16), std::vector<uint8_t>(16, 0));
    // The four letters after the zero head tell a program chunk from a bank chunk. The table below
    // relies on this when it offers a preset as a bank.
    EXPECT_EQ(std::string(preset.begin() + 16, preset.begin() + 20), "aprs");
    EXPECT_EQ(std::string(bank.begin() + 16, bank.begin() + 20), "abnk");
    EXPECT_EQ(m_plugin->getChunk(true), preset);

    // The chunk holds 0.75 while the instance goes back to 0.25, so the value after a load tells
    // what happened: 0.75 means that the chunk was taken, 0.25 that nothing changed.
    m_plugin->setParameter(1, 0.75f);
    const std::vector<uint8_t> changed = m_plugin->getChunk(true);
    m_plugin->setParameter(1, 0.25f);
    std::vector<uint8_t> checksum = changed;
    // One flipped bit is enough for a refusal. The byte lies behind the head, the tag and four
    // more bytes: 16 + 4 + 4 = 24.
    checksum[24] ^= 0x01;
    std::vector<uint8_t> anyHead = changed;
    // The opposite case: the 16 head bytes are not judged when loading, so a chunk with other
    // contents there still loads.
    std::fill(anyHead.begin(), anyHead.begin() + 16, 0x5A);
    struct Case
    {
        const char* name;
        bool program;
        std::vector<uint8_t> bytes;
        intptr_t answer;
        float after;
    };
    const std::vector<Case> cases = {
        // No bytes at all come as a null pointer: a host with nothing
        // stored, which is taken and changes nothing.
        {"empty", true, {}, 1, 0.25f},
        {"empty, bank", false, {}, 1, 0.25f},
        // Cut inside or right after the head: no record to load, refused
        // like any other unreadable chunk.
        {"one byte", true, std::vector<uint8_t>(1, 0), 0, 0.25f},
        {"head only", true, std::vector<uint8_t>(16, 0), 0, 0.25f},
        {"head only, bank", false, std::vector<uint8_t>(16, 0), 0, 0.25f},
        {"head and tag", true, std::vector<uint8_t>(changed.begin(), changed.begin() + 20), 0, 0.25f},
        {"no complete record", true, std::vector<uint8_t>(17, 0), 0, 0.25f},
        {"preset as bank", false, changed, 0, 0.25f},
        {"size checksum altered", true, checksum, 0, 0.25f},
        {"truncated", true, std::vector<uint8_t>(changed.begin(), changed.end() - 4), 0, 0.25f},
        {"any head", true, anyHead, 1, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each row, so that a chunk accepted in one row cannot decide the result of
        // the next.
        m_plugin->setParameter(1, 0.25f);
        EXPECT_EQ(m_plugin->setChunk(c.program, c.bytes), c.answer);
        EXPECT_NEAR(m_plugin->getParameter(1), c.after, 1e-4);
    }
}

// A project saved through the chunk comes back as it was saved: the bypass
// switch, the program it was on, that program's values and name, and the
// edits of the other programs a bank carries. A program chunk loads into the
// program the host has selected, as hosts expect of it.
TEST_F(PluginAnswersTest, AProjectReloadedThroughTheChunkKeepsItsBypassAndProgram)
{
    struct Case
    {
        const char* what;
        bool bank;
        bool bypass;
        int32_t program;
        // The program the fresh instance is on when the chunk arrives.
        int32_t selected;
    };
    const Case cases[] = {
        {"bank, bypassed, fourth program", true, true, 3, 0},
        {"bank, not bypassed, fourth program", true, false, 3, 0},
        {"bank, bypassed, first program", true, true, 0, 5},
        {"bank, not bypassed, last program", true, false, 6, 2},
        {"program, bypassed, fourth program", false, true, 3, 3},
        {"program, not bypassed, fourth program", false, false, 3, 3},
        {"program, bypassed, into the first program", false, true, 3, 0},
        {"program, not bypassed, last program", false, false, 6, 6},
    };
    // Found by name, so the test does not depend on the order of the parameters.
    const int32_t bypass = m_plugin->findParameter("Bypass");
    const int32_t gain = m_plugin->findParameter("1EQ3");
    ASSERT_GE(bypass, 0);
    ASSERT_GE(gain, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two new instances for each row, so names and values from earlier rows cannot leak in.
        // Neither is resumed: saving and loading must work without processing.
        CHostPlugin saved(m_host);
        CHostPlugin loaded(m_host);
        std::string error;
        ASSERT_TRUE(saved.create(m_module, error)) << error;
        ASSERT_TRUE(loaded.create(m_module, error)) << error;
        // A recognisable value in every program, then the one saved on.
        for (int32_t p = 0; p < saved.numPrograms(); ++p) {
            saved.dispatch(effSetProgram, 0, p);
            // Each program gets its own value, such as 0.4 for program 3 and 0.7 for program 6, so
            // the gain tells later which program's values were loaded.
            saved.setParameter(gain, 0.1f + 0.1f * float(p));
        }
        saved.dispatch(effSetProgram, 0, c.program);
        saved.setParameter(bypass, c.bypass ? 1.0f : 0.0f);
        char name[kVstMaxProgNameLen] = "Saved";
        saved.dispatch(effSetProgramName, 0, 0, name);
        // The flag of getChunk is true for a single program, the reverse of the table's bank
        // column.
        const std::vector<uint8_t> chunk = saved.getChunk(!c.bank);
        ASSERT_FALSE(chunk.empty());

        // The fresh instance starts with the bypass the other way round.
        loaded.dispatch(effSetProgram, 0, c.selected);
        // Starting from the opposite setting makes sure that a correct bypass after loading can
        // only come from the chunk.
        loaded.setParameter(bypass, c.bypass ? 0.0f : 1.0f);
        ASSERT_EQ(loaded.setChunk(!c.bank, chunk), 1);
        EXPECT_EQ(loaded.getParameter(bypass), c.bypass ? 1.0f : 0.0f);
        // A bank brings back the program it was saved on, while a program chunk leaves the host's
        // selection where it is.
        EXPECT_EQ(loaded.dispatch(effGetProgram), c.bank ? c.program : c.selected);
        EXPECT_EQ(loaded.getText(effGetProgramName, 0, kVstMaxProgNameLen).text, "Saved");
        EXPECT_NEAR(loaded.getParameter(gain), 0.1f + 0.1f * float(c.program), 1e-4);
        if (c.bank) {
            // The other programs hold their own edits; switching programs
            // leaves the bypass as it is.
            const int32_t other = c.program == 1 ? 2 : 1;
            // A program other than the one saved on: number 1, or 2 if that is taken. For program
            // 1 the gain expected is 0.1 + 0.1 = 0.2.
            loaded.dispatch(effSetProgram, 0, other);
            EXPECT_NEAR(loaded.getParameter(gain), 0.1f + 0.1f * float(other), 1e-4);
            EXPECT_EQ(loaded.getParameter(bypass), c.bypass ? 1.0f : 0.0f);
        }
    }
}

TEST_F(PluginAnswersTest, AutomationFromAnotherThreadDuringProcessingKeepsTheOutputFinite)
{
    m_plugin->suspend();
    // Rates a host must never send are ignored: the instance keeps 48 kHz.
    m_plugin->setSampleRate(0.0f);
    m_plugin->setSampleRate(-44100.0f);
    m_plugin->setSampleRate(std::numeric_limits<float>::quiet_NaN());
    m_plugin->resume();
    // Shared with the automation thread as its stop signal, hence atomic.
    std::atomic<bool> running{true};
    std::thread automation([&] {
        uint32_t seed = 12345;
        while (running.load()) {
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves 24 bits, so the signed value is not negative and the remainder is a
            // valid index.
            const int32_t index = int32_t(seed >> 8) % m_plugin->numParams();
            // 23 bits divided by 2^23 give 0 to just under 1, and a float holds each of these
            // steps exactly.
            m_plugin->setParameter(index, float(seed >> 9) / float(1u << 23));
        }
    });
    CHostChannels<float> inputs(m_plugin->numInputs(), 512);
    CHostChannels<float> outputs(m_plugin->numOutputs(), 512);
    uint32_t noise = 1;
    // Collected in a flag and checked after the join. An ASSERT inside the loop would leave the
    // test with the thread still joinable, and destroying such a thread ends the process.
    bool finite = true;
    for (int block = 0; block < 200 && finite; ++block) {
        for (int32_t c = 0; c < inputs.channels(); ++c)
            for (int32_t i = 0; i < 512; ++i) {
                noise = noise * 1664525u + 1013904223u;
                // The signed state divided by 2^32 gives noise between -0.5 and 0.5.
                inputs.channel(c)[i] = float(int32_t(noise)) / 4294967296.0f;
            }
        m_plugin->process(inputs.pointers(), outputs.pointers(), 512);
        for (int32_t c = 0; c < outputs.channels(); ++c)
            for (int32_t i = 0; i < 512; ++i)
                finite = finite && std::isfinite(outputs.channel(c)[i]);
    }
    // Must come before the join, which would otherwise wait for a loop that does not end.
    running = false;
    automation.join();
    EXPECT_TRUE(finite);
}

TEST_F(PluginAnswersTest, ASuspendedInstanceAnswersABlockWithSilence)
{
    // Double buffers go to an instance started in single precision, so the silence is also checked
    // for the callback that was not announced.
    CHostChannels<double> inputs(m_plugin->numInputs(), 300);
    CHostChannels<double> outputs(m_plugin->numOutputs(), 300);
    inputs.fill(0.5);
    m_plugin->suspend();
    outputs.fill(9.0);
    m_plugin->process(inputs.pointers(), outputs.pointers(), 300);
    for (int32_t c = 0; c < outputs.channels(); ++c)
        for (int32_t i = 0; i < 300; ++i)
            ASSERT_EQ(outputs.channel(c)[i], 0.0) << c << " " << i;
    m_plugin->resume();
    outputs.fill(9.0);
    m_plugin->process(inputs.pointers(), outputs.pointers(), 300);
    // The last frame must differ from the fill, which shows that after the resume the block was
    // written to its end.
    EXPECT_TRUE(std::isfinite(outputs.channel(0)[299]) && outputs.channel(0)[299] != 9.0);
}

// A host that passes no input array gets what silence on every input gives,
// never what its output buffers held; one that passes no output array has the
// block run all the same, so the next block carries on where it ended.
template <typename T>
void expectMissingArraysToKeepTime(CHost& host, CHostModule& module, int32_t precision)
{
    SCOPED_TRACE(testing::Message() << "buffers of " << sizeof(T) << " bytes");
    constexpr int32_t kFrames = 512;
    constexpr int kBlocks = 6;
    // The block where the arrays first go missing. The two before it build up a common history,
    // and those after it show whether the instances are still in step.
    constexpr int kDropped = 2;
    // Creates and starts one instance. A failure is recorded here without stopping, since the
    // lambda returns a value; the ASSERT on isCreated() below then ends the helper.
    auto make = [&] {
        auto plugin = std::make_unique<CHostPlugin>(host);
        std::string error;
        EXPECT_TRUE(plugin->create(module, error)) << error;
        plugin->open();
        plugin->setSampleRate(48000.0f);
        plugin->setBlockSize(kFrames);
        plugin->setProcessPrecision(precision);
        plugin->resume();
        return plugin;
    };
    // The instances work in pairs. reference gets everything and dropping loses its output array
    // in block 2; silent gets zeros from block 2 on and unfed no input array at all. Within a pair
    // the outputs must match.
    auto reference = make();
    auto dropping = make();
    auto silent = make();
    auto unfed = make();
    ASSERT_TRUE(reference->isCreated() && dropping->isCreated() && silent->isCreated() && unfed->isCreated());
    const int32_t channels = reference->numInputs();
    CHostChannels<T> sine(channels, kFrames);
    CHostChannels<T> zeros(channels, kFrames);
    CHostChannels<T> expected(reference->numOutputs(), kFrames);
    CHostChannels<T> got(reference->numOutputs(), kFrames);
    CHostChannels<T> silenceOut(reference->numOutputs(), kFrames);
    CHostChannels<T> unfedOut(reference->numOutputs(), kFrames);
    for (int block = 0; block < kBlocks; ++block) {
        SCOPED_TRACE(block);
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < kFrames; ++i) {
                // Time runs on across blocks, with block 1 starting at 512 / 48000 seconds, so the
                // sine has no jump at a block edge. A block that was skipped would shift all that
                // follows.
                const double t = double(block * kFrames + i) / 48000.0;
                // Each channel has its own pitch, 440 Hz and then 110 Hz more per channel, so
                // exchanged channels would not compare equal.
                sine.channel(c)[i] = T(0.5 * std::sin(2.0 * 3.14159265358979323846 * (440.0 + 110.0 * c) * t));
            }
        reference->process(sine.pointers(), expected.pointers(), kFrames);
        // NaN is equal to nothing, not even itself, so a frame that is left unwritten fails the
        // comparison.
        got.fill(std::numeric_limits<T>::quiet_NaN());
        dropping->process(sine.pointers(), block == kDropped ? static_cast<T**>(nullptr) : got.pointers(), kFrames);
        if (block > kDropped) {
            // Compared exactly: the same settings and the same input history must give the same
            // samples. This holds only if the block without an output array advanced delays and
            // filters like any other.
            for (int32_t c = 0; c < got.channels(); ++c)
                for (int32_t i = 0; i < kFrames; ++i)
                    ASSERT_EQ(got.channel(c)[i], expected.channel(c)[i]) << "channel " << c << ", frame " << i;
        }
        // The same history, then silence given as zeros and as no array.
        silent->process(block < kDropped ? sine.pointers() : zeros.pointers(), silenceOut.pointers(), kFrames);
        unfedOut.fill(std::numeric_limits<T>::quiet_NaN());
        unfed->process(block < kDropped ? sine.pointers() : static_cast<T**>(nullptr), unfedOut.pointers(), kFrames);
        for (int32_t c = 0; c < unfedOut.channels(); ++c)
            for (int32_t i = 0; i < kFrames; ++i) {
                // Tested before the comparison, so that a frame still holding the fill is reported
                // as not finite rather than as a mere difference.
                ASSERT_TRUE(std::isfinite(double(unfedOut.channel(c)[i]))) << "channel " << c << ", frame " << i;
                ASSERT_EQ(unfedOut.channel(c)[i], silenceOut.channel(c)[i]) << "channel " << c << ", frame " << i;
            }
    }
    // The sine reached the outputs: the comparison above was not of silence.
    double peak = 0.0;
    // expected holds the last block of the reference here. Without this check two silent outputs
    // would compare equal and prove nothing.
    for (int32_t i = 0; i < kFrames; ++i)
        peak = std::max(peak, std::fabs(double(expected.channel(0)[i])));
    EXPECT_GT(peak, 0.1);
}

TEST_F(PluginAnswersTest, AMissingArrayIsSilenceInOrDroppedOutputAndTimeGoesOn)
{
    // Run once per sample type, with the matching precision announced. Each call creates its own
    // four instances, so the second starts without history from the first.
    expectMissingArraysToKeepTime<float>(m_host, m_module, kVstProcessPrecision32);
    expectMissingArraysToKeepTime<double>(m_host, m_module, kVstProcessPrecision64);
}

// The buffers' sample type is the callback's, whatever precision the host
// announced: a host that calls the other callback still gets its audio back.
template <typename T>
void expectPassThroughInCallbackType(CHostPlugin& plugin, int32_t announced)
{
    SCOPED_TRACE(testing::Message() << "announced " << announced << ", buffers of " << sizeof(T) << " bytes");
    // Suspended while the precision changes; the resume then starts the instance with the new
    // setting.
    plugin.suspend();
    ASSERT_TRUE(plugin.setProcessPrecision(announced));
    plugin.resume();
    CHostChannels<T> inputs(plugin.numInputs(), 4096);
    CHostChannels<T> outputs(plugin.numOutputs(), 4096);
    inputs.fill(T(0.25));
    plugin.process(inputs.pointers(), outputs.pointers(), 4096);
    // Looks at the last 512 of the 4096 frames, 3584 to 4095, where latency and any start-up
    // transient should be over and the constant input comes back unchanged.
    for (int32_t i = 4096 - 512; i < 4096; ++i)
        ASSERT_NEAR(double(outputs.channel(0)[i]), 0.25, 1e-4) << i;
}

TEST_F(PluginAnswersTest, TheCallbackDecidesTheSampleType)
{
    // The first two calls use buffers that differ from the announced precision, the last two ones
    // that agree. All run on one instance, so it must also cope with changing back and forth.
    expectPassThroughInCallbackType<double>(*m_plugin, kVstProcessPrecision32);
    expectPassThroughInCallbackType<float>(*m_plugin, kVstProcessPrecision64);
    expectPassThroughInCallbackType<double>(*m_plugin, kVstProcessPrecision64);
    expectPassThroughInCallbackType<float>(*m_plugin, kVstProcessPrecision32);
}

// Runs each check above once per module. The lambda takes the table's name for the suffix, so a
// failure reads "plugin" or "gainFixture" instead of a number.
INSTANTIATE_TEST_SUITE_P(Modules, HostChecksTest, ::testing::ValuesIn(kCheckedModules),
                         [](const ::testing::TestParamInfo<SCheckedModule>& info) { return info.param.name; });

} // namespace
} // namespace zyn
