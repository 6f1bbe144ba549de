/*
 * Ties a button row to a parameter group selector and, optionally, to a second row that right
 * clicks act on. Button indices and groups are separate numberings: the number at the end of a
 * button's title, counted from 1, names its group, counted from 0. A selected button is passed on
 * to the group selector through selectGroup, and "group-change" from there comes back through
 * selectButtonOfGroup; the unchanged-index test in selectButton ends that circle. The right-button
 * handlers share m_rightPressedIndex to mirror a press onto the button of the same index in the
 * opposite row.
 */
#include "UI/Controls/CSelectorGroup.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "Core/CTrace.h"
#include "UI/CParamGroupSelector.h"

namespace zyn {

CSelectorGroup::CSelectorGroup() = default;
CSelectorGroup::~CSelectorGroup() = default;

void CSelectorGroup::registerHandlers(CClassInfo& info)
{
    CSelector::registerHandlers(info);
    info.setEventHandler("group-change", ZYN_EVENT_DATA_THUNK(CSelectorGroup, onGroupChange));
}

CError* CSelectorGroup::initChilds()
{
    // The base builds the row and already calls the overrides below, before the label and group
    // selector are bound here; hence their null checks.
    if (CError* error = CSelector::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    m_rightPressedIndex = -1;
    m_groupLabel.init(this, CString(), CString(), nullptr, CString("group-label"));
    m_groupSelector.init(this, CString(), CString(), nullptr, CString("group-selector"));
    m_groupSelector.connectEvent(CString("group-change"), CString("group-change"));
    if (!m_groupSelector.get())
        return nullptr;
    // Replaces the selection taken from "active-button" with the button of the selector's current
    // group.
    if (CError* error = refreshActiveButton())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

bool CSelectorGroup::groupNumberOf(int32_t index, int32_t& number) const
{
    // Always splits at the last ';', whatever "separator-char" is: "Drums;3" gives 3, and a title
    // without ';' must be a number as a whole.
    const CString& title = button(index)->getAttrString("real-title");
    int32_t at = title.length() - 1;
    while (at >= 0 && title.at(at) != ';')
        --at;
    return CIntegerText::parse(at < 0 ? title : title.mid(at + 1), number);
}

CError* CSelectorGroup::refreshActiveButton()
{
    CParamGroupSelector* selector = m_groupSelector.get();
    if (!selector)
        return nullptr;
    if (CError* error = selectButtonOfGroup(selector->currentGroup()))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorGroup::selectButtonOfGroup(int32_t group)
{
    CError* error = nullptr;
    if (buttonCount() == 0) {
        // Going from the initial -2 to -1 counts as a change, so an empty row still gets its "No
        // groups" label.
        error = selectButton(-1, true);
    } else {
        for (int32_t i = 0; i < buttonCount(); ++i) {
            int32_t number = 0;
            // An unreadable number counts as 0, which matches group -1, the value selectButton
            // passes on for such a title.
            if (!groupNumberOf(i, number))
                number = 0;
            // Group 2 matches the title "Drums;3". The sum is done in 64 bits so that the largest
            // int32_t group cannot overflow. The first match wins, and without a match the
            // selection stays.
            if (int64_t(number) == int64_t(group) + 1) {
                error = selectButton(i, false);
                break;
            }
        }
    }
    return error ? CError::add(error, ZYN_HERE, getFullName()) : nullptr;
}

CError* CSelectorGroup::selectButton(int32_t index, bool)
{
    const int32_t before = activeIndex();
    if (CError* error = setActiveButton(index))
        return CError::add(error, ZYN_HERE, getFullName());
    // setActiveButton has already stored the new index, so a "group-change" raised by selectGroup
    // below finds nothing left to change and stops here.
    if (activeIndex() == before)
        return nullptr;
    if (CParamGroupSelector* selector = m_groupSelector.get()) {
        int32_t group = 0;
        // With no active button the selector is sent to group 0; "Drums;3" sends it to group 2.
        if (activeIndex() != -1) {
            int32_t number = 0;
            group = groupNumberOf(activeIndex(), number) ? number - 1 : -1;
        }
        if (CError* error = selector->selectGroup(group))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    if (CView* label = m_groupLabel.get()) {
        if (CError* error =
                label->storeAttr(CString("title"), CString(activeIndex() == -1 ? "No groups" : "Group"), true))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

CError* CSelectorGroup::onGroupChange(CAttrMap& attrs)
{
    if (CError* error = selectButtonOfGroup(eventIndex(attrs)))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CSelectorGroup* CSelectorGroup::findOpposite() const
{
    const CString& path = getAttrString("group-selector-opposite");
    if (path.isEmpty())
        return nullptr;
    // The cast also yields null when the path leads to an object of another class.
    return dynamic_cast<CSelectorGroup*>(findObject(path));
}

CError* CSelectorGroup::setOppositeTempPushed(int32_t index, bool pushed)
{
    const CString& path = getAttrString("group-selector-opposite");
    if (path.isEmpty())
        return nullptr;
    CSelectorGroup* opposite = findOpposite();
    if (!opposite) {
        // Narrowed in a copy, since the path is a const reference and the trace's %s needs narrow
        // characters. A missing opposite is only traced, so the mouse event itself does not fail.
        CString narrow = path;
        narrow.narrow();
        CTrace::write(getFullName(), "Opposite group selector not found: %s", narrow.chars());
        return nullptr;
    }
    // The rows may differ in length, so an index valid here can lie past the end of the opposite
    // row.
    if (index < 0 || index >= opposite->buttonCount())
        return nullptr;
    if (CError* error = opposite->button(index)->setAttrInt(CString("is-temp-pushed"), pushed ? 1 : 0, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorGroup::onButtonPressedR(CAttrMap& attrs)
{
    const int32_t index = eventIndex(attrs);
    // Remembered until release or cancel, so that leaving and re-entering this button can clear
    // and restore the opposite highlight.
    m_rightPressedIndex = index;
    if (CError* error = setOppositeTempPushed(index, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorGroup::onButtonExit(CAttrMap& attrs)
{
    const int32_t index = eventIndex(attrs);
    if (index != m_rightPressedIndex)
        return nullptr;
    if (CError* error = setOppositeTempPushed(index, false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorGroup::onButtonEnter(CAttrMap& attrs)
{
    const int32_t index = eventIndex(attrs);
    if (index != m_rightPressedIndex)
        return nullptr;
    if (CError* error = setOppositeTempPushed(index, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorGroup::onButtonCancelledR(CAttrMap& attrs)
{
    m_rightPressedIndex = -1;
    if (CError* error = setOppositeTempPushed(eventIndex(attrs), false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorGroup::onButtonReleasedR(CAttrMap& attrs)
{
    const int32_t index = eventIndex(attrs);
    m_rightPressedIndex = -1;
    // The temporary highlight is removed first, so it also goes when the release picks nothing.
    if (CError* error = setOppositeTempPushed(index, false))
        return CError::add(error, ZYN_HERE, getFullName());
    // A release without a usable index picks nothing in the opposite row,
    // and neither does one past that row's buttons: it would leave the row
    // with no group selected.
    CSelectorGroup* opposite = findOpposite();
    if (index < 0 || !opposite || index >= opposite->buttonCount())
        return nullptr;
    // Picks by position, not by group number: button 2 here selects button 2 there.
    if (CError* error = opposite->selectButton(index, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorGroup::onButtonXbutton(CAttrMap& attrs)
{
    int32_t xbutton = 0;
    // The initial 0 matches neither direction below, so such an event keeps the current target.
    CIntegerText::read(attrs.findOrInsertCStr("xbutton")->value, xbutton);
    const int32_t count = buttonCount();
    int32_t target = activeIndex();
    if (xbutton == 1)
        target = activeIndex() + 1;
    else if (xbutton == 2)
        target = activeIndex() - 1;
    // Wraps at both ends: in a row of 4, stepping back from 0 gives 3 and stepping on from 3 gives
    // 0.
    if (target < 0)
        target = count - 1;
    if (target >= count)
        target = 0;
    // The wrap above can yield 0 for an empty row, where only -1 is meaningful.
    if (count == 0)
        target = -1;
    if (CError* error = selectButton(target, false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
