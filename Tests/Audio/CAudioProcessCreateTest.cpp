/*
 * Exercises createProcess on process definitions: what a new process takes from the arguments,
 * which class comes out, what is registered with the collector and what is left after a failure.
 * Definitions, creation arguments, collector and log come from the fixture, and takeMessage turns
 * a result into text, empty on success. The tests own the raw pointers they receive and delete
 * them; the first test uses the order of its deletions to watch a remapping being released.
 */
#include "Audio/CAudioParam.h"
#include "Audio/CAudioProcessDef.h"
#include "Audio/CAudioProcessMB.h"
#include "Audio/CAudioProcessStack.h"

#include "Tests/Audio/CAudioGraphTestSupport.h"

namespace zyn {
namespace {

using test::CGraphModule;
using CreateTest = test::GraphFixture;

TEST_F(CreateTest, IdentityParametersAndRemappingsOfANewProcess)
{
    CAudioProcessBase* made = nullptr;
    ASSERT_EQ(takeMessage(def("remapper")->createProcess(&made, "plugin.fx", creation, 0.5, 2, 4,
                                                          {.groupBinding = true})),
              "");
    auto* module = dynamic_cast<CGraphModule*>(made);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(narrowText(module->name()), "plugin.fx");
    EXPECT_EQ(module->definition(), def("remapper"));
    EXPECT_EQ(module->context(), ctx.get());
    EXPECT_EQ(module->processTime(), 0.5);
    EXPECT_EQ(module->groupIndex(), 2);
    // Element 4 was passed in and 7 comes back, so creation adds an offset of 3, while group 2
    // above arrives unchanged.
    EXPECT_EQ(module->elementIndex(), 7);
    EXPECT_TRUE(module->useAllGroups());
    EXPECT_TRUE(module->useTimeShift());
    EXPECT_TRUE(module->groupBinding());
    EXPECT_NE(module->findPort(0), nullptr);
    EXPECT_EQ(module->sampleRate(), 44100.0);

    // Creation makes level global but not local, and looking up wet through the remapping must
    // give the very same object as plugin.mix.wet.
    EXPECT_TRUE(collector->getParam("plugin.fx.level")->info().isGlobal());
    EXPECT_FALSE(collector->getParam("plugin.fx.local")->info().isGlobal());
    EXPECT_EQ(collector->getParamRemapped("plugin.fx.wet"), collector->getParam("plugin.mix.wet"));

    // A second process of the same remapping shares it until both are gone.
    CAudioProcessBase* twin = nullptr;
    ASSERT_EQ(takeMessage(def("remapper")->createProcess(&twin, "plugin.fx", creation, 0.0, 0, 0, {})),
              "");
    delete made;
    EXPECT_TRUE(collector->isRemapped("plugin.fx.wet"));
    delete twin;
    EXPECT_FALSE(collector->isRemapped("plugin.fx.wet"));
}

TEST_F(CreateTest, ClassFollowsTheDefinitionAndTheInstanceKind)
{
    enum Kind { kModule, kMultiband, kStack };
    struct Case
    {
        const char* def;
        bool stack;
        bool multiband;
        Kind kind;
    };
    // Each flag drops only the wrapper of its own kind. A banded definition stays multiband with
    // stack alone and becomes the plain module once multiband is set too; a stacked one becomes
    // the module with stack, yet stays a stack with multiband alone.
    const Case cases[] = {
        {"banded", false, false, kMultiband}, {"banded", true, false, kMultiband}, {"banded", true, true, kModule},
        {"stacked", false, false, kStack},    {"stacked", true, false, kModule},   {"stacked", false, true, kStack},
    };
    for (const Case& c : cases) {
        CAudioProcessBase* made = nullptr;
        ASSERT_EQ(takeMessage(def(c.def)->createProcess(&made, "plugin.kind", creation, 0.0, 0, 0,
                                                        {.stackInstance = c.stack, .multibandInstance = c.multiband})),
                  "")
            << c.def;
        const Kind kind = dynamic_cast<CAudioProcessMB*>(made)      ? kMultiband
                          : dynamic_cast<CAudioProcessStack*>(made) ? kStack
                          : dynamic_cast<CGraphModule*>(made)       ? kModule
                                                                    : Kind(-1);
        EXPECT_EQ(kind, c.kind) << c.def << " " << c.stack << c.multiband;
        // A mismatch above doesn't end the test, so the pointer may still be null here.
        if (made)
            made->disconnect();
        delete made;
    }
}

TEST_F(CreateTest, InnerInstancesRegisterNothingAndTakeTheDefinitionsOwnProcess)
{
    struct Case
    {
        const char* def;
        bool stack;
        bool multiband;
    };
    // For remapper either flag alone must suppress both the remapping and the global description;
    // banded needs both flags to come out as the plain module.
    const Case cases[] = {{"remapper", true, false}, {"remapper", false, true}, {"banded", true, true}};
    for (const Case& c : cases) {
        CAudioProcessBase* made = nullptr;
        ASSERT_EQ(takeMessage(def(c.def)->createProcess(&made, "plugin.inner", creation, 0.0, 1, 1,
                                                        {.stackInstance = c.stack, .multibandInstance = c.multiband})),
                  "");
        EXPECT_NE(dynamic_cast<CGraphModule*>(made), nullptr) << c.def;
        EXPECT_FALSE(collector->isRemapped("plugin.inner.wet")) << c.def;
        EXPECT_FALSE(collector->getParam("plugin.inner.level")->info().isGlobal()) << c.def;
        delete made;
    }
}

TEST_F(CreateTest, FailedCreationLeavesTheOwnerAsItWas)
{
    // Loading merges children of one name, so the twins are built here.
    const CDefNode twin{"test:module", "twin", {{"name", "twin"}}};
    // The definition itself builds without error; the shared name is reported only when a process
    // is created from it.
    ASSERT_NE(buildOk<CAudioProcessDef>({"audio:process-def", "dupes", {}, {twin, twin}}), nullptr);
    struct Case
    {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"graph.filtered", "Too many source parameters 10 defined in the param filter."},
        {"audio.scratch.dupes", "Duplicate audio process name 'twin'."},
    };
    for (const Case& c : cases) {
        CAudioProcessBase* previous = nullptr;
        ASSERT_EQ(takeMessage(def("remapper")->createProcess(&previous, "plugin.x", creation, 0.0, 0, 0, {})),
                  "");
        // A copy of previous, so that a failing call which clears or replaces the owner's pointer
        // shows in the comparison below.
        CAudioProcessBase* owner = previous;
        const auto* failing = find<CAudioProcessDefBase>(c.path);
        const std::vector<std::string> lines = takeLines(
            failing->createProcess(&owner, "plugin.x", creation, 0.0, 0, 0, {}));
        ASSERT_FALSE(lines.empty()) << c.path;
        EXPECT_EQ(lines.front(), c.message);
        // The first line gives the cause, the last one the place in the creating code followed by
        // the path of the failing definition.
        EXPECT_TRUE(lines.back().starts_with("Sources/Audio/CAudioProcessDefBaseCreate(")) << lines.back();
        EXPECT_TRUE(lines.back().ends_with(std::string(" // ") + c.path)) << lines.back();
        EXPECT_EQ(owner, previous);
        // Only the earlier process may be alive: whatever was built before the failure has to be
        // destroyed again.
        EXPECT_EQ(log.alive, 1);
        delete owner;
    }
}

} // namespace
} // namespace zyn
