#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CWindowCloser.h"

namespace zyn {

class CClassInfo;
class CWindowRenderer;

// Element "ui:window-shared-data": the bookkeeping that all windows of one
// editor tree share. Knows the tree's window closer (its child
// "window-closer") and the window renderers that are open, by full name in
// the order they opened.
class CWindowSharedData : public CObject
{
public:
    ZYN_MUST_CHECK CError* init() override;

    void addOpenWindow(const CString& rendererName);
    // Removes the most recent entry of that name.
    void removeOpenWindow(const CString& rendererName);
    const CPtrArray<CString>& openWindows() const { return m_openWindows; }

    // Closes a window together with every window whose content view lies in
    // its content view's subtree: one close queue for the closer, modal
    // windows first, each group from the latest opened to the earliest.
    ZYN_MUST_CHECK CError* closeWindowTree(CWindowRenderer* renderer);

    CTarget<CWindowCloser*>& closer() { return m_closer; }

    static void registerHandlers(CClassInfo& info);

private:
    // One pass over the open windows, latest first, queueing the content
    // views of the closing tree whose modal flag equals modal.
    ZYN_MUST_CHECK CError* queueTreeWindows(CWindowCloser* closer, int32_t queueId, CObject* contentView, bool modal);

    CTarget<CWindowCloser*> m_closer;
    CPtrArray<CString> m_openWindows;
};

} // namespace zyn
