// Every element class of the editor against the document's schema: each tag
// of the framework's and the controls' class tables is made from the
// schema's defaults in the real main window, laid out, drawn and clicked on
// the headless desktop without an error, and every attribute the schema gives
// its class is one the class has a handler for or reads, or one the document
// keeps unread on purpose (a short list, each with its reason). A name
// misspelt in the schema or in the code fails here. The rows come from the tables, so a
// new row is covered as soon as it is registered.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"

#include "Core/CClassInfo.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CView.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

#include "Tools/common/CToolError.h"
#include "Tools/common/CToolFile.h"
#include "Tools/defc/CXmlReader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

namespace zyn {
namespace {

const char16_t* const kConformanceHostClass = u"ZynEditorConformanceHostWindow";

// One class of the schema: its defaults in the order a document gets them
// (those of the class it extends first) and the names it adds itself.
struct SchemaClass
{
    std::string className;
    std::vector<std::pair<std::string, std::string>> defaults;
    std::set<std::string> ownNames;
};

std::map<std::string, SchemaClass> readSchema(std::string& failure)
{
    std::map<std::string, SchemaClass> classes;
    std::unique_ptr<CXmlElement> root;
    const std::string path = ZYN_TEST_DATA_DIR "/../../Resources/UserInterface/schema.xml";
    try {
        root = CXmlReader(path, CToolFile::read(path)).readDocument();
    } catch (const CToolError& error) {
        failure = error.what();
        return classes;
    }
    std::map<std::string, const CXmlElement*> byTag;
    for (const auto& child : root->children)
        if (child->tag == "class")
            byTag[*child->findAttribute("tag")] = child.get();
    for (const auto& [tag, element] : byTag) {
        // The chain from the class up to the root of what it extends, walked
        // from the root down so that a class's own defaults come last.
        std::vector<const CXmlElement*> chain;
        for (const CXmlElement* at = element; at && chain.size() < 16;) {
            chain.insert(chain.begin(), at);
            const std::string* base = at->findAttribute("extends");
            at = base && byTag.count(*base) ? byTag[*base] : nullptr;
        }
        SchemaClass& made = classes[tag];
        made.className = *element->findAttribute("class");
        for (const CXmlElement* at : chain)
            for (const auto& attr : at->children) {
                const std::string& name = *attr->findAttribute("name");
                const std::string& value = *attr->findAttribute("value");
                auto same = std::find_if(made.defaults.begin(), made.defaults.end(),
                                         [&](const auto& entry) { return entry.first == name; });
                if (same != made.defaults.end())
                    same->second = value;
                else
                    made.defaults.emplace_back(name, value);
                if (at == element)
                    made.ownNames.insert(name);
            }
        // A name the class restates from the class it extends is checked there.
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            for (const auto& attr : chain[i]->children)
                made.ownNames.erase(*attr->findAttribute("name"));
    }
    return classes;
}

// The text of a class's sources and of those of the classes it derives
// from, as far as they are the editor's or the core's: the header of the
// class's name and every file of its folder whose name continues it
// ("CTextView" gives CTextViewKeys.cpp too). A name that only a path the
// test does not take reads is found here, spelled as the code spells it.
std::string classSourceText(const std::string& className, int32_t depth = 0)
{
    namespace fs = std::filesystem;
    const fs::path tree = fs::path(ZYN_TEST_DATA_DIR) / ".." / "..";
    std::string text;
    for (const char* folder : {"Sources/UI", "Sources/UI/Controls", "Sources/UI/Resources", "Sources/Core"}) {
        const fs::path dir = tree / folder;
        if (!fs::exists(dir / (className + ".h")))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            const std::string file = entry.path().filename().string();
            if (file.rfind(className, 0) == 0 && file.size() > className.size() &&
                (file[className.size()] == '.' || std::isupper(static_cast<unsigned char>(file[className.size()]))))
                text += CToolFile::read(entry.path().string());
        }
        // The classes it derives from: "class C... : public A, public B".
        const std::string header = CToolFile::read((dir / (className + ".h")).string());
        const std::regex declaration("class " + className + R"(\s*(final\s*)?:([^{]*)\{)");
        std::smatch found;
        if (depth < 8 && std::regex_search(header, found, declaration)) {
            const std::string bases = found[2].str();
            const std::regex base(R"(public\s+(\w+))");
            for (auto it = std::sregex_iterator(bases.begin(), bases.end(), base); it != std::sregex_iterator(); ++it)
                text += classSourceText((*it)[1].str(), depth + 1);
        }
        break;
    }
    return text;
}

// The names looked up on the object under test, by whoever looked.
struct ReadRecord
{
    CString fullName;
    std::set<std::string> names;
};
ReadRecord* g_conformanceReads = nullptr;

void recordConformanceRead(const CObject& object, const CString& name)
{
    if (g_conformanceReads && object.getFullName() == g_conformanceReads->fullName)
        g_conformanceReads->names.insert(narrowText(name));
}

// The names looked up on every object, by object.
std::map<const CObject*, std::set<std::string>>* g_documentReads = nullptr;

void recordDocumentRead(const CObject& object, const CString& name)
{
    if (g_documentReads)
        (*g_documentReads)[&object].insert(narrowText(name));
}

class EditorClassConformanceTest : public CHeadlessEditorTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openHostWindow(kConformanceHostClass)); }
    void TearDown() override
    {
        CObject::setAttrReadProbe(nullptr);
        g_conformanceReads = nullptr;
        g_documentReads = nullptr;
        closeHostWindow();
    }
};

// Tags that cannot stand alone in a window, each with the reason. Nothing
// else may be left out.
const std::map<std::string, const char*> kStandAloneExceptions = {
    {"palette", "a resource object of the shared definitions, read from the compiled graphics it names"},
    {"imageset", "a resource object of the shared definitions, read from the compiled graphics it names"},
    {"font", "a resource object of the shared definitions, read from the compiled graphics it names"},
    {"brushset", "a resource object of the shared definitions, read from the compiled graphics it names"},
    {"ui:window-renderer", "a window's renderer: its root view makes it with the window's timers and sector map"},
    {"ui:ui-param", "lives inside the control it serves, which takes its reports"},
    {"ui:button-ab", "shows its sides in the \"labels\" views the document gives it"},
    {"ui:selector-group-minimal", "a container of the value selector, the lists and the group selector it names"},
    {"ui:group-label", "scrolls its line with the arrow views the document gives it"},
    {"ui:plugin-infolist", "steps through the \"plugins\" list the document gives it"},
    {"ui:control-surface-layer", "a layer of the control surface it is made in"},
    {"ui:history", "works the undo, redo and log buttons the document gives it"},
    {"ui:preset-manager", "a window body over the bank and preset lists and buttons the document gives it"},
};

// Attributes the document gives on purpose though no code of their class
// reads them, by tag, each with the reason. Nothing else may go unread.
const std::map<std::pair<std::string, std::string>, const char*> kUnreadOnPurpose = {
    {{"ui:style", "button-image-set2"}, "a look value the style keeps beside those it derives and never changes"},
    {{"ui:textview", "label-full-name"}, "every text view's own full name, for references of what it holds"},
};

bool isUnreadOnPurpose(const std::string& tag, const std::string& name)
{
    return kUnreadOnPurpose.count({tag, name}) != 0;
}

// A value list of the document, for the controls that show one.
constexpr const char* kDocumentValueList = "ui.main-window.background.buttons-panel.buttons.group-sel.audio-group-list";

// What a tag needs that no default can give: the object it works on or the
// template it makes its parts from. The rest comes from the schema.
const std::map<std::string, std::vector<std::pair<const char*, const char*>>> kRequiredAttrs = {
    {"ui:view-state", {{"state-name", "conformance"}, {"state-attrs", "color-state"}, {"color-state", "Hover"}}},
    {"ui:button-base", {{"item-list", kDocumentValueList}, {"dynlist-value-list-tag", "ui:dynlist-value-list"}}},
    {"ui:viz-exchange", {{"interface-client", "ui.interface-client"}}},
    {"ui:control-surface", {{"interface-client", "ui.interface-client"}}},
    {"ui:param-group-controller", {{"group-selector", "ui.groupsel"}, {"interface-client", "ui.interface-client"}}},
    {"ui:control-array",
     {{"object-tag", "ui:button"}, {"object-count", "2"}, {"object-value-list", kDocumentValueList}}},
    {"ui:selector-group",
     {{"button-tag", "ui:button-groupsel"}, {"group-selector", "ui.groupsel"}, {"button-count", "2"}}},
    {"ui:selector-palette", {{"button-tag", "ui:selector-palette-button"}}},
    {"ui:selector-scale", {{"button-tag", "ui:button"}, {"button-count", "3"}}},
};

TEST_F(EditorClassConformanceTest, EveryRowStandsAloneFromItsSchemaDefaultsAndHandlesEveryNameTheSchemaGivesIt)
{
    std::string failure;
    const std::map<std::string, SchemaClass> schema = readSchema(failure);
    ASSERT_EQ(failure, "");
    CWindowRenderer* renderer = openMainWindow();
    ASSERT_NE(renderer, nullptr);
    CObject* panel = root->findObject("ui.main-window.background.eq-panel");
    ASSERT_NE(panel, nullptr);

    ReadRecord reads;
    reads.fullName = panel->getFullName();
    reads.fullName.append(".conformance");
    g_conformanceReads = &reads;
    CObject::setAttrReadProbe(&recordConformanceRead);

    int32_t covered = 0;
    for (const CElementClassRow* table : {CUIElementClassTable::rows(), CUIControlsElementClassTable::rows()})
        for (const CElementClassRow* row = table; row->factory; ++row) {
            const std::string tag = row->tag;
            SCOPED_TRACE(tag);
            if (kStandAloneExceptions.count(tag))
                continue;
            const auto found = schema.find(tag);
            if (found == schema.end()) {
                ADD_FAILURE() << "the schema describes no class of tag " << tag;
                continue;
            }
            ++covered;
            CAttrMap defaults;
            for (const auto& [name, value] : found->second.defaults)
                defaults.setText(CString(name.c_str()), CString(value.c_str()));
            CObject::Factory factory = nullptr;
            CClassInfo* info = nullptr;
            ASSERT_TRUE(CObject::findCreator(CString(row->tag), factory, info));
            const bool isView = [&] {
                std::unique_ptr<CObject> probe(factory(*info));
                return dynamic_cast<CView*>(probe.get()) != nullptr;
            }();
            if (const auto required = kRequiredAttrs.find(tag); required != kRequiredAttrs.end())
                for (const auto& [name, value] : required->second)
                    defaults.setText(name, value);
            if (isView) {
                // A box of its own at the panel's corner, so that the click
                // lands on it whatever its class draws.
                defaults.setText("placement", "overlay");
                defaults.setText("alignment-h", "left");
                defaults.setText("alignment-v", "top");
                defaults.setText("outer-border", "L40 T40");
                defaults.setText("width", "120");
                defaults.setText("height", "40");
            }
            trace->lines.clear();
            reads.names.clear();
            CObject* made = nullptr;
            EXPECT_EQ(takeMessage(panel->createChild(made, CString(row->tag), CString("conformance"), false, &defaults,
                                                     nullptr)),
                      "");
            if (!made)
                continue;
            EXPECT_EQ(made->getFullName(), reads.fullName);
            EXPECT_EQ(takeMessage(renderer->renderPass()), "");
            if (auto* view = dynamic_cast<CView*>(made)) {
                const CViewRect& box = view->lastTotalRect();
                EXPECT_GT(box.width, 0.0);
                EXPECT_GT(box.height, 0.0);
                const int32_t x = int32_t(renderer->actualX() + box.x + box.width / 2);
                const int32_t y = int32_t(renderer->actualY() + box.y + box.height / 2);
                EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, x, y));
                EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonDown, x, y));
                EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, x, y));
                EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, 700, 400));
                CMessageQueue::pump();
                EXPECT_EQ(takeMessage(renderer->renderPass()), "");
            }
            std::vector<std::string> unhandled;
            // The window machinery reads some attributes of any view it holds.
            std::string sources = classSourceText(found->second.className);
            if (isView)
                sources += classSourceText("CWindowRenderer") + classSourceText("CWindowSharedData");
            EXPECT_FALSE(sources.empty()) << "no sources of " << found->second.className;
            for (const std::string& name : found->second.ownNames)
                if (!info->attrHandlers.find(CString(name.c_str())) && !reads.names.count(name) &&
                    sources.find('"' + name + '"') == std::string::npos && !isUnreadOnPurpose(tag, name))
                    unhandled.push_back(name);
            EXPECT_EQ(unhandled, std::vector<std::string>{}) << "names of the schema the class never reads";
            CObject::destroyTree(made);
            CMessageQueue::pump();
            EXPECT_EQ(takeMessage(renderer->renderPass()), "");
            EXPECT_EQ(trace->lines, std::vector<std::string>{});
        }
    EXPECT_GT(covered, 0);
}

// The other way round: every attribute the document writes on an element of
// the tables is one its class handles, reads, or hands to its view states;
// a name misspelt in the document stays unread and fails here. Attributes
// only references of other elements read count as read, since the lookups
// of references go through the same probe.
TEST_F(EditorClassConformanceTest, EveryAttributeTheDocumentWritesIsOneItsClassReads)
{
    std::string failure;
    const std::map<std::string, SchemaClass> schema = readSchema(failure);
    ASSERT_EQ(failure, "");
    std::map<const CObject*, std::set<std::string>> reads;
    g_documentReads = &reads;
    CObject::setAttrReadProbe(&recordDocumentRead);
    CWindowRenderer* renderer = openMainWindow();
    ASSERT_NE(renderer, nullptr);
    // The windows the document's templates make, each from a view of the
    // button row, so that their elements are read as they are when shown.
    const std::string row = "ui.main-window.background.buttons-panel.buttons.";
    const std::vector<std::pair<std::string, std::vector<std::pair<const char*, const char*>>>> popups = {
        {row + "settings", {{"popup-tag", "ui:win-settings"}}},
        {row + "reset", {{"popup-tag", "ui:win-confirmation"}, {"confirm-event", "on-reset"}}},
        {row + "copy", {{"popup-tag", "ui:win-message"}, {"title-message", "A message."}}},
        {row + "ab", {{"popup-tag", "ui:win-error-message"}, {"title-message", "An error."}}},
        {row + "settings.caption", {{"popup-tag", "ui:virtual-keyboard"}}},
        {row + "ab.labels.a", {{"popup-tag", "ui:virtual-keyboard-digital"}}},
        {row + "ab.labels.b", {{"popup-tag", "ui:virtual-keyboard-freq"}}},
        {row + "reset.caption", {{"popup-tag", "ui:label-copy-paste"}, {"owner-label", "^^"}}},
        {row + "copy.caption",
         {{"popup-tag", "ui:window-app-popup-list"},
          {"popup-text-source", kDocumentValueList},
          {"popup-text-sep", ";"}}},
    };
    for (const auto& [opener, request] : popups) {
        SCOPED_TRACE(opener);
        CObject* view = root->findObject(CString(opener.c_str()));
        ASSERT_NE(view, nullptr);
        CAttrMap attrs;
        for (const auto& [key, value] : request)
            attrs.setText(key, value);
        ASSERT_EQ(takeMessage(view->runEvent("popup-toggle", attrs)), "");
    }
    auto* shared = dynamic_cast<CWindowSharedData*>(root->findObject("ui.window-shared-data"));
    ASSERT_NE(shared, nullptr);
    for (int32_t round = 0; round < 3; ++round) {
        for (const CString* name : shared->openWindows()) {
            if (auto* window = dynamic_cast<CWindowRenderer*>(root->findObject(*name))) {
                EXPECT_EQ(takeMessage(window->renderPass()), "");
            }
        }
        CMessageQueue::pump();
    }
    EXPECT_EQ(shared->openWindows().count(), int32_t(popups.size()) + 1);

    std::set<std::string> rowTags;
    for (const CElementClassRow* table : {CUIElementClassTable::rows(), CUIControlsElementClassTable::rows()})
        for (const CElementClassRow* row = table; row->factory; ++row)
            rowTags.insert(row->tag);
    std::map<std::string, std::string> sourcesByClass;
    auto sourcesOf = [&](const std::string& className) -> const std::string& {
        if (!sourcesByClass.count(className))
            sourcesByClass[className] = classSourceText(className);
        return sourcesByClass[className];
    };
    // Views read the view commands and states below them; windows read the
    // views they hold.
    const std::string framework =
        classSourceText("CView") + classSourceText("CWindowRenderer") + classSourceText("CWindowSharedData");
    std::vector<std::string> unread;
    int32_t checked = 0;
    std::vector<CObject*> pending{root};
    while (!pending.empty()) {
        CObject* object = pending.back();
        pending.pop_back();
        for (int32_t i = 0; i < object->getChildCount(); ++i)
            pending.push_back(object->getChild(i));
        const std::string tag = narrowText(object->getTag());
        const auto found = schema.find(tag);
        if (!rowTags.count(tag) || found == schema.end())
            continue;
        ++checked;
        // The parent made it or works on it: it reads what it gave.
        const std::string& own = sourcesOf(found->second.className);
        const CObject* parent = object->getParent();
        const auto parentClass = parent ? schema.find(narrowText(parent->getTag())) : schema.end();
        const std::string& parents = parentClass != schema.end() ? sourcesOf(parentClass->second.className) : own;
        std::set<std::string> schemaNames;
        for (const auto& entry : found->second.defaults)
            schemaNames.insert(entry.first);
        // The names its view states set on it.
        std::string stateNames;
        for (int32_t i = 0; i < object->getChildCount(); ++i)
            stateNames += " " + narrowText(object->getChild(i)->getAttrString("state-attrs")) + " ";
        const std::set<std::string>& seen = reads[object];
        for (const auto* entry = object->getAttrs().begin(); entry; entry = object->getAttrs().next(entry)) {
            const std::string name = narrowText(entry->key);
            // The schema's names are the first test's.
            const std::string quoted = '"' + name + '"';
            if (schemaNames.count(name) || object->getClassInfo()->attrHandlers.find(entry->key) || seen.count(name) ||
                own.find(quoted) != std::string::npos || parents.find(quoted) != std::string::npos ||
                framework.find(quoted) != std::string::npos || stateNames.find(" " + name + " ") != std::string::npos ||
                isUnreadOnPurpose(tag, name))
                continue;
            unread.push_back(narrowText(object->getFullName()) + " " + name);
        }
    }
    CObject::setAttrReadProbe(nullptr);
    EXPECT_GT(checked, 0);
    EXPECT_EQ(unread, std::vector<std::string>{});
}

} // namespace
} // namespace zyn
