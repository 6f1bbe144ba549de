/*
 * Starts the application with small window-class functions that record what they see, then checks
 * the order of the steps, the floating-point control word and the shutdown. AppInit calls those
 * functions in array order and stops at the first error. Their findings go into the global g_seen,
 * which SetUp resets before each test of the fixture. A separate table test covers the parsing of
 * UI scale texts.
 */
#include "Core/CApplication.h"
#include "Core/CElementClassTable.h"
#include "Core/CSystem.h"
#include "Core/LibraryStartup.h"
#include "Kernels/KernelDispatch.h"
#include "Platform/CFloatControl.h"

#include "Tests/CoreDefinitions/CDefinitionTestSupport.h"

#include <cmath>

namespace zyn {
namespace {

using Lines = std::vector<std::string>;

const CElementClassRow kNoClasses[] = {{nullptr, nullptr, nullptr}};

// What the window-class steps saw while start-up ran.
struct Seen
{
    Lines steps;
    uint32_t controlWord = 0;
    bool modulePathKnown = false;
    int32_t kernelIndex = 0;
    std::string prefix;
};
// Global because a window-class function receives only the prefix and cannot be handed a place to
// record in.
Seen g_seen;

ZYN_MUST_CHECK CError* recordStep(const char* name, const CString& prefix)
{
    g_seen.steps.push_back(name);
    // The control word has to be read during the step: it is back to the caller's value once
    // AppInit returns, so a later look would show nothing.
    g_seen.controlWord = CFloatControl::get();
    g_seen.modulePathKnown = !CSystem::modulePath().isEmpty();
    g_seen.kernelIndex = getKernelDispatchIndex();
    g_seen.prefix = narrowText(prefix);
    return nullptr;
}

ZYN_MUST_CHECK CError* timerClass(const CString& prefix)
{
    return recordStep("Timer", prefix);
}
ZYN_MUST_CHECK CError* uiWindowClass(const CString& prefix)
{
    return recordStep("UIWindow", prefix);
}
ZYN_MUST_CHECK CError* failingClass(const CString& prefix)
{
    // The step is recorded before it fails, which lets the test tell a step that failed from one
    // that was never reached.
    if (CError* e = recordStep("Failing", prefix))
        return e;
    // The leading @zynstr_ word is not part of the message text: the test finds just "Unable to
    // register window class." in the first line.
    return CError::add(nullptr, ZYN_HERE, CString(), "@zynstr_Test_RegClassError Unable to register window class.");
}

bool noSse2()
{
    return false;
}

class ApplicationStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerDefinitionTestClasses();
        g_seen = Seen();
        // The caller unmasks division by zero: start-up must not run that way
        // and must give the word back.
        callerWord = CFloatControl::set(0, CFloatControl::kEmZeroDivide);
        // The complete word as the caller leaves it. The tests compare against it afterwards to
        // see that start-up gave it back, on success and on failure.
        callerWord = CFloatControl::get();
    }
    void TearDown() override
    {
        // Also runs after a failed assertion, so no application is left for the next test. Calling
        // it with nothing running is allowed. Division by zero is masked again afterwards for the
        // tests that follow.
        destroyApplication();
        CFloatControl::set(CFloatControl::kEmZeroDivide, CFloatControl::kEmZeroDivide);
    }

    SStartupInputs inputs(const WindowClassInit* classes, int32_t count)
    {
        // Fields not set here keep their defaults; one test replaces hasSse2.
        SStartupInputs in;
        in.classes = kNoClasses;
        in.resources = g_resourceDirectory;
        in.windowClasses = classes;
        in.windowClassCount = count;
        return in;
    }

    uint32_t callerWord = 0;
};

TEST_F(ApplicationStartupTest, StartsUpInOrderUnderTheGuardAndShutsDown)
{
    const WindowClassInit classes[] = {timerClass, uiWindowClass};
    CTraceCapture trace;
    ASSERT_EQ(takeMessage(AppInit(inputs(classes, 2))), "");
    EXPECT_EQ(CFloatControl::get(), callerWord);
    EXPECT_EQ(g_seen.steps, (Lines{"Timer", "UIWindow"}));
    // While the steps run, the bits of 0x8001F must all be set and those of 0x300 clear. Other
    // bits are not checked.
    EXPECT_EQ(g_seen.controlWord & 0x8031F, 0x8001Fu);
    // The module path and the kernel choice must be ready by the time window classes are
    // registered.
    EXPECT_TRUE(g_seen.modulePathKnown);
    EXPECT_NE(g_seen.kernelIndex, 0);
    EXPECT_EQ(g_seen.prefix, "Zynthar Brisal BSQ vst ");
    EXPECT_TRUE(isApplicationRunning());
    ASSERT_NE(CObject::sharedObject(), nullptr);
    EXPECT_NE(CObject::sharedObject()->findChild("project"), nullptr);

    destroyApplication();
    EXPECT_FALSE(isApplicationRunning());
    EXPECT_EQ(CObject::sharedObject(), nullptr);
    EXPECT_EQ(trace.lines.back(), "Finalizing application...");
    EXPECT_EQ(CFloatControl::get(), callerWord);
    destroyApplication(); // a second detach finds nothing to destroy
}

TEST_F(ApplicationStartupTest, AFailingWindowClassStopsStartUpBeforeTheApplication)
{
    const WindowClassInit classes[] = {timerClass, failingClass, uiWindowClass};
    const Lines lines = takeLines(AppInit(inputs(classes, 3)));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Unable to register window class.");
    // The message comes first, and the last line names the place in Application that the error
    // passed through.
    EXPECT_EQ(lines[2].rfind("Sources/Core/Application(", 0), 0u) << lines[2];
    EXPECT_EQ(g_seen.steps, (Lines{"Timer", "Failing"}));
    EXPECT_FALSE(isApplicationRunning());
    EXPECT_EQ(CObject::sharedObject(), nullptr);
    EXPECT_EQ(CFloatControl::get(), callerWord);
}

TEST_F(ApplicationStartupTest, WithoutSse2NothingRuns)
{
    const WindowClassInit classes[] = {timerClass};
    SStartupInputs in = inputs(classes, 1);
    // The processor check is an input, so its failure can be tested on a machine that does have
    // SSE2. It has to come before the first window class, as the empty step list shows.
    in.hasSse2 = noSse2;
    EXPECT_EQ(takeMessage(AppInit(in)),
              "SSE2 instruction set is required, but is not available on this computer.");
    EXPECT_TRUE(g_seen.steps.empty());
    EXPECT_FALSE(isApplicationRunning());
    EXPECT_EQ(CFloatControl::get(), callerWord);
}

TEST(UiScaleTest, TextsParseWithinTheAllowedRange)
{
    struct Case
    {
        const char* text;
        bool valid;
        double value;
    };
    // A comma works as the decimal point, and digits may be missing on either side of it. The
    // upper limit lies between 4, which is accepted, and 5, which is not: "5." has the same form
    // as the valid "2." and fails only for its size.
    const Case cases[] = {
        {"0.8", true, 0.8},   {"1,25", true, 1.25}, {".5", true, 0.5},     {"1.0", true, 1.0},
        {"4", true, 4.0},     {"2.", true, 2.0},    {"0001.25", true, 1.25},
        // Malformed.
        {" 1", false, 0},     {"+1", false, 0},     {"1.2.3", false, 0},   {"1e0", false, 0},
        {"1-", false, 0},     {"abc", false, 0},
        // Well formed but no usable scale: zero, negative, absurdly large.
        {"", false, 0},       {"-", false, 0},      {"-1", false, 0},      {"0", false, 0},
        {"5.", false, 0},     {"99999999999999999999999", false, 0},
        // Digits beyond what a double can hold are read, not overflowed.
        {"1.2500000000000000000000001", true, 1.25},
    };
    for (const Case& c : cases) {
        // No valid text gives -7, so finding it unchanged proves that a refused text leaves the
        // output alone.
        double value = -7;
        EXPECT_EQ(parseUiScale(c.text, value), c.valid) << c.text;
        if (c.valid)
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        else
            EXPECT_EQ(value, -7) << c.text;
    }
}

} // namespace
} // namespace zyn
