#pragma once

#include "Core/CClassInfo.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CString.h"
#include "Core/CTimerClass.h"
#include "Other/CFont.h"
#include "UI/CDynList.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CValueList.h"
#include "UI/Resources/CFontObject.h"

#include "Tests/UI/CQueuedEventBridge.h"
#include "Tests/UI/CViewTestSupport.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zyn {

// An object that logs the events it listens to: "text-changed@label",
// "popup-result@list index=2 list-id=-1 text=B", with the event's "index",
// "list-id", "text" and "is-cancelled" when present.
class CTextEventRecorder : public CObject
{
public:
    CError* onEvent(CAttrMap& attrs)
    {
        const std::string sender = narrowText(attrs.findOrInsertCStr("sender")->value.toText());
        std::string line = narrowText(attrs.findOrInsertCStr("event-name")->value.toText()) + "@" +
                           sender.substr(sender.rfind('.') + 1);
        for (const char* key : {"index", "list-id", "text", "is-cancelled", "extra"})
            if (CAttrMap::Node* node = attrs.find(CString(key)))
                line += std::string(" ") + key + "=" + narrowText(node->value.toText());
        logEvent(line);
        return nullptr;
    }
    // As a handler run on the recorder itself (no sender): the command's
    // name comes from the caller.
    CError* onPopupResult(CAttrMap& attrs)
    {
        attrs.findOrInsertCStr("event-name")->value = CAttrValue::fromVerbatimString("popup-result");
        attrs.findOrInsertCStr("sender")->value = CAttrValue::fromVerbatimString(getFullName());
        return onEvent(attrs);
    }
    CError* onCanRename()
    {
        logEvent("can-rename@" + narrowText(getFullName()));
        return nullptr;
    }
    // Listens to an event of the sender.
    void follow(CObject* sender, const char* event) { listenObject(sender->getFullName(), event, "record"); }

    static void registerHandlers(CClassInfo& info)
    {
        CObject::registerHandlers(info);
        info.setEventHandler("record", ZYN_EVENT_DATA_THUNK(CTextEventRecorder, onEvent));
        info.setEventHandler("popup-result", ZYN_EVENT_DATA_THUNK(CTextEventRecorder, onPopupResult));
        info.setEventHandler("can-rename", ZYN_EVENT_THUNK(CTextEventRecorder, onCanRename));
    }
};

// A dynamic list whose items the test sets: per list id the texts, the
// disabled items, the sub-lists items open and the active item.
class CTestDynList : public CObject, public CDynList
{
public:
    struct List
    {
        std::vector<std::string> items;
        std::vector<int32_t> disabled;
        std::map<int32_t, int32_t> subLists;
        int32_t active = -1;
    };
    std::map<int32_t, List> lists;

    int32_t getActiveIndex(int32_t listId) override { return lists.count(listId) ? lists[listId].active : -1; }
    int32_t getSubListId(int32_t listId, int32_t item) override
    {
        if (listId == -1)
            return CDynList::getSubListId(listId, item);
        const auto found = lists.find(listId);
        if (found == lists.end() || !found->second.subLists.count(item))
            return -1;
        return found->second.subLists.at(item);
    }
    CError* getItemAttributes(int32_t listId, int32_t item, CStringMap<CString>& attrs) override
    {
        attrs.clear();
        attrs.findOrInsert("extra")->value =
            CString(("item" + std::to_string(listId) + "." + std::to_string(item)).c_str());
        attrs.findOrInsert("index")->value = CString("replaced");
        return nullptr;
    }
    void getItems(int32_t listId, CPtrArray<CString>& items) override
    {
        const List& list = lists[listId];
        for (size_t i = 0; i < list.items.size(); ++i) {
            items.add(new CString(list.items[i].c_str()));
            for (const int32_t index : list.disabled)
                if (index == int32_t(i))
                    itemState(listId, index).isDisabled = true;
        }
    }
    // Raises "dynamic-list-updated" after the items changed.
    std::string update() { return takeMessage(sendEvent("dynamic-list-updated")); }

    static void registerHandlers(CClassInfo& info) { CObject::registerHandlers(info); }
};

inline void registerTextTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    delete CObject::registerCreator("test:text-recorder", &CObject::createInstance<CTextEventRecorder>,
                                    &CTextEventRecorder::registerHandlers);
    delete CObject::registerCreator("test:dyn-list", &CObject::createInstance<CTestDynList>,
                                    &CTestDynList::registerHandlers);
}

// The shared tree of the text tests: the view tests' palettes and a text
// palette "pal.Text", the authored fonts under "font" and the image sets
// the mark-up names under "is".
class CTextTreeFixture : public CViewTreeFixture
{
protected:
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        registerTextTestClasses();
        // The views' timers (the caret's, the edit box's) have windows.
        ASSERT_EQ(takeMessage(CTimerClass::instance().init("zyn text test ")), "");
        static bool registered = false;
        if (!registered) {
            registered = true;
            addTestPalette("test/views/text.pal", {{"Background", 20, 24, 32},
                                                   {"PanelText", 220, 220, 220},
                                                   {"PanelAccent", 240, 160, 40},
                                                   {"PanelAlert", 230, 60, 60},
                                                   {"Hovered", 60, 70, 90},
                                                   {"Selection", 40, 90, 160},
                                                   {"SelectionText", 255, 255, 255},
                                                   {"Action", 250, 200, 60},
                                                   {"ListItemMarker", 120, 200, 120},
                                                   {"Disabled", 90, 90, 90},
                                                   {"DisabledText", 100, 100, 100}});
        }
        CObject* palette = add(shared->findObject("pal"), "Text", "palette");
        ASSERT_EQ(takeMessage(palette->setAttrValue("file", CAttrValue::fromString("test/views/text.pal"), true)), "");
        ASSERT_EQ(takeMessage(shared->loadDefinition("TextShared.xml", false)), "");
    }

    const CFontObject* fontObject(const char* name = "base") const
    {
        CString path("font.");
        path.append(name);
        return dynamic_cast<const CFontObject*>(shared->findObject(path));
    }
    const CFont* regularFont() const { return fontObject()->font(CFontObject::kRegular); }
    const CFont* boldFont() const { return fontObject()->font(CFontObject::kBold); }
    // The pen advance of the text in the regular (or bold) base font.
    double advanceOf(const char* text, bool bold = false) const
    {
        const CFont* font = bold ? boldFont() : regularFont();
        double sum = 0.0;
        for (const char* c = text; *c; ++c)
            sum += font->advance(uint8_t(*c));
        return sum;
    }
};

// "y17 h17 x10 w30: 0 1 2": a line's top, height, left, width and the
// character indexes of its runs.
inline std::string lineText(const CTextLine& line)
{
    char head[96];
    std::snprintf(head, sizeof head, "y%g h%g x%g w%g:", line.y, line.height, line.x, line.width);
    std::string text = head;
    for (const CTextRun& run : line.runs)
        text += " " + std::to_string(run.charIndex);
    return text;
}

// Every line of the engine in reading order.
inline std::vector<std::string> linesOf(CTextWrapper& wrapper)
{
    std::vector<std::string> lines;
    wrapper.updateLayout();
    for (const CTextLine* line = wrapper.firstLine(); line; line = line->next)
        lines.push_back(lineText(*line));
    return lines;
}

// The paragraphs' texts joined by "|", line feeds shown as "\n".
inline std::string paragraphsOf(CTextWrapper& wrapper)
{
    wrapper.updateLayout();
    std::string text;
    for (int32_t i = 0; i < wrapper.paragraphCount(); ++i) {
        if (i)
            text += "|";
        for (const char c : narrowText(wrapper.getParagraph(i).text))
            text += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return text;
}

// Sets the value list's texts.
inline std::string setListValues(CValueList* list, const std::vector<std::string>& texts)
{
    CPtrArray<CString> values;
    for (const std::string& text : texts)
        values.add(new CString(text.c_str()));
    return takeMessage(list->setValues(values));
}

} // namespace zyn
