// The host's state chunk as the wrapper writes and reads it: what it carries
// besides the registry's own record, chunks written before it carried that,
// and the bypass switch as host state that nothing but the host's chunk sets.

#include "Tests/Wrapper/CWrapperMainParams.h"
#include "Tests/Wrapper/CWrapperTestInstance.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace zyn {
namespace {

using test::CTestWrapper;
using test::CWrapperMainParams;
using test::makeInstance;

double bypassOf(CTestWrapper& wrapper)
{
    return CWrapperMainParams::first(wrapper, "bypass-enable");
}

void setBypass(CTestWrapper& wrapper, bool on)
{
    CWrapperMainParams::setFirst(wrapper, "bypass-enable", on ? 1.0 : 0.0);
}

// The first band gain of group 0 in each program: 0.5, 0.6, ...
void markPrograms(CTestWrapper& wrapper)
{
    CAudioParamRegistry* registry = wrapper.paramRegistry();
    for (int32_t p = 0; p < registry->getProgramCount(); ++p) {
        registry->setCurrentProgram(p, nullptr);
        CWrapperMainParams::setFirst(wrapper, "modBrisalBSQ.gains", 0.5 + 0.1 * p);
    }
}

double markOf(CTestWrapper& wrapper, int32_t program)
{
    wrapper.paramRegistry()->setCurrentProgram(program, nullptr);
    return CWrapperMainParams::first(wrapper, "modBrisalBSQ.gains");
}

std::vector<uint8_t> bytesOf(CMemoryWriteBuffer& buffer)
{
    CMemoryBlock block;
    buffer.getData(block, true);
    const auto* data = static_cast<const uint8_t*>(block.data());
    return std::vector<uint8_t>(data, data + block.size());
}

uint32_t recordTag(bool bank)
{
    const char* text = bank ? "abnk" : "aprs";
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

// A host chunk around a payload: 16 zero bytes, then the compressed record.
std::vector<uint8_t> chunkAround(const std::vector<uint8_t>& payload, bool bank)
{
    CMemoryWriteBuffer buffer;
    const uint32_t zeros[4] = {};
    EXPECT_EQ(buffer.write(zeros, sizeof zeros), nullptr);
    EXPECT_EQ(buffer.writeCompressedData(payload.data(), int32_t(payload.size()), recordTag(bank)), nullptr);
    return bytesOf(buffer);
}

// The payload of a chunk the wrapper wrote.
std::vector<uint8_t> payloadOf(CTestWrapper& wrapper, bool bank)
{
    CMemoryBlock chunk;
    EXPECT_EQ(wrapper.getChunkData(chunk, !bank, false), nullptr);
    CMemoryReader reader(chunk.data(), chunk.size());
    CMemoryBlock payload;
    EXPECT_EQ(reader.readCompressedData(payload, recordTag(bank)), nullptr);
    const auto* data = static_cast<const uint8_t*>(payload.data());
    return std::vector<uint8_t>(data, data + payload.size());
}

bool applyChunk(CTestWrapper& wrapper, const std::vector<uint8_t>& chunk, bool bank)
{
    CError* e = wrapper.setChunkData(chunk.data(), int32_t(chunk.size()), !bank, true);
    const bool applied = e == nullptr;
    delete e;
    return applied;
}

// The registry's record alone, as chunks were written before the program
// and the bypass switch went into them: no field after the bank record and
// no bypass item in any program.
std::vector<uint8_t> formerPayload(CTestWrapper& wrapper, bool bank)
{
    CAudioParamRegistry* registry = wrapper.paramRegistry();
    CMemoryWriteBuffer record;
    CMemoryWriteBuffer out;
    if (bank) {
        EXPECT_EQ(registry->acquireBank(false, record), nullptr);
        const std::vector<uint8_t> bytes = bytesOf(record);
        CMemoryReader in(bytes.data(), int32_t(bytes.size()));
        CAudioPresetBank read;
        EXPECT_EQ(read.read(in), nullptr);
        for (int32_t p = 0; p < read.count(); ++p)
            EXPECT_TRUE(read.preset(p)->items().erase(CString("bypass-enable")));
        EXPECT_EQ(read.write(out), nullptr);
    } else {
        EXPECT_EQ(registry->acquirePreset(false, -1, -1, record), nullptr);
        const std::vector<uint8_t> bytes = bytesOf(record);
        CMemoryReader in(bytes.data(), int32_t(bytes.size()));
        CAudioPreset read;
        EXPECT_EQ(read.read(in), nullptr);
        EXPECT_TRUE(read.items().erase(CString("bypass-enable")));
        EXPECT_EQ(read.write(out), nullptr);
    }
    return bytesOf(out);
}

TEST(WrapperChunkTest, ChunksWrittenBeforeTheyCarriedProgramAndBypassStillLoad)
{
    auto saved = makeInstance();
    ASSERT_TRUE(saved);
    markPrograms(*saved);
    saved->paramRegistry()->setCurrentProgram(3, nullptr);
    setBypass(*saved, true);
    for (bool bank : {true, false}) {
        SCOPED_TRACE(bank ? "bank" : "program");
        const std::vector<uint8_t> chunk = chunkAround(formerPayload(*saved, bank), bank);
        auto loaded = makeInstance();
        ASSERT_TRUE(loaded);
        loaded->paramRegistry()->setCurrentProgram(1, nullptr);
        setBypass(*loaded, true);
        ASSERT_TRUE(applyChunk(*loaded, chunk, bank));
        // Such a chunk names no program: the instance stays where it was,
        // with the saved values of the program the chunk applies there. It
        // carried no bypass either, which comes back Off, as it always did.
        EXPECT_EQ(loaded->paramRegistry()->getCurrentProgram(), 1);
        EXPECT_DOUBLE_EQ(markOf(*loaded, 1), bank ? 0.6 : 0.8);
        EXPECT_EQ(bypassOf(*loaded), 0.0);
        if (bank) {
            for (int32_t p : {0, 3, 6})
                EXPECT_DOUBLE_EQ(markOf(*loaded, p), 0.5 + 0.1 * p) << p;
        }
    }
}

// An empty chunk is a host with nothing stored and changes nothing, handed
// with a buffer or without one. One cut inside the head or right after it
// holds no record and is refused, as any unreadable chunk is, and so are a
// size without a buffer and a negative size, without touching a value or
// the program.
TEST(WrapperChunkTest, AnEmptyChunkChangesNothingAndACutOneIsRefused)
{
    auto wrapper = makeInstance();
    ASSERT_TRUE(wrapper);
    markPrograms(*wrapper);
    wrapper->paramRegistry()->setCurrentProgram(2, nullptr);
    uint8_t zeros[20] = {};
    struct Case
    {
        intptr_t size;
        bool buffer;
        intptr_t result;
    };
    const Case cases[] = {{0, true, 1},  {0, false, 1},  {1, true, 0},  {15, true, 0}, {16, true, 0},
                          {17, true, 0}, {20, false, 0}, {-1, true, 0}, {-1, false, 0}};
    for (const Case& c : cases) {
        for (bool preset : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.size << " bytes" << (c.buffer ? "" : " without a buffer") << ", "
                                            << (preset ? "program" : "bank"));
            EXPECT_EQ(wrapper->dispatcher(effSetChunk, preset ? 1 : 0, c.size, c.buffer ? zeros : nullptr, 0.0f),
                      c.result);
            EXPECT_EQ(wrapper->paramRegistry()->getCurrentProgram(), 2);
            for (int32_t p : {0, 2, 5})
                EXPECT_DOUBLE_EQ(markOf(*wrapper, p), 0.5 + 0.1 * p) << p;
            wrapper->paramRegistry()->setCurrentProgram(2, nullptr);
        }
    }
}

TEST(WrapperChunkTest, TheProgramAfterTheBankRecordIsTakenOnlyWhereItFits)
{
    auto saved = makeInstance();
    ASSERT_TRUE(saved);
    markPrograms(*saved);
    const std::vector<uint8_t> record = formerPayload(*saved, true);
    auto field = [](const char(&tag)[5], std::vector<uint32_t> words, uint32_t bytes) {
        std::vector<uint8_t> out;
        auto put = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(v >> (8 * i)));
        };
        put(uint32_t(uint8_t(tag[0])) | uint32_t(uint8_t(tag[1])) << 8 | uint32_t(uint8_t(tag[2])) << 16 |
            uint32_t(uint8_t(tag[3])) << 24);
        put(bytes);
        for (uint32_t w : words)
            put(w);
        return out;
    };
    auto join = [](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    std::vector<uint8_t> cutShort = field("prog", {4}, 4);
    cutShort.resize(cutShort.size() - 2);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> after;
        int32_t program;
    };
    const Case cases[] = {
        {"nothing", {}, 2},
        {"the fifth program", field("prog", {4}, 4), 4},
        {"an unknown field first", join({field("xtra", {7, 7}, 8), field("prog", {5}, 4)}), 5},
        {"a program field of another size", field("prog", {4, 0}, 8), 2},
        {"a program past the bank", field("prog", {7}, 4), 2},
        {"a negative program", field("prog", {uint32_t(-1)}, 4), 2},
        {"the largest program", field("prog", {uint32_t(INT32_MAX)}, 4), 2},
        {"a field longer than what is left", field("prog", {4}, 1000), 2},
        {"a field cut short", cutShort, 2},
        {"a few stray bytes", {1, 2, 3}, 2},
        {"stray bytes after the program", join({field("prog", {6}, 4), {9, 9}}), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto loaded = makeInstance();
        ASSERT_TRUE(loaded);
        loaded->paramRegistry()->setCurrentProgram(2, nullptr);
        ASSERT_TRUE(applyChunk(*loaded, chunkAround(join({record, c.after}), true), true));
        EXPECT_EQ(loaded->paramRegistry()->getCurrentProgram(), c.program);
        // The program taken holds its own saved values.
        EXPECT_DOUBLE_EQ(markOf(*loaded, c.program), 0.5 + 0.1 * c.program);
    }
    // What the wrapper writes: the bank record, then the program field.
    saved->paramRegistry()->setCurrentProgram(3, nullptr);
    const std::vector<uint8_t> payload = payloadOf(*saved, true);
    ASSERT_GE(payload.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(payload.end() - 12, payload.end()), field("prog", {3}, 4));
}

// Names with the letters and punctuation the editor's name boxes take come
// back whole from the host's chunk, and reach the host in its 8-bit code page:
// Latin-1 where it agrees, the page's own bytes for Š, Œ or Ÿ, '?' for a
// character it lacks.
TEST(WrapperChunkTest, ProgramNamesKeepEveryCharacterAndReachTheHostInItsCodePage)
{
    struct Case
    {
        const char* name;  // UTF-8
        const char* host;  // the host's bytes
    };
    const Case cases[] = {
        {"Kick & Snare", "Kick & Snare"},
        {"A\xC3\x87\xC5\xA0\xC5\xBD\xC3\x9C" "B", "A\xC7\x8A\x8E\xDC" "B"},                 // AÇŠŽÜB
        {"\xC5\x92\xC5\x93 \xC5\xB8 \xC5\x81\xC5\x82", "\x8C\x9C \x9F ??"},                // Œœ Ÿ Łł
        {"Q\"<>\\]`{|}", "Q\"<>\\]`{|}"},
        {"\xCE\xA9\xCE\xBC\xCF\x80 \xC6\x92", "??? \x83"},                                  // Ωμπ ƒ
    };
    auto saved = makeInstance();
    ASSERT_TRUE(saved);
    CAudioParamRegistry* registry = saved->paramRegistry();
    const int32_t count = int32_t(sizeof cases / sizeof cases[0]);
    ASSERT_GE(registry->getProgramCount(), count);
    for (int32_t p = 0; p < count; ++p) {
        CString name;
        name.assignUtf8(cases[p].name);
        registry->renamePreset(p, name, nullptr);
    }
    CMemoryBlock chunk;
    ASSERT_EQ(saved->getChunkData(chunk, false, true), nullptr);
    auto loaded = makeInstance();
    ASSERT_TRUE(loaded);
    const auto* bytes = static_cast<const uint8_t*>(chunk.data());
    ASSERT_TRUE(applyChunk(*loaded, std::vector<uint8_t>(bytes, bytes + chunk.size()), true));
    for (int32_t p = 0; p < count; ++p) {
        SCOPED_TRACE(cases[p].name);
        CString expected;
        expected.assignUtf8(cases[p].name);
        CString bank;
        CString preset;
        splitBankPresetName(loaded->paramRegistry()->getProgramName(p), bank, preset);
        EXPECT_TRUE(preset == expected);
        char host[kVstMaxProgNameLen + 1] = {};
        EXPECT_EQ(loaded->getAeffect()->dispatcher(loaded->getAeffect(), effGetProgramNameIndexed, p, 0, host, 0.0f), 1);
        EXPECT_STREQ(host, cases[p].host);
    }
    // A name the host gives in its page is read in that page, and comes back
    // to it byte for byte.
    char renamed[] = "\x8A\x9A \x80 \x81\xC7";
    AEffect* effect = loaded->getAeffect();
    effect->dispatcher(effect, effSetProgram, 0, 1, nullptr, 0.0f);
    effect->dispatcher(effect, effSetProgramName, 0, 0, renamed, 0.0f);
    CString bank;
    CString preset;
    splitBankPresetName(loaded->paramRegistry()->getProgramName(1), bank, preset);
    CString expected;
    expected.assignUtf8("\xC5\xA0\xC5\xA1 \xE2\x82\xAC \xC2\x81\xC3\x87");  // Šš € U+0081 Ç
    EXPECT_TRUE(preset == expected);
    char host[kVstMaxProgNameLen + 1] = {};
    effect->dispatcher(effect, effGetProgramName, 0, 0, host, 0.0f);
    EXPECT_STREQ(host, renamed);
}

// A bank an earlier version wrote, whose programs a host named through
// effSetProgramName with bytes 0x80 to 0x9F: a Windows host's curly quote and
// dash, a Linux host's UTF-8, every byte of the range. That version kept each
// byte as the character of its number (U+0080 to U+009F), and the host reads
// each name back byte for byte, as it stored it.
TEST(WrapperChunkTest, ProgramNamesAHostGaveAnEarlierVersionReachItAsItGaveThem)
{
    const char* const given[] = {
        "Mike\x92s Vocal",
        "Bass \x96 Kick",
        "Caf\xC3\xA9 \xE2\x80\x93 Kick",
        "A\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F",
        "B\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F",
    };
    std::ifstream file(std::string(ZYN_WRAPPER_DATA_DIR "/") + "EarlierHostNamesBank.chunk", std::ios::binary);
    ASSERT_TRUE(file);
    std::vector<uint8_t> chunk{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    auto loaded = makeInstance();
    ASSERT_TRUE(loaded);
    AEffect* effect = loaded->getAeffect();
    ASSERT_EQ(effect->dispatcher(effect, effSetChunk, 0, intptr_t(chunk.size()), chunk.data(), 0.0f), 1);
    for (int32_t p = 0; p < int32_t(sizeof given / sizeof given[0]); ++p) {
        SCOPED_TRACE(p);
        char host[kVstMaxProgNameLen + 1] = {};
        EXPECT_EQ(effect->dispatcher(effect, effGetProgramNameIndexed, p, 0, host, 0.0f), 1);
        EXPECT_STREQ(host, given[p]);
    }
    // The current program's name, and again after the host wrote it back.
    char current[kVstMaxProgNameLen + 1] = {};
    effect->dispatcher(effect, effGetProgramName, 0, 0, current, 0.0f);
    EXPECT_STREQ(current, given[1]);
    effect->dispatcher(effect, effSetProgramName, 0, 0, current, 0.0f);
    char again[kVstMaxProgNameLen + 1] = {};
    effect->dispatcher(effect, effGetProgramNameIndexed, 1, 0, again, 0.0f);
    EXPECT_STREQ(again, given[1]);
}

// Presets the user activates, factory presets, A/B and program changes set
// the equaliser, never the bypass: it is the host's state.
TEST(WrapperChunkTest, PresetsTheFactoryBankAndABLeaveTheBypassAlone)
{
    auto wrapper = makeInstance();
    ASSERT_TRUE(wrapper);
    CAudioParamRegistry* registry = wrapper->paramRegistry();
    struct Case
    {
        const char* what;
        // Made with the bypass the other way round.
        std::function<void()> prepare;
        std::function<void()> act;
    };
    std::vector<uint8_t> preset;
    const Case cases[] = {
        {"user preset",
         [&] {
             CMemoryWriteBuffer out;
             EXPECT_EQ(registry->acquirePreset(false, -1, -1, out), nullptr);
             preset = bytesOf(out);
         },
         [&] {
             CMemoryReader in(preset.data(), int32_t(preset.size()));
             EXPECT_EQ(registry->activatePreset(in, false, -1), nullptr);
         }},
        {"factory preset", [] {}, [&] { EXPECT_EQ(registry->activateFactoryPreset(2), nullptr); }},
        {"A/B", [&] { registry->updateShadowPreset(); }, [&] { registry->exchangeShadowPreset(); }},
        {"program change", [&] { registry->setCurrentProgram(registry->getCurrentProgram() == 4 ? 5 : 4, nullptr); },
         [&] { registry->setCurrentProgram(registry->getCurrentProgram() == 4 ? 5 : 4, nullptr); }},
        {"defaults", [] {}, [&] { registry->activateDefaultPreset(); }},
    };
    for (const Case& c : cases) {
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (on ? ", on" : ", off"));
            setBypass(*wrapper, !on);
            c.prepare();
            setBypass(*wrapper, on);
            c.act();
            EXPECT_EQ(bypassOf(*wrapper), on ? 1.0 : 0.0);
        }
    }
}

} // namespace
} // namespace zyn
