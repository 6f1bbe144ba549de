#pragma once

#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CTextViewAutoScroll.h"
#include "UI/CValueList.h"

namespace zyn {

// Element "ui:group-label": the channels routed to the selected channel
// group as one line, the value texts of the value list named by
// "audio-routing-labels" joined by ", ", or "No active channels" when that
// gives nothing or the list cannot be found. Follows the list's
// "values-changed"; a line wider than the label scrolls under the pointer.
// The texts name the user's channels and are shown as they are: never
// expanded as value references.
class CGroupLabel : public CTextViewAutoScroll
{
public:
    ~CGroupLabel() override;

    ZYN_MUST_CHECK CError* initChilds() override;

    // --- command "audio-routing-change", the list's "values-changed" ---
    ZYN_MUST_CHECK virtual CError* onAudioRoutingChange();

    static void registerHandlers(CClassInfo& info);

private:
    CTarget<CValueList*> m_routingLabels;
};

} // namespace zyn
