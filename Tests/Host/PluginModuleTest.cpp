#include "Platform/CDynamicLibrary.h"
#include "Platform/CFloatControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace zyn {
namespace {

// The entry point as the host sees it: the host callback in, the effect
// record (or null) out.
using EntryPoint = void* (*)(void* hostCallback);

intptr_t hostCallback(void*, int32_t, int32_t, intptr_t, void*, float)
{
    return 2400;
}

constexpr bool kLoaderRefusesFailedStart = ZYN_LOADER_REFUSES_FAILED_START != 0;

TEST(PluginModuleTest, LoadsRunsItsEntryPointAndUnloadsRepeatedly)
{
    // The host's control word unmasks division by zero; the module must give
    // it back after every call into it.
    CFloatControl::set(0, CFloatControl::kEmZeroDivide);
    const uint32_t hostWord = CFloatControl::get();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CDynamicLibrary module;
        std::string error;
        ASSERT_TRUE(module.open(ZYN_PLUGIN_PATH, error)) << error;
        EXPECT_EQ(CFloatControl::get(), hostWord);
        auto entry = reinterpret_cast<EntryPoint>(module.symbol("VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(module.symbol("main"), nullptr);
        EXPECT_EQ(entry(nullptr), nullptr);
        // No instances yet: the host wrapper brings them.
        EXPECT_EQ(entry(reinterpret_cast<void*>(&hostCallback)), nullptr);
        EXPECT_EQ(CFloatControl::get(), hostWord);
        EXPECT_TRUE(module.close());
        EXPECT_EQ(CFloatControl::get(), hostWord);
    }
    CFloatControl::set(CFloatControl::kEmZeroDivide, CFloatControl::kEmZeroDivide);
}

TEST(PluginModuleTest, AFailedStartUpShowsTheFatalErrorAndCreatesNothing)
{
    const char* log = "FailingModuleTrace.log";
    std::remove(log);
    CDynamicLibrary module;
    std::string error;
    const bool opened = module.open(ZYN_FAILING_PLUGIN_PATH, error);
    if (kLoaderRefusesFailedStart) {
        EXPECT_FALSE(opened);
    } else {
        // The system cannot refuse the load: the entry point creates nothing.
        ASSERT_TRUE(opened) << error;
        auto entry = reinterpret_cast<EntryPoint>(module.symbol("VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry(reinterpret_cast<void*>(&hostCallback)), nullptr);
        EXPECT_TRUE(module.close());
    }
    // The fatal error window writes the error to the trace before showing it.
    std::ifstream file(log, std::ios::binary);
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("Unable to register window class 'Zynthar Brisal BSQ vst Test' (error 1410)."),
              std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("Sources/Core/Application( "), std::string::npos) << text.str();
    std::remove(log);
}

} // namespace
} // namespace zyn
