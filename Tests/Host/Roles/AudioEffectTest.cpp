/*
 * Checks the layer between a host's calls through an AEffect record and the operations of the
 * effect behind it. The fixture builds a CRecordingEffect that writes its operations as lines into
 * a log shared with its editor; the tests call the record's function pointers and compare the log
 * and the results with what is expected. An empty log means that a call was stopped before it
 * reached the effect. Two tables, one of calls that must arrive and one of calls that must be
 * refused, go through the same runner. effClose ends the effect's life, and after it neither the
 * effect nor its record may be used.
 */
#include "Tests/Host/Roles/CRecordingEffect.h"

#include "Platform/CFloatControlGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

namespace zyn {
namespace {

class AudioEffectRoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Three programs and four parameters give the limits the tests work against: programs 0 to
        // 2, parameters 0 to 3. There is no matching delete, because effClose makes the effect
        // delete itself.
        m_effect = new CRecordingEffect(nullptr, 3, 4, m_log);
        m_record = m_effect->getAeffect();
    }
    void TearDown() override
    {
        // A test that has sent effClose itself leaves m_record null, and the effect must not be
        // closed a second time.
        if (m_record)
            dispatch(effClose);
        // Counts the live effects after each test, so a leak shows up in the test that caused it.
        EXPECT_EQ(CRecordingEffect::alive(), 0);
    }

    // Sends an opcode through the record's own function pointer, as a host does. After effClose
    // the record has gone with its effect, so the pointer is cleared, which also tells TearDown
    // that nothing is left to close.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        const intptr_t result = m_record->dispatcher(m_record, opcode, index, value, ptr, opt);
        if (opcode == effClose)
            m_record = nullptr;
        return result;
    }
    // Gives an empty text for an empty log, which lets a test write "" for a call that must reach
    // no operation.
    std::string lastLine() const { return m_log.empty() ? std::string() : m_log.back(); }

    // The effect and its editor still write here while they are being destroyed. TearDown brings
    // that about while this member exists.
    std::vector<std::string> m_log;
    CRecordingEffect* m_effect = nullptr;
    AEffect* m_record = nullptr;
};

TEST_F(AudioEffectRoleTest, TheRecordCarriesTheEntriesCountsAndFlags)
{
    EXPECT_EQ(m_record->magic, 0x56737450);
    EXPECT_NE(m_record->dispatcher, nullptr);
    EXPECT_NE(m_record->setParameter, nullptr);
    EXPECT_NE(m_record->getParameter, nullptr);
    EXPECT_NE(m_record->processReplacing, nullptr);
    EXPECT_NE(m_record->processDoubleReplacing, nullptr);
    // Some hosts take an accumulating entry equal to the replacing one for a
    // broken plug-in.
    ASSERT_NE(m_record->process, nullptr);
    // The addresses are compared as plain pointers, since what counts is that a host sees two
    // different entries.
    EXPECT_NE(reinterpret_cast<void*>(m_record->process), reinterpret_cast<void*>(m_record->processReplacing));
    EXPECT_EQ(m_record->numPrograms, 3);
    EXPECT_EQ(m_record->numParams, 4);
    // Cast to the base first, because object holds the address of the AudioEffect part, which
    // fromAeffect() turns back into the effect.
    EXPECT_EQ(m_record->object, static_cast<AudioEffect*>(m_effect));
    EXPECT_EQ(m_record->ioRatio, 1.0f);
    EXPECT_EQ(m_record->flags, 0);
    EXPECT_EQ(AudioEffect::fromAeffect(m_record), m_effect);

    m_effect->programsAreChunks(true);
    m_effect->canProcessReplacing(true);
    m_effect->canDoubleReplacing(true);
    m_effect->setEditor(new CRecordingEditor(m_effect, m_log));
    // The flags were 0 before these four calls. The editor accounts for the lowest bit: 0x1031
    // with it, 0x1030 once it is removed.
    EXPECT_EQ(m_record->flags, 0x1031);
    // The effect owns its editor, so replacing it with null deletes the old one, as the log line
    // below confirms.
    m_effect->setEditor(nullptr);
    EXPECT_EQ(m_record->flags, 0x1030);
    EXPECT_EQ(lastLine(), "editor destroyed");

    m_effect->setUniqueID(vstFourCharCode('Z', 'b', 's', 'q'));
    m_effect->setNumInputs(8);
    m_effect->setNumOutputs(6);
    m_effect->setInitialDelay(4096);
    // A negative count is stored as 0, so a host never reads a negative number of programs.
    m_effect->setNumPrograms(-2);
    m_effect->setNumParams(35);
    // The first character takes the highest byte: 'Z' is 0x5A, 'b' 0x62, 's' 0x73 and 'q' 0x71.
    EXPECT_EQ(m_record->uniqueID, 0x5A627371);
    EXPECT_EQ(m_record->numInputs, 8);
    EXPECT_EQ(m_record->numOutputs, 6);
    EXPECT_EQ(m_record->initialDelay, 4096);
    EXPECT_EQ(m_record->numPrograms, 0);
    EXPECT_EQ(m_record->numParams, 35);
    EXPECT_EQ(dispatch(effGetVstVersion), 2400);

    // The copy differs from the real record in its magic alone and still points to the same
    // effect. That one field must be enough for fromAeffect() to give null and for the dispatcher
    // to answer 0 instead of 2400.
    AEffect foreign = *m_record;
    foreign.magic = 0;
    EXPECT_EQ(AudioEffect::fromAeffect(&foreign), nullptr);
    EXPECT_EQ(foreign.dispatcher(&foreign, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(AudioEffect::fromAeffect(nullptr), nullptr);
}

// Tells runRoleRoutes() what to pass as the pointer argument, since a constant table cannot hold
// the addresses of the runner's local buffers.
enum ERolePtr : int32_t { kRoleNoPtr, kRoleTextOut, kRoleTextIn, kRoleEvents, kRoleChunkOut, kRoleChunkIn,
                          kRoleArrangements, kRoleArrangementsOut };

// One dispatcher call with the log line and the result it must give. Both tables use it; in the
// table of refusals line is empty and result 0 throughout.
struct SRoleRoute
{
    int32_t opcode;
    int32_t index;
    // Used as it stands, except for the two arrangement kinds, where the runner puts an address in
    // its place.
    intptr_t value;
    float opt;
    ERolePtr ptr;
    const char* line; // the operation reached, or "" for none
    intptr_t result;
};

// Each opcode reaches its operation with the host's arguments where the
// interface puts them, text buffers emptied first.
const SRoleRoute kRoleRoutes[] = {
    {effOpen, 0, 0, 0.0f, kRoleNoPtr, "open", 0},
    {effMainsChanged, 0, 1, 0.0f, kRoleNoPtr, "resume", 0},
    {effMainsChanged, 0, 0, 0.0f, kRoleNoPtr, "suspend", 0},
    {effSetSampleRate, 0, 0, 48000.0f, kRoleNoPtr, "setSampleRate 48000", 0},
    {effSetBlockSize, 0, 256, 0.0f, kRoleNoPtr, "setBlockSize 256", 0},
    {effSetProgram, 0, 2, 0.0f, kRoleNoPtr, "setProgram 2", 0},
    {effSetProgramName, 0, 0, 0.0f, kRoleTextIn, "setProgramName receiveVstTimeInfo", 0},
    {effGetProgramName, 0, 0, 0.0f, kRoleTextOut, "getProgramName ''", 0},
    {effGetParamLabel, 3, 0, 0.0f, kRoleTextOut, "getParameterLabel 3 ''", 0},
    {effGetParamDisplay, 0, 0, 0.0f, kRoleTextOut, "getParameterDisplay 0 ''", 0},
    {effGetParamName, 1, 0, 0.0f, kRoleTextOut, "getParameterName 1 ''", 0},
    {effGetChunk, 1, 0, 0.0f, kRoleChunkOut, "getChunk null preset", 4},
    {effGetChunk, 0, 0, 0.0f, kRoleChunkOut, "getChunk null bank", 4},
    {effSetChunk, 1, 10, 0.0f, kRoleChunkIn, "setChunk 10 preset", 1},
    {effSetChunk, 0, 0, 0.0f, kRoleChunkIn, "setChunk 0 bank", 1},
    {effSetChunk, 1, 0, 0.0f, kRoleNoPtr, "setChunk 0 preset", 1},
    {effProcessEvents, 0, 0, 0.0f, kRoleEvents, "processEvents 0", 1},
    {effGetProgramNameIndexed, 2, -1, 0.0f, kRoleTextOut, "getProgramNameIndexed -1 2 ''", 1},
    {effGetPlugCategory, 0, 0, 0.0f, kRoleNoPtr, "getPlugCategory", 1},
    {effSetSpeakerArrangement, 0, 0, 0.0f, kRoleArrangements, "setSpeakerArrangement 2 1", 1},
    {effGetSpeakerArrangement, 0, 0, 0.0f, kRoleArrangementsOut, "getSpeakerArrangement", 0},
    {effSetProcessPrecision, 0, 1, 0.0f, kRoleNoPtr, "setProcessPrecision 1", 1},
    {effGetEffectName, 0, 0, 0.0f, kRoleTextOut, "getEffectName ''", 1},
    {effGetVendorString, 0, 0, 0.0f, kRoleTextOut, "getVendorString ''", 1},
    {effGetProductString, 0, 0, 0.0f, kRoleTextOut, "getProductString ''", 1},
    {effGetVendorVersion, 0, 0, 0.0f, kRoleNoPtr, "getVendorVersion", 0x010203},
    {effVendorSpecific, 7, 3, 0.5f, kRoleNoPtr, "vendorSpecific 7 3 0.5", 0xBEEF},
    {effCanDo, 0, 0, 0.0f, kRoleTextIn, "canDo receiveVstTimeInfo", 1},
    {effGetVstVersion, 0, 0, 0.0f, kRoleNoPtr, "", 2400},
    {effGetTailSize, 0, 0, 0.0f, kRoleNoPtr, "", 0},
    {effGetVu, 0, 0, 0.0f, kRoleNoPtr, "", 0},
    {200, 0, 0, 0.0f, kRoleNoPtr, "", 0},
};

// What the interface lets a host get wrong never reaches an operation.
const SRoleRoute kRoleRefusals[] = {
    {effSetProgram, 0, -1, 0.0f, kRoleNoPtr, "", 0},
    {effSetProgram, 0, 3, 0.0f, kRoleNoPtr, "", 0},
    {effSetProgram, 0, intptr_t(1) << 40, 0.0f, kRoleNoPtr, "", 0},
    {effSetSampleRate, 0, 0, 0.0f, kRoleNoPtr, "", 0},
    {effSetSampleRate, 0, 0, -44100.0f, kRoleNoPtr, "", 0},
    {effSetSampleRate, 0, 0, std::numeric_limits<float>::quiet_NaN(), kRoleNoPtr, "", 0},
    {effSetSampleRate, 0, 0, std::numeric_limits<float>::infinity(), kRoleNoPtr, "", 0},
    {effSetBlockSize, 0, 0, 0.0f, kRoleNoPtr, "", 0},
    {effSetBlockSize, 0, -512, 0.0f, kRoleNoPtr, "", 0},
    {effSetBlockSize, 0, intptr_t(1) << 40, 0.0f, kRoleNoPtr, "", 0},
    {effGetParamName, -1, 0, 0.0f, kRoleTextOut, "", 0},
    {effGetParamLabel, 4, 0, 0.0f, kRoleTextOut, "", 0},
    {effGetParamDisplay, 4, 0, 0.0f, kRoleTextOut, "", 0},
    {effGetProgramNameIndexed, -1, 0, 0.0f, kRoleTextOut, "", 0},
    {effGetProgramNameIndexed, 3, 0, 0.0f, kRoleTextOut, "", 0},
    {effGetProgramName, 0, 0, 0.0f, kRoleNoPtr, "", 0},
    {effSetProgramName, 0, 0, 0.0f, kRoleNoPtr, "", 0},
    {effGetEffectName, 0, 0, 0.0f, kRoleNoPtr, "", 0},
    {effSetSpeakerArrangement, 0, 0, 0.0f, kRoleNoPtr, "", 0},
    {effGetSpeakerArrangement, 0, 0, 0.0f, kRoleNoPtr, "", 0},
    {effSetChunk, 1, 16, 0.0f, kRoleNoPtr, "", 0},
    {effSetChunk, 1, -1, 0.0f, kRoleChunkIn, "", 0},
    {effSetChunk, 0, intptr_t(1) << 40, 0.0f, kRoleChunkIn, "", 0},
    {effGetChunk, 1, 0, 0.0f, kRoleNoPtr, "", 0},
    {effSetProcessPrecision, 0, intptr_t(1) << 40, 0.0f, kRoleNoPtr, "", 0},
    {effProcessEvents, 0, 0, 0.0f, kRoleNoPtr, "", 0},
    {effCanDo, 0, 0, 0.0f, kRoleNoPtr, "", 0},
    {effEditGetRect, 0, 0, 0.0f, kRoleChunkOut, "", 0},
    {effEditOpen, 0, 0, 0.0f, kRoleNoPtr, "", 0},
};

// Sends each row to the same effect in table order, so whatever state a row leaves is there for
// the next one. Buffers are built anew for every row. The checks are EXPECTs, so a wrong row does
// not stop the others, and the trace names its number and opcode.
void runRoleRoutes(const SRoleRoute* rows, size_t count, AEffect* record, std::vector<std::string>& log)
{
    for (size_t i = 0; i < count; ++i) {
        const SRoleRoute& row = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ", opcode " + std::to_string(row.opcode));
        char text[80];
        std::memset(text, 'x', sizeof text);
        std::strcpy(text, "receiveVstTimeInfo");
        VstEvents events{};
        // Starts with an address that is not null. The expected line "getChunk null preset"
        // therefore holds only if the dispatcher clears the pointer before it calls the operation.
        void* chunk = reinterpret_cast<void*>(&events);
        VstSpeakerArrangement input{};
        VstSpeakerArrangement output{};
        // Two different counts, so that swapped arrangements would be logged as 1 2 instead of 2
        // 1.
        input.numChannels = 2;
        output.numChannels = 1;
        VstSpeakerArrangement* inputOut = &input;
        VstSpeakerArrangement* outputOut = &output;
        intptr_t value = row.value;
        void* ptr = nullptr;
        switch (row.ptr) {
        case kRoleNoPtr:
            break;
        case kRoleTextOut:
            // Overwrites the text and its terminator, leaving 80 bytes without a zero. An
            // operation can log '' only if the dispatcher has emptied the buffer first.
            std::memset(text, 'x', sizeof text);
            ptr = text;
            break;
        case kRoleTextIn:
            ptr = text;
            break;
        case kRoleEvents:
            ptr = &events;
            break;
        case kRoleChunkOut:
            ptr = &chunk;
            break;
        case kRoleChunkIn:
            ptr = text;
            break;
        case kRoleArrangements:
            // This opcode carries the input arrangement in the value argument and the output
            // arrangement in the pointer.
            value = reinterpret_cast<intptr_t>(&input);
            ptr = &output;
            break;
        case kRoleArrangementsOut:
            // Here the host passes the addresses of two pointers to be filled in, which is one
            // level of indirection more than in the case above.
            value = reinterpret_cast<intptr_t>(&inputOut);
            ptr = &outputOut;
            break;
        }
        // Drops the lines of earlier rows and of the set-up, so that the checks below see this
        // call alone.
        log.clear();
        const intptr_t result = record->dispatcher(record, row.opcode, row.index, value, ptr, row.opt);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(log.empty() ? std::string() : log.back(), row.line);
        // One opcode may reach one operation at most; a second line would mean that it also set
        // off another.
        EXPECT_LE(log.size(), 1u);
        // Holds for refused calls too: a name asked for parameter -1 reaches no operation, yet the
        // host finds an empty text and not its old bytes.
        if (row.ptr == kRoleTextOut) {
            EXPECT_EQ(text[0], '\0') << "the host's buffer is left as an empty text";
        }
        // Limited to effGetChunk, because the refused effEditGetRect row borrows the same kind of
        // pointer and has no chunk to give.
        if (row.ptr == kRoleChunkOut && row.opcode == effGetChunk) {
            EXPECT_NE(chunk, nullptr);
        }
        if (row.ptr == kRoleArrangementsOut) {
            // Both pointers led to real arrangements before the call, so null here shows that they
            // were cleared and not just left alone.
            EXPECT_EQ(inputOut, nullptr);
            EXPECT_EQ(outputOut, nullptr);
        }
    }
}

TEST_F(AudioEffectRoleTest, OpcodesReachTheirOperationsWithTheHostsArguments)
{
    runRoleRoutes(kRoleRoutes, std::size(kRoleRoutes), m_record, m_log);
}

// Besides plain range errors the table passes 1 << 40. Its low 32 bits are all zero, so cut down
// to 32 bits it would look like program 0 or an empty chunk, both of which are accepted. The range
// must be checked on the full value.
TEST_F(AudioEffectRoleTest, WhatAHostGetsWrongNeverReachesAnOperation)
{
    runRoleRoutes(kRoleRefusals, std::size(kRoleRefusals), m_record, m_log);
    // These cases do not fit the table, whose runner uses the counts 2 and 1 and passes both
    // arrangements or neither. They are a negative channel count, a missing output and a missing
    // input.
    VstSpeakerArrangement input{};
    VstSpeakerArrangement output{};
    input.numChannels = -1;
    output.numChannels = 2;
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&input), &output), 0);
    input.numChannels = 2;
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&input), nullptr), 0);
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, 0, &output), 0);
    // Nothing has cleared the log since the last row of the table, so this covers that row and the
    // three calls above.
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

// One call of the record's setParameter, with the log line it must leave; an empty line means that
// the call is dropped.
struct SDirectCall
{
    const char* what;
    int32_t index;
    float value;
    const char* line;
};

// Values outside the range are brought to its nearer end, so 1.5 and infinity arrive as 1 and
// -0.25 as 0. NaN has no nearer end and is dropped, as are the indexes -1 and 4 on either side of
// the valid 0 to 3.
TEST_F(AudioEffectRoleTest, DirectParameterCallsKeepIndexesInRangeAndValuesInZeroToOne)
{
    const SDirectCall sets[] = {
        {"below the list", -1, 0.5f, ""},
        {"past the list", 4, 0.5f, ""},
        {"NaN", 0, std::numeric_limits<float>::quiet_NaN(), ""},
        {"above one", 0, 1.5f, "setParameter 0 1"},
        {"infinite", 2, std::numeric_limits<float>::infinity(), "setParameter 2 1"},
        {"below zero", 1, -0.25f, "setParameter 1 0"},
        {"in range", 3, 0.5f, "setParameter 3 0.5"},
    };
    for (const SDirectCall& call : sets) {
        SCOPED_TRACE(call.what);
        m_log.clear();
        m_record->setParameter(m_record, call.index, call.value);
        EXPECT_EQ(lastLine(), call.line);
    }
    m_log.clear();
    // A refused index gives 0 without asking the effect. The 0.25 for index 2 differs from that,
    // so it must be the effect's own answer.
    EXPECT_EQ(m_record->getParameter(m_record, -1), 0.0f);
    EXPECT_EQ(m_record->getParameter(m_record, 4), 0.0f);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_record->getParameter(m_record, 2), 0.25f);
    EXPECT_EQ(lastLine(), "getParameter 2");
}

// A block of no frames still reaches the effect: the block's work besides
// the audio (events, host state, latency report) is due all the same. A
// negative count, or a missing array the effect cannot take, never does.
TEST_F(AudioEffectRoleTest, ProcessCallsReachTheEffectWithBuffersAndNoNegativeCount)
{
    // Both channels share one buffer, as these tests look at the frame count and the arrays, not
    // at the audio.
    float left[8] = {};
    float* channels[2] = {left, left};
    double leftDouble[8] = {};
    double* channelsDouble[2] = {leftDouble, leftDouble};
    m_record->processReplacing(m_record, channels, channels, -5);
    // The lowest possible count has no positive counterpart in 32 bits, so a check that negates
    // the number would overflow on it.
    m_record->processReplacing(m_record, channels, channels, INT32_MIN);
    m_record->processDoubleReplacing(m_record, channelsDouble, channelsDouble, -1);
    m_record->processReplacing(m_record, nullptr, channels, 8);
    m_record->processReplacing(m_record, channels, nullptr, 8);
    // Having no frames does not excuse a missing array: the call is dropped like the one with 8
    // frames.
    m_record->processReplacing(m_record, nullptr, channels, 0);
    m_record->processDoubleReplacing(m_record, nullptr, channelsDouble, 8);
    m_record->processDoubleReplacing(m_record, channelsDouble, nullptr, 0);
    // The accumulating entry exists for the hosts that look at it, but even a complete call does
    // not reach the effect.
    m_record->process(m_record, channels, channels, 8);
    EXPECT_TRUE(m_log.empty()) << m_log.front();

    // From here on the arguments are acceptable, and the logged number shows that the frame count
    // arrives unchanged.
    m_record->processReplacing(m_record, channels, channels, 7);
    EXPECT_EQ(lastLine(), "processReplacing 7");
    m_record->processDoubleReplacing(m_record, channelsDouble, channelsDouble, 7);
    EXPECT_EQ(lastLine(), "processDoubleReplacing 7");
    m_record->processReplacing(m_record, channels, channels, 0);
    EXPECT_EQ(lastLine(), "processReplacing 0");
    m_record->processDoubleReplacing(m_record, channelsDouble, channelsDouble, 0);
    EXPECT_EQ(lastLine(), "processDoubleReplacing 0");
    // An effect without inputs may be given no input array.
    m_effect->setNumInputs(0);
    // The missing input is accepted because there are no inputs to read; the output array is still
    // given.
    m_record->processReplacing(m_record, nullptr, channels, 3);
    EXPECT_EQ(lastLine(), "processReplacing 3");
    // An effect that takes missing arrays gets them, with or without frames,
    // but never a negative count.
    m_effect->setNumInputs(2);
    m_effect->takesMissingArrays(true);
    m_record->processReplacing(m_record, nullptr, channels, 4);
    EXPECT_EQ(lastLine(), "processReplacing 4");
    m_record->processDoubleReplacing(m_record, channelsDouble, nullptr, 5);
    EXPECT_EQ(lastLine(), "processDoubleReplacing 5");
    m_record->processReplacing(m_record, nullptr, nullptr, 0);
    EXPECT_EQ(lastLine(), "processReplacing 0");
    // The accepted call above has left its line, which would hide whether the negative counts
    // below are dropped.
    m_log.clear();
    m_record->processReplacing(m_record, nullptr, nullptr, -4);
    m_record->processDoubleReplacing(m_record, nullptr, nullptr, -4);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(AudioEffectRoleTest, CloseRunsBeforeTheEffectAndThenItsEditorAreDeleted)
{
    m_effect->setEditor(new CRecordingEditor(m_effect, m_log));
    EXPECT_EQ(CRecordingEffect::alive(), 1);
    m_log.clear();
    EXPECT_EQ(dispatch(effClose), 1);
    // close runs while the effect is still whole, then the effect is destroyed and its editor
    // last. An editor's destructor therefore cannot count on an effect that is still complete.
    EXPECT_EQ(m_log, (std::vector<std::string>{"close", "destroyed", "editor destroyed"}));
    EXPECT_EQ(CRecordingEffect::alive(), 0);
}

TEST_F(AudioEffectRoleTest, EditorOpcodesReachTheEditor)
{
    auto* editor = new CRecordingEditor(m_effect, m_log);
    m_effect->setEditor(editor);
    EXPECT_EQ(editor->getEffect(), m_effect);
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    // The host receives the address of the editor's own rectangle, not of a copy, so it stays
    // valid only as long as the editor.
    EXPECT_EQ(rect, &editor->m_rect);
    // Without a place for the answer the call fails before the editor is asked, which is why
    // getRect appears only once in the log below.
    EXPECT_EQ(dispatch(effEditGetRect), 0);
    // Its address serves as the parent window; the test needs no more than a pointer that is not
    // null.
    int window = 0;
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &window), 1);
    EXPECT_TRUE(editor->isOpen());
    dispatch(effEditIdle);
    dispatch(effEditClose);
    EXPECT_FALSE(editor->isOpen());
    // Compares the whole log from the set-up on, so attaching the editor must not have written
    // anything either.
    EXPECT_EQ(m_log, (std::vector<std::string>{"getRect", "open window", "idle", "editor close"}));
}

TEST_F(AudioEffectRoleTest, EveryEntryRunsUnderTheGuardAndGivesTheCallerItsWordBack)
{
    // The host unmasks invalid operations and division by zero, and rounds up.
    const uint32_t mask = CFloatControl::kMaskEm | CFloatControl::kMaskRc;
    const uint32_t saved = CFloatControl::get();
    CFloatControl::set(CFloatControl::kEmInexact | CFloatControl::kEmUnderflow | CFloatControl::kEmOverflow |
                           CFloatControl::kEmDenormal | CFloatControl::kRcUp,
                       mask);
    // The word is read back after the change, so the later comparisons cover all its bits and not
    // only those in mask.
    const uint32_t hostWord = CFloatControl::get();
    float buffer[4] = {};
    float* channels[2] = {buffer, buffer};
    double bufferDouble[4] = {};
    double* channelsDouble[2] = {bufferDouble, bufferDouble};
    // Has to follow its entry directly, as it looks at the control word the effect noted last.
    // Inside the operation the guard's bits must have the guard's value; back in the caller the
    // host's word must be in force again.
    const auto checkEntry = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(m_effect->lastControlWord() & CFloatControlGuard::kMask, CFloatControlGuard::kValue);
        EXPECT_EQ(CFloatControl::get(), hostWord);
    };
    // The value 1 leads to resume, so the dispatcher is tested with an opcode that really enters
    // the effect.
    dispatch(effMainsChanged, 0, 1);
    checkEntry("dispatcher");
    m_record->setParameter(m_record, 1, 0.5f);
    checkEntry("setParameter");
    m_record->getParameter(m_record, 1);
    checkEntry("getParameter");
    m_record->processReplacing(m_record, channels, channels, 4);
    checkEntry("processReplacing");
    m_record->processDoubleReplacing(m_record, channelsDouble, channelsDouble, 4);
    checkEntry("processDoubleReplacing");
    dispatch(effClose);
    // checkEntry cannot be used after effClose, since it would ask the deleted effect for its
    // word. Only the caller's side is left to compare.
    EXPECT_EQ(CFloatControl::get(), hostWord);
    // Put back by hand, which is enough here because the test has no ASSERT that could leave it
    // early.
    CFloatControl::set(saved, mask);
}

} // namespace
} // namespace zyn
