#pragma once

#include "Audio/VST/VstAbi.h"

namespace zyn {

class AEffEditor;

// The effect role of the 1.0 interface: owns the record the host drives,
// turns the host's dispatcher calls and direct callbacks into virtual
// operations, and offers the record's setters and the host calls of 1.0.
//
// The host reaches the object only through the record's function pointers.
// Each runs under the floating-point guard (all exceptions masked, rounding
// to nearest, the caller's word given back), so no host's control word
// reaches an operation. They check what the interface lets a host get wrong
// before any operation runs: parameter indexes and values, program numbers,
// null pointers, process calls without buffers or with a negative frame
// count. After effClose has been handled the object deletes itself; the
// host must not touch the record again.
class AudioEffect
{
public:
    // Counts below zero are taken as zero.
    AudioEffect(audioMasterCallback host, int32_t programCount, int32_t paramCount);
    // Deletes the editor.
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &m_effect; }
    // The object behind a record handed out by getAeffect, or null.
    static AudioEffect* fromAeffect(AEffect* effect);

    // Every opcode of the host arrives here; unknown ones answer 0.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    // Reached only with a rate above zero.
    virtual void setSampleRate(float sampleRate) { m_sampleRate = sampleRate; }
    // Reached only with a size above zero.
    virtual void setBlockSize(int32_t blockSize) { m_blockSize = blockSize; }

    // Reached only with frames of zero or more and the arrays present for
    // the announced inputs and outputs (a single channel pointer may still
    // be null); an effect that takes missing arrays gets null arrays too.
    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) = 0;
    virtual void processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames);

    // Reached only with 0 <= index < the parameter count and a value in 0..1.
    virtual void setParameter(int32_t index, float value);
    // Reached only with 0 <= index < the parameter count.
    virtual float getParameter(int32_t index);

    // Reached only with 0 <= program < the program count.
    virtual void setProgram(int32_t program) { m_curProgram = program; }
    virtual int32_t getProgram() { return m_curProgram; }
    virtual void setProgramName(const char* name);
    // The text buffers arrive emptied: kVstMaxProgNameLen bytes for program
    // names, kVstMaxParamStrLen for the parameter texts.
    virtual void getProgramName(char* name);
    virtual void getParameterLabel(int32_t index, char* label);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);

    // The byte size of the chunk whose address is stored at data; the memory
    // stays the effect's until the next call. 0 when there is none.
    virtual int32_t getChunk(void** data, bool isPreset);
    // Reached only with data present and byteSize >= 0.
    virtual int32_t setChunk(void* data, int32_t byteSize, bool isPreset);

    // Takes the editor (null removes it) and marks the record accordingly.
    void setEditor(AEffEditor* editor);
    AEffEditor* getEditor() const { return m_editor; }

    void setUniqueID(int32_t id) { m_effect.uniqueID = id; }
    void setVersion(int32_t version) { m_effect.version = version; }
    void setNumInputs(int32_t inputs) { m_effect.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { m_effect.numOutputs = outputs; }
    void setNumPrograms(int32_t programs);
    void setNumParams(int32_t params);
    void setInitialDelay(int32_t delay) { m_effect.initialDelay = delay; }
    void programsAreChunks(bool state) { setFlag(effFlagsProgramChunks, state); }
    void canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
    // For an effect that runs a block without the host's input array (as
    // silence) or output array (output dropped), so its time goes on.
    void takesMissingArrays(bool state) { m_takesMissingArrays = state; }

    int32_t getNumPrograms() const { return m_effect.numPrograms; }
    int32_t getNumParams() const { return m_effect.numParams; }
    int32_t getNumInputs() const { return m_effect.numInputs; }
    int32_t getNumOutputs() const { return m_effect.numOutputs; }
    float getSampleRate() const { return m_sampleRate; }
    int32_t getBlockSize() const { return m_blockSize; }

    // The host's VST version (audioMasterVersion); 0 without a host.
    int32_t getMasterVersion();

protected:
    void setFlag(int32_t flag, bool state);
    // One call of the host callback with this record; 0 without a callback.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    bool hasHost() const { return m_host != nullptr; }

private:
    static intptr_t dispatchEffect(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                   float opt);
    static void processAccumulating(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
    static void processReplacingEffect(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
    static void processDoubleEffect(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
    static void setParameterEffect(AEffect* effect, int32_t index, float value);
    static float getParameterEffect(AEffect* effect, int32_t index);
    bool canProcess(const void* inputs, const void* outputs, int32_t sampleFrames) const;

    AEffect m_effect{};
    audioMasterCallback m_host;
    AEffEditor* m_editor = nullptr;
    float m_sampleRate = 44100.0f;
    int32_t m_blockSize = 1024;
    int32_t m_curProgram = 0;
    bool m_takesMissingArrays = false;
};

} // namespace zyn
