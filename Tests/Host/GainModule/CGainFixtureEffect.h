#pragma once

#include "Audio/VST/AudioEffectX.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace zyn {

// The test host's own small plug-in, built on our VST base classes: two
// channels delayed by kLatency frames and multiplied by a gain. It proves the
// host library and the render tool against something whose output is known.
//
//   parameters  "Gain" (normalised v gives the factor 2v, 0.5 is unity),
//               "Invert" (0.5 and above turns the polarity)
//   programs    "Unity", "Half", "Silent"
//   chunks      16 zero bytes, "FXGN", then gain and invert as little-endian
//               32-bit floats; anything else is refused
//   statistics  vendor-specific index kStatsCode, value an EStat
class CGainFixtureEffect : public AudioEffectX
{
public:
    static constexpr int32_t kChannels = 2;
    static constexpr int32_t kLatency = 3;
    static constexpr int32_t kPrograms = 3;
    static constexpr int32_t kParams = 2;
    static constexpr int32_t kChunkSize = 28;
    static constexpr int32_t kStatsCode = vstFourCharCode('F', 'x', 't', 'r');

    enum EStat : int32_t {
        kFloatBlocks = 0,
        kDoubleBlocks = 1,
        kLargestBlock = 2,
        kSampleRate = 3,
        kWrongPrecisionBlocks = 4, // blocks in the precision the host did not announce
        kLiveInstances = 5,
        kProcessLevel = 6,         // as last asked of the host at resume
    };

    explicit CGainFixtureEffect(audioMasterCallback host);
    ~CGainFixtureEffect() override;

    void resume() override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames) override;
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void setProgram(int32_t program) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    int32_t getPlugCategory() override { return kPlugCategEffect; }
    bool setProcessPrecision(int32_t precision) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return 0x010000; }
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;

private:
    template <typename T>
    void processAny(T** inputs, T** outputs, int32_t sampleFrames, bool doublePrecision);

    float m_gain = 0.5f;
    float m_invert = 0.0f;
    bool m_double = false;
    std::array<std::array<double, kLatency>, kChannels> m_delay{};
    int32_t m_delayPos = 0;
    uint8_t m_chunk[kChunkSize] = {};
    int64_t m_floatBlocks = 0;
    int64_t m_doubleBlocks = 0;
    int64_t m_largestBlock = 0;
    int64_t m_wrongPrecisionBlocks = 0;
    int32_t m_processLevel = 0;
    static std::atomic<int32_t> s_liveInstances;
};

} // namespace zyn
