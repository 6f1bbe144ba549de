#include "Platform/CSysFileDialog.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace zyn {

namespace {

std::mutex g_shownMutex;
std::optional<CSysFileDialog::Shown> g_lastShown;
std::atomic<bool> g_cancelAtOnce{false};

} // namespace

void CSysFileDialog::setCancelAtOnce(bool cancelAtOnce)
{
    g_cancelAtOnce = cancelAtOnce;
}

bool CSysFileDialog::lastShown(Shown& shown)
{
    std::lock_guard<std::mutex> lock(g_shownMutex);
    if (!g_lastShown)
        return false;
    shown = *g_lastShown;
    return true;
}

void CSysFileDialog::remember(Mode mode, const std::u16string& text)
{
    std::lock_guard<std::mutex> lock(g_shownMutex);
    g_lastShown = Shown{mode, text};
}

bool CSysFileDialog::cancelAtOnce()
{
    return g_cancelAtOnce;
}

} // namespace zyn
