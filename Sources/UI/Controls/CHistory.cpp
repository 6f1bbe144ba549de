#include "UI/Controls/CHistory.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "UI/CValueList.h"

#include <cstdint>

namespace zyn {

CHistory::CHistory() = default;

CHistory::~CHistory() = default;

void CHistory::registerHandlers(CClassInfo& info)
{
    CView::registerHandlers(info);
    info.setEventHandler("history-change", ZYN_EVENT_THUNK(CHistory, onHistoryChange));
    info.setEventHandler("redo-clicked", ZYN_EVENT_THUNK(CHistory, onRedoClicked));
    info.setEventHandler("undo-clicked", ZYN_EVENT_THUNK(CHistory, onUndoClicked));
    // A pick in the change log is a position to go to, not a result to pass
    // on.
    info.setEventHandler("popup-result", ZYN_EVENT_DATA_THUNK(CHistory, onPopupResult));
}

CError* CHistory::initChilds()
{
    if (CError* error = CView::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    CError* error = findObjectChecked(m_redoButton, CString(".button-redo"));
    if (!error)
        error = findObjectChecked(m_selectButton, CString(".button-select"));
    if (!error)
        error = findObjectChecked(m_undoButton, CString(".button-undo"));
    if (!error)
        error = findObjectChecked(m_historyList, CString(".history-list"));
    if (error)
        return CError::add(error, ZYN_HERE, getFullName());
    // Binding shows the client's history at once, and again whenever the
    // path names another client.
    m_client.init(this, CString(), CString("history-change"), nullptr, CString("interface-client"));
    m_client.isReportNotFound = true;
    m_client.connectEvent(CString("undo-history-changed"), CString("history-change"));
    return nullptr;
}

void CHistory::deinit()
{
    m_undoButton = nullptr;
    m_selectButton = nullptr;
    m_redoButton = nullptr;
    m_historyList = nullptr;
    CView::deinit();
}

CError* CHistory::onHistoryChange()
{
    // Before initChilds found the children there is nothing to show it in.
    if (!m_historyList || !m_selectButton)
        return nullptr;
    CAudioInterfaceClient* client = m_client.getChecked();
    if (!client)
        return nullptr;
    if (CError* error = m_historyList->setValues(client->undoHistoryTitles()))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = m_selectButton->setAttrInt(CString("selected-item"), client->undoHistoryPos(), true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = updateButtons())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CHistory::updateButtons()
{
    if (!m_historyList || !m_selectButton || !m_undoButton || !m_redoButton)
        return nullptr;
    const int32_t count = m_historyList->count();
    const int32_t shown = shownPosition();
    const bool known = count != 0 && shown != -1;
    const bool redoDisabled = !known || shown == count - 1;
    const bool undoDisabled = !known || shown == 0;
    if (CError* error = m_redoButton->setAttrInt(CString("is-disabled"), redoDisabled ? 1 : 0, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = m_undoButton->setAttrInt(CString("is-disabled"), undoDisabled ? 1 : 0, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

int32_t CHistory::shownPosition() const
{
    CAttrValue* value = m_selectButton ? m_selectButton->findAttr(CString("selected-item")) : nullptr;
    return value ? CIntegerText::readOr(*value, 0) : 0;
}

void CHistory::requestPosition(int64_t position)
{
    // The audio side refuses positions outside the history and the current
    // one, and answers the others with the new history; a step past the
    // ends of the 32-bit range is outside any history.
    if (position < INT32_MIN || position > INT32_MAX)
        return;
    if (CAudioInterfaceClient* client = m_client.getChecked())
        client->setUndoHistoryPos(int32_t(position));
}

CError* CHistory::onUndoClicked()
{
    requestPosition(int64_t(shownPosition()) - 1);
    return nullptr;
}

CError* CHistory::onRedoClicked()
{
    requestPosition(int64_t(shownPosition()) + 1);
    return nullptr;
}

CError* CHistory::onPopupResult(CAttrMap& attrs)
{
    CAttrMap::Node* index = attrs.find(CString("index"));
    requestPosition(index ? CIntegerText::readOr(index->value, 0) : 0);
    return nullptr;
}

} // namespace zyn
