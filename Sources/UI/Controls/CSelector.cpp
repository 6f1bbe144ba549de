/*
 * Builds a row of buttons at run time and routes their mouse events back to the selector that owns
 * them. initChilds binds the title list and runs the first build; "values-changed" from that list
 * runs buildButtons again through "rebuild-buttons". A build replaces the buttons, calls
 * onButtonsBuilt, updates the layout and re-applies the selection, in that order. Clicks, the
 * "active-button" attribute and rebuilds go through the virtual selectButton, which relies on
 * setActiveButton to update m_activeIndex and the "is-active" flags. m_activeIndex starts at -2, a
 * value distinct from button indices and from the -1 that means no active button.
 */
#include "UI/Controls/CSelector.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "UI/CListText.h"
#include "UI/CValueList.h"
#include "UI/CViewArea.h"

#include <algorithm>
#include <string>

namespace zyn {

namespace {

// The seven view commands of a button: its event, the selector's command.
const struct
{
    const char* name;
    const char* onEvent;
    const char* runEvent;
} kButtonCommands[] = {
    {"cmd-release", "mouse-release", "button-released"},
    {"cmd-cancel", "mouse-cancel-r", "button-cancelled-r"},
    {"cmd-press-r", "mouse-press-r", "button-pressed-r"},
    {"cmd-release-r", "mouse-release-r", "button-released-r"},
    {"cmd-enter", "mouse-enter", "button-enter"},
    {"cmd-exit", "mouse-exit", "button-exit"},
    {"cmd-xbutton", "mouse-xbutton-release", "button-xbutton"},
};

// The identity of a title: its part after the last separator.
CString titleIdentity(const CString& text, const CString& separator)
{
    // The whole text is the starting value, so with an empty separator titles are compared in
    // full. With ";" as separator, "Drums;3" has the identity "3".
    CString identity = text;
    if (!separator.isEmpty())
        CListText::afterLast(text, separator, identity);
    return identity;
}

} // namespace

CSelector::CSelector() = default;
CSelector::~CSelector() = default;

void CSelector::registerHandlers(CClassInfo& info)
{
    CView::registerHandlers(info);
    info.setAttrHandler("active-button", ZYN_ATTR_THUNK(CSelector, attrActiveButton));
    // The "button-..." names must stay equal to the runEvent strings in kButtonCommands, while
    // "rebuild-buttons" is the name initChilds connects to the title list.
    info.setEventHandler("button-released", ZYN_EVENT_DATA_THUNK(CSelector, onButtonReleased));
    info.setEventHandler("button-enter", ZYN_EVENT_DATA_THUNK(CSelector, onButtonEnter));
    info.setEventHandler("button-exit", ZYN_EVENT_DATA_THUNK(CSelector, onButtonExit));
    info.setEventHandler("button-cancelled-r", ZYN_EVENT_DATA_THUNK(CSelector, onButtonCancelledR));
    info.setEventHandler("button-pressed-r", ZYN_EVENT_DATA_THUNK(CSelector, onButtonPressedR));
    info.setEventHandler("button-released-r", ZYN_EVENT_DATA_THUNK(CSelector, onButtonReleasedR));
    info.setEventHandler("button-xbutton", ZYN_EVENT_DATA_THUNK(CSelector, onButtonXbutton));
    info.setEventHandler("rebuild-buttons", ZYN_EVENT_THUNK(CSelector, onRebuildButtons));
}

int32_t CSelector::eventIndex(CAttrMap& attrs)
{
    return CIntegerText::readOr(attrs.findOrInsertCStr("index")->value, -1);
}

CError* CSelector::initChilds()
{
    if (CError* error = CView::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    // Read before the first build, because buildButtons splits the titles with it.
    m_separator = getAttrString("separator-char");
    m_titleList.init(this, CString(), CString(), nullptr, CString("button-title-list"));
    m_titleList.connectEvent(CString("values-changed"), CString("rebuild-buttons"));
    if (CError* error = buildButtons())
        return CError::add(error, ZYN_HERE, getFullName());
    // During the first build m_activeIndex is still -2, so no button is created active; the
    // configured one is applied once the row exists.
    if (CError* error = selectButton(getAttrInt("active-button"), false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelector::createButton(int32_t index, CAttrMap& attrs)
{
    CString name("button");
    name.append(CString::fromInt(index));
    CView* button = nullptr;
    if (CError* error = createChild(button, getAttrString("button-tag"), name, true, &attrs, nullptr))
        return error;
    // Stored before the children are made: if a later step fails, buildButtons still finds this
    // button and keeps it in the row.
    m_buttons[index] = button;
    // The parameter object comes before the commands because each of them refers to it by its full
    // name.
    CObject* params = nullptr;
    if (CError* error = button->createChild(params, getAttrString("run-event-params-tag"), CString("run-event-params"),
                                            true, nullptr, nullptr))
        return error;
    // For button 2 this record reads attr = "index", value = 2, which is what eventIndex later
    // looks up in the event.
    CAttrMap record;
    record.setText(CString("attr"), CString("index"));
    record.setInt(CString("value"), index);
    CObject* param = nullptr;
    if (CError* error =
            params->createChild(param, getAttrString("param-data-tag"), CString("param"), true, &record, nullptr))
        return error;
    const CString commandTag = getAttrString("view-command-tag");
    for (int32_t k = 0; k < int32_t(sizeof(kButtonCommands) / sizeof(kButtonCommands[0])); ++k) {
        const auto& c = kButtonCommands[k];
        CAttrMap commandAttrs;
        commandAttrs.setText(CString("on-event"), CString(c.onEvent));
        commandAttrs.setText(CString("run-event"), CString(c.runEvent));
        commandAttrs.findOrInsert(CString("run-event-target"))->value = CAttrValue::fromVerbatimString(getFullName());
        commandAttrs.findOrInsert(CString("run-event-params"))->value =
            CAttrValue::fromVerbatimString(params->getFullName());
        // Only this event carries a field of its own: "xbutton" is forwarded so that the handler
        // can tell which extra mouse button was released.
        if (CString(c.onEvent) == "mouse-xbutton-release")
            commandAttrs.setText(CString("run-event-forward-params"), CString("xbutton"));
        CObject* command = nullptr;
        if (CError* error = button->createChild(command, commandTag, CString(c.name), true, &commandAttrs, nullptr))
            return error;
    }
    return nullptr;
}

CError* CSelector::buildButtons()
{
    // Copied before the old row is released, so the active item's identity can be compared after
    // the rebuild. It stays empty when no button was active.
    CString savedTitle;
    for (int32_t i = 0; i < m_buttons.count(); ++i) {
        if (i == m_activeIndex)
            savedTitle = m_buttons[i]->getAttrString("real-title");
        m_buttons[i]->postReleaseToParent();
    }
    m_buttons.clear();

    int32_t count = std::clamp(getAttrInt("button-count"), 0, kMaxButtons);
    CPtrArray<CString> titles;
    // A bound list decides the count even when it is empty, which gives a row without buttons;
    // "button-count" then has no effect.
    if (CValueList* list = m_titleList.get()) {
        titles.assign(list->values());
        count = std::min(titles.count(), kMaxButtons);
    }

    // One attribute map serves the whole row: the shared values are set once here, and the loop
    // overwrites "is-active", "real-title" and "title" for each button.
    CAttrMap attrs;
    const CString& innerBorder = getAttrString("button-inner-border");
    if (!innerBorder.isEmpty())
        attrs.setText(CString("inner-border"), innerBorder);
    attrs.setInt(CString("is-right-click-allowed"), getAttrBool("is-right-click-allowed") ? 1 : 0);
    attrs.setText(CString("placement"), CString("left"));
    attrs.setText(CString("width"), getAttrString("button-width"));
    for (const char* name : {"height", "color"}) {
        const CString& value = getAttrString((std::string("button-") + name).c_str());
        if (!value.isEmpty())
            attrs.setText(CString(name), value);
    }

    // The slots must exist before the loop, since createButton stores each view by index.
    m_buttons.setCount(count);
    CError* error = nullptr;
    int32_t made = 0;
    for (int32_t i = 0; i < count && !error; ++i) {
        // The flag has to be right at creation: the later refresh may pass the unchanged index to
        // setActiveButton, which returns early and touches no button.
        attrs.setInt(CString("is-active"), i == m_activeIndex ? 1 : 0);
        // Titles may be names from outside (channel groups): kept literally.
        const CString realTitle = i < titles.count() ? *titles[i] : CString("?");
        attrs.findOrInsert(CString("real-title"))->value = CListText::literalValue(realTitle);
        // With ";" as separator, "Drums;3" is shown as "Drums" while "real-title" keeps the full
        // text.
        attrs.findOrInsert(CString("title"))->value =
            CListText::literalValue(i < titles.count() ? CListText::beforeLast(realTitle, m_separator) : CString("?"));
        error = createButton(i, attrs);
        // Counts a button whose view exists even if its children failed. If the view at index 3
        // was made but its commands were not, made becomes 4; if the view itself is missing, made
        // stays 3.
        if (m_buttons[i])
            made = i + 1;
    }
    // A row that could not be made whole keeps the buttons that exist.
    m_buttons.setCount(made);
    if (error)
        return CError::add(error, ZYN_HERE, getFullName());
    if ((error = onButtonsBuilt()))
        return CError::add(error, ZYN_HERE, getFullName());
    // Laid out after onButtonsBuilt, so changes a subclass makes to the new buttons there are in
    // place first.
    if (CViewArea* own = area()) {
        if ((error = own->updateLayout()))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    if ((error = refreshActiveButton()))
        return CError::add(error, ZYN_HERE, getFullName());
    // Compares only the item now at the same index. With ";" as separator, renaming "Drums;3" to
    // "Bass;3" keeps the selection, while "Drums;4" in that place counts as another item.
    if (m_activeIndex >= 0 && m_activeIndex < m_buttons.count() && !savedTitle.isEmpty()) {
        const CString now = titleIdentity(m_buttons[m_activeIndex]->getAttrString("real-title"), m_separator);
        if (!(now == titleIdentity(savedTitle, m_separator))) {
            // Without this reset, setActiveButton(0) would return early when index 0 was already
            // active, and the new item would not be treated as a new selection.
            m_activeIndex = -2;
            if ((error = selectButton(0, true)))
                return CError::add(error, ZYN_HERE, getFullName());
        }
    }
    return nullptr;
}

CError* CSelector::onButtonsBuilt()
{
    return nullptr;
}

CError* CSelector::setActiveButton(int32_t index)
{
    if (index == m_activeIndex)
        return nullptr;
    // Stays -1 unless the loop reaches the index, so asking for button 7 in a row of 4 deactivates
    // all four and leaves no active button.
    m_activeIndex = -1;
    for (int32_t i = 0; i < m_buttons.count(); ++i) {
        if (i == index)
            m_activeIndex = i;
        if (CError* error = m_buttons[i]->setAttrInt(CString("is-active"), i == index ? 1 : 0, true))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

CError* CSelector::refreshActiveButton()
{
    if (CError* error = selectButton(m_activeIndex, false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelector::attrActiveButton(CAttrValue& value)
{
    // Passed as a non-user change, unlike a click, so a subclass can tell the two apart.
    if (CError* error = selectButton(value.toInt(), false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelector::onButtonReleased(CAttrMap& attrs)
{
    if (CError* error = selectButton(eventIndex(attrs), true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// This and the handlers below accept their events and do nothing, so a subclass overrides only
// those it needs.
CError* CSelector::onButtonEnter(CAttrMap&)
{
    return nullptr;
}

CError* CSelector::onButtonExit(CAttrMap&)
{
    return nullptr;
}

CError* CSelector::onButtonCancelledR(CAttrMap&)
{
    return nullptr;
}

CError* CSelector::onButtonPressedR(CAttrMap&)
{
    return nullptr;
}

CError* CSelector::onButtonReleasedR(CAttrMap&)
{
    return nullptr;
}

CError* CSelector::onButtonXbutton(CAttrMap&)
{
    return nullptr;
}

CError* CSelector::onRebuildButtons()
{
    if (CError* error = buildButtons())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
