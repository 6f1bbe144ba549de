// The instance's editor in-process, driven as a host drives it: the fixture
// user-interface documents stand in for the editor's own, and the headless
// backend gives the windows.

#include "Audio/VST/CAudioWrapperVST.h"
#include "Audio/VST/CAudioWrapperVSTEditor.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Other/CParamInterfaceClientConnector.h"
#include "Platform/CErrorWindow.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowSpec.h"
#include "UI/CWindowRenderer.h"

#include "Tests/Support/Module/CModuleLibraryOnce.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zyn {
namespace {

// A main window renderer that records the "delta" of every wheel event.
class CWheelRecordingRenderer : public CWindowRenderer
{
public:
    // Notes the value first and then hands the event to the base class, so the wheel still takes
    // its normal course and the base's error, if there is one, goes back to the caller.
    ZYN_MUST_CHECK CError* onMouseWheel(CAttrMap& event) override
    {
        deltas.push_back(event.findOrInsertCStr("delta")->value.toInt());
        return CWindowRenderer::onMouseWheel(event);
    }
    std::vector<int32_t> deltas;
};

// What the host was asked to do with the editor's window, and its answer.
struct EditorHostState
{
    // Returned as it stands for a size request. Tests set it to 0 to play a host that refuses.
    intptr_t sizeAnswer = 1;
    int32_t sizeCalls = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The host callback is a plain function with no context argument, so its record has to be global.
// SetUp resets it before each test.
EditorHostState g_editorHost;

// A size request carries the width in index and the height in value. The version answer 2400
// stands for VST 2.4, and any other opcode gets 0.
intptr_t editorTestHost(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterSizeWindow:
        ++g_editorHost.sizeCalls;
        g_editorHost.width = index;
        g_editorHost.height = int32_t(value);
        return g_editorHost.sizeAnswer;
    default:
        return 0;
    }
}

void startEditorTestLibrary()
{
    // The static keeps the first result: the library starts once per process, and after a failed
    // start each later test stops at the same assertion instead of trying again.
    static const bool started = [] {
        if (!test::CModuleLibraryOnce::start("editor-hooks"))
            return false;
        // The creator goes in inside the once-only block, so the name is registered a single time.
        // The base's handler registration is enough because the class adds no handler and only
        // overrides a virtual one.
        delete CObject::registerCreator("test:wheel-renderer", &CObject::createInstance<CWheelRecordingRenderer>,
                                        &CWindowRenderer::registerHandlers);
        return true;
    }();
    ASSERT_TRUE(started);
}

// Gives the text of the last error window, or an empty string when none was shown. The record is
// not cleared here, so a caller that wants to know whether a new window appeared compares the text
// before and after.
std::string errorWindowDetails()
{
    CErrorWindow::Record record;
    if (!CErrorWindow::lastShown(record))
        return std::string();
    std::string text;
    // Keeps the low byte of each character, which is enough to find the plain ASCII document names
    // the tests look for.
    for (char16_t c : record.details)
        text.push_back(char(c));
    return text;
}

// Each test gets its own instance with a recording host, initialised but with its editor still
// closed.
class CAudioWrapperVSTEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        startEditorTestLibrary();
        g_editorHost = EditorHostState();
        effect = std::make_unique<CAudioWrapperVST>(&editorTestHost);
        CError* error = effect->init();
        // The message is only evaluated when the assertion fails, so takeText is not reached with
        // a null error here.
        ASSERT_EQ(error, nullptr) << takeText(error);
        editor = dynamic_cast<CAudioWrapperVSTEditor*>(effect->getEditor());
        ASSERT_NE(editor, nullptr);
    }

    static std::string takeText(CError* error)
    {
        CString text;
        CError::takeText(error, text, true);
        text.narrow();
        return text.chars();
    }

    // Replaces the instance's editor by one on another document.
    void useDocument(const char* document)
    {
        // The new editor is handed over through setEditor and never deleted by the fixture. The
        // member is replaced too, because the tests go on using it; call this before open.
        editor = new CAudioWrapperVSTEditor(effect.get(), effect->rootObject(), 200, 100, CString(document));
        effect->setEditor(editor);
    }

    std::unique_ptr<CAudioWrapperVST> effect;
    // Borrowed from the instance: not to be used after setEditor(nullptr) or once effect is reset.
    CAudioWrapperVSTEditor* editor = nullptr;
};

TEST_F(CAudioWrapperVSTEditorTest, TheRectangleComesFromTheWindowSizeAndHoldsWhileClosed)
{
    EXPECT_TRUE(effect->getAeffect()->flags & effFlagsHasEditor);
    // The first round asks before the editor was ever open, the second after an open and a close;
    // both must give the same answer.
    for (int round = 0; round < 2; ++round) {
        ERect* rect = nullptr;
        ASSERT_TRUE(editor->getRect(&rect));
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->left, 0);
        EXPECT_EQ(rect->right, effect->windowWidth());
        EXPECT_EQ(rect->bottom, effect->windowHeight());
        ASSERT_TRUE(editor->open(nullptr));
        editor->close();
    }
    // Without these checks, a window size of 0 by 0 would satisfy the comparisons above.
    EXPECT_GT(effect->windowWidth(), 0);
    EXPECT_GT(effect->windowHeight(), 0);
}

TEST_F(CAudioWrapperVSTEditorTest, OpenBuildsTheTreeThatReachesTheAudioSideAndCloseDestroysIt)
{
    // The host's window, which the editor's window goes into.
    const char16_t* const hostClass = u"ZynEditorTestHostWindow";
    ASSERT_EQ(CSysWindow::registerClass(hostClass, &CSysWindow::defaultProc, 0), 0u);
    CWindowSpec spec;
    spec.className = hostClass;
    spec.width = 900;
    spec.height = 600;
    uint32_t code = 0;
    void* host = CSysWindow::create(spec, code);
    if (!host) {
        // The guard below does not exist yet, so the class has to be unregistered by hand before
        // the skip leaves the test.
        CSysWindow::unregisterClass(hostClass);
        GTEST_SKIP() << "no window can be created here (error " << code << ")";
    }
    // Cleans up on every way out, including a failed ASSERT, which returns early. The window goes
    // first, since a class cannot be unregistered while a window of it exists.
    struct HostWindow
    {
        void* window;
        const char16_t* windowClass;
        ~HostWindow()
        {
            CSysWindow::destroy(window);
            CSysWindow::unregisterClass(windowClass);
        }
    } hostWindow{host, hostClass};
    void* const parent = host;
    ASSERT_TRUE(editor->open(parent));
    CObject* root = editor->editorRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(root->getAttrPtr(CString("ParentWindow")), parent);
    // The attribute holds the address of a root pointer, not the root itself, hence the extra
    // dereference below.
    auto* const* instanceRoot = static_cast<CObject* const*>(root->getAttrPtr(CString("BaseConnectorRootPtr")));
    ASSERT_NE(instanceRoot, nullptr);
    EXPECT_EQ(*instanceRoot, effect->rootObject());
    EXPECT_TRUE(root->getAttrString(CString("plugin-tech")) == CString("VST PlugIn Technology by Steinberg"));
    ASSERT_NE(editor->windowRenderer(), nullptr);
    EXPECT_EQ(editor->windowRenderer(), root->findObject(CString(CAudioWrapperVSTEditor::kRendererPath)));
    // Taken right after opening, to compare with the count after the reopen; a renderer that lived
    // on would carry a different history.
    const uint32_t openingFrames = editor->windowRenderer()->frameNumber();
    // The client connector found the instance's base through the pointer.
    auto* connector =
        dynamic_cast<CParamInterfaceClientConnector*>(root->findObject(CString("ui.interface-client-connector")));
    ASSERT_NE(connector, nullptr);
    EXPECT_GE(connector->clientId(), 0);

    // A second open changes nothing.
    EXPECT_FALSE(editor->open(nullptr));
    EXPECT_EQ(editor->editorRoot(), root);
    // The refused open passed null, so a parent stored by mistake would show here.
    EXPECT_EQ(root->getAttrPtr(CString("ParentWindow")), parent);

    editor->close();
    EXPECT_EQ(editor->editorRoot(), nullptr);
    EXPECT_EQ(editor->windowRenderer(), nullptr);
    EXPECT_FALSE(editor->isOpen());
    // Closing twice, and idling while closed, must both be harmless.
    editor->close();
    editor->idle();

    // Open again: a fresh tree, counting its frames from the start.
    ASSERT_TRUE(editor->open(parent));
    ASSERT_NE(editor->windowRenderer(), nullptr);
    EXPECT_EQ(editor->windowRenderer()->frameNumber(), openingFrames);
    editor->close();
}

TEST_F(CAudioWrapperVSTEditorTest, IdleRendersTheMainWindowWhenTheHostDrivesTheRefresh)
{
    editor->idle();
    ASSERT_TRUE(editor->open(nullptr));
    CWindowRenderer* renderer = editor->windowRenderer();
    const uint32_t opened = renderer->frameNumber();
    editor->idle();
    // With the built-in refresh off, an idle call draws nothing.
    EXPECT_EQ(renderer->frameNumber(), opened);
    renderer->setBuiltinRefresh(true);
    for (int i = 0; i < 3; ++i)
        editor->idle();
    // One frame for each idle call, three in all.
    EXPECT_EQ(renderer->frameNumber(), opened + 3u);
}

TEST_F(CAudioWrapperVSTEditorTest, DocumentsThatGiveNoMainWindowRendererLeaveTheEditorClosed)
{
    struct Case
    {
        const char* document;
        // The error window tells the user why the editor stays empty.
        bool showsError;
    };
    const Case cases[] = {
        {"EditorWithoutRenderer.xml", false},
        {"EditorForeignRenderer.xml", false},
        {"EditorBroken.xml", true},
        {"Missing.xml", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        useDocument(c.document);
        // The last record outlives its case, so the silent cases are judged by the text staying
        // the same. The others look for their own document's name: what EditorBroken.xml left
        // behind cannot pass for Missing.xml.
        const std::string before = errorWindowDetails();
        EXPECT_FALSE(editor->open(nullptr));
        EXPECT_EQ(editor->editorRoot(), nullptr);
        EXPECT_EQ(editor->windowRenderer(), nullptr);
        EXPECT_FALSE(editor->isOpen());
        const std::string after = errorWindowDetails();
        if (c.showsError)
            EXPECT_NE(after.find(c.document), std::string::npos) << after;
        else
            EXPECT_EQ(after, before);
        editor->idle();
        EXPECT_FALSE(editor->onWheel(1.0f));
    }
}

TEST_F(CAudioWrapperVSTEditorTest, TheWheelGivesTheRendererADirectionOnly)
{
    useDocument("EditorWheel.xml");
    // A closed editor refuses the wheel.
    EXPECT_FALSE(editor->onWheel(-1.0f));
    ASSERT_TRUE(editor->open(nullptr));
    auto* renderer = dynamic_cast<CWheelRecordingRenderer*>(editor->windowRenderer());
    ASSERT_NE(renderer, nullptr);
    for (float distance : {-1.5f, 0.5f, 0.0f, -0.01f, 3.0f})
        EXPECT_TRUE(editor->onWheel(distance));
    // Only the sign survives: -1.5 and -0.01 both give -1, 0.5 and 3.0 both give 1, and a distance
    // of exactly 0 counts as 1.
    EXPECT_EQ(renderer->deltas, (std::vector<int32_t>{-1, 1, 1, -1, 1}));

    // The host's vendor-specific wheel request reaches the same place.
    const int32_t wheel = vstFourCharCode('W', 'h', 'e', 'e');
    // The distance travels in the last argument. Both spellings of the index code are accepted,
    // and 1 means the wheel was taken.
    EXPECT_EQ(effect->vendorSpecific(vstFourCharCode('s', 't', 'C', 'A'), wheel, nullptr, -2.0f), 1);
    EXPECT_EQ(effect->vendorSpecific(vstFourCharCode('s', 't', 'C', 'a'), wheel, nullptr, 2.0f), 1);
    EXPECT_EQ(renderer->deltas.size(), 7u);
    EXPECT_EQ(renderer->deltas[5], -1);
    EXPECT_EQ(renderer->deltas[6], 1);
    editor->close();
    // Only the return value is checked here, as the renderer pointer is no longer valid after
    // close.
    EXPECT_EQ(effect->vendorSpecific(vstFourCharCode('s', 't', 'C', 'A'), wheel, nullptr, -2.0f), 0);
}

TEST_F(CAudioWrapperVSTEditorTest, WindowSizeGoesToTheRectangleAndTheHostWhoseAnswerComesBack)
{
    struct Case
    {
        int32_t width, height;
        intptr_t hostAnswer;
        int16_t right, bottom;
    };
    // The second row shows that the rectangle takes the new size even when the host answers 0. In
    // the third the host hears 40000 and -5 unchanged, while the rectangle, whose fields are 16
    // bits wide, is held to 32767 and 0.
    const Case cases[] = {
        {900, 600, 1, 900, 600},
        {640, 400, 0, 640, 400},
        {40000, -5, 1, 32767, 0},
    };
    ASSERT_TRUE(editor->open(nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        g_editorHost.sizeAnswer = c.hostAnswer;
        g_editorHost.sizeCalls = 0;
        EXPECT_EQ(effect->setWindowSize(c.width, c.height), c.hostAnswer);
        EXPECT_EQ(g_editorHost.sizeCalls, 1);
        EXPECT_EQ(g_editorHost.width, c.width);
        EXPECT_EQ(g_editorHost.height, c.height);
        ERect* rect = nullptr;
        ASSERT_TRUE(editor->getRect(&rect));
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->left, 0);
        EXPECT_EQ(rect->right, c.right);
        EXPECT_EQ(rect->bottom, c.bottom);
    }

    // Without an editor there is nothing to size: a failure, and the host
    // is not asked.
    effect->setEditor(nullptr);
    g_editorHost.sizeCalls = 0;
    // The host's answer is still 1 from the last row, so this 0 can only come from the instance
    // itself.
    EXPECT_EQ(effect->setWindowSize(900, 600), 0);
    EXPECT_EQ(g_editorHost.sizeCalls, 0);
}

TEST_F(CAudioWrapperVSTEditorTest, ManyCyclesAndAnInstanceDestroyedWithItsEditorOpen)
{
    for (int cycle = 0; cycle < 40; ++cycle) {
        ASSERT_TRUE(editor->open(nullptr)) << cycle;
        // Even cycles draw on idle and odd ones do not, so the editor is closed both after drawing
        // this way and without it.
        editor->windowRenderer()->setBuiltinRefresh(cycle % 2 == 0);
        editor->idle();
        editor->idle();
        editor->close();
    }
    ASSERT_TRUE(editor->open(nullptr));
    editor->idle();
    // Destroys the instance with the editor still open. There is nothing to compare: the test
    // passes if this ends without a crash.
    effect.reset();
}

} // namespace
} // namespace zyn
