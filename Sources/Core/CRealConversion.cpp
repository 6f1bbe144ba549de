#include "Core/CRealConversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zyn {

namespace {

// std::to_chars writes as printf does in the "C" locale and never reads the
// process's locale: that is the whole point of this class.
int32_t digitsOf(char* first, char* last, double magnitude, std::chars_format format, int32_t precision)
{
    const std::to_chars_result result = std::to_chars(first, last, magnitude, format, precision);
    return result.ec == std::errc() ? int32_t(result.ptr - first) : 0;
}

// Where the exponent of a text in scientific notation starts; its length
// when it has none.
int32_t exponentAt(const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] == 'e')
            return i;
    }
    return length;
}

int32_t exponentOf(const char* text, int32_t length)
{
    int32_t at = exponentAt(text, length) + 1;
    const bool negative = at < length && text[at] == '-';
    if (at < length && (text[at] == '-' || text[at] == '+'))
        ++at;
    int32_t exponent = 0;
    for (; at < length; ++at)
        exponent = exponent * 10 + (text[at] - '0');
    return negative ? -exponent : exponent;
}

// %#g: the style that %g picks, with its trailing zeros kept. The style
// follows the exponent that %e with one digit less would show.
int32_t alternateGeneral(char* first, char* last, double magnitude, int32_t precision)
{
    const int32_t significant = precision == 0 ? 1 : precision;
    const int32_t length = digitsOf(first, last, magnitude, std::chars_format::scientific, significant - 1);
    const int32_t exponent = exponentOf(first, length);
    if (significant > exponent && exponent >= -4)
        return digitsOf(first, last, magnitude, std::chars_format::fixed, significant - 1 - exponent);
    return length;
}

} // namespace

int32_t CRealConversion::write(double value, char* out) const
{
    const int32_t places = precision < 0 ? 6 : std::min(precision, kMaxPrecision);
    const int32_t fieldWidth = std::clamp(width, 0, kMaxWidth);
    const bool upper = conversion == 'F' || conversion == 'E' || conversion == 'G';
    char kind = char(conversion | 0x20);
    if (kind != 'e' && kind != 'g')
        kind = 'f';
    const bool finite = std::isfinite(value);

    char sign = 0;
    if (std::signbit(value))
        sign = '-';
    else if (flags & kPlus)
        sign = '+';
    else if (flags & kSpace)
        sign = ' ';

    // One more than the longest body, for the decimal mark '#' may add.
    char body[kMaxChars + 2];
    int32_t length = 0;
    if (!finite) {
        std::memcpy(body, std::isnan(value) ? "nan" : "inf", 3);
        length = 3;
    } else {
        const double magnitude = std::fabs(value);
        char* const last = body + kMaxChars;
        if (kind == 'e')
            length = digitsOf(body, last, magnitude, std::chars_format::scientific, places);
        else if (kind == 'g' && (flags & kAlternate))
            length = alternateGeneral(body, last, magnitude, places);
        else if (kind == 'g')
            length = digitsOf(body, last, magnitude, std::chars_format::general, places);
        else
            length = digitsOf(body, last, magnitude, std::chars_format::fixed, places);
        if ((flags & kAlternate) && !std::memchr(body, '.', size_t(length))) {
            const int32_t at = exponentAt(body, length);
            std::memmove(body + at + 1, body + at, size_t(length - at));
            body[at] = '.';
            ++length;
        }
    }
    if (upper) {
        for (int32_t i = 0; i < length; ++i) {
            if (body[i] >= 'a' && body[i] <= 'z')
                body[i] = char(body[i] - 'a' + 'A');
        }
    }

    const int32_t pad = std::max(0, fieldWidth - length - (sign ? 1 : 0));
    const bool left = flags & kLeft;
    // Zeros would make "inf" read as a number: printf pads it with blanks.
    const bool zeros = !left && (flags & kZero) && finite;
    char* at = out;
    if (!left && !zeros)
        at = std::fill_n(at, pad, ' ');
    if (sign)
        *at++ = sign;
    if (zeros)
        at = std::fill_n(at, pad, '0');
    at = std::copy_n(body, length, at);
    if (left)
        at = std::fill_n(at, pad, ' ');
    *at = 0;
    return int32_t(at - out);
}

} // namespace zyn
