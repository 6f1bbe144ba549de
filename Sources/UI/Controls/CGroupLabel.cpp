/*
 * Builds one line of title text from the checked value list. The same method runs once while the
 * children are built and again on each "audio-routing-change", and it makes the whole text anew
 * each time, so nothing is carried over between runs.
 */
#include "UI/Controls/CGroupLabel.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CValueList.h"

namespace zyn {

CGroupLabel::~CGroupLabel() = default;

void CGroupLabel::registerHandlers(CClassInfo& info)
{
    CTextViewAutoScroll::registerHandlers(info);
    info.setEventHandler("audio-routing-change", ZYN_EVENT_THUNK(CGroupLabel, onAudioRoutingChange));
}

CError* CGroupLabel::initChilds()
{
    if (CError* error = CTextViewAutoScroll::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    m_routingLabels.init(this, CString(), CString(), nullptr, CString("audio-routing-labels"));
    m_routingLabels.isReportNotFound = true;
    m_routingLabels.connectEvent("values-changed", "audio-routing-change");
    // Called directly so the title is filled at build time, before the list has raised any event.
    if (CError* error = onAudioRoutingChange())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CGroupLabel::onAudioRoutingChange()
{
    CString text;
    if (CValueList* list = m_routingLabels.getChecked()) {
        const CPtrArray<CString>& values = list->values();
        for (int32_t i = 0; i < values.count(); ++i) {
            if (i > 0)
                text.append(CString(", "));
            text.append(*values[i]);
        }
    }
    // An unresolved list and a list without values both end here with empty text.
    if (text.isEmpty())
        text = "No active channels";
    if (CError* error = setAttrVerbatim("title", text, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
