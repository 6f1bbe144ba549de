// The text view as an element: registration, members, initialisation and
// the attribute handlers.
#include "UI/CTextView.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/LibraryStartup.h"
#include "UI/CDynList.h"
#include "UI/CGlobalSettings.h"
#include "UI/CTextWrapper.h"
#include "UI/CValueGraph.h"
#include "UI/CValueList.h"
#include "UI/CViewArea.h"
#include "UI/CViewColorSet.h"
#include "UI/CWindowRenderer.h"
#include "UI/Resources/CFontObject.h"

namespace zyn {

CTextView::CTextView() = default;

CTextView::~CTextView()
{
    m_itemTexts.clear();
    // The engine was built with a pointer to this view. By default it would go only after the
    // members declared below it; the explicit reset destroys it while they are all still alive.
    m_wrapper.reset();
}

// Static, so a subclass chains by hand: CTextViewAutoScroll calls this first and then adds its own
// timer event.
void CTextView::registerHandlers(CClassInfo& info)
{
    CView::registerHandlers(info);
    info.setAttrHandler("font-name", ZYN_ATTR_THUNK(CTextView, attrFontName));
    info.setAttrHandler("is-paragraph-hoverable", ZYN_ATTR_THUNK(CTextView, attrIsParagraphHoverable));
    info.setAttrHandler("is-paragraph-selectable", ZYN_ATTR_THUNK(CTextView, attrIsParagraphSelectable));
    info.setAttrHandler("is-text-wrapped", ZYN_ATTR_THUNK(CTextView, attrIsTextWrapped));
    info.setAttrHandler("line-height-modifier", ZYN_ATTR_THUNK(CTextView, attrLineHeightModifier));
    info.setAttrHandler("max-text-height", ZYN_ATTR_THUNK(CTextView, attrMaxTextHeight));
    info.setAttrHandler("paragraph-hover-color", ZYN_ATTR_THUNK(CTextView, attrParagraphHoverColor));
    info.setAttrHandler("paragraph-select-color", ZYN_ATTR_THUNK(CTextView, attrParagraphSelectColor));
    info.setAttrHandler("paragraph-select-text-color", ZYN_ATTR_THUNK(CTextView, attrParagraphSelectTextColor));
    info.setAttrHandler("paragraph-spacing", ZYN_ATTR_THUNK(CTextView, attrParagraphSpacing));
    info.setAttrHandler("text-alignment", ZYN_ATTR_THUNK(CTextView, attrTextAlignment));
    info.setAttrHandler("text-alignment-v", ZYN_ATTR_THUNK(CTextView, attrTextAlignmentV));
    info.setAttrHandler("text-color", ZYN_ATTR_THUNK(CTextView, attrTextColor));
    info.setAttrHandler("text-color1", ZYN_ATTR_THUNK(CTextView, attrTextColor1));
    info.setAttrHandler("text-color2", ZYN_ATTR_THUNK(CTextView, attrTextColor2));
    info.setAttrHandler("title", ZYN_ATTR_THUNK(CTextView, attrTitle));
    // Handlers that take the event's attributes need the DATA thunk; those without a parameter use
    // the plain one. The choice must match the method's signature.
    info.setEventHandler("auto-click", ZYN_EVENT_DATA_THUNK(CTextView, onAutoClick));
    info.setEventHandler("copy", ZYN_EVENT_THUNK(CTextView, onCopy));
    info.setEventHandler("cursor-timer", ZYN_EVENT_THUNK(CTextView, onCursorTimer));
    info.setEventHandler("editbox-text-changed", ZYN_EVENT_DATA_THUNK(CTextView, onEditboxTextChanged));
    info.setEventHandler("editbox-timer", ZYN_EVENT_THUNK(CTextView, onEditboxTimer));
    info.setEventHandler("paste", ZYN_EVENT_THUNK(CTextView, onPaste));
    info.setEventHandler("text-source-update", ZYN_EVENT_DATA_THUNK(CTextView, onTextSourceUpdate));
    info.setEventHandler("virtual-keyboard-press", ZYN_EVENT_DATA_THUNK(CTextView, onVirtualKeyboardPress));
}

// Reads the attributes that have no handler here, reserves the colour slots and builds the text
// engine. Until this has run m_wrapper is null, which is why the attribute handlers below test it.
CError* CTextView::init()
{
    if (CError* error = CView::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_disabledParagraphOpacity = getAttrDouble("disabled-paragraph-opacity");
    m_separatorChar = getAttrString("separator-char");
    m_isAcceptEnter = getAttrBool("is-accept-enter");
    m_isEditboxOnDblclick = getAttrBool("is-editbox-on-dblclick");
    // Double click wins: when it opens the edit box, the single-click and click variants are
    // forced off whatever their attributes say.
    m_isEditboxOnSingleclick = !m_isEditboxOnDblclick && getAttrBool("is-editbox-on-singleclick");
    m_isEditboxOnClick = !m_isEditboxOnDblclick && getAttrBool("is-editbox-on-click");
    m_isSelectAllOnFocus = getAttrBool("is-select-all-on-focus");
    m_isVirtualKeyboardAllowed = getAttrBool("is-virtual-keyboard-allowed");
    m_maxParagraphLength = getAttrInt("max-paragraph-length");
    // Text starts out in a standard slot. CTextViewAutoScroll::setTextRect() compares textSlot()
    // with lastStandardSlot() to see whether the text still needs a slot of its own.
    m_textSlot = lastStandardSlot();
    if (!getAttrString("tab-group").isEmpty())
        if (CError* error = joinTabGroup())
            return CError::add(error, ZYN_HERE, getFullName());
    // Caret, hover, selected paragraph and the three selection rectangles each get a separate
    // slot, so their rectangles can be set independently of one another.
    m_caretSlot = addColorSlot();
    m_hoverSlot = addColorSlot();
    m_selectedSlot = addColorSlot();
    for (int32_t& slot : m_selectionSlots)
        slot = addColorSlot();

    m_wrapper = std::make_unique<CTextWrapper>(this);
    m_wrapper->setPassword(getAttrBool("is-password"));
    m_wrapper->setReadOnly(getAttrBool("is-read-only"));
    m_wrapper->setAcceptChars(getAttrString("accept-chars"));
    m_wrapper->setActiveParagraphPrefix(getAttrString("active-paragraph-prefix"));
    m_wrapper->setAllowNoParagraphs(getAttrBool("allow-no-paragraphs"));
    // Kept in a member as well as in the engine, because attrIsTextWrapped() compares against it
    // to skip values that change nothing.
    m_isTextWrapped = getAttrBool("is-text-wrapped");
    m_wrapper->setTextWrapped(m_isTextWrapped);
    m_wrapper->setMaxParagraphLength(m_maxParagraphLength);
    m_globalSettings.init(this, CString("ui.global-settings"));
    m_globalSettings.isReportNotFound = true;
    return nullptr;
}

// Adds this view's full name to a value list under the root that all views with the same
// "tab-group" share. The first member creates the list and later ones find it by name, so the name
// has to be derived the same way in each view.
CError* CTextView::joinTabGroup()
{
    // "a.b" gives ".tab-group-value-list-a--b".
    const CString group = getAttrString("tab-group");
    CString name(".tab-group-value-list-");
    int32_t start = 0;
    for (int32_t i = 0; i < group.length(); ++i) {
        if (group.at(i) != '.')
            continue;
        // Copies the piece before the dot. For "a.b" the dot is at 1, so mid(0, 1) gives "a", then
        // "--" follows and start becomes 2; the append after the loop adds "b". Without a dot,
        // that last append copies the whole group.
        name.append(group.mid(start, i - start));
        name.append("--");
        start = i + 1;
    }
    name.append(group.mid(start));
    m_tabGroupListName = name;

    CView* root = rootAsView();
    // Without a root there is nowhere to keep the list. This is not an error, and leaveTabGroup()
    // makes the same test.
    if (!root)
        return nullptr;
    CObject* found = root->findObject(m_tabGroupListName);
    if (!found) {
        CString tag = getAttrString("value-list-manual-tag");
        if (tag.isEmpty())
            tag = "ui:value-list-manual";
        // The lookup name starts with a dot but the child is created without it, hence mid(1).
        if (CError* error = root->createChild(found, tag, m_tabGroupListName.mid(1), false, nullptr, nullptr)) {
            // A list that failed to build does not stay for the next member.
            if (found)
                CObject::destroyTree(found);
            return CError::add(error, ZYN_HERE, getFullName());
        }
    }
    // Catches an object of another type under that name, and also a "value-list-manual-tag" that
    // builds something other than a value list.
    auto* list = dynamic_cast<CValueList*>(found);
    if (!list)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CTextView_init_FailTabGroupValueList Unable to create tab group value list");
    // Works on a separate array and hands it back through setValues(), so the list itself makes
    // the change. The name goes last, which keeps members in the order they joined.
    CPtrArray<CString> values;
    values.assign(list->values());
    values.add(new CString(getFullName()));
    if (CError* error = list->setValues(values))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Undoes joinTabGroup(). It does nothing for a view without a group, or when the root or the list
// can no longer be found.
void CTextView::leaveTabGroup()
{
    if (m_tabGroupListName.isEmpty() || !rootAsView())
        return;
    auto* list = dynamic_cast<CValueList*>(rootAsView()->findObject(m_tabGroupListName));
    if (!list)
        return;
    CPtrArray<CString> values;
    values.assign(list->values());
    for (int32_t i = 0; i < values.count(); ++i)
        if (*values[i] == getFullName()) {
            // Stops after the first match: a view adds its name once per join, and the removal
            // shifts the indexes after it.
            values.removeAt(i);
            break;
        }
    // This method returns nothing, so a failure is logged here instead of being passed up.
    CError::logAndDelete(list->setValues(values));
}

CWindowRenderer* CTextView::findRenderer() const
{
    return dynamic_cast<CWindowRenderer*>(findWindowObject());
}

// Marks the area and queues it in its graph. Without an area nothing happens; without a graph only
// the force flag is set.
void CTextView::requestAreaUpdate()
{
    if (CViewArea* a = area()) {
        a->setForceUpdate(true);
        if (CValueGraph* graph = a->graph())
            graph->addAreaToPlace(a);
    }
}

// Counts as "no" when the global settings object can't be found.
bool CTextView::isShowVirtualKeyboard()
{
    CGlobalSettings* settings = m_globalSettings.getChecked();
    return settings && settings->isShowVirtualKeyboard();
}

CError* CTextView::onTextChanged()
{
    if (CError* error = sendEvent("text-changed"))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// --- attribute handlers ---------------------------------------------------

CError* CTextView::attrFontName(CAttrValue& value)
{
    const CString name = value.toText();
    if (name.isEmpty())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CTextView_attrFontName_FontNameEmpty Attribute 'font-name' is empty");
    if (name == m_fontName)
        return nullptr;
    m_fontName = name;
    auto* font = dynamic_cast<CFontObject*>(findObject(name));
    if (!font)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CTextView_attrFontName_NoFont Font '%1' not found.", name);
    if (!m_wrapper)
        return nullptr;
    // A font changes every glyph's size, so the engine gets it before the content is measured
    // again. updateContentSize() is virtual, which lets the auto-scroll view adjust its scroll
    // range in the same call.
    if (CError* error = m_wrapper->setFontObject(font))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = updateContentSize())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CTextView::attrIsParagraphHoverable(CAttrValue& value)
{
    if (m_wrapper)
        m_wrapper->setParagraphHoverable(value.toBool());
    return nullptr;
}

CError* CTextView::attrIsParagraphSelectable(CAttrValue& value)
{
    if (m_wrapper)
        m_wrapper->setParagraphSelectable(value.toBool());
    return nullptr;
}

// The member changes only together with the engine, so the two agree. Before init() the value is
// ignored, as init() reads the attribute itself.
CError* CTextView::attrIsTextWrapped(CAttrValue& value)
{
    const bool wrapped = value.toBool();
    if (wrapped == m_isTextWrapped || !m_wrapper)
        return nullptr;
    m_isTextWrapped = wrapped;
    m_wrapper->setTextWrapped(wrapped);
    return nullptr;
}

CError* CTextView::attrLineHeightModifier(CAttrValue& value)
{
    // The attribute is in unscaled units and the engine works in scaled ones, so the factor is
    // applied here. Paragraph spacing is treated the same way.
    if (m_wrapper)
        m_wrapper->setLineHeightModifier(value.toDouble() * uiScale());
    return nullptr;
}

CError* CTextView::attrMaxTextHeight(CAttrValue& value)
{
    // Stored as given, without uiScale(), unlike the line height and the spacing. It affects
    // layout, so an area update is requested rather than a mere redraw.
    m_maxTextHeight = value.toDouble();
    requestAreaUpdate();
    return nullptr;
}

// Common path of the six colour attributes. A shared colour set is left untouched, since writing
// to it would recolour the other views using it; the redraw is requested either way.
CError* CTextView::setColorName(int32_t index, CAttrValue& value)
{
    if (!isColorShared())
        if (CViewColorSet* colors = colorSet())
            colors->setColorName(index, value.toText());
    invalidate();
    return nullptr;
}

// The six handlers use fixed indexes into the colour set: 0 hover, 1 selection, 2 text of the
// selection, and 3 to 5 the text colours, in the order of CTextRun::colorIndex 0 to 2. Renumbering
// one means changing every reader of the set.
CError* CTextView::attrParagraphHoverColor(CAttrValue& value)
{
    return setColorName(0, value);
}

CError* CTextView::attrParagraphSelectColor(CAttrValue& value)
{
    return setColorName(1, value);
}

CError* CTextView::attrParagraphSelectTextColor(CAttrValue& value)
{
    return setColorName(2, value);
}

CError* CTextView::attrTextColor(CAttrValue& value)
{
    return setColorName(3, value);
}

CError* CTextView::attrTextColor1(CAttrValue& value)
{
    return setColorName(4, value);
}

CError* CTextView::attrTextColor2(CAttrValue& value)
{
    return setColorName(5, value);
}

CError* CTextView::attrParagraphSpacing(CAttrValue& value)
{
    if (m_wrapper)
        m_wrapper->setParagraphSpacing(value.toDouble() * uiScale());
    return nullptr;
}

CError* CTextView::attrTextAlignment(CAttrValue& value)
{
    const CString& text = value.toText();
    // Centre is the fallback, so "center", an empty value and an unknown word all give the same
    // result without an error.
    int32_t code = CTextWrapper::kAlignCenter;
    if (text == "left")
        code = CTextWrapper::kAlignLeft;
    else if (text == "right")
        code = CTextWrapper::kAlignRight;
    else if (text == "justify")
        code = CTextWrapper::kAlignJustify;
    if (!m_wrapper || code == m_wrapper->textAlignment())
        return nullptr;
    m_wrapper->setTextAlignment(code);
    invalidate();
    return nullptr;
}

CError* CTextView::attrTextAlignmentV(CAttrValue& value)
{
    // Just "top" gives 1; anything else means vertically centred.
    const int32_t code = value.toText() == "top" ? 1 : 0;
    if (!m_wrapper || code == m_wrapper->isTopAligned())
        return nullptr;
    m_wrapper->setTextAlignmentV(code);
    invalidate();
    return nullptr;
}

CError* CTextView::attrTitle(CAttrValue& value)
{
    // The text being edited is not replaced from outside.
    if (m_isFocused || !m_wrapper)
        return nullptr;
    const CString text = value.toText();
    // Setting the same title again costs no layout. The count matters too: with several
    // paragraphs, a matching first one is not enough to skip the replacement.
    if (m_wrapper->getParagraph(0).text == text && m_wrapper->paragraphCount() <= 1)
        return nullptr;
    m_titleText = text;
    // The title replaces the whole text as one added paragraph, and the new content is then
    // measured before the redraw is requested.
    m_wrapper->removeAllParagraphs();
    m_wrapper->addParagraph(m_titleText);
    if (CError* error = updateContentSize())
        return CError::add(error, ZYN_HERE, getFullName());
    invalidate();
    return nullptr;
}

} // namespace zyn
