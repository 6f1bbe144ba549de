#include "Core/CSharedAttribute.h"

#include "Core/CApplicationData.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CNotifyServer.h"
#include "Core/CStdEventBridge.h"
#include "Core/CUIEventBridge.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Tests/Support/Platform/CTempAppDataFolders.h"

#include "Tests/Core/CObjectTestClasses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace zyn {
namespace {

// The event bridges' window class of this program: its procedure hands
// each bridge message to the bridge kept in the window's user data, as the
// editor's does.
int64_t bridgeWindowProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    auto* bridge = static_cast<CUIEventBridge*>(CSysWindow::getUserData(window));
    if (!bridge || message != CUIEventBridge::kMessage)
        return CSysWindow::defaultProc(window, message, wparam, lparam);
    CError* error = bridge->dispatchQueued(int32_t(uint32_t(uint64_t(lparam))));
    EXPECT_EQ(error, nullptr) << (error ? narrowText(error->line(0)) : "");
    delete error;
    return 0;
}

void registerBridgeWindowClass()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    CString name("Zynthar Brisal BSQ shared attribute test Bridge");
    name.widen();
    CSysWindow::registerClass(name.wchars(), &bridgeWindowProc, 0);
    CUIEventBridge::setWindowClassName(name);
}

// One editor-like tree: "ui" binds it to this thread through its event
// bridge, with "ui.local-data" and "ui.global-data" below it. Events
// posted to it wait until this thread pumps its messages.
struct CSettingsTree
{
    CSettingsTree()
    {
        registerBridgeWindowClass();
        root = new CObject();
        root->initBase();
        root->setNotifyServer(new CNotifyServer());
        CObject* ui = nullptr;
        delete root->addChild(ui, "ui:ui-event-bridge", "ui", false);
        bridge = dynamic_cast<CStdEventBridge*>(ui)->getBridge();
        EXPECT_NE(bridge->getWindow(), nullptr);
        delete ui->addChild(local, "core:object", "local-data", false);
        delete ui->addChild(global, "core:object", "global-data", false);
    }
    ~CSettingsTree()
    {
        CObject::destroyTree(root);
        CMessageQueue::pump();
    }

    // Creates a shared attribute from its definition attributes.
    ZYN_MUST_CHECK CError* create(CObject* parent, const char* name, std::initializer_list<std::pair<const char*,
                                  const char*>> attrs,
                                  CSharedAttribute*& shared)
    {
        CAttrMap map;
        for (const auto& attr : attrs)
            map.setText(attr.first, attr.second);
        shared = nullptr;
        return parent->createChild(shared, "core:shared-attribute", name, false, &map, nullptr);
    }

    int32_t pending() const { return bridge->queuedCount(); }

    CObject* root = nullptr;
    CUIEventBridge* bridge = nullptr;
    CObject* local = nullptr;
    CObject* global = nullptr;
};

std::string textOf(CObject* object, const char* attr)
{
    return narrowText(object->getAttrString(attr));
}

// The stores' folders point into one temporary folder for the whole suite:
// the stores are process-wide and keep their folders once computed. Every
// test uses item names of its own, since the stores also keep their caches.
class CSharedAttributeTest : public CRecorderFixture
{
protected:
    static void SetUpTestSuite() { s_folder = new CTempAppDataFolders("shared-attribute"); }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    static void writeItem(CApplicationData& store, const char* name, const char* text)
    {
        CMemoryWriteBuffer buffer;
        ASSERT_EQ(buffer.writeString(CString(text)), nullptr);
        CMemoryBlock value;
        buffer.getData(value, true);
        CError* error = store.write(CString(name), value, nullptr, CApplicationData::kTypeString);
        ASSERT_EQ(error, nullptr) << narrowText(error->line(0));
    }

    static CTempAppDataFolders* s_folder;
};

CTempAppDataFolders* CSharedAttributeTest::s_folder = nullptr;

TEST_F(CSharedAttributeTest, InitNeedsTheAttributeName)
{
    CSettingsTree tree;
    CSharedAttribute* shared = nullptr;
    CError* error = tree.create(tree.local, "no-attribute", {{"def-value", "1.0"}, {"data-name", "x"}}, shared);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(narrowText(error->line(0)), "No attached attribute name specified.");
    EXPECT_EQ(narrowText(error->line(1)).rfind("Sources/Core/CSharedAttribute( ", 0), 0u);
    delete error;
}

TEST_F(CSharedAttributeTest, InitialValueFromTheStoreOrTheDefault)
{
    writeItem(CLocalData::instance(), "sa-empty-item", "");
    writeItem(CGlobalData::instance(), "sa-named-item", "global text");
    const struct {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> attrs;
        const char* expected;
    } cases[] = {
        {"sa-absent-item", {{"attribute", "scale"}, {"def-value", "1.0"}}, "1.0"},
        {"sa-empty-item", {{"attribute", "scale"}, {"def-value", "1.0"}}, ""},
        // "data-name" names the item instead of the element's name.
        {"any", {{"attribute", "scale"}, {"data-name", "sa-named-item"}, {"is-global", "true"}}, "global text"},
        // The same item in the other store is another item.
        {"sa-named-item", {{"attribute", "scale"}, {"def-value", "local default"}}, "local default"},
    };
    CSettingsTree tree;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSharedAttribute* shared = nullptr;
        CError* error = tree.create(tree.local, c.name, c.attrs, shared);
        EXPECT_EQ(error, nullptr) << (error ? narrowText(error->line(0)) : "");
        delete error;
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(textOf(shared, "scale"), c.expected);
        CObject::destroyTree(shared);
    }
}

TEST_F(CSharedAttributeTest, WriteFromAnotherThreadReloadsEveryTreeOnItsOwnThread)
{
    CSettingsTree first;
    CSettingsTree second;
    CSharedAttribute* a = nullptr;
    CSharedAttribute* b = nullptr;
    CSharedAttribute* vendor = nullptr;
    const auto attrs = {std::pair<const char*, const char*>{"attribute", "palette-name"},
                        std::pair<const char*, const char*>{"def-value", "Default"}};
    delete first.create(first.local, "sa-palette", attrs, a);
    delete second.create(second.local, "sa-palette", attrs, b);
    delete second.create(second.global, "sa-palette", {{"attribute", "palette-name"}, {"is-global", "true"},
                                                        {"def-value", "Vendor"}}, vendor);
    ASSERT_TRUE(a && b && vendor);

    CError* error = nullptr;
    std::thread writer([&] { error = a->storeValue(CString("Night")); });
    writer.join();
    EXPECT_EQ(error, nullptr);
    delete error;

    // Nothing changes until each tree's thread takes its events.
    EXPECT_EQ(textOf(a, "palette-name"), "Default");
    EXPECT_EQ(first.pending(), 1);
    EXPECT_EQ(second.pending(), 1);
    CMessageQueue::pump();
    EXPECT_EQ(textOf(a, "palette-name"), "Night");
    EXPECT_EQ(textOf(b, "palette-name"), "Night");
    EXPECT_EQ(textOf(vendor, "palette-name"), "Vendor");

    // A destroyed shared attribute no longer follows the item.
    CObject::destroyTree(b);
    EXPECT_EQ(a->storeValue(CString("Day")), nullptr);
    EXPECT_EQ(second.pending(), 0);
    EXPECT_EQ(first.pending(), 1);
    CMessageQueue::pump();
    EXPECT_EQ(textOf(a, "palette-name"), "Day");
}

TEST_F(CSharedAttributeTest, StoredTextIsKeptVerbatim)
{
    CSettingsTree tree;
    EXPECT_EQ(tree.local->setAttrValue("secret", CAttrValue::fromString("expanded"), true), nullptr);
    CSharedAttribute* shared = nullptr;
    delete tree.create(tree.local, "sa-verbatim", {{"attribute", "text"}}, shared);
    ASSERT_NE(shared, nullptr);
    // A reference that a user typed, and one that spans the whole text.
    for (const char* text : {"{secret}", "a {/ui.local-data secret} b"}) {
        EXPECT_EQ(shared->storeValue(CString(text)), nullptr);
        CMessageQueue::pump();
        EXPECT_EQ(textOf(shared, "text"), text);
        EXPECT_TRUE(shared->findAttr("text")->isVerbatim());
    }
}

TEST_F(CSharedAttributeTest, FailedStoreWriteIsReported)
{
    CSettingsTree tree;
    CSharedAttribute* shared = nullptr;
    delete tree.create(tree.local, "sa-blocked", {{"attribute", "text"}, {"def-value", "old"}}, shared);
    ASSERT_NE(shared, nullptr);
    // Make sure the store's folder exists, then put a folder where the item
    // file must go.
    writeItem(CLocalData::instance(), "sa-folder-probe", "x");
    CMessageQueue::pump();
    const std::filesystem::path item = s_folder->root() / "user/Zynthar/Audio Plug-Ins/Brisal BSQ/sa-blocked";
    std::filesystem::create_directories(item / "inside");

    CError* error = shared->storeValue(CString("new"));
    EXPECT_NE(error, nullptr);
    delete error;
    EXPECT_EQ(tree.pending(), 0);
    EXPECT_EQ(textOf(shared, "text"), "old");
}

} // namespace
} // namespace zyn
