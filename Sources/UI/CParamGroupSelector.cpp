/*
 * Keeps one current channel group for the editor. Requests come from the "group-index" attribute,
 * from the ui-param and from changes of the group count or of the list of active groups, and all
 * of them end in selectGroup. It fits the request to the list, stores the result, writes it to the
 * ui-param and raises "group-change". The request is remembered apart from the result, so that a
 * later change of the list can be judged against it.
 */
#include "UI/CParamGroupSelector.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioRound.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "UI/CParamValue.h"
#include "UI/CUIParam.h"
#include "UI/CValueList.h"

namespace zyn {

namespace {

const char kSelectorUpdateGroupCount[] = "update-group-count";

} // namespace

CParamGroupSelector::CParamGroupSelector() = default;
CParamGroupSelector::~CParamGroupSelector() = default;

void CParamGroupSelector::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setAttrHandler("group-index", ZYN_ATTR_THUNK(CParamGroupSelector, attrGroupIndex));
    info.setEventHandler(kSelectorUpdateGroupCount, ZYN_EVENT_THUNK(CParamGroupSelector, onUpdateGroupCount));
}

// The number after the last ';' counts from 1 and the result from 0: "Lead;3" gives 2 and "A;B;4"
// gives 3. Text without ';' gives 0, and a suffix that is no integer gives -1.
int32_t CParamGroupSelector::parseGroupSuffix(const CString& text)
{
    int32_t at = text.length() - 1;
    while (at >= 0 && text.at(at) != ';')
        --at;
    if (at < 0)
        return 0;
    int32_t number = 0;
    if (!CIntegerText::parse(text.mid(at + 1), number))
        return -1;
    return number - 1;
}

CError* CParamGroupSelector::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    isDisabledWhenMissing = false;
    m_groupParamIndex = addParamName(CString(".ui-param-group"), true);
    m_currentGroup = 0;
    m_isSelecting = false;
    m_requestedGroup = 0;
    m_client.init(this, CString(), CString(), nullptr, CString("interface-client"));
    m_client.isReportNotFound = true;
    m_client.connectEvent(CString("update-group-count"), CString(kSelectorUpdateGroupCount));
    m_activeGroups.init(this, CString(), CString(kSelectorUpdateGroupCount), nullptr, CString("active-groups-list"));
    m_activeGroups.connectEvent(CString("values-changed"), CString(kSelectorUpdateGroupCount));
    return nullptr;
}

CError* CParamGroupSelector::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    // The first resolution selects the requested group against the list.
    m_activeGroups.get();
    // Raised after the first resolution, so that listeners find a group already selected.
    if (CError* error = sendEvent(CString("group-selector-ready")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CParamGroupSelector::selectGroup(int32_t index)
{
    // Writing the ui-param or raising the event may lead back here; such a nested request is
    // dropped whole, before it can replace m_requestedGroup.
    if (m_isSelecting)
        return nullptr;
    m_isSelecting = true;
    // Keeps what was asked for, not the fallback. With groups 0 and 2 listed, a request for 5
    // selects 0; if 5 is listed later and no other request came between, onUpdateGroupCount
    // selects it.
    m_requestedGroup = index;
    CValueList* list = m_activeGroups.get();
    // A negative index, or a missing or empty list, skips the check and the index is taken as it
    // is.
    if (list && index >= 0 && list->count() > 0) {
        int32_t firstValid = -1;
        bool found = false;
        for (int32_t i = 0; i < list->count() && !found; ++i) {
            const int32_t group = parseGroupSuffix(list->item(i));
            if (group < 0)
                continue;
            if (firstValid < 0)
                firstValid = group;
            found = group == index;
        }
        // Falls back to the first listed group that could be read, or to 0 when none could.
        if (!found)
            index = firstValid < 0 ? 0 : firstValid;
    }
    if (index == m_currentGroup) {
        m_isSelecting = false;
        return nullptr;
    }
    // Stored before the parameter is written and the event raised, so handlers already see the new
    // group.
    m_currentGroup = index;
    if (hasParamNames() && isActive) {
        if (CUIParam* param = paramAt(m_groupParamIndex)) {
            CParamValue value;
            value.v[0] = double(index);
            param->setPlainValue(0, value, -1);
        }
    }
    CAttrMap attrs;
    attrs.setInt("index", index);
    CError* error = sendEvent(CString("group-change"), attrs);
    // Released only after the event, and before the error is returned, so a failing handler cannot
    // leave the selector blocked.
    m_isSelecting = false;
    return error ? CError::add(error, ZYN_HERE, getFullName()) : nullptr;
}

CError* CParamGroupSelector::attrGroupIndex(CAttrValue& value)
{
    if (CError* error = selectGroup(CIntegerText::readOr(value, 0)))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CParamGroupSelector::onUpdateGroupCount()
{
    if (CError* error = selectGroup(m_requestedGroup))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CParamGroupSelector::onUIParamUpdate(const CUIParamUpdateInfo&)
{
    if (!hasParamNames() || !isActive)
        return nullptr;
    CUIParam* param = paramAt(m_groupParamIndex);
    if (!param)
        return nullptr;
    const double value = param->getPlainValue(0, -1).v[0];
    // The parameter holds the group as a double, so it is rounded to an index; a value equal to
    // the current group ends in selectGroup without an event.
    if (CError* error = selectGroup(CAudioRound::toInt32(value)))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
