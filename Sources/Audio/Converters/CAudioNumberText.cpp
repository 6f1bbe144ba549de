#include "Audio/Converters/CAudioNumberText.h"

#include <cstdint>

namespace zyn {

double CAudioNumberText::parseDecimal(const CString& text, bool& ok)
{
    // Digits beyond 18 in either part no longer fit the accumulators: the
    // integer part saturates (checked before it grows, so a host's 19th digit
    // cannot overflow it), further fraction digits are dropped.
    constexpr int64_t kLimit = 100000000000000000; // 1e17
    constexpr int64_t kMaxWhole = INT64_MAX;
    ok = false;
    const int32_t length = text.length();
    int32_t i = 0;
    const bool negative = length > 0 && text.at(0) == '-';
    if (negative)
        ++i;
    int64_t whole = 0;
    int64_t numerator = 0;
    int64_t denominator = 1;
    bool inFraction = false;
    for (; i < length; ++i) {
        const uint16_t c = text.at(i);
        if (c >= '0' && c <= '9') {
            const int digit = c - '0';
            if (!inFraction) {
                whole = whole <= (kMaxWhole - digit) / 10 ? whole * 10 + digit : kMaxWhole;
            } else if (denominator < kLimit * 10) {
                numerator = numerator * 10 + digit;
                denominator *= 10;
            }
        } else if ((c == '.' || c == ',') && !inFraction) {
            inFraction = true;
        } else {
            return 0.0;
        }
    }
    ok = true;
    const double value = double(whole) + double(numerator) / double(denominator);
    return negative ? -value : value;
}

} // namespace zyn
