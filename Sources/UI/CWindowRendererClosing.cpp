#include "UI/CWindowRenderer.h"

#include "Core/CError.h"
#include "Platform/CSysWindow.h"
#include "UI/KeyboardHook.h"

namespace zyn {

CError* CWindowRenderer::onCloseApp()
{
    CWindowSharedData* shared = m_sharedData.get();
    CWindowRenderer* main = shared ? shared->getMainWindow() : nullptr;
    // The editor inside a host is ended by the host alone.
    if (!main || main->isChildWindow() || !main->contentView())
        return nullptr;
    if (CError* error = main->contentView()->runEvent("close-window"))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowRenderer::onPerformCloseWindow()
{
    if (m_isPopupWindow) {
        if (CWindowSharedData* shared = m_sharedData.get()) {
            const CString openerName = shared->popupOpenerName();
            CObject* opener = openerName.isEmpty() ? nullptr : findObject(openerName);
            if (opener)
                if (CError* error = opener->runEvent("popup-closed"))
                    return CError::add(error, ZYN_HERE, getFullName());
            // Another popup may have been recorded meanwhile: only this one
            // is forgotten.
            if (shared->getPopupWindow() == this || shared->getPopupWindow() == nullptr)
                shared->setPopupWindows(CString(), CString());
        }
    }
    destroyWindow(true);
    if (m_contentView)
        m_contentView->postReleaseToParent();
    return nullptr;
}

void CWindowRenderer::destroyWindow(bool stopTimers)
{
    if (stopTimers)
        unlistenTimers();
    m_isWindowCreated = false;
    if (!m_windowHandle)
        return;
    // Keys diverted to a window that is gone would be lost.
    if (!m_isHelperWindow)
        detachKeyboardHook(m_windowHandle);
    // No message may reach this renderer once its window is going.
    CSysWindow::setUserData(m_windowHandle, nullptr);
    CSysWindow::destroy(m_windowHandle);
    if (m_topLevelWindow == m_windowHandle)
        m_topLevelWindow = nullptr;
    m_windowHandle = nullptr;
}

} // namespace zyn
