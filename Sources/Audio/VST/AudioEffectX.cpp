/*
 * Answers the host's extended opcodes and wraps the extended calls back to the host. A request
 * enters at dispatcher, which checks and casts the untyped value and ptr, then calls one virtual
 * operation; opcodes without a case go on to the base class. The operations here give neutral
 * answers, so a derived effect overrides just what it supports. Calls in the other direction pass
 * through callHost, which yields 0 without a callback, so their wrappers then report null, 0 or
 * false. The arrangement copies are static and touch no object state.
 */
#include "Audio/VST/AudioEffectX.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace zyn {

AudioEffectX::AudioEffectX(audioMasterCallback host, int32_t programCount, int32_t paramCount)
    : AudioEffect(host, programCount, paramCount)
{
}

int32_t AudioEffectX::processEvents(VstEvents*)
{
    return 0;
}

bool AudioEffectX::getProgramNameIndexed(int32_t, int32_t, char*)
{
    return false;
}

int32_t AudioEffectX::getPlugCategory()
{
    return kPlugCategUnknown;
}

bool AudioEffectX::setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*)
{
    return false;
}

// Both pointers are cleared even though the answer is false, so a host that ignores the answer
// finds null instead of a stale address.
bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
{
    *input = nullptr;
    *output = nullptr;
    return false;
}

bool AudioEffectX::setProcessPrecision(int32_t)
{
    return false;
}

bool AudioEffectX::getEffectName(char*)
{
    return false;
}

bool AudioEffectX::getVendorString(char*)
{
    return false;
}

bool AudioEffectX::getProductString(char*)
{
    return false;
}

int32_t AudioEffectX::getVendorVersion()
{
    return 0;
}

intptr_t AudioEffectX::vendorSpecific(int32_t, intptr_t, void*, float)
{
    return 0;
}

bool AudioEffectX::getParameterProperties(int32_t, VstParameterProperties*)
{
    return false;
}

intptr_t AudioEffectX::canDo(const char*)
{
    return 0;
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effProcessEvents:
        return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effGetProgramNameIndexed: {
        if (!ptr)
            return 0;
        char* text = static_cast<char*>(ptr);
        // Emptied before the index check, so a refused program also leaves a readable, empty text.
        text[0] = '\0';
        // A program that does not exist has no name to give.
        if (index < 0 || index >= getNumPrograms())
            return 0;
        // The program travels in index and the category in value, the reverse of the operation's
        // parameter order.
        return getProgramNameIndexed(int32_t(value), index, text) ? 1 : 0;
    }
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetSpeakerArrangement: {
        // The input arrangement's address arrives as an integer in value, the output's in ptr. A
        // count of 0 passes the check below; refusing it is left to the operation.
        auto* input = reinterpret_cast<VstSpeakerArrangement*>(value);
        auto* output = static_cast<VstSpeakerArrangement*>(ptr);
        if (!input || !output || input->numChannels < 0 || output->numChannels < 0)
            return 0;
        return setSpeakerArrangement(input, output) ? 1 : 0;
    }
    case effGetSpeakerArrangement: {
        // Here value and ptr are addresses of the host's pointers, which the operation fills in,
        // hence the double indirection.
        auto** input = reinterpret_cast<VstSpeakerArrangement**>(value);
        auto** output = static_cast<VstSpeakerArrangement**>(ptr);
        if (!input || !output)
            return 0;
        return getSpeakerArrangement(input, output) ? 1 : 0;
    }
    case effSetProcessPrecision:
        // Where intptr_t has 64 bits, a value such as 0x100000001 would narrow to 1 and pass for
        // another precision, so it is refused first.
        if (value < INT32_MIN || value > INT32_MAX)
            return 0;
        return setProcessPrecision(int32_t(value)) ? 1 : 0;
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString: {
        if (!ptr)
            return 0;
        char* text = static_cast<char*>(ptr);
        text[0] = '\0';
        if (opcode == effGetEffectName)
            return getEffectName(text) ? 1 : 0;
        if (opcode == effGetVendorString)
            return getVendorString(text) ? 1 : 0;
        return getProductString(text) ? 1 : 0;
    }
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effGetParameterProperties: {
        if (!ptr || index < 0 || index >= getNumParams())
            return 0;
        auto* properties = static_cast<VstParameterProperties*>(ptr);
        // Fields the operation does not set reach the host as zero.
        std::memset(properties, 0, sizeof *properties);
        return getParameterProperties(index, properties) ? 1 : 0;
    }
    case effCanDo:
        return ptr ? canDo(static_cast<const char*>(ptr)) : 0;
    case effGetVstVersion:
        return kVstVersion;
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter)
{
    // The filter goes in the value argument; the host's integer answer is the address itself, and
    // 0 becomes null.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

int32_t AudioEffectX::getCurrentProcessLevel()
{
    return int32_t(callHost(audioMasterGetCurrentProcessLevel));
}

bool AudioEffectX::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::sizeWindow(int32_t width, int32_t height)
{
    // The width is sent as index and the height as value.
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::getHostString(int32_t opcode, char* text)
{
    // Old hosts may leave the buffer untouched, new ones may fill all of it.
    std::memset(text, 0, kVstMaxVendorStrLen + 1);
    const bool answered = callHost(opcode, 0, 0, text) != 0;
    text[kVstMaxVendorStrLen] = '\0';
    return answered;
}

bool AudioEffectX::getHostVendorString(char* text)
{
    return getHostString(audioMasterGetVendorString, text);
}

bool AudioEffectX::getHostProductString(char* text)
{
    // getHostString clears and terminates by the vendor length; with a shorter product length it
    // would write past the caller's buffer.
    static_assert(kVstMaxProductStrLen == kVstMaxVendorStrLen);
    return getHostString(audioMasterGetProductString, text);
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::beginEdit(int32_t index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(int32_t index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::matchArrangement(VstSpeakerArrangement** to, const VstSpeakerArrangement* from)
{
    if (!to || !from || from->numChannels < 0)
        return false;
    // Widened to size_t before multiplying, so a large count does not overflow 32 bits. With 0
    // channels, used is just the head, and size falls back to the declared structure.
    const size_t used = kVstSpeakerArrangementHeader + size_t(from->numChannels) * sizeof(VstSpeakerProperties);
    const size_t size = used > sizeof(VstSpeakerArrangement) ? used : sizeof(VstSpeakerArrangement);
    // The nothrow form turns lack of memory into false. Raw operator new pairs with the operator
    // delete in deallocateArrangement.
    void* memory = ::operator new(size, std::nothrow);
    if (!memory)
        return false;
    std::memset(memory, 0, size);
    std::memcpy(memory, from, used);
    // Freed only once the copy is complete, so from may be the arrangement *to already holds. *to
    // must be null or an earlier copy made here.
    deallocateArrangement(to);
    *to = static_cast<VstSpeakerArrangement*>(memory);
    return true;
}

void AudioEffectX::deallocateArrangement(VstSpeakerArrangement** arrangement)
{
    if (!arrangement || !*arrangement)
        return;
    ::operator delete(*arrangement);
    *arrangement = nullptr;
}

} // namespace zyn
