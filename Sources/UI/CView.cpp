#include "UI/CView.h"

#include "Core/CClassInfo.h"

namespace zyn {

CError* CView::onPreCloseWindow(CAttrMap& attrs)
{
    if (CError* error = answerCloseWindow(attrs, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CView::answerCloseWindow(CAttrMap& attrs, bool accepted)
{
    CAttrMap::Node* closerName = attrs.find(CString("window-closer"));
    CAttrMap::Node* queueId = attrs.find(CString("queue-id"));
    CObject* closer = closerName ? findObject(closerName->value.toText()) : nullptr;
    if (!closer)
        return nullptr;
    CAttrMap answer;
    answer.setInt("queue-id", queueId ? queueId->value.toInt() : 0);
    answer.findOrInsert(CString("window"))->value = CAttrValue::fromVerbatimString(getFullName());
    CError* error = closer->runEvent(accepted ? CString("confirm-close-window") : CString("deny-close-window"), answer);
    return error ? CError::add(error, ZYN_HERE, getFullName()) : nullptr;
}

void CView::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setEventHandler("pre-close-window", ZYN_EVENT_DATA_THUNK(CView, onPreCloseWindow));
}

} // namespace zyn
