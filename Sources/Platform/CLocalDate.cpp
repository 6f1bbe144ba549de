/*
 * Answers with the override date while one is set, otherwise with the backend's query(); one mutex
 * guards the override between threads.
 */
#include "Platform/CLocalDate.h"

#include <mutex>
#include <optional>

namespace zyn {

namespace {
std::mutex g_dateOverrideMutex;
std::optional<CLocalDate::Date> g_dateOverride;
} // namespace

bool CLocalDate::today(Date& date)
{
    {
        std::lock_guard<std::mutex> lock(g_dateOverrideMutex);
        if (g_dateOverride) {
            date = *g_dateOverride;
            return true;
        }
    }
    // The lock is already released here, so a slow query() holds up no other caller.
    date = Date();
    if (query(date))
        return true;
    // Drops whatever a failed query() may have filled in.
    date = Date();
    return false;
}

void CLocalDate::setOverride(const Date& date)
{
    std::lock_guard<std::mutex> lock(g_dateOverrideMutex);
    g_dateOverride = date;
}

void CLocalDate::clearOverride()
{
    std::lock_guard<std::mutex> lock(g_dateOverrideMutex);
    g_dateOverride.reset();
}

} // namespace zyn
