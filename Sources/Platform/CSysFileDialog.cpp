/*
 * Holds the process-wide test state of the dialogs: the test user in an atomic, and the last
 * record under a mutex because its string cannot be copied atomically.
 */
#include "Platform/CSysFileDialog.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace zyn {

namespace {

std::mutex g_shownMutex;
std::optional<CSysFileDialog::Shown> g_lastShown;
std::atomic<CSysFileDialog::TestUser> g_testUser{CSysFileDialog::TestUser::kNone};

} // namespace

void CSysFileDialog::setTestUser(TestUser user)
{
    g_testUser = user;
}

bool CSysFileDialog::lastShown(Shown& shown)
{
    std::lock_guard<std::mutex> lock(g_shownMutex);
    // Until remember() has run once, the caller's record stays untouched.
    if (!g_lastShown)
        return false;
    shown = *g_lastShown;
    return true;
}

void CSysFileDialog::remember(const Shown& shown)
{
    std::lock_guard<std::mutex> lock(g_shownMutex);
    g_lastShown = shown;
}

CSysFileDialog::TestUser CSysFileDialog::testUser()
{
    return g_testUser;
}

} // namespace zyn
