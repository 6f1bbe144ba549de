#pragma once

#include "UI/CDragInfo.h"
#include "UI/Controls/CFrame.h"

namespace zyn {

// Element "ui:window-drag": a frame that moves the window it belongs to
// while the mouse button is held on it, by exactly the pointer's movement
// since the press, and keeps the window on its monitor at the release. The
// root view's "is-window-draggable" allows it.
class CWinDrag : public CFrame
{
public:
    ZYN_MUST_CHECK CError* init() override;
    // A drag still running when the editor goes ends here.
    void deinit() override;
    ZYN_MUST_CHECK CError* onMousePress(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseMove(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseRelease(CAttrMap& attrs) override;

    bool isDragEnabled() const { return m_isDragEnabled; }
    bool isDragging() const { return m_isDragging; }

private:
    // The window renderer the root view names in "window", looked up on
    // every use: the renderer is built after a root view that is itself the
    // drag view, and a closed window simply stops resolving.
    CObject* windowObject() const;

    CDragInfo m_dragInfo;
    bool m_isDragEnabled = false;
    bool m_isDragging = false;
    double m_dragStartX = 0.0;
    double m_dragStartY = 0.0;
};

} // namespace zyn
