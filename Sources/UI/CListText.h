#pragma once

#include "Core/CAttrValue.h"
#include "Core/CString.h"

#include <cstdint>

namespace zyn {

// Reading list texts: the separator that splits a text into what a control
// shows and what identifies the item ("Left;1", "Low|10"), and the marker of
// items that are not available. A separator is a text of any length and is
// always matched whole; texts and separators of either width compare by
// character code.
class CListText
{
public:
    // Where the last whole occurrence of the pattern starts, -1 when the
    // pattern is empty, longer than the text or absent.
    static int32_t findLast(const CString& text, const CString& pattern);

    // The part before the last separator; the whole text when the separator
    // is empty or absent.
    static CString beforeLast(const CString& text, const CString& separator);

    // The part after the last separator (the separator skipped whole); false
    // and out untouched when the separator is empty or absent.
    static bool afterLast(const CString& text, const CString& separator, CString& out);

    // True when the text begins with the marker "[N/A]" (exact, any width).
    static bool isNotAvailable(const CString& text);

    // A text from outside the definitions (a channel or group name, a value
    // text) as an attribute value: typed as the text reads (a number, a
    // bool, empty), and a string kept literally, never expanded as value
    // references.
    static CAttrValue literalValue(const CString& text);
};

// With strip set, the text without a leading "[N/A]"; otherwise the text
// with the marker in front unless it begins with it already.
CString stripNotAvailableMarker(const CString& text, bool strip);

} // namespace zyn
