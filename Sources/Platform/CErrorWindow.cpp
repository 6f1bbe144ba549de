#include "Platform/CErrorWindow.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace zyn {

namespace {

constexpr int32_t kMargin = 10;

std::mutex g_recordMutex;
std::optional<CErrorWindow::Record> g_lastRecord;
std::atomic<bool> g_closeAtOnce{false};

} // namespace

CScreenRect CErrorWindow::placement(const CScreenRect& workArea)
{
    // Measured from the work area's own corner, which a taskbar on the left
    // or top, or a second monitor, moves away from the origin. Integer
    // division truncates toward zero, also for a work area smaller than the
    // window; widened so that no edge value can overflow.
    const int64_t spareX = int64_t(workArea.right) - workArea.left - kSize;
    const int64_t spareY = int64_t(workArea.bottom) - workArea.top - kSize;
    CScreenRect r;
    r.left = int32_t(workArea.left + spareX / 2);
    r.top = int32_t(workArea.top + spareY / 2);
    r.right = r.left + kSize;
    r.bottom = r.top + kSize;
    return r;
}

void CErrorWindow::layout(int32_t clientWidth, int32_t clientHeight, CScreenRect& notice, CScreenRect& details)
{
    int32_t third = clientHeight / 3;
    notice = {kMargin, kMargin, clientWidth - kMargin, third - kMargin};
    details = {kMargin, third + kMargin, clientWidth - kMargin, clientHeight - kMargin};
}

bool CErrorWindow::lastShown(Record& record)
{
    std::lock_guard<std::mutex> lock(g_recordMutex);
    if (!g_lastRecord)
        return false;
    record = *g_lastRecord;
    return true;
}

void CErrorWindow::setCloseAtOnce(bool closeAtOnce)
{
    g_closeAtOnce = closeAtOnce;
}

CScreenRect CErrorWindow::remember(const char16_t* title, const char16_t* notice, const char16_t* details,
                                   const CScreenRect& workArea)
{
    Record record;
    record.title = title ? title : u"";
    record.notice = notice ? notice : u"";
    record.details = details ? details : u"";
    record.workArea = workArea;
    record.window = placement(workArea);
    std::lock_guard<std::mutex> lock(g_recordMutex);
    g_lastRecord = record;
    return record.window;
}

bool CErrorWindow::closeAtOnce()
{
    return g_closeAtOnce;
}

} // namespace zyn
