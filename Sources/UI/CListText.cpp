/*
 * Splits list texts at their last separator and handles the marker of unavailable items.
 * beforeLast and afterLast both rest on findLast, so they agree on where a text divides.
 */
#include "UI/CListText.h"

namespace zyn {

namespace {

const char kNotAvailableMarker[] = "[N/A]";
// Leaves out the terminating zero of the array.
constexpr int32_t kNotAvailableLength = 5;

} // namespace

int32_t CListText::findLast(const CString& text, const CString& pattern)
{
    const int32_t n = pattern.length();
    if (n == 0 || n > text.length())
        return -1;
    // Searching from the end makes the first match the last occurrence: ";" in "a;b;c" is found at
    // 3, so the parts are "a;b" and "c".
    for (int32_t start = text.length() - n; start >= 0; --start) {
        int32_t i = 0;
        while (i < n && text.at(start + i) == pattern.at(i))
            ++i;
        if (i == n)
            return start;
    }
    return -1;
}

CString CListText::beforeLast(const CString& text, const CString& separator)
{
    const int32_t at = findLast(text, separator);
    return at < 0 ? text : text.mid(0, at);
}

bool CListText::afterLast(const CString& text, const CString& separator, CString& out)
{
    const int32_t at = findLast(text, separator);
    if (at < 0)
        return false;
    out = text.mid(at + separator.length());
    return true;
}

bool CListText::isNotAvailable(const CString& text)
{
    if (text.length() < kNotAvailableLength)
        return false;
    for (int32_t i = 0; i < kNotAvailableLength; ++i)
        if (text.at(i) != uint8_t(kNotAvailableMarker[i]))
            return false;
    return true;
}

CAttrValue CListText::literalValue(const CString& text)
{
    CAttrValue value;
    value.setFromText(text);
    // Only the type found by setFromText is used here; the string itself is rebuilt from the
    // original text.
    if (value.type() == CAttrValue::kString)
        return CAttrValue::fromVerbatimString(text);
    return value;
}

CString stripNotAvailableMarker(const CString& text, bool strip)
{
    const bool marked = CListText::isNotAvailable(text);
    if (strip)
        return marked ? text.mid(kNotAvailableLength) : text;
    // Returning marked text as it is keeps repeated calls from stacking markers.
    if (marked)
        return text;
    CString result(kNotAvailableMarker);
    result.append(text);
    return result;
}

} // namespace zyn
