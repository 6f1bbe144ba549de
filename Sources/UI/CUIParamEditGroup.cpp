/*
 * Bundles the parameter edits of one user action into one undo entry. The step's id is handed to
 * the bridge of each added parameter; on closing, those bridges are asked what changed, the names
 * are gathered by channel group, and the step is submitted or removed. Every closing path runs
 * through closeStep, which resets the shared state, and all but close then open the next step.
 */
#include "UI/CUIParamEditGroup.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Other/CParamInterfaceIds.h"
#include "UI/CParamBridge.h"
#include "UI/CUIParam.h"

namespace zyn {

int32_t CUIParamEditGroup::open(CAudioInterfaceClient* client)
{
    m_client = client;
    openStep(false);
    return m_undoId;
}

void CUIParamEditGroup::openStep(bool mergeable)
{
    // A missing client ends like a refused step: both leave -1, which closeStep reads as nothing
    // to submit or remove.
    const uint32_t id = m_client ? m_client->createUndoData(CString(), mergeable, -1) : CParamInterfaceIds::kNone;
    m_undoId = id == CParamInterfaceIds::kNone ? -1 : int32_t(id);
}

void CUIParamEditGroup::addParam(CUIParam* param)
{
    CParamBridge* bridge = param ? param->bridge() : nullptr;
    if (!bridge)
        return;
    for (CUIParam* added : m_params)
        if (added == param)
            return;
    m_params.add(param);
    if (!bridge->isSingleGroup())
        m_isAllSingleGroup = false;
    bridge->setUndoId(m_undoId);
}

void CUIParamEditGroup::closeStep(const CString* text)
{
    m_changedNames.clear();
    if (m_undoId != -1 && m_client) {
        for (CUIParam* param : m_params) {
            const CParamBridge* bridge = param->bridge();
            // A null text means discard: no name is gathered, so the map stays empty and the step
            // is removed even if values changed.
            if (!text || !bridge || !bridge->isChangedInUndo())
                continue;
            CString groupName;
            m_client->getGroupName(groupName, param->groupIndex());
            CPtrArray<CString>& names = m_changedNames.findOrInsert(groupName)->value;
            bool listed = false;
            for (const CString* name : names)
                listed = listed || *name == bridge->visualName();
            if (!listed)
                names.add(new CString(bridge->visualName()));
        }
        if (m_changedNames.isEmpty()) {
            m_client->removeUndoData(uint32_t(m_undoId));
        } else {
            CString title;
            m_client->submitUndoData(uint32_t(m_undoId), makeTitle(title, *text));
        }
    }
    m_undoId = -1;
    // Bridges let go of the id however the step ended, so none keeps the id of a finished step.
    for (CUIParam* param : m_params)
        if (CParamBridge* bridge = param->bridge())
            bridge->setUndoId(-1);
    m_params.clear();
    m_isAllSingleGroup = true;
}

void CUIParamEditGroup::commit(const CString& text)
{
    closeStep(&text);
    openStep(false);
}

void CUIParamEditGroup::commitUntitled()
{
    // Unlike null, an empty text still gathers names and submits; makeTitle then builds the title
    // from the first changed name.
    const CString none;
    closeStep(&none);
    openStep(true);
}

void CUIParamEditGroup::reopen()
{
    closeStep(nullptr);
    openStep(false);
}

void CUIParamEditGroup::close()
{
    closeStep(nullptr);
    m_client = nullptr;
}

CString& CUIParamEditGroup::makeTitle(CString& title, const CString& text) const
{
    const auto* first = m_changedNames.begin();
    // With the text "Reset", one changed name "Gain" in the first group gives "Gain change", while
    // two names there give "Reset".
    if (!first || first->value.isEmpty() || (!text.isEmpty() && first->value.count() != 1)) {
        title = text;
    } else {
        title = *first->value[0];
        title.append(CString(" change"));
    }
    if (!m_isAllSingleGroup) {
        for (const auto* entry = m_changedNames.begin(); entry; entry = m_changedNames.next(entry)) {
            title.append(CString(" ("));
            title.append(entry->key);
            title.append(CString(")"));
        }
    }
    return title;
}

} // namespace zyn
