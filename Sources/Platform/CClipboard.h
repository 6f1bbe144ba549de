#pragma once

#include <cstdint>
#include <string>

namespace zyn {

// The system clipboard's Unicode text. The headless backend keeps one
// process-wide text so that copy and paste can be tested without a desktop.
class CClipboard
{
public:
    // Replaces the clipboard's content; false when the clipboard could not be
    // opened or the memory for the text could not be had. Another program
    // may hold the clipboard open for a moment: the opening waits a few
    // milliseconds for it before it fails.
    static bool setText(const char16_t* units, uint32_t count);
    // The clipboard's text up to its first zero unit, and never beyond the
    // clipboard's block; false when the clipboard could not be opened (as
    // above) or holds no text.
    static bool getText(std::u16string& text);
};

} // namespace zyn
