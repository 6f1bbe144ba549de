/*
 * Loads plug-in modules from disk as a host does and checks loading, the entry point, the creation
 * of instances and unloading, with the cases that must be refused. A CHostModule is opened first,
 * then a CHostPlugin is created from it against a CHost, which keeps a list of the calls the
 * module makes to it. Two tests run under a changed floating-point control word and compare the
 * current word with it as they go. The failed start-up is read from a trace file and, where the
 * load itself succeeds, from the captured stderr as well.
 */
#include "Platform/CFloatControl.h"
#include "Tools/host/CHost.h"
#include "Tools/host/CHostModule.h"
#include "Tools/host/CHostPlugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace zyn {
namespace {

// Chooses the expectation of the failed start-up test: either open() fails, or it succeeds and
// creating an instance fails instead.
constexpr bool kLoaderRefusesFailedStart = ZYN_LOADER_REFUSES_FAILED_START != 0;

// The host's control word for these tests: invalid operations and division
// by zero unmasked, rounding up. Every call into a module must give it back.
class CHostWordScope
{
public:
    // The constructor and the destructor pass the same fields to set(), so what one changes the
    // other puts back.
    static constexpr uint32_t kMask = CFloatControl::kMaskEm | CFloatControl::kMaskRc;

    CHostWordScope() : m_saved(CFloatControl::get())
    {
        // A kEm bit that is set masks its exception. Invalid operation and division by zero are
        // left out of the value but lie within kMask, which unmasks them.
        CFloatControl::set(CFloatControl::kEmInexact | CFloatControl::kEmUnderflow | CFloatControl::kEmOverflow |
                               CFloatControl::kEmDenormal | CFloatControl::kRcUp,
                           kMask);
        // Read back instead of built from the constants, because the tests compare the whole word,
        // including the bits outside kMask.
        m_word = CFloatControl::get();
    }
    // Runs also when a failed ASSERT leaves the test early, so the changed word does not leak into
    // later tests.
    ~CHostWordScope() { CFloatControl::set(m_saved, kMask); }
    uint32_t word() const { return m_word; }

private:
    uint32_t m_saved;
    uint32_t m_word = 0;
};

struct SModuleCase
{
    const char* name;
    const char* path;
    bool createsInstances;
};

// The real module offers no instance until the wrapper's initialisation
// from the definitions exists; the fixture does.
const SModuleCase kModuleCases[] = {
    {"plugin", ZYN_PLUGIN_PATH, true},
    {"gain fixture", ZYN_GAIN_PLUGIN_PATH, true},
};

TEST(PluginModuleTest, ModulesLoadResolveTheirEntryAndUnloadRepeatedly)
{
    // Stands before the module is opened, so that the load and the module's start-up code already
    // run under the host's word.
    CHostWordScope hostWord;
    for (const SModuleCase& module : kModuleCases) {
        // Repeating the cycle tests a load that follows an unload, not just the first one in the
        // process.
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(std::string(module.name) + ", round " + std::to_string(round));
            CHostModule loaded;
            std::string error;
            ASSERT_TRUE(loaded.open(module.path, error)) << error;
            EXPECT_EQ(CFloatControl::get(), hostWord.word());
            ASSERT_NE(loaded.entry(), nullptr);
            // Without a host callback the entry point has nobody to ask for a version and must
            // answer null.
            EXPECT_EQ(loaded.entry()(nullptr), nullptr);

            CHost host;
            {
                // The inner block destroys the instance before close() below, since its code lives
                // in the module.
                CHostPlugin plugin(host);
                EXPECT_EQ(plugin.create(loaded, error), module.createsInstances) << error;
                EXPECT_EQ(CFloatControl::get(), hostWord.word());
                // The first thing a module asks is the host's version, before
                // it has a record.
                const std::vector<CHost::SCall> calls = host.calls();
                // Stops the test here if the list is empty, because front() on an empty vector is
                // undefined.
                ASSERT_FALSE(calls.empty());
                EXPECT_EQ(calls.front().opcode, audioMasterVersion);
                EXPECT_TRUE(calls.front().nullEffect);
            }
            EXPECT_EQ(CFloatControl::get(), hostWord.word());
            EXPECT_TRUE(loaded.close());
            EXPECT_EQ(CFloatControl::get(), hostWord.word());
        }
    }
}

TEST(PluginModuleTest, AHostOlderThanVersionTwoGetsNothingAndKeepsItsWord)
{
    CHostWordScope hostWord;
    for (const SModuleCase& module : kModuleCases) {
        SCOPED_TRACE(module.name);
        CHostModule loaded;
        std::string error;
        ASSERT_TRUE(loaded.open(module.path, error)) << error;
        CHost::SSettings settings;
        settings.version = 0;
        CHost host(settings);
        CHostPlugin plugin(host);
        EXPECT_FALSE(plugin.create(loaded, error));
        const std::vector<CHost::SCall> calls = host.calls();
        // Exactly one call: the module asks for the version, is told 0 and must give up without
        // asking for more.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].opcode, audioMasterVersion);
        EXPECT_TRUE(calls[0].nullEffect);
        EXPECT_EQ(CFloatControl::get(), hostWord.word());
    }
}

TEST(PluginModuleTest, ALibraryWithoutTheEntryPointOrNoFileIsRefused)
{
    struct SCase
    {
        const char* path;
        // Part of the expected error text; it is searched for, so the message may say more around
        // it.
        const char* reason;
    };
    // A system library is a module without VSTPluginMain.
    for (const SCase& test : {SCase{ZYN_FOREIGN_LIBRARY, "no entry point VSTPluginMain"},
                              SCase{"no-such-module", "the system refuses the module"}}) {
        SCOPED_TRACE(test.path);
        CHostModule loaded;
        std::string error;
        EXPECT_FALSE(loaded.open(test.path, error));
        EXPECT_NE(error.find(test.reason), std::string::npos) << error;
        // A refused open() must leave the object as if nothing had been loaded.
        EXPECT_FALSE(loaded.isOpen());
        EXPECT_EQ(loaded.entry(), nullptr);
    }
}

TEST(PluginModuleTest, FixtureInstancesDeleteThemselvesOnClose)
{
    CHostModule loaded;
    std::string error;
    ASSERT_TRUE(loaded.open(ZYN_GAIN_PLUGIN_PATH, error)) << error;
    CHost host;
    CHostPlugin first(host);
    CHostPlugin second(host);
    ASSERT_TRUE(first.create(loaded, error)) << error;
    ASSERT_TRUE(second.create(loaded, error)) << error;
    const int32_t liveStat = 5;
    const int32_t statsCode = vstFourCharCode('F', 'x', 't', 'r');
    // The fixture answers this vendor call with its number of live instances: 2 while both exist,
    // then 1 after the first is closed. The second call has to go through the other instance, as
    // the first is gone.
    EXPECT_EQ(first.dispatch(effVendorSpecific, statsCode, liveStat), 2);
    first.close();
    EXPECT_EQ(second.dispatch(effVendorSpecific, statsCode, liveStat), 1);
}

TEST(PluginModuleTest, AFailedStartUpShowsTheFatalErrorAndCreatesNothing)
{
    const char* log = ZYN_FAILING_TRACE_PATH;
    // Clears the trace of an earlier run, so that the texts found below were written by this one.
    std::remove(log);
    CHostModule module;
    std::string error;
    const bool opened = module.open(ZYN_FAILING_PLUGIN_PATH, error);
    std::string shown;
    if (kLoaderRefusesFailedStart) {
        EXPECT_FALSE(opened);
    } else {
        // The system cannot refuse the load: the instance the entry point
        // builds finds no application, says so in the fatal error window
        // (headless: its texts on stderr) and the host gets nothing.
        ASSERT_TRUE(opened) << error;
        CHost host;
        CHostPlugin plugin(host);
        ::testing::internal::CaptureStderr();
        // Only what create() writes to stderr ends up in shown.
        const bool created = plugin.create(module, error);
        shown = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(created);
        EXPECT_TRUE(module.close());
    }
    // The fatal error window writes the error to the trace before showing it.
    std::ifstream file(log, std::ios::binary);
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    // Required on both branches: the start-up failure is traced whether or not the system refuses
    // the load.
    EXPECT_NE(text.str().find("Unable to register window class 'Zynthar Brisal BSQ vst Test' (error 1410)."),
              std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("Sources/Core/Application( "), std::string::npos) << text.str();
    if (!kLoaderRefusesFailedStart) {
        const std::string title = "== Zynthar Application Message ==";
        const size_t window = shown.find(title);
        ASSERT_NE(window, std::string::npos) << shown;
        // The search resumes just behind the first title, so a second window would be found.
        EXPECT_EQ(shown.find(title, window + title.size()), std::string::npos) << "shown more than once: " << shown;
        for (const char* line :
             {"No application object created.", "Sources/Audio/CAudioWrapper( ", "Sources/Audio/VST/CAudioWrapperVST( "}) {
            // The shown line must follow the window's title, while in the trace it may stand
            // anywhere.
            EXPECT_NE(shown.find(line, window), std::string::npos) << line << " not shown: " << shown;
            EXPECT_NE(text.str().find(line), std::string::npos) << line << " not traced: " << text.str();
        }
    }
    std::remove(log);
}

} // namespace
} // namespace zyn
