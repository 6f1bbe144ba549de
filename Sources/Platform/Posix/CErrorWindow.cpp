#include "Platform/CErrorWindow.h"

#include "Platform/Posix/CUtf8Text.h"

#include <cstdio>

namespace zyn {

namespace {

// The work area a display of this size would offer under a taskbar.
constexpr CScreenRect kHeadlessWorkArea = {0, 0, 1920, 1040};

} // namespace

// Without a display there is nobody to close a window: the texts go to
// stderr, where a test or a log catches them, and the call returns.
void CErrorWindow::show(const char16_t* title, const char16_t* notice, const char16_t* details)
{
    remember(title, notice, details, kHeadlessWorkArea);
    std::fprintf(stderr, "== %s ==\n%s\n\n%s\n", CUtf8Text::fromUtf16(title).c_str(),
                 CUtf8Text::fromUtf16(notice).c_str(), CUtf8Text::fromUtf16(details).c_str());
    std::fflush(stderr);
}

} // namespace zyn
