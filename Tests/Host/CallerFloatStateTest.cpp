// Every entry of the module hands the caller both floating-point units back
// as it found them: the exception masks, rounding and denormal modes of
// MXCSR, and the whole x87 control word. The plug-in's own work runs
// masked meanwhile, so processing must not trap when the caller unmasks.

#include "Platform/CFloatUnits.h"
#include "Tools/host/CHost.h"
#include "Tools/host/CHostChannels.h"
#include "Tools/host/CHostModule.h"
#include "Tools/host/CHostPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace zyn {
namespace {

struct CallerState
{
    const char* name;
    uint32_t mxcsr;
    uint16_t x87;
};

// 0x1F80 and 0x037F are the systems' defaults; 0x027F is the x87 word of
// Windows x64 (53-bit precision).
const CallerState kCallerStates[] = {
    {"defaults", 0x1F80, 0x037F},
    {"SSE invalid and zero-divide unmasked", 0x1D00, 0x037F},
    {"both units invalid and zero-divide unmasked", 0x1D00, 0x037A},
    {"x87 invalid and zero-divide unmasked", 0x1F80, 0x037A},
    {"every exception unmasked", 0x0000, 0x0340},
    {"round down", 0x3F80, 0x077F},
    {"round up", 0x5F80, 0x0B7F},
    {"round toward zero", 0x7F80, 0x0F7F},
    {"SSE rounds up, x87 to nearest", 0x5F80, 0x037F},
    {"flush to zero", 0x9F80, 0x037F},
    {"denormals are zero", 0x1FC0, 0x037F},
    {"flush to zero and denormals are zero, unmasked", 0x9D40, 0x027F},
    {"x87 single precision", 0x1F80, 0x007F},
    {"x87 double precision, round toward zero", 0x1F80, 0x0E7F},
};

std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(value));
    return text;
}

// Runs one call with the caller's registers in force; the test's own
// arithmetic stays outside, under the modes it had.
class CCallerScope
{
public:
    explicit CCallerScope(const CallerState& state) : m_state(state) {}

    template <typename Call>
    void call(const char* entry, Call&& body)
    {
        const CFloatUnits own = CFloatUnits::current();
        CFloatUnits(m_state.mxcsr, m_state.x87).load();
        body();
        const CFloatUnits left = CFloatUnits::current();
        own.load();
        // Once per entry: a fault repeats at every call.
        if (!left.sameModes(CFloatUnits(m_state.mxcsr, m_state.x87)) && m_reported.insert(entry).second)
            ADD_FAILURE() << entry << " handed back MXCSR " << hex(left.mxcsr() & ~CFloatUnits::kMxcsrFlags)
                          << " and x87 " << hex(left.x87()) << " for " << hex(m_state.mxcsr) << " and "
                          << hex(m_state.x87);
    }

private:
    CallerState m_state;
    std::set<std::string> m_reported;
};

// A block that gives the filters work: a loud sine, silence with a
// denormal and full-scale steps.
template <typename T>
void fillBlock(CHostChannels<T>& channels, int32_t block)
{
    for (int32_t c = 0; c < channels.channels(); ++c)
        for (int32_t i = 0; i < channels.frames(); ++i) {
            const int32_t frame = block * channels.frames() + i;
            T value = T(0.9 * std::sin(0.05 * double(frame + 7 * c)));
            if (block % 3 == 1)
                value = frame % 64 == 0 ? std::numeric_limits<T>::denorm_min() : T(0);
            if (block % 3 == 2)
                value = (frame / 16) % 2 ? T(1) : T(-1);
            channels.channel(c)[i] = value;
        }
}

class CallerFloatStateTest : public ::testing::TestWithParam<CallerState>
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_module.open(ZYN_PLUGIN_PATH, error)) << error;
    }

    CHost m_host;
    CHostModule m_module;
};

TEST_P(CallerFloatStateTest, EveryEntryHandsBothUnitsBackAndProcessingDoesNotTrap)
{
    CCallerScope caller(GetParam());
    CHostPlugin plugin(m_host);
    std::string error;
    bool created = false;
    caller.call("VSTPluginMain", [&] { created = plugin.create(m_module, error); });
    ASSERT_TRUE(created) << error;

    constexpr int32_t kFrames = 256;
    caller.call("effOpen", [&] { plugin.open(); });
    caller.call("effSetSampleRate", [&] { plugin.setSampleRate(48000.0f); });
    caller.call("effSetBlockSize", [&] { plugin.setBlockSize(kFrames); });
    caller.call("effMainsChanged resume", [&] { plugin.resume(); });
    caller.call("effStartProcess", [&] { plugin.startProcess(); });

    const int32_t params = plugin.numParams();
    ASSERT_GT(params, 0);
    CHostChannels<float> inputs(plugin.numInputs(), kFrames);
    CHostChannels<float> outputs(plugin.numOutputs(), kFrames);
    for (int32_t block = 0; block < 6; ++block) {
        // Automation between blocks makes the filters redesign under the
        // caller's registers. Eighths: exact even where inexact traps.
        for (int32_t i = 0; i < params; ++i) {
            const float value = float((i * 7 + block * 3) % 9) / 8.0f;
            caller.call("setParameter", [&] { plugin.setParameter(i, value); });
            caller.call("getParameter", [&] { (void)plugin.getParameter(i); });
        }
        fillBlock(inputs, block);
        caller.call("processReplacing", [&] { plugin.process(inputs.pointers(), outputs.pointers(), kFrames); });
    }
    caller.call("process (accumulating)",
                [&] { plugin.effect()->process(plugin.effect(), inputs.pointers(), outputs.pointers(), kFrames); });

    // Texts and chunks: conversions of values to text and back.
    caller.call("effGetParamDisplay", [&] {
        for (int32_t i = 0; i < params; ++i)
            (void)plugin.getText(effGetParamDisplay, i, kVstMaxParamStrLen);
    });
    caller.call("effSetProgram", [&] { plugin.dispatch(effSetProgram, 0, plugin.numPrograms() - 1); });
    std::vector<uint8_t> bank;
    caller.call("effGetChunk", [&] { bank = plugin.getChunk(false); });
    caller.call("effSetChunk", [&] { (void)plugin.setChunk(false, bank); });
    caller.call("effGetVendorString", [&] { (void)plugin.getText(effGetVendorString, 0, kVstMaxVendorStrLen); });
    caller.call("effCanDo", [&] { (void)plugin.dispatch(effCanDo, 0, 0, const_cast<char*>("bypass")); });

    if (plugin.effect()->flags & effFlagsCanDoubleReplacing) {
        caller.call("effMainsChanged suspend", [&] { plugin.suspend(); });
        caller.call("effSetProcessPrecision", [&] { plugin.setProcessPrecision(kVstProcessPrecision64); });
        caller.call("effMainsChanged resume", [&] { plugin.resume(); });
        CHostChannels<double> inputs64(plugin.numInputs(), kFrames);
        CHostChannels<double> outputs64(plugin.numOutputs(), kFrames);
        for (int32_t block = 0; block < 3; ++block) {
            fillBlock(inputs64, block);
            caller.call("processDoubleReplacing",
                        [&] { plugin.process(inputs64.pointers(), outputs64.pointers(), kFrames); });
        }
    }
    caller.call("effStopProcess", [&] { plugin.stopProcess(); });
    caller.call("effClose", [&] { plugin.close(); });
}

TEST_P(CallerFloatStateTest, AModuleWithoutApplicationHandsBothUnitsBack)
{
    if (ZYN_LOADER_REFUSES_FAILED_START)
        GTEST_SKIP() << "the system refuses a module whose start-up failed";
    CHostModule failing;
    std::string error;
    ASSERT_TRUE(failing.open(ZYN_FAILING_PLUGIN_PATH, error)) << error;
    CCallerScope caller(GetParam());
    CHostPlugin plugin(m_host);
    bool created = true;
    caller.call("VSTPluginMain", [&] { created = plugin.create(failing, error); });
    EXPECT_FALSE(created);
}

INSTANTIATE_TEST_SUITE_P(States, CallerFloatStateTest, ::testing::ValuesIn(kCallerStates),
                         [](const ::testing::TestParamInfo<CallerState>& info) {
                             return "state" + std::to_string(info.index);
                         });

} // namespace
} // namespace zyn
