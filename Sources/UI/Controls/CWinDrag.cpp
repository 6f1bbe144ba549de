#include "UI/Controls/CWinDrag.h"

#include "Core/CError.h"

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

void CWinDrag::deinit()
{
    m_dragInfo.end();
    CFrame::deinit();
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
    // The drag stays with the mouse state after the release, so that the
    // program's own pointer moves never count, until the next press.
    if (CError* error = m_dragInfo.begin(this, nullptr, false, false, false))
        return CError::add(error, ZYN_HERE, getFullName());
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
    m_dragInfo.update(false);
    if (CError* error = window->setAttrReal("x", m_dragStartX + m_dragInfo.totalX(), false))
        return CError::add(error, ZYN_HERE, getFullName());
    // The handler of "y" reads both and moves the window once.
    if (CError* error = window->setAttrReal("y", m_dragStartY + m_dragInfo.totalY(), true))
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
