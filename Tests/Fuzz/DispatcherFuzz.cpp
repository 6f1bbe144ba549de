// Fuzzes what a host hands a live instance through its dispatcher: texts to
// parse as parameter values, any float to show as text, program names,
// program and parameter indices, and speaker arrangements with their
// speakers' names. The input is a sequence of steps, each an operation byte
// and its arguments; after them the instance runs a block and is put back
// as the input found it (CFuzzInstanceState).
//
// Every buffer the host hands over is exactly as large as the interface
// says, so the sanitizer sees a write or read beyond it. What must hold:
// an answer fits its buffer with its terminator; a text parsed to a value
// gives a number from 0 to 1 or nothing; a parameter reads back from 0 to 1
// whatever was set; a refused arrangement leaves the one the instance keeps
// as it was, and an accepted one is what the instance then reports; the
// block's output is finite.

#include "Tests/Fuzz/CFuzzInstance.h"
#include "Tests/Fuzz/CFuzzInstanceState.h"
#include "Tests/Fuzz/CFuzzReader.h"

#include "Audio/VST/VstAbi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace zyn::fuzz {
namespace {

enum : uint8_t {
    kTextToValue,
    kValueToText,
    kSetParameter,
    kSetProgramName,
    kProgramNameIndexed,
    kSetProgram,
    kSetArrangement,
    kMainsChanged,
    kCanDo,
    kParameterProperties,
    kOperations
};

// The host's vendor-specific requests of parameter text.
constexpr int32_t kValueToTextRequest = 7;
constexpr int32_t kTextToValueRequest = 27;
constexpr intptr_t kExtensionAnswer = 0xBEEF;
// Speakers an arrangement block holds at most; the instance has fewer
// channels, so a larger count must be refused before any speaker is read.
constexpr int32_t kMaxSpeakers = 32;
constexpr int32_t kBlockFrames = 32;

[[noreturn]] void fault(const std::string& what)
{
    std::fprintf(stderr, "dispatcher fuzz: %s\n", what.c_str());
    std::abort();
}

intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    AEffect* effect = fuzzInstance().getAeffect();
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// A host buffer of exactly this many bytes.
std::unique_ptr<char[]> hostBuffer(size_t size)
{
    std::unique_ptr<char[]> buffer(new char[size]);
    std::memset(buffer.get(), 'x', size);
    return buffer;
}

void checkTerminated(const char* text, size_t size, const char* what)
{
    if (strnlen(text, size) >= size)
        fault(std::string(what) + ": the answer fills its buffer without a terminator");
}

// Mostly an index that exists; now and then any 32-bit one.
int32_t anyIndex(CFuzzReader& in, int32_t count)
{
    const uint8_t b = in.byte();
    if (b < 0xF0 && count > 0)
        return b % count;
    return int32_t(in.u32());
}

// A text of up to 320 characters with its terminator, in a buffer that also
// holds an answer of kVstMaxParamStrLen characters.
std::unique_ptr<char[]> hostText(CFuzzReader& in, size_t minimumSize)
{
    const std::vector<uint8_t> text = in.bytes(in.u16() % 321);
    const size_t size = std::max(text.size() + 1, minimumSize);
    std::unique_ptr<char[]> buffer = hostBuffer(size);
    if (!text.empty())
        std::memcpy(buffer.get(), text.data(), text.size());
    buffer[text.size()] = 0;
    return buffer;
}

void textToValue(CFuzzReader& in, int32_t params)
{
    const int32_t index = anyIndex(in, params);
    std::unique_ptr<char[]> text = hostText(in, kVstMaxParamStrLen + 1);
    if (dispatch(effVendorSpecific, kTextToValueRequest, index, text.get(), 0.0f) != kExtensionAnswer)
        fault("text to value: no answer");
    checkTerminated(text.get(), kVstMaxParamStrLen + 1, "text to value");
    if (!text[0])
        return;
    char* end = nullptr;
    const double value = std::strtod(text.get(), &end);
    if (*end || !(value >= 0.0 && value <= 1.0))
        fault(std::string("text to value answered '") + text.get() + "'");
}

void valueToText(CFuzzReader& in, int32_t params)
{
    const int32_t index = anyIndex(in, params);
    const float value = in.anyFloat();
    std::unique_ptr<char[]> text = hostBuffer(kVstMaxParamStrLen);
    if (dispatch(effVendorSpecific, kValueToTextRequest, index, text.get(), value) != kExtensionAnswer)
        fault("value to text: no answer");
    checkTerminated(text.get(), kVstMaxParamStrLen, "value to text");
}

void setParameter(CFuzzReader& in, int32_t params)
{
    AEffect* effect = fuzzInstance().getAeffect();
    const int32_t index = anyIndex(in, params);
    effect->setParameter(effect, index, in.anyFloat());
    const float value = effect->getParameter(effect, index);
    if (!(value >= 0.0f && value <= 1.0f))
        fault("parameter " + std::to_string(index) + " reads back " + std::to_string(value));
    for (int32_t opcode : {effGetParamDisplay, effGetParamLabel, effGetParamName}) {
        std::unique_ptr<char[]> text = hostBuffer(kVstMaxParamStrLen);
        dispatch(opcode, index, 0, text.get(), 0.0f);
        checkTerminated(text.get(), kVstMaxParamStrLen, "parameter text");
    }
}

// A name of any bytes: shorter ones are terminated in a buffer of the
// interface's size, longer ones fill a buffer of their own length without a
// terminator, as hosts sometimes hand over a full field.
void setProgramName(CFuzzReader& in)
{
    const std::vector<uint8_t> name = in.bytes(in.byte() % 40);
    const size_t size = std::max<size_t>(name.size(), kVstMaxProgNameLen);
    std::unique_ptr<char[]> buffer = hostBuffer(size);
    std::memset(buffer.get(), 0, size);
    if (!name.empty())
        std::memcpy(buffer.get(), name.data(), name.size());
    dispatch(effSetProgramName, 0, 0, buffer.get(), 0.0f);
    std::unique_ptr<char[]> answer = hostBuffer(kVstMaxProgNameLen);
    dispatch(effGetProgramName, 0, 0, answer.get(), 0.0f);
    checkTerminated(answer.get(), kVstMaxProgNameLen, "program name");
    answer = hostBuffer(kVstMaxProgNameLen);
    if (dispatch(effGetProgramNameIndexed, int32_t(dispatch(effGetProgram, 0, 0, nullptr, 0.0f)), 0, answer.get(),
                 0.0f) != 1)
        fault("the current program has no indexed name");
    checkTerminated(answer.get(), kVstMaxProgNameLen, "indexed program name");
}

void programNameIndexed(CFuzzReader& in, int32_t programs)
{
    const int32_t index = anyIndex(in, programs);
    const intptr_t category = intptr_t(int32_t(in.u32()));
    std::unique_ptr<char[]> answer = hostBuffer(kVstMaxProgNameLen);
    const intptr_t result = dispatch(effGetProgramNameIndexed, index, category, answer.get(), 0.0f);
    if (result != 0 && result != 1)
        fault("indexed program name: answer " + std::to_string(result));
    checkTerminated(answer.get(), kVstMaxProgNameLen, "indexed program name");
    if (result != (index >= 0 && index < programs))
        fault("indexed program name: program " + std::to_string(index) + " answered " + std::to_string(result));
}

void setProgram(CFuzzReader& in, int32_t programs)
{
    // The value is pointer-sized: all 64 bits come from the input.
    const uint64_t low = in.u32();
    const uint64_t value = in.byte() & 1 ? low | uint64_t(in.u32()) << 32 : uint64_t(int64_t(int32_t(low)));
    dispatch(effSetProgram, 0, intptr_t(value), nullptr, 0.0f);
    const intptr_t current = dispatch(effGetProgram, 0, 0, nullptr, 0.0f);
    if (current < 0 || current >= programs)
        fault("current program " + std::to_string(current) + " of " + std::to_string(programs));
}

// An arrangement block as a host lays it out: the head, then as many
// speakers as it counts (up to kMaxSpeakers), each with a name of any 64
// bytes.
std::vector<uint8_t> arrangementBlock(CFuzzReader& in)
{
    const int32_t type = int32_t(in.u32());
    const uint8_t b = in.byte();
    const int32_t count = b < 0xF0 ? b % 20 : int32_t(in.u32());
    const int32_t held = std::clamp(count, 0, kMaxSpeakers);
    std::vector<uint8_t> block(kVstSpeakerArrangementHeader + size_t(held) * sizeof(VstSpeakerProperties), 0);
    std::memcpy(block.data(), &type, sizeof type);
    std::memcpy(block.data() + sizeof type, &count, sizeof count);
    for (int32_t i = 0; i < held; ++i) {
        VstSpeakerProperties speaker{};
        speaker.azimuth = in.anyFloat();
        speaker.type = int32_t(in.u32());
        const std::vector<uint8_t> name = in.bytes(in.byte() & 0x80 ? kVstMaxNameLen : in.byte() % kVstMaxNameLen);
        if (!name.empty())
            std::memcpy(speaker.name, name.data(), name.size());
        std::memcpy(block.data() + kVstSpeakerArrangementHeader + size_t(i) * sizeof speaker, &speaker, sizeof speaker);
    }
    return block;
}

// The arrangements the instance reports, as bytes: empty when it has none.
std::vector<uint8_t> reportedArrangements()
{
    VstSpeakerArrangement* input = nullptr;
    VstSpeakerArrangement* output = nullptr;
    if (!dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&input), &output, 0.0f))
        return {};
    if (!input || !output)
        fault("an arrangement is reported without its blocks");
    std::vector<uint8_t> bytes;
    for (const VstSpeakerArrangement* arrangement : {input, output}) {
        if (arrangement->numChannels < 0 || arrangement->numChannels > kMaxSpeakers)
            fault("a reported arrangement counts " + std::to_string(arrangement->numChannels) + " speakers");
        const auto* begin = reinterpret_cast<const uint8_t*>(arrangement);
        bytes.insert(bytes.end(), begin,
                     begin + kVstSpeakerArrangementHeader +
                         size_t(arrangement->numChannels) * sizeof(VstSpeakerProperties));
    }
    return bytes;
}

void setArrangement(CFuzzReader& in)
{
    const uint8_t nulls = in.byte();
    std::vector<uint8_t> input = arrangementBlock(in);
    std::vector<uint8_t> output = arrangementBlock(in);
    // Now and then a missing block instead.
    auto* inputBlock = (nulls & 0x0F) == 1 ? nullptr : reinterpret_cast<VstSpeakerArrangement*>(input.data());
    auto* outputBlock = (nulls & 0xF0) == 0x10 ? nullptr : reinterpret_cast<VstSpeakerArrangement*>(output.data());
    const std::vector<uint8_t> before = reportedArrangements();
    if (dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(inputBlock), outputBlock, 0.0f)) {
        if (!inputBlock || !outputBlock)
            fault("an arrangement without its block was taken");
        const std::vector<uint8_t> after = reportedArrangements();
        int32_t inputs = -1;
        if (!after.empty())
            std::memcpy(&inputs, after.data() + sizeof(int32_t), sizeof inputs);
        if (inputs != inputBlock->numChannels)
            fault("a taken arrangement is not the one reported");
    } else if (reportedArrangements() != before) {
        fault("a refused arrangement changed the one kept");
    }
}

void canDo(CFuzzReader& in)
{
    std::unique_ptr<char[]> text = hostText(in, 1);
    const intptr_t answer = dispatch(effCanDo, 0, 0, text.get(), 0.0f);
    (void)answer;
}

void parameterProperties(CFuzzReader& in, int32_t params)
{
    VstParameterProperties properties;
    std::memset(&properties, 0x55, sizeof properties);
    if (dispatch(effGetParameterProperties, anyIndex(in, params), 0, &properties, 0.0f)) {
        checkTerminated(properties.label, sizeof properties.label, "parameter label");
        checkTerminated(properties.shortLabel, sizeof properties.shortLabel, "parameter short label");
    }
}

CFuzzBaseline& baseline()
{
    static CFuzzBaseline kept(fuzzInstance());
    return kept;
}

void run(const uint8_t* data, size_t size)
{
    AEffect* effect = fuzzInstance().getAeffect();
    bool suspended = false;
    const int32_t params = effect->numParams;
    const int32_t programs = effect->numPrograms;
    CFuzzReader in(data, size);
    while (!in.isEmpty()) {
        switch (in.byte() % kOperations) {
        case kTextToValue: textToValue(in, params); break;
        case kValueToText: valueToText(in, params); break;
        case kSetParameter: setParameter(in, params); break;
        case kSetProgramName: setProgramName(in); break;
        case kProgramNameIndexed: programNameIndexed(in, programs); break;
        case kSetProgram: setProgram(in, programs); break;
        case kSetArrangement: setArrangement(in); break;
        case kMainsChanged:
            suspended = !(in.byte() & 1);
            dispatch(effMainsChanged, 0, suspended ? 0 : 1, nullptr, 0.0f);
            break;
        case kCanDo: canDo(in); break;
        case kParameterProperties: parameterProperties(in, params); break;
        }
    }
    if (!impulseBlockIsFinite(fuzzInstance().getAeffect(), kBlockFrames))
        fault("the block's output is not finite");
    if (suspended)
        dispatch(effMainsChanged, 0, 1, nullptr, 0.0f);
    baseline().reset("dispatcher");
}

// Little-endian pieces of the seed inputs.
void put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void putText(std::vector<uint8_t>& out, const std::string& text)
{
    put(out, uint32_t(text.size()), 2);
    out.insert(out.end(), text.begin(), text.end());
}

void writeSeeds()
{
    const int32_t params = fuzzInstance().getAeffect()->numParams;
    // Texts a user types into a host's parameter field, for every parameter.
    std::vector<uint8_t> texts;
    const char* typed[] = {"0", "1", "-3.5", "12 dB", "1e3", "0.5", "-inf", "nan", "2,5", "100 Hz", "On", ""};
    for (int32_t i = 0; i < params; ++i) {
        texts.push_back(kTextToValue);
        texts.push_back(uint8_t(i));
        putText(texts, typed[size_t(i) % (sizeof typed / sizeof *typed)]);
    }
    writeSeed("typed-texts", texts);
    // Every parameter shown at a few values, and set to them.
    std::vector<uint8_t> values;
    const float shown[] = {0.0f, 0.25f, 1.0f, -1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()};
    for (int32_t i = 0; i < params; ++i) {
        for (float value : shown) {
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            values.push_back(kValueToText);
            values.push_back(uint8_t(i));
            put(values, bits, 4);
            values.push_back(kSetParameter);
            values.push_back(uint8_t(i));
            put(values, bits, 4);
        }
    }
    writeSeed("values", values);
    // Programs renamed and read back.
    std::vector<uint8_t> names;
    for (const std::string& name : {std::string("My preset"), std::string(30, 'n'), std::string("\xe9t\xe9")}) {
        names.push_back(kSetProgramName);
        names.push_back(uint8_t(name.size()));
        names.insert(names.end(), name.begin(), name.end());
        names.push_back(kProgramNameIndexed);
        names.push_back(1);
        put(names, 0, 4);
        names.push_back(kSetProgram);
        put(names, 2, 4);
        names.push_back(0);
    }
    writeSeed("program-names", names);
    // Stereo, mono and four channels with named speakers, each applied by a
    // suspend and resume.
    std::vector<uint8_t> arrangements;
    for (int32_t channels : {2, 1, 4}) {
        arrangements.push_back(kSetArrangement);
        arrangements.push_back(0);
        for (int side = 0; side < 2; ++side) {
            put(arrangements, channels == 2 ? 1 : (channels == 1 ? 0 : 11), 4);
            arrangements.push_back(uint8_t(channels));
            for (int32_t c = 0; c < channels; ++c) {
                put(arrangements, 0, 4);
                put(arrangements, uint32_t(c + 1), 4);
                const std::string name = "Speaker " + std::to_string(c + 1);
                arrangements.push_back(0);
                arrangements.push_back(uint8_t(name.size()));
                arrangements.insert(arrangements.end(), name.begin(), name.end());
            }
        }
        arrangements.push_back(kMainsChanged);
        arrangements.push_back(0);
        arrangements.push_back(kMainsChanged);
        arrangements.push_back(1);
    }
    writeSeed("arrangements", arrangements);
}

} // namespace
} // namespace zyn::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zyn::fuzz::fuzzInstance();
    if (zyn::fuzz::seedFolder()) {
        zyn::fuzz::writeSeeds();
        std::exit(0);
    }
    zyn::fuzz::baseline();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    zyn::fuzz::run(data, size);
    return 0;
}
