/*
 * Translates between a host's C-style effect record and a C++ object with virtual methods. The
 * host calls the static functions stored in the record; these recover the object from it, check
 * the arguments and pass the call to a virtual method, with dispatcher sorting the general
 * operations by opcode. callHost carries requests the other way. The record is a member of the
 * object, so both end together when the host sends effClose. The base operations do nothing or
 * return zero, so a derived effect overrides only what it supports.
 */
#include "Audio/VST/AudioEffect.h"

#include "Audio/VST/AEffEditor.h"
#include "Platform/CFloatControlGuard.h"

#include <cmath>
#include <cstdint>

namespace zyn {

AudioEffect::AudioEffect(audioMasterCallback host, int32_t programCount, int32_t paramCount) : m_host(host)
{
    m_effect.magic = kEffectMagic;
    m_effect.dispatcher = &dispatchEffect;
    m_effect.process = &processAccumulating;
    m_effect.setParameter = &setParameterEffect;
    m_effect.getParameter = &getParameterEffect;
    // Negative counts become 0, so the range checks on indexes then reject every index.
    m_effect.numPrograms = programCount > 0 ? programCount : 0;
    m_effect.numParams = paramCount > 0 ? paramCount : 0;
    m_effect.numInputs = 1;
    m_effect.numOutputs = 2;
    m_effect.ioRatio = 1.0f;
    // Stored as an AudioEffect pointer, the exact type fromAeffect casts back to; a derived
    // pointer could differ in address under multiple inheritance.
    m_effect.object = this;
    m_effect.version = 1;
    m_effect.processReplacing = &processReplacingEffect;
    m_effect.processDoubleReplacing = &processDoubleEffect;
}

AudioEffect::~AudioEffect()
{
    delete m_editor;
}

AudioEffect* AudioEffect::fromAeffect(AEffect* effect)
{
    // A null record or one with another magic number gives null, which the entry points treat as a
    // call to ignore.
    if (!effect || effect->magic != kEffectMagic)
        return nullptr;
    return static_cast<AudioEffect*>(effect->object);
}

void AudioEffect::setNumPrograms(int32_t programs)
{
    m_effect.numPrograms = programs > 0 ? programs : 0;
    // With program 7 current, a reduction to 4 programs selects program 0. The index is set
    // directly, without a call to setProgram.
    if (m_curProgram >= m_effect.numPrograms)
        m_curProgram = 0;
}

void AudioEffect::setNumParams(int32_t params)
{
    m_effect.numParams = params > 0 ? params : 0;
}

void AudioEffect::setFlag(int32_t flag, bool state)
{
    if (state)
        m_effect.flags |= flag;
    else
        m_effect.flags &= ~flag;
}

void AudioEffect::setEditor(AEffEditor* editor)
{
    // Setting the same editor again must not delete it, as the pointer is stored just below.
    if (editor != m_editor)
        delete m_editor;
    m_editor = editor;
    // The flag follows the pointer, so passing null both removes the editor and withdraws the
    // announcement to the host.
    setFlag(effFlagsHasEditor, editor != nullptr);
}

int32_t AudioEffect::getMasterVersion()
{
    return int32_t(callHost(audioMasterVersion));
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Without a host callback every request answers 0, so getMasterVersion then reports 0 too.
    return m_host ? m_host(&m_effect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::processDoubleReplacing(double**, double**, int32_t) {}

void AudioEffect::setParameter(int32_t, float) {}

float AudioEffect::getParameter(int32_t)
{
    return 0.0f;
}

void AudioEffect::setProgramName(const char*) {}

// The empty text getters leave the buffer as dispatcher prepared it, so the host reads an empty
// string. An override gets no buffer length and must keep to the interface's limits itself.
void AudioEffect::getProgramName(char*) {}

void AudioEffect::getParameterLabel(int32_t, char*) {}

void AudioEffect::getParameterDisplay(int32_t, char*) {}

void AudioEffect::getParameterName(int32_t, char*) {}

int32_t AudioEffect::getChunk(void**, bool)
{
    // A size of 0 tells the host that there is no chunk.
    return 0;
}

int32_t AudioEffect::setChunk(void*, int32_t, bool)
{
    return 0;
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    // The check uses the full width of value: 4294967296 narrowed first would turn into program 0.
    case effSetProgram:
        // value is pointer-sized: -1 or a huge count must not pass as a program.
        if (value >= 0 && value < m_effect.numPrograms)
            setProgram(int32_t(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr)
            setProgramName(static_cast<const char*>(ptr));
        return 0;
    case effGetProgramName:
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName: {
        if (!ptr)
            return 0;
        char* text = static_cast<char*>(ptr);
        // Terminated before anything else, so an index out of range or a getter that writes
        // nothing still yields a valid empty string.
        text[0] = '\0';
        // The program name belongs to the current program, so index is not checked for it.
        if (opcode == effGetProgramName) {
            getProgramName(text);
        } else if (index >= 0 && index < m_effect.numParams) {
            if (opcode == effGetParamLabel)
                getParameterLabel(index, text);
            else if (opcode == effGetParamDisplay)
                getParameterDisplay(index, text);
            else
                getParameterName(index, text);
        }
        return 0;
    }
    case effSetSampleRate:
        // Zero, negative and NaN rates would poison every later computation.
        if (opt > 0.0f && std::isfinite(opt))
            setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        if (value > 0 && value <= INT32_MAX)
            setBlockSize(int32_t(value));
        return 0;
    case effMainsChanged:
        // Any nonzero value resumes, not just 1.
        if (value)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        if (!ptr)
            return 0;
        *static_cast<ERect**>(ptr) = nullptr;
        // The rectangle pointer was cleared above, so a host that ignores the result finds null
        // when there is no editor.
        return m_editor && m_editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return m_editor && m_editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (m_editor)
            m_editor->close();
        return 0;
    case effEditIdle:
        if (m_editor)
            m_editor->idle();
        return 0;
    case effGetChunk:
        if (!ptr)
            return 0;
        *static_cast<void**>(ptr) = nullptr;
        // The host's pointer starts as null, so an effect without a chunk leaves null and size 0.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        // An empty chunk may come without a buffer: the operation decides.
        if ((!ptr && value != 0) || value < 0 || value > INT32_MAX)
            return 0;
        // value now lies in 0 to INT32_MAX, so the cast loses nothing. An override must accept a
        // null ptr when the size is 0.
        return setChunk(ptr, int32_t(value), index != 0);
    default:
        return 0;
    }
}

intptr_t AudioEffect::dispatchEffect(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                     float opt)
{
    // Declared first, so it spans the whole call, including the destruction of the object on
    // effClose.
    CFloatControlGuard guard;
    AudioEffect* object = fromAeffect(effect);
    if (!object)
        return 0;
    const intptr_t result = object->dispatcher(opcode, index, value, ptr, opt);
    if (opcode == effClose) {
        // The host lets go of the record with this call.
        delete object;
        // The record was part of the deleted object, so neither effect nor object may be used from
        // here on. The 1 replaces the 0 that dispatcher returns for a close.
        return 1;
    }
    return result;
}

bool AudioEffect::canProcess(const void* inputs, const void* outputs, int32_t sampleFrames) const
{
    // A block of no frames still carries the block's host work (events,
    // host state, latency report); a negative count would run time back.
    if (sampleFrames < 0)
        return false;
    // Such an effect receives null arrays as they come, so its process methods have to test for
    // them.
    if (m_takesMissingArrays)
        return true;
    // An array is required only if the record announces channels for it: with numInputs 0, null
    // inputs pass. The channel pointers inside the arrays are not examined.
    if (!inputs && m_effect.numInputs > 0)
        return false;
    return outputs || m_effect.numOutputs <= 0;
}

void AudioEffect::processAccumulating(AEffect*, float**, float**, int32_t)
{
    // The accumulating call of the 1.0 interface: adding nothing leaves the
    // host's outputs as they are. 2.4 hosts use processReplacing.
}

void AudioEffect::processReplacingEffect(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames)
{
    CFloatControlGuard guard;
    AudioEffect* object = fromAeffect(effect);
    // A refused block returns without writing to the outputs.
    if (object && object->canProcess(inputs, outputs, sampleFrames))
        object->processReplacing(inputs, outputs, sampleFrames);
}

void AudioEffect::processDoubleEffect(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames)
{
    CFloatControlGuard guard;
    AudioEffect* object = fromAeffect(effect);
    if (object && object->canProcess(inputs, outputs, sampleFrames))
        object->processDoubleReplacing(inputs, outputs, sampleFrames);
}

void AudioEffect::setParameterEffect(AEffect* effect, int32_t index, float value)
{
    CFloatControlGuard guard;
    AudioEffect* object = fromAeffect(effect);
    // A NaN has no place in 0..1; values outside are the nearest end.
    if (!object || index < 0 || index >= object->m_effect.numParams || std::isnan(value))
        return;
    // NaN fails both comparisons and would pass through unchanged, hence the test above. 1.5
    // becomes 1 and -0.2 becomes 0.
    object->setParameter(index, value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value));
}

float AudioEffect::getParameterEffect(AEffect* effect, int32_t index)
{
    CFloatControlGuard guard;
    AudioEffect* object = fromAeffect(effect);
    if (!object || index < 0 || index >= object->m_effect.numParams)
        return 0.0f;
    // The effect's value goes back as it is, without the limiting applied when a parameter is set.
    return object->getParameter(index);
}

} // namespace zyn
