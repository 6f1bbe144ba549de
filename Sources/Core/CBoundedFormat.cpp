#include "Core/CBoundedFormat.h"

#include "Core/CRealConversion.h"
#include "Core/CString.h"

namespace zyn {

namespace {

// Where the one conversion of a format lies, and what it asks for.
struct FormatConversion
{
    int32_t start = -1; // index of its '%'
    int32_t end = -1;   // index after its conversion letter
    CRealConversion real;
};

// The flag a character of a conversion stands for; 0 for none.
uint8_t flagOf(uint16_t c)
{
    switch (c) {
    case '-': return CRealConversion::kLeft;
    case '+': return CRealConversion::kPlus;
    case ' ': return CRealConversion::kSpace;
    case '#': return CRealConversion::kAlternate;
    case '0': return CRealConversion::kZero;
    default: return 0;
    }
}

bool isDigitUnit(uint16_t c)
{
    return c >= '0' && c <= '9';
}

bool isRealConversion(uint16_t c)
{
    return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G';
}

// Reads the conversion that starts at the '%' at i; false when it is none
// that the formatter accepts.
bool readConversion(const CString& format, int32_t i, FormatConversion& conversion)
{
    const int32_t n = format.length();
    int32_t at = i + 1;
    CRealConversion& real = conversion.real;
    int32_t flags = 0;
    while (at < n && flagOf(format.at(at))) {
        if (++flags > 5)
            return false;
        real.flags |= flagOf(format.at(at++));
    }
    for (int32_t digits = 0; at < n && isDigitUnit(format.at(at)); ++digits) {
        if (digits == 2)
            return false;
        real.width = real.width * 10 + (format.at(at++) - '0');
    }
    if (at < n && format.at(at) == '.') {
        real.precision = 0;
        ++at;
        for (int32_t digits = 0; at < n && isDigitUnit(format.at(at)); ++digits) {
            if (digits == 2)
                return false;
            real.precision = real.precision * 10 + (format.at(at++) - '0');
        }
    }
    if (at < n && format.at(at) == 'l')
        ++at;
    if (at >= n || !isRealConversion(format.at(at)))
        return false;
    real.conversion = char(format.at(at++));
    conversion.start = i;
    conversion.end = at;
    return true;
}

// Finds the one conversion; false for a format with none, two or a bad one.
bool findConversion(const CString& format, FormatConversion& conversion)
{
    const int32_t n = format.length();
    if (n > CBoundedFormat::kMaxFormatChars)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        if (format.at(i) != '%')
            continue;
        if (i + 1 < n && format.at(i + 1) == '%') {
            ++i;
            continue;
        }
        if (conversion.start >= 0 || !readConversion(format, i, conversion))
            return false;
        i = conversion.end - 1;
    }
    return conversion.start >= 0;
}

// Literal text of the format with "%%" read as '%'.
void appendLiteral(CString& out, const CString& format, int32_t from, int32_t to)
{
    int32_t runStart = from;
    for (int32_t i = from; i < to; ++i) {
        if (format.at(i) == '%' && i + 1 < to && format.at(i + 1) == '%') {
            out.append(format.mid(runStart, i + 1 - runStart));
            runStart = i + 2;
            ++i;
        }
    }
    if (runStart < to)
        out.append(format.mid(runStart, to - runStart));
}

} // namespace

bool CBoundedFormat::isValid(const CString& format)
{
    FormatConversion conversion;
    return findConversion(format, conversion);
}

bool CBoundedFormat::formatReal(CString& out, const CString& format, double value)
{
    out = CString();
    FormatConversion conversion;
    if (!findConversion(format, conversion))
        return false;
    // Not the C library's printf: that one writes the decimal mark of the
    // locale the host may have set.
    char number[CRealConversion::kMaxChars + 1];
    conversion.real.write(value, number);
    appendLiteral(out, format, 0, conversion.start);
    out.append(CString(number));
    appendLiteral(out, format, conversion.end, format.length());
    if (out.length() > kMaxChars)
        out = out.mid(0, kMaxChars);
    return true;
}

} // namespace zyn
