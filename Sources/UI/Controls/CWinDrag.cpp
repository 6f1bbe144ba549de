#include "UI/Controls/CWinDrag.h"

#include "Core/CError.h"
#include "UI/CHIDInfo.h"

namespace zyn {

CError* CWinDrag::init()
{
    if (CError* error = CFrame::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_isDragEnabled = rootAsView() ? rootAsView()->isWindowDraggable() : isWindowDraggable();
    return nullptr;
}

CObject* CWinDrag::windowObject() const
{
    const CView* root = rootAsView() ? rootAsView() : this;
    const CString& path = root->getAttrString("window");
    return path.isEmpty() ? nullptr : findObject(path);
}

bool CWinDrag::pointer(double& x, double& y)
{
    CHIDInfo* mouse = getMouseInfo();
    x = mouse ? mouse->x : 0.0;
    y = mouse ? mouse->y : 0.0;
    return mouse != nullptr;
}

CError* CWinDrag::onMousePress(CAttrMap& attrs)
{
    if (CError* error = CFrame::onMousePress(attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    CObject* window = m_isDragEnabled ? windowObject() : nullptr;
    if (!window)
        return nullptr;
    m_isDragging = true;
    m_dragStartX = window->getAttrDouble("actual-x");
    m_dragStartY = window->getAttrDouble("actual-y");
    pointer(m_pointerStartX, m_pointerStartY);
    return nullptr;
}

CError* CWinDrag::onMouseMove(CAttrMap& attrs)
{
    if (!m_isDragging || !m_isDragEnabled)
        return nullptr;
    if (CError* error = CFrame::onMouseMove(attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    // The window may be gone while the button is still held.
    CObject* window = windowObject();
    if (!window)
        return nullptr;
    double x = 0.0, y = 0.0;
    pointer(x, y);
    if (CError* error = window->setAttrReal("x", m_dragStartX + (x - m_pointerStartX), false))
        return CError::add(error, ZYN_HERE, getFullName());
    // The handler of "y" reads both and moves the window once.
    if (CError* error = window->setAttrReal("y", m_dragStartY + (y - m_pointerStartY), true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWinDrag::onMouseRelease(CAttrMap& attrs)
{
    if (CError* error = CFrame::onMouseRelease(attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    if (!m_isDragEnabled)
        return nullptr;
    m_isDragging = false;
    CObject* window = windowObject();
    if (!window)
        return nullptr;
    if (CError* error = window->runEvent("constrain-window"))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
