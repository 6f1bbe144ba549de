/*
 * Implements a two-channel effect that delays its input by three frames and scales it by a factor
 * made from the gain and the polarity switch. Both process callbacks count their block and hand it
 * to one shared template, which carries the delay ring from block to block. The precision the host
 * announces is merely recorded, and the template compares it with the buffers it really receives.
 * A resume empties the ring, so a run starts without audio from the one before. The figures
 * gathered on the way are read back through the vendor-specific call.
 */
#include "Tests/Host/GainModule/CGainFixtureEffect.h"

#include "Audio/VST/VstText.h"

#include <cstdio>
#include <cstring>

namespace zyn {

namespace {

const char* const kGainFixtureProgramNames[CGainFixtureEffect::kPrograms] = {"Unity", "Half", "Silent"};
// Normalised gains, half the factor that is heard: 0.5 gives 2 * 0.5 = 1, 0.25 gives 0.5. The
// order must match the names above.
const float kGainFixtureProgramGains[CGainFixtureEffect::kPrograms] = {0.5f, 0.25f, 0.0f};
const char kGainFixtureTag[4] = {'F', 'X', 'G', 'N'};

} // namespace

std::atomic<int32_t> CGainFixtureEffect::s_liveInstances{0};

CGainFixtureEffect::CGainFixtureEffect(audioMasterCallback host) : AudioEffectX(host, kPrograms, kParams)
{
    ++s_liveInstances;
    setUniqueID(vstFourCharCode('Z', 'g', 'F', 'x'));
    setNumInputs(kChannels);
    setNumOutputs(kChannels);
    // The figure told to the host is the length of the ring; if the two differed, the host would
    // line the output up wrongly.
    setInitialDelay(kLatency);
    canProcessReplacing(true);
    canDoubleReplacing(true);
    programsAreChunks(true);
}

CGainFixtureEffect::~CGainFixtureEffect()
{
    --s_liveInstances;
}

void CGainFixtureEffect::resume()
{
    for (auto& line : m_delay)
        line.fill(0.0);
    m_delayPos = 0;
    // Asked once here, so the kProcessLevel figure is the level at the last resume, not that of
    // the latest block.
    m_processLevel = getCurrentProcessLevel();
}

template <typename T>
void CGainFixtureEffect::processAny(T** inputs, T** outputs, int32_t sampleFrames, bool doublePrecision)
{
    if (doublePrecision != m_double)
        ++m_wrongPrecisionBlocks;
    if (sampleFrames > m_largestBlock)
        m_largestBlock = sampleFrames;
    // A gain of 0.25 with the switch at 0.5 gives 2 * 0.25 * -1 = -0.5.
    const double factor = 2.0 * double(m_gain) * (m_invert >= 0.5f ? -1.0 : 1.0);
    // Taken before the loop because m_delayPos is written inside it; otherwise the second channel
    // would start where the first one ended.
    const int32_t start = m_delayPos;
    for (int32_t channel = 0; channel < kChannels; ++channel) {
        const T* in = inputs[channel];
        T* out = outputs[channel];
        int32_t pos = start;
        for (int32_t i = 0; i < sampleFrames; ++i) {
            // The slot is read before it is overwritten, so with three slots frame i gives the
            // input of frame i - 3, also across blocks.
            const double delayed = m_delay[size_t(channel)][size_t(pos)];
            m_delay[size_t(channel)][size_t(pos)] = in ? double(in[i]) : 0.0;
            pos = pos + 1 == kLatency ? 0 : pos + 1;
            // A missing output skips just the write. The ring has already moved on, so the channel
            // keeps its timing.
            if (out)
                out[i] = T(delayed * factor);
        }
        m_delayPos = pos;
    }
}

void CGainFixtureEffect::processReplacing(float** inputs, float** outputs, int32_t sampleFrames)
{
    ++m_floatBlocks;
    processAny(inputs, outputs, sampleFrames, false);
}

void CGainFixtureEffect::processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames)
{
    ++m_doubleBlocks;
    processAny(inputs, outputs, sampleFrames, true);
}

void CGainFixtureEffect::setParameter(int32_t index, float value)
{
    (index == 0 ? m_gain : m_invert) = value;
}

float CGainFixtureEffect::getParameter(int32_t index)
{
    return index == 0 ? m_gain : m_invert;
}

void CGainFixtureEffect::setProgram(int32_t program)
{
    AudioEffectX::setProgram(program);
    m_gain = kGainFixtureProgramGains[program];
    m_invert = 0.0f;
}

void CGainFixtureEffect::getProgramName(char* name)
{
    vstCopyText(name, kVstMaxProgNameLen, kGainFixtureProgramNames[getProgram()]);
}

bool CGainFixtureEffect::getProgramNameIndexed(int32_t, int32_t index, char* text)
{
    vstCopyText(text, kVstMaxProgNameLen, kGainFixtureProgramNames[index]);
    return true;
}

void CGainFixtureEffect::getParameterLabel(int32_t index, char* label)
{
    vstCopyText(label, kVstMaxParamStrLen, index == 0 ? "x" : "");
}

void CGainFixtureEffect::getParameterDisplay(int32_t index, char* text)
{
    char display[32];
    if (index == 0)
        std::snprintf(display, sizeof display, "%.3f", 2.0 * double(m_gain));
    else
        std::snprintf(display, sizeof display, "%s", m_invert >= 0.5f ? "on" : "off");
    vstCopyText(text, kVstMaxParamStrLen, display);
}

void CGainFixtureEffect::getParameterName(int32_t index, char* text)
{
    vstCopyText(text, kVstMaxParamStrLen, index == 0 ? "Gain" : "Invert");
}

int32_t CGainFixtureEffect::getChunk(void** data, bool)
{
    std::memset(m_chunk, 0, 16);
    std::memcpy(m_chunk + 16, kGainFixtureTag, 4);
    std::memcpy(m_chunk + 20, &m_gain, 4);
    std::memcpy(m_chunk + 24, &m_invert, 4);
    *data = m_chunk;
    // The host gets a pointer into this instance, so the bytes change with the next call and end
    // with the instance. The size is 16 + 4 + 4 + 4 = 28.
    return kChunkSize;
}

int32_t CGainFixtureEffect::setChunk(void* data, int32_t byteSize, bool)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The size is compared first, so the tag is read only from a chunk that is long enough to hold
    // it.
    if (byteSize != kChunkSize || std::memcmp(bytes + 16, kGainFixtureTag, 4) != 0)
        return 0;
    for (int32_t i = 0; i < 16; ++i)
        if (bytes[i] != 0)
            return 0;
    float gain = 0.0f;
    float invert = 0.0f;
    std::memcpy(&gain, bytes + 20, 4);
    std::memcpy(&invert, bytes + 24, 4);
    // Written as a negated range so that NaN, which fails each comparison, is refused too. Both
    // values pass before either is stored, so a refused chunk changes nothing.
    if (!(gain >= 0.0f && gain <= 1.0f && invert >= 0.0f && invert <= 1.0f))
        return 0;
    m_gain = gain;
    m_invert = invert;
    return 1;
}

bool CGainFixtureEffect::setProcessPrecision(int32_t precision)
{
    if (precision != kVstProcessPrecision32 && precision != kVstProcessPrecision64)
        return false;
    m_double = precision == kVstProcessPrecision64;
    return true;
}

bool CGainFixtureEffect::getEffectName(char* name)
{
    vstCopyText(name, kVstMaxEffectNameLen, "Gain Fixture");
    return true;
}

bool CGainFixtureEffect::getVendorString(char* text)
{
    vstCopyText(text, kVstMaxVendorStrLen, "Zynthar Tests");
    return true;
}

bool CGainFixtureEffect::getProductString(char* text)
{
    vstCopyText(text, kVstMaxProductStrLen, "Zynthar Tests Gain Fixture");
    return true;
}

intptr_t CGainFixtureEffect::vendorSpecific(int32_t index, intptr_t value, void*, float)
{
    if (index != kStatsCode)
        return 0;
    switch (value) {
    case kFloatBlocks:
        return intptr_t(m_floatBlocks);
    case kDoubleBlocks:
        return intptr_t(m_doubleBlocks);
    case kLargestBlock:
        return intptr_t(m_largestBlock);
    case kSampleRate:
        return intptr_t(getSampleRate());
    case kWrongPrecisionBlocks:
        return intptr_t(m_wrongPrecisionBlocks);
    case kLiveInstances:
        return s_liveInstances.load();
    case kProcessLevel:
        return m_processLevel;
    default:
        return 0;
    }
}

} // namespace zyn
