// Hosts may run with a numeric locale whose decimal mark is a comma. What a
// host reads of the module as numbers, and the state it saves, must come out
// byte for byte as in the "C" locale: the module's start-up reads its
// definitions, the parameters give their texts, the value conversions answer,
// and chunks are written and read back, all under the host's locale.

#include "Tests/Host/CStartedPlugin.h"
#include "Tests/Platform/CCommaLocale.h"
#include "Tools/host/CHost.h"
#include "Tools/host/CHostModule.h"
#include "Tools/host/CHostPlugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zyn {
namespace {

struct SSession
{
    std::vector<std::string> texts;
    std::vector<uint8_t> preset;
    std::vector<uint8_t> bank;
    // The chunks above, loaded into a fresh instance and asked for again.
    std::vector<uint8_t> reloadedPreset;
    std::vector<uint8_t> reloadedBank;
};

std::unique_ptr<CHostPlugin> started(CHost& host, const CHostModule& module)
{
    std::string error;
    std::unique_ptr<CHostPlugin> plugin = CStartedPlugin::start(host, module, error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

std::string vendorText(CHostPlugin& plugin, int32_t index, int32_t parameter, const char* input, float value)
{
    char buffer[64] = {};
    std::strncpy(buffer, input, sizeof buffer - 1);
    plugin.dispatch(effVendorSpecific, index, parameter, buffer, value);
    return buffer;
}

// Loads the module, so that its start-up runs in the locale now in force,
// and drives it as a host would; unloads it at the end.
SSession drive()
{
    SSession session;
    CHost host;
    CHostModule module;
    std::string error;
    EXPECT_TRUE(module.open(ZYN_PLUGIN_PATH, error)) << error;
    if (!module.isOpen())
        return session;
    {
        std::unique_ptr<CHostPlugin> plugin = started(host, module);
        if (!plugin)
            return session;
        const int32_t kValueToText = 7;
        const int32_t kTextToValue = 27;
        for (int32_t i = 0; i < plugin->numParams(); ++i) {
            session.texts.push_back(plugin->parameterName(i));
            for (float value : {0.0f, 0.123f, 0.5f, 0.875f, 1.0f}) {
                plugin->setParameter(i, value);
                session.texts.push_back(plugin->getText(effGetParamDisplay, i, kVstMaxParamStrLen).text);
                session.texts.push_back(plugin->getText(effGetParamLabel, i, kVstMaxParamStrLen).text);
                session.texts.push_back(vendorText(*plugin, kValueToText, i, "", value));
            }
            for (const char* typed : {"1.5", "-2,25", "0.3", "7"})
                session.texts.push_back(vendorText(*plugin, kTextToValue, i, typed, 0.0f));
            plugin->setParameter(i, float((i * 37) % 100) / 100.0f);
        }
        session.preset = plugin->getChunk(true);
        session.bank = plugin->getChunk(false);
    }
    for (bool program : {true, false}) {
        std::unique_ptr<CHostPlugin> fresh = started(host, module);
        if (!fresh)
            return session;
        EXPECT_EQ(fresh->setChunk(program, program ? session.preset : session.bank), 1);
        (program ? session.reloadedPreset : session.reloadedBank) = fresh->getChunk(program);
    }
    EXPECT_TRUE(module.close());
    return session;
}

TEST(HostLocaleTest, TextsAndChunksAreTheSameInACommaLocale)
{
    const SSession plain = drive();
    ASSERT_FALSE(plain.texts.empty());
    ASSERT_FALSE(plain.preset.empty());
    ASSERT_EQ(plain.reloadedPreset, plain.preset);
    ASSERT_EQ(plain.reloadedBank, plain.bank);

    test::CCommaLocale comma;
    ZYN_NEED_COMMA_LOCALE(comma);
    const SSession local = drive();
    ASSERT_EQ(local.texts.size(), plain.texts.size());
    for (size_t i = 0; i < plain.texts.size(); ++i)
        EXPECT_EQ(local.texts[i], plain.texts[i]) << "text " << i << " in " << comma.name();
    EXPECT_EQ(local.preset, plain.preset);
    EXPECT_EQ(local.bank, plain.bank);
    EXPECT_EQ(local.reloadedPreset, plain.preset);
    EXPECT_EQ(local.reloadedBank, plain.bank);
}

} // namespace
} // namespace zyn
