#pragma once

#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CGlobalSettings.h"
#include "UI/CHIDInfoUpdateHandler.h"
#include "UI/CViewRect.h"

namespace zyn {

class CError;
class CHIDInfo;
class CView;
class CViewSharedData;

// Follows one mouse drag for the control that embeds it: on each update the
// pointer's movement since the last one (slowed down in fine mode), its
// total, limits and pinned axes; the cursor hidden while dragging, the
// pointer wrapped around the view or put back where the drag began. Reads
// the pointer from the mouse state of the view's editor and listens to it
// while active, so that the program's own pointer moves do not count.
// A control ends its drag in its deinit: every look-up here may find
// nothing while the editor is torn down.
class CDragInfo : public CHIDInfoUpdateHandler
{
public:
    CDragInfo() = default;
    ~CDragInfo() override;
    CDragInfo(const CDragInfo&) = delete;
    CDragInfo& operator=(const CDragInfo&) = delete;

    // Starts (or restarts) a drag of view from the pointer's position, or
    // repeating the movement of followed. Never fails.
    ZYN_MUST_CHECK CError* begin(CView* view, CDragInfo* followed, bool vertical, bool hideCursor,
                                 bool restorePointer);
    // One mouse move: delta and total; fine applies the SHIFT factor of the
    // global settings.
    void update(bool fine);
    // Leaves the mouse state; puts pointer and cursor back as asked.
    void end();

    // Limit mode: the total of the drag axis stops at min and max, and the
    // delta is only the way there.
    void setLimit(double min, double max);
    // Clamp mode: the total of the drag axis cannot run further in the
    // direction it has gone.
    void limitAtTotal();
    // Clamp mode: inner moved by the total always touches outer.
    void setLimitsFromRects(const CViewRect& outer, const CViewRect& inner);
    // Keeps the pointer at the start (restore) or wraps it around the view's
    // visible rectangle; the jump does not count as movement.
    void confinePointer(bool restore);
    // Puts the pointer at the centre of a rectangle relative to the view's
    // total rectangle, and makes that the start.
    void centerPointer(const CViewRect& rect);
    // How far the pointer is from where the drag began.
    double getDistance();

    void handleHIDInfoUpdate() override;

    bool isActive() const { return m_active; }
    bool isVertical() const { return m_vertical; }
    double deltaX() const { return m_deltaX; }
    double deltaY() const { return m_deltaY; }
    double totalX() const { return m_totalX; }
    double totalY() const { return m_totalY; }
    double rawTotalX() const { return m_rawTotalX; }
    double rawTotalY() const { return m_rawTotalY; }
    double savedX() const { return m_savedX; }
    double savedY() const { return m_savedY; }
    // A pinned axis does not move; its total stays at the pinned value.
    void pinX(bool pinned, double value)
    {
        m_pinX = pinned;
        m_pinnedX = value;
    }
    void pinY(bool pinned, double value)
    {
        m_pinY = pinned;
        m_pinnedY = value;
    }

private:
    // Null while the editor has no shared data (any more).
    CViewSharedData* sharedData() const;
    CHIDInfo* mouseState() const;
    bool isTabletMode();
    void movePointer(double x, double y);

    bool m_hasMinX = false;
    bool m_hasMinY = false;
    bool m_hasMaxX = false;
    bool m_hasMaxY = false;
    double m_minX = 0.0;
    double m_minY = 0.0;
    double m_maxX = 0.0;
    double m_maxY = 0.0;
    CTarget<CGlobalSettings*> m_globalSettings;
    bool m_limitMode = false;
    bool m_pinX = false;
    bool m_pinY = false;
    bool m_hideCursor = false;
    bool m_restorePointer = false;
    bool m_active = false;
    bool m_vertical = false;
    double m_lastX = 0.0;
    double m_lastY = 0.0;
    double m_deltaX = 0.0;
    double m_deltaY = 0.0;
    CDragInfo* m_followed = nullptr;
    double m_savedX = 0.0;
    double m_savedY = 0.0;
    CView* m_view = nullptr;
    double m_totalX = 0.0;
    double m_totalY = 0.0;
    double m_rawTotalX = 0.0;
    double m_rawTotalY = 0.0;
    double m_pinnedX = 0.0;
    double m_pinnedY = 0.0;
};

} // namespace zyn
