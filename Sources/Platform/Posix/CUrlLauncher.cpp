/*
 * Records URLs in a list instead of opening them, and hands the list over on request, all under
 * one mutex.
 */
#include "Platform/CUrlLauncher.h"

#include "Platform/Posix/CHeadlessUrls.h"

#include <mutex>

namespace zyn {

namespace {
std::mutex g_urlMutex;
std::vector<std::u16string> g_openedUrls;
bool g_isUrlLaunchFailing = false;
} // namespace

bool CUrlLauncher::launch(const std::u16string& url)
{
    std::lock_guard<std::mutex> lock(g_urlMutex);
    // A launch that is told to fail leaves no entry in the list.
    if (g_isUrlLaunchFailing)
        return false;
    g_openedUrls.push_back(url);
    return true;
}

std::vector<std::u16string> CHeadlessUrls::take()
{
    std::lock_guard<std::mutex> lock(g_urlMutex);
    std::vector<std::u16string> taken;
    // The swap empties the list under the same lock, so no URL is handed out twice.
    taken.swap(g_openedUrls);
    return taken;
}

void CHeadlessUrls::setFailing(bool failing)
{
    std::lock_guard<std::mutex> lock(g_urlMutex);
    g_isUrlLaunchFailing = failing;
}

} // namespace zyn
