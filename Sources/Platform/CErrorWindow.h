#pragma once

#include "Platform/CScreenRect.h"

#include <string>

namespace zyn {

// The window that tells the user about a failure that stopped the library or
// an editor: a top-most window with a notice and a read-only box of details
// the user can copy. show() returns when the user has closed it. Without a
// display (the Posix backend) the texts go to stderr instead.
class CErrorWindow
{
public:
    static constexpr const char16_t* kClassName = u"ErrorWindowClass";
    static constexpr int32_t kSize = 600;

    // What the last show() put up, or would have put up without a display.
    struct Record
    {
        std::u16string title;
        std::u16string notice;
        std::u16string details;
        CScreenRect workArea;
        CScreenRect window;
    };

    // Returns once the window has been closed, or at once when it cannot be
    // shown (the texts then only reach stderr on Posix, nowhere on Windows).
    static void show(const char16_t* title, const char16_t* notice, const char16_t* details);

    // Where the window goes in a work area: centred in it, each halving of the
    // room beside the window truncated toward zero. Both backends place the
    // window with it.
    static CScreenRect placement(const CScreenRect& workArea);
    // The notice and the details box inside a client area of the given size.
    static void layout(int32_t clientWidth, int32_t clientHeight, CScreenRect& notice, CScreenRect& details);

    // False until show() has come as far as knowing the work area.
    static bool lastShown(Record& record);
    // For tests: close the window as soon as it is shown.
    static void setCloseAtOnce(bool closeAtOnce);

private:
    // Stores what show() is about to put up and returns where the window goes.
    static CScreenRect remember(const char16_t* title, const char16_t* notice, const char16_t* details,
                                const CScreenRect& workArea);
    static bool closeAtOnce();
};

} // namespace zyn
