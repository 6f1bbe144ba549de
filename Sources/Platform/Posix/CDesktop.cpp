/*
 * Answers questions about monitors from the headless desktop's list, under its lock. desktopRect
 * takes the first monitor, while workAreaOf picks the one that a rectangle covers most, or the
 * nearest when it overlaps none. Both return false and leave their outputs alone when the list is
 * empty.
 */
#include "Platform/CDesktop.h"

#include "Platform/Posix/CHeadlessWindows.h"

#include <algorithm>
#include <cstdlib>

namespace zyn {

namespace {

int64_t headlessOverlap(const CScreenRect& a, const CScreenRect& b)
{
    // Negative when the rectangles lie apart, hence the test of both sides below: two negatives
    // would multiply to a positive area.
    const int64_t w = int64_t(std::min(a.right, b.right)) - std::max(a.left, b.left);
    const int64_t h = int64_t(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// How far apart two rectangles are, for a rectangle beside every monitor.
int64_t headlessDistance(const CScreenRect& a, const CScreenRect& b)
{
    const int64_t dx = std::max<int64_t>({0, int64_t(b.left) - a.right, int64_t(a.left) - b.right});
    const int64_t dy = std::max<int64_t>({0, int64_t(b.top) - a.bottom, int64_t(a.top) - b.bottom});
    // The squared distance orders monitors as the true one does, without a root.
    return dx * dx + dy * dy;
}

} // namespace

bool CDesktop::desktopRect(CScreenRect& rect)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    const auto& monitors = CHeadlessWindows::desktop().monitors;
    if (monitors.empty())
        return false;
    rect = monitors.front().rect;
    return true;
}

bool CDesktop::workAreaOf(const CScreenRect& rect, CScreenRect& workArea, CScreenRect& monitor)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    const auto& monitors = CHeadlessWindows::desktop().monitors;
    if (monitors.empty())
        return false;
    const CHeadlessMonitor* best = &monitors.front();
    // Lower than any overlap, so the first monitor is always taken and sets the distance to beat.
    int64_t bestOverlap = -1;
    int64_t bestDistance = 0;
    for (const CHeadlessMonitor& candidate : monitors) {
        const int64_t overlap = headlessOverlap(rect, candidate.rect);
        const int64_t distance = headlessDistance(rect, candidate.rect);
        // Equal overlaps above 0 keep the earlier monitor.
        if (overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 && distance < bestDistance)) {
            best = &candidate;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    workArea = best->workArea;
    monitor = best->rect;
    return true;
}

bool CDesktop::showsWindows()
{
    return false;
}

} // namespace zyn
