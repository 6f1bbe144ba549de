#pragma once

#include <cstdint>

namespace zyn {

// One printf conversion of a double: flags from "-+ #0", a width and a
// precision below 100, and one of "fFeEgG". It writes what the C library's
// printf writes in the "C" locale, whatever locale the host process has set:
// the decimal mark is always '.', so texts the plug-in writes read back the
// same everywhere, and "x,y" lines keep their one comma.
class CRealConversion
{
public:
    enum Flag : uint8_t {
        kLeft = 1,      // '-': pad on the right
        kPlus = 2,      // '+': a sign on non-negative values too
        kSpace = 4,     // ' ': a blank where '+' would stand
        kAlternate = 8, // '#': always a decimal mark; %g keeps its trailing zeros
        kZero = 16,     // '0': pad with zeros after the sign (finite values only)
    };
    static constexpr int32_t kMaxWidth = 99;
    static constexpr int32_t kMaxPrecision = 99;
    // The longest text: the largest double in fixed notation with the largest
    // precision, its sign and decimal mark.
    static constexpr int32_t kMaxChars = 1 + 309 + 1 + kMaxPrecision;

    uint8_t flags = 0;
    int32_t width = 0;      // 0 ... kMaxWidth
    int32_t precision = -1; // -1: none given (6); 0 ... kMaxPrecision
    char conversion = 'f';  // one of "fFeEgG"

    // Writes the text and a terminating zero into out, which holds
    // kMaxChars + 1 characters; returns the text's length. Settings out of
    // their ranges are held to them, and an unknown conversion is taken as 'f'.
    int32_t write(double value, char* out) const;
};

} // namespace zyn
