/*
 * Puts an AudioEffectX, through CRecordingEffect, in front of a fake host callback and checks what
 * each call sends and what comes back; the speaker arrangement copy and the text helpers are then
 * tested without a host. The callback appends to one global list and answers from two globals, so
 * a test sets the answer, makes the calls and compares the list afterwards. The fixture resets
 * these globals before each of its tests. The arrangement and text tests never reach the callback
 * and so use no fixture.
 */
#include "Tests/Host/Roles/CRecordingEffect.h"

#include "Audio/VST/VstText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace zyn {
namespace {

// The host of these tests: every call is written down; the answer and, for
// the string queries, the bytes written are set per test.
struct SRoleHostCall
{
    AEffect* effect;
    int32_t opcode;
    int32_t index;
    intptr_t value;
};

std::vector<SRoleHostCall> g_roleHostCalls;
intptr_t g_roleHostAnswer = 0;
int g_roleHostStringBytes = -1; // how many 'h' bytes a string query writes; -1 none

intptr_t roleHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
    // Recorded before the answer is chosen, so calls that are answered with 0 show up in the list
    // as well.
    g_roleHostCalls.push_back({effect, opcode, index, value});
    // The string queries ignore g_roleHostAnswer as long as they bring a buffer; with a null ptr
    // they fall through to it like the other opcodes.
    if ((opcode == audioMasterGetVendorString || opcode == audioMasterGetProductString) && ptr) {
        if (g_roleHostStringBytes < 0)
            return 0;
        // No terminator is written. With 64 bytes the indices 0 to 63 hold 'h', and the zero at
        // index 64 has to come from the code under test.
        std::memset(ptr, 'h', size_t(g_roleHostStringBytes));
        return 1;
    }
    return g_roleHostAnswer;
}

class AudioEffectXHostTest : public ::testing::Test
{
protected:
    // The globals outlive a test, so without this reset the calls and answers of one test would
    // leak into the next.
    void SetUp() override
    {
        g_roleHostCalls.clear();
        g_roleHostAnswer = 0;
        g_roleHostStringBytes = -1;
    }

    // The effects hold this log by reference and write to it even in their destructor. As a
    // fixture member it outlives the effect declared in the test body.
    std::vector<std::string> m_log;
};

TEST_F(AudioEffectXHostTest, HostCallsCarryTheirArgumentsAndAnswersBack)
{
    CRecordingEffect effect(&roleHostCallback, 1, 1, m_log);
    AEffect* record = effect.getAeffect();
    VstTimeInfo time{};
    // The callback can answer only with an integer, so the pointer travels as one; getTimeInfo
    // must give back the very same address.
    g_roleHostAnswer = reinterpret_cast<intptr_t>(&time);
    EXPECT_EQ(effect.getTimeInfo(kVstTempoValid | kVstTransportRecording), &time);
    g_roleHostAnswer = 2400;
    EXPECT_EQ(effect.getMasterVersion(), 2400);
    g_roleHostAnswer = kVstProcessLevelOffline;
    EXPECT_EQ(effect.getCurrentProcessLevel(), kVstProcessLevelOffline);
    g_roleHostAnswer = 1;
    EXPECT_TRUE(effect.ioChanged());
    EXPECT_TRUE(effect.sizeWindow(900, 600));
    EXPECT_TRUE(effect.updateDisplay());
    EXPECT_TRUE(effect.beginEdit(5));
    EXPECT_TRUE(effect.endEdit(5));
    // A zero answer has to become false, yet the calls still go out: they are the last two rows of
    // the expected list.
    g_roleHostAnswer = 0;
    EXPECT_FALSE(effect.ioChanged());
    EXPECT_FALSE(effect.sizeWindow(1, 1));

    // Each row is opcode, index, value, in the order of the calls above. The time filter travels
    // in value, an edited parameter's number in index, and a window's width and height in index
    // and value.
    const std::vector<std::vector<intptr_t>> expected = {
        {audioMasterGetTime, 0, kVstTempoValid | kVstTransportRecording},
        {audioMasterVersion, 0, 0},
        {audioMasterGetCurrentProcessLevel, 0, 0},
        {audioMasterIOChanged, 0, 0},
        {audioMasterSizeWindow, 900, 600},
        {audioMasterUpdateDisplay, 0, 0},
        {audioMasterBeginEdit, 5, 0},
        {audioMasterEndEdit, 5, 0},
        {audioMasterIOChanged, 0, 0},
        {audioMasterSizeWindow, 1, 1},
    };
    // This must be an ASSERT, because the loop would index past a shorter list. The exact size
    // also shows that constructing the effect made no host call of its own.
    ASSERT_EQ(g_roleHostCalls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_roleHostCalls[i].effect, record);
        EXPECT_EQ(g_roleHostCalls[i].opcode, expected[i][0]);
        EXPECT_EQ(g_roleHostCalls[i].index, expected[i][1]);
        EXPECT_EQ(g_roleHostCalls[i].value, expected[i][2]);
    }
}

TEST_F(AudioEffectXHostTest, HostStringsAreZeroedFirstAndAlwaysTerminated)
{
    CRecordingEffect effect(&roleHostCallback, 1, 1, m_log);
    struct SCase
    {
        int bytes;
        bool answered;
        size_t length;
    };
    // A host that writes nothing, a short text, and one that fills all 64
    // bytes without a terminator.
    for (const SCase& test : {SCase{-1, false, 0}, SCase{5, true, 5}, SCase{64, true, 64}}) {
        SCOPED_TRACE(test.bytes);
        g_roleHostStringBytes = test.bytes;
        // Room for the longest text plus the terminator, which the 64-byte case needs in full.
        char vendor[kVstMaxVendorStrLen + 1];
        char product[kVstMaxProductStrLen + 1];
        // With 'z' everywhere, a terminator found later must have been written during the call.
        // For 5 host bytes, a length of 5 needs a zero at index 5, which the callback never
        // touches.
        std::memset(vendor, 'z', sizeof vendor);
        std::memset(product, 'z', sizeof product);
        EXPECT_EQ(effect.getHostVendorString(vendor), test.answered);
        EXPECT_EQ(effect.getHostProductString(product), test.answered);
        // In the case of -1 the query reports false, and the buffer must still read as an empty
        // string instead of the old 'z' bytes.
        EXPECT_EQ(std::strlen(vendor), test.length);
        EXPECT_EQ(std::strlen(product), test.length);
    }
    EXPECT_EQ(g_roleHostCalls.back().opcode, audioMasterGetProductString);
}

TEST_F(AudioEffectXHostTest, WithoutAHostEveryCallAnswersNothing)
{
    CRecordingEffect effect(nullptr, 1, 1, m_log);
    // Left without a value, so the empty string expected below can come only from
    // getHostVendorString, which must write it even with no host to ask.
    char text[kVstMaxVendorStrLen + 1];
    EXPECT_EQ(effect.getMasterVersion(), 0);
    EXPECT_EQ(effect.getTimeInfo(kVstTempoValid), nullptr);
    EXPECT_FALSE(effect.ioChanged());
    EXPECT_FALSE(effect.getHostVendorString(text));
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(g_roleHostCalls.empty());
}

// A host's arrangement block of exactly the size its channel count needs.
VstSpeakerArrangement* makeRoleArrangement(int32_t channels)
{
    // For one channel the block ends after the first speaker although the struct declares eight. A
    // copy that read sizeof(VstSpeakerArrangement) bytes would run past this allocation.
    const size_t size = kVstSpeakerArrangementHeader + size_t(channels) * sizeof(VstSpeakerProperties);
    // The caller owns the block and releases it with std::free.
    auto* arrangement = static_cast<VstSpeakerArrangement*>(std::calloc(1, size));
    arrangement->type = kSpeakerArrUserDefined;
    arrangement->numChannels = channels;
    for (int32_t i = 0; i < channels; ++i) {
        arrangement->speakers[i].type = kSpeakerL + i;
        std::snprintf(arrangement->speakers[i].name, kVstMaxNameLen, "ch%d", i);
    }
    return arrangement;
}

TEST(AudioEffectXArrangementTest, CopiesReadOnlyTheHostsChannelsAndNeverFallShortOfTheDeclaredSize)
{
    // Null in the first round, the previous copy in the later ones: the sizes 12, 1, 0 cover a
    // fresh target as well as one that already holds more channels than needed.
    VstSpeakerArrangement* kept = nullptr;
    for (int32_t channels : {12, 1, 0}) {
        SCOPED_TRACE(channels);
        VstSpeakerArrangement* host = makeRoleArrangement(channels);
        ASSERT_TRUE(AudioEffectX::matchArrangement(&kept, host));
        // Freed before the checks, so a copy that still pointed into the host's block would be
        // reading released memory.
        std::free(host);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->type, kSpeakerArrUserDefined);
        EXPECT_EQ(kept->numChannels, channels);
        for (int32_t i = 0; i < channels; ++i)
            EXPECT_EQ(std::string(kept->speakers[i].name), "ch" + std::to_string(i));
        // A host that copies the declared eight speakers out of the copy
        // stays inside it, and reads zeros past the real ones.
        VstSpeakerArrangement declared;
        std::memcpy(&declared, kept, sizeof declared);
        // With 12 channels speaker 7 is a real one, so zeros can be expected there only for the
        // shorter arrangements.
        if (channels < 8) {
            EXPECT_EQ(declared.speakers[7].type, 0);
        }
    }
    // A refused source, negative or null, must leave the earlier copy where it was.
    VstSpeakerArrangement* before = kept;
    VstSpeakerArrangement negative{};
    negative.numChannels = -1;
    EXPECT_FALSE(AudioEffectX::matchArrangement(&kept, &negative));
    EXPECT_FALSE(AudioEffectX::matchArrangement(&kept, nullptr));
    EXPECT_EQ(kept, before);
    // Deallocation also clears the pointer, which makes the second call harmless; a null argument
    // has to be accepted too.
    AudioEffectX::deallocateArrangement(&kept);
    EXPECT_EQ(kept, nullptr);
    AudioEffectX::deallocateArrangement(&kept);
    AudioEffectX::deallocateArrangement(nullptr);
}

TEST(VstTextTest, CopiesAreCutToTheBufferAndReadNoFurtherThanTheSourceField)
{
    // There is no zero after 'd', so only the source limit of 4 keeps a copy from reading beyond
    // the array.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    struct SCase
    {
        const char* what;
        size_t bufferSize;
        const char* source;
        size_t sourceLimit;
        const char* expected;
    };
    // A buffer of 8 holds 7 characters and the zero: "Gain dB" just fits, while "Frequency" with 9
    // loses its last two. The limit size_t(-1) leaves the end to the source's own terminator.
    const SCase cases[] = {
        {"longer than the buffer", 8, "Frequency", size_t(-1), "Frequen"},
        {"exactly the buffer's room", 8, "Gain dB", size_t(-1), "Gain dB"},
        {"short", 24, "Bright", size_t(-1), "Bright"},
        {"unterminated field", 64, unterminated, sizeof unterminated, "abcd"},
        {"field longer than the buffer", 3, unterminated, sizeof unterminated, "ab"},
        {"no source", 8, nullptr, size_t(-1), ""},
        {"one byte", 1, "Gain", size_t(-1), ""},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.what);
        // Larger than the biggest bufferSize of 64, so target[bufferSize] is a valid index and
        // keeps its 'x' unless the copy overruns.
        char target[80];
        std::memset(target, 'x', sizeof target);
        vstCopyText(target, test.bufferSize, test.source, test.sourceLimit);
        EXPECT_STREQ(target, test.expected);
        EXPECT_EQ(target[test.bufferSize], 'x') << "nothing written past the buffer";
    }
    vstCopyText(nullptr, 8, "Gain");
}

TEST(VstTextTest, HostBytesAreTheWesternCodePageBothWays)
{
    struct Case
    {
        uint32_t code;
        unsigned char byte;
    };
    const Case cases[] = {
        {'A', 'A'},      {0x7F, 0x7F},    {0xA0, 0xA0},   {0xC7, 0xC7},  {0xFF, 0xFF},  // Latin-1 as it is
        {0x20AC, 0x80},  {0x0160, 0x8A},  {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2019, 0x92},
        {0x0161, 0x9A},  {0x0153, 0x9C},  {0x017E, 0x9E}, {0x0178, 0x9F}, {0x0192, 0x83},
        {0x0081, 0x81},  {0x008D, 0x8D},  {0x009D, 0x9D},  // the page's free bytes
        {0x0080, 0x80},  {0x0092, 0x92},  {0x009F, 0x9F},  // a host's bytes as an earlier version kept them
        {0x0141, '?'},   {0x03A9, '?'},   {0x0100, '?'},  {0xD83D, '?'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Without the cast a signed char would make byte 0x80 compare as -128 against 128.
        EXPECT_EQ(uint8_t(vstHostChar(c.code)), c.byte);
    }
    // Every byte stands for a character that comes back as that byte.
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(uint8_t(vstHostChar(vstCharOfHostByte(uint8_t(byte)))), byte);
}

} // namespace
} // namespace zyn
