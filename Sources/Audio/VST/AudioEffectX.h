#pragma once

#include "Audio/VST/AudioEffect.h"

namespace zyn {

// The effect role of the 2.x interface: the extended opcodes as virtual
// operations with neutral defaults, the extended host calls and the speaker
// arrangement copies.
class AudioEffectX : public AudioEffect
{
public:
    AudioEffectX(audioMasterCallback host, int32_t programCount, int32_t paramCount);

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    // Reached only with events present.
    virtual int32_t processEvents(VstEvents* events);
    // Reached only with 0 <= index < the program count and an emptied buffer
    // of kVstMaxProgNameLen bytes.
    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text);
    virtual int32_t getPlugCategory();
    // Reached only with both arrangements present and neither count below 0.
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output);
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output);
    virtual bool setProcessPrecision(int32_t precision);
    // Emptied buffers of kVstMaxEffectNameLen, kVstMaxVendorStrLen and
    // kVstMaxProductStrLen bytes.
    virtual bool getEffectName(char* name);
    virtual bool getVendorString(char* text);
    virtual bool getProductString(char* text);
    virtual int32_t getVendorVersion();
    virtual intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
    // Reached only with 0 <= index < the parameter count and a zeroed record.
    virtual bool getParameterProperties(int32_t index, VstParameterProperties* properties);
    // Reached only with a text; 1 yes, -1 no, 0 unknown.
    virtual intptr_t canDo(const char* text);

    void canDoubleReplacing(bool state) { setFlag(effFlagsCanDoubleReplacing, state); }

    // The host's transport for the current process call (host memory), or null.
    VstTimeInfo* getTimeInfo(int32_t filter);
    int32_t getCurrentProcessLevel();
    // True when the host has read inputs, outputs and latency again.
    bool ioChanged();
    bool sizeWindow(int32_t width, int32_t height);
    // text: kVstMaxVendorStrLen + 1 bytes (kVstMaxProductStrLen + 1), zeroed
    // first and terminated after the host's answer, so a host that fills all
    // 64 bytes still leaves a text; true when the host answered.
    bool getHostVendorString(char* text);
    bool getHostProductString(char* text);
    bool updateDisplay();
    bool beginEdit(int32_t index);
    bool endEdit(int32_t index);

    // Replaces *to by a copy of from's type and its channel count of
    // speakers (arrangements are variable in length: only that many are
    // read). The copy is never smaller than the declared structure, so a
    // host that copies the declared size from it stays inside it. False,
    // with *to unchanged, for a missing arrangement, a negative count or no
    // memory.
    static bool matchArrangement(VstSpeakerArrangement** to, const VstSpeakerArrangement* from);
    static void deallocateArrangement(VstSpeakerArrangement** arrangement);

private:
    bool getHostString(int32_t opcode, char* text);
};

} // namespace zyn
