/*
 * Keeps a compact group display, the group selector and a hint text in step. initChilds binds
 * three targets by attribute, and their change events come back as the commands "update" and
 * "update-hint". An update and a pick from the popup both end in selectGroup, which looks up the
 * group's entry, passes it to the value selector if it is not yet shown, and then passes the group
 * to the group selector. The shown index and group are the shared state that ends the round trip
 * between these controls.
 */
#include "UI/Controls/CSelectorGroupMinimal.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CValueList.h"
#include "UI/CViewSharedData.h"
#include "UI/Controls/CControlArray.h"

namespace zyn {

CSelectorGroupMinimal::CSelectorGroupMinimal() = default;
CSelectorGroupMinimal::~CSelectorGroupMinimal() = default;

void CSelectorGroupMinimal::registerHandlers(CClassInfo& info)
{
    CView::registerHandlers(info);
    info.setAttrHandler("is-min-infrastructure", ZYN_ATTR_THUNK(CSelectorGroupMinimal, attrIsMinInfrastructure));
    info.setEventHandler("update", ZYN_EVENT_THUNK(CSelectorGroupMinimal, onUpdate));
    info.setEventHandler("update-hint", ZYN_EVENT_THUNK(CSelectorGroupMinimal, onUpdateHint));
}

CError* CSelectorGroupMinimal::initChilds()
{
    if (CError* error = CView::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    // Read once, before onUpdateHint writes its result over the same "hint" attribute: a later
    // read would find the "%s" already replaced.
    m_hintTemplate = getAttrString("hint");
    const struct
    {
        CTargetBase& target;
        const char* attr;
        const char* event;
        const char* command;
    } bindings[] = {
        {m_channelList, "audio-channel-list", "values-changed", "update-hint"},
        {m_groupList, "audio-group-list", "values-changed", "update"},
        {m_groupSelector, "group-selector", "group-change", "update"},
    };
    for (const auto& b : bindings) {
        b.target.init(this, CString(), CString(), nullptr, CString(b.attr));
        b.target.isReportNotFound = true;
        b.target.connectEvent(CString(b.event), CString(b.command));
    }
    // No list position is -1, so the next selectGroup call sees a change and informs the value
    // selector, even when initChilds runs again with the same group.
    m_shownGroup = -1;
    m_shownIndex = -1;
    CParamGroupSelector* selector = nullptr;
    if (CError* error = requireGroupSelector(selector))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = selectGroup(selector->currentGroup()))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = onUpdateHint())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorGroupMinimal::requireGroupSelector(CParamGroupSelector*& selector)
{
    selector = m_groupSelector.getChecked();
    if (selector)
        return nullptr;
    return CError::add(nullptr, ZYN_HERE, getFullName(),
                       "@zynstr_CSelectorGroupMinimal_selectGroup_NoGroupSelector Unable to locate the group "
                       "selector '%1'.",
                       getAttrString("group-selector"));
}

CError* CSelectorGroupMinimal::selectGroup(int32_t group)
{
    CControlArray* valueSelector = nullptr;
    if (CError* error = findObjectByAttr(valueSelector, CString("value-selector"), true))
        return CError::add(error, ZYN_HERE, getFullName());
    CValueList* groups = m_groupList.getChecked();
    if (!groups)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CSelectorGroupMinimal_selectGroup_NoGroupList Unable to locate the group list "
                           "'%1'.",
                           getAttrString("audio-group-list"));
    CParamGroupSelector* selector = nullptr;
    if (CError* error = requireGroupSelector(selector))
        return CError::add(error, ZYN_HERE, getFullName());
    // Stays 0 when no entry carries the group's number. With the entries "A;1" and "B;2", group 2
    // gives position 1, while group 7 gives position 0 and still goes out as group 7.
    int32_t position = 0;
    for (int32_t i = 0; i < groups->count(); ++i) {
        if (CParamGroupSelector::parseGroupSuffix(groups->item(i)) == group) {
            position = i;
            break;
        }
    }
    // Both parts are compared: a refilled list can move the same group to another position, and
    // two groups missing from the list share position 0.
    if (position != m_shownIndex || group != m_shownGroup) {
        // Stored before the value selector hears of it: its answer comes
        // back here, finds the pair shown and ends there.
        m_shownIndex = position;
        m_shownGroup = group;
        CAttrMap attrs;
        attrs.setInt(CString("index"), position);
        // Just the suffix is sent, ";3" for group 3, which is the form onPopupResult parses.
        CString text(";");
        text.append(CString::fromInt(group));
        attrs.setText(CString("object-value-string"), text);
        if (CError* error = valueSelector->runEvent(CString("popup-result"), attrs))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    // Outside the check above, so a call that finds its pair already shown still hands the group
    // to the selector.
    if (CError* error = selector->selectGroup(group))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorGroupMinimal::onPopupResult(CAttrMap& attrs)
{
    if (CError* error = CView::onPopupResult(attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    // The number at the end of the picked text decides, not the position of the pick, so the order
    // of the popup's entries does not matter here.
    const CString text = attrs.findOrInsertCStr("object-value-string")->value.toText();
    if (CError* error = selectGroup(CParamGroupSelector::parseGroupSuffix(text)))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorGroupMinimal::onUpdate()
{
    CParamGroupSelector* selector = nullptr;
    if (CError* error = requireGroupSelector(selector))
        return CError::add(error, ZYN_HERE, getFullName());
    // The selector gets back the group it already holds. What can change is the position shown, as
    // this also runs when the group list's values change.
    if (CError* error = selectGroup(selector->currentGroup()))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorGroupMinimal::onUpdateHint()
{
    // A missing channel list is no error here and leaves the hint as it is, unlike a missing group
    // list or group selector, which makes selectGroup fail.
    CValueList* channels = m_channelList.get();
    if (!channels)
        return nullptr;
    CString joined;
    for (int32_t i = 0; i < channels->count(); ++i) {
        if (i > 0)
            joined.append(", ");
        joined.append(channels->item(i));
    }
    // Covers a list without entries and one whose single name is empty.
    if (joined.isEmpty())
        joined = "N/A";
    const CString marker("%s");
    CString hint;
    int32_t at = 0;
    while (at < m_hintTemplate.length()) {
        // The length test keeps a lone '%' at the end as plain text. The walk covers the template
        // and not the inserted names, so a "%s" inside a channel name is not expanded. "In: %s"
        // with the channels L and R becomes "In: L, R".
        if (at + 1 < m_hintTemplate.length() && m_hintTemplate.at(at) == '%' && m_hintTemplate.at(at + 1) == 's') {
            hint.append(joined);
            at += 2;
            continue;
        }
        hint.append(m_hintTemplate.mid(at, 1));
        ++at;
    }
    // Channel names come from outside: kept literally.
    if (CError* error = setAttrVerbatim(CString("hint"), hint, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CViewSharedData* shared = windowSharedData().get()) {
        if (CError* error = shared->updateHintView())
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

CError* CSelectorGroupMinimal::attrIsMinInfrastructure(CAttrValue& value)
{
    // The flag is inverted: true stores 0 in "is-hidden" and false stores 1.
    if (CError* error = setAttrInt(CString("is-hidden"), value.toBool() ? 0 : 1, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
