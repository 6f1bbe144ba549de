#pragma once

#include "Audio/VST/VstAbi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zyn {

class CHost;
class CHostModule;

// One plug-in instance driven as a host drives it: created through the
// module's entry point with the host's callback, then only through its
// record's dispatcher and direct callbacks. The destructor closes it.
class CHostPlugin
{
public:
    // What a text query gave: the text up to its terminator (or the buffer's
    // end), the dispatcher's result, whether a terminator lay within the
    // buffer and whether the plug-in wrote past it.
    struct SText
    {
        std::string text;
        intptr_t result = 0;
        bool terminated = false;
        bool overran = false;
    };

    explicit CHostPlugin(CHost& host);
    ~CHostPlugin();
    CHostPlugin(const CHostPlugin&) = delete;
    CHostPlugin& operator=(const CHostPlugin&) = delete;

    // Calls the entry point once. False when it gives no record, or a record
    // that no host could drive (error says which; such a record is dropped
    // untouched).
    bool create(const CHostModule& module, std::string& error);
    bool create(VstPluginMainProc entry, std::string& error);
    bool isCreated() const { return m_effect != nullptr; }
    AEffect* effect() const { return m_effect; }
    // effClose: the plug-in deletes itself and the record is gone.
    void close();

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    void open() { dispatch(effOpen); }
    void setSampleRate(float rate) { dispatch(effSetSampleRate, 0, 0, nullptr, rate); }
    void setBlockSize(int32_t frames) { dispatch(effSetBlockSize, 0, frames); }
    void resume() { dispatch(effMainsChanged, 0, 1); }
    void suspend() { dispatch(effMainsChanged, 0, 0); }
    void startProcess() { dispatch(effStartProcess); }
    void stopProcess() { dispatch(effStopProcess); }
    bool setProcessPrecision(int32_t precision) { return dispatch(effSetProcessPrecision, 0, precision) != 0; }

    // Asks for a text with a buffer of bufferSize bytes as the interface
    // gives it, followed by guard bytes that show any write past it.
    SText getText(int32_t opcode, int32_t index, size_t bufferSize, intptr_t value = 0);
    std::string parameterName(int32_t index) { return getText(effGetParamName, index, kVstMaxParamStrLen).text; }
    // The index of the parameter of that name, or -1.
    int32_t findParameter(const std::string& name);

    void setParameter(int32_t index, float value);
    float getParameter(int32_t index);

    // effGetChunk: the plug-in's bytes copied out (empty when it has none).
    std::vector<uint8_t> getChunk(bool program);
    // effSetChunk; the plug-in's answer.
    intptr_t setChunk(bool program, const std::vector<uint8_t>& bytes);

    void process(float** inputs, float** outputs, int32_t frames);
    void process(double** inputs, double** outputs, int32_t frames);

    int32_t numInputs() const { return m_effect ? m_effect->numInputs : 0; }
    int32_t numOutputs() const { return m_effect ? m_effect->numOutputs : 0; }
    int32_t numParams() const { return m_effect ? m_effect->numParams : 0; }
    int32_t numPrograms() const { return m_effect ? m_effect->numPrograms : 0; }
    int32_t latency() const { return m_effect ? m_effect->initialDelay : 0; }

private:
    CHost& m_host;
    AEffect* m_effect = nullptr;
};

} // namespace zyn
