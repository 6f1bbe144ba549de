#include "Core/CBoundedFormat.h"

#include "Core/CString.h"

#include <cstdio>

namespace zyn {

namespace {

// Where the one conversion of a format lies, and its clean printf form.
struct FormatConversion
{
    int32_t start = -1; // index of its '%'
    int32_t end = -1;   // index after its conversion letter
    char spec[16] = {};
};

bool isFlag(uint16_t c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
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
    int32_t out = 0;
    conversion.spec[out++] = '%';
    int32_t flags = 0;
    while (at < n && isFlag(format.at(at))) {
        if (++flags > 5)
            return false;
        conversion.spec[out++] = char(format.at(at++));
    }
    for (int32_t digits = 0; at < n && isDigitUnit(format.at(at)); ++digits) {
        if (digits == 2)
            return false;
        conversion.spec[out++] = char(format.at(at++));
    }
    if (at < n && format.at(at) == '.') {
        conversion.spec[out++] = '.';
        ++at;
        for (int32_t digits = 0; at < n && isDigitUnit(format.at(at)); ++digits) {
            if (digits == 2)
                return false;
            conversion.spec[out++] = char(format.at(at++));
        }
    }
    if (at < n && format.at(at) == 'l')
        ++at;
    if (at >= n || !isRealConversion(format.at(at)))
        return false;
    conversion.spec[out++] = char(format.at(at++));
    conversion.spec[out] = 0;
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
    // Two digits of width and of precision with the largest double stay
    // well inside the buffer; snprintf cuts anything beyond it.
    char number[512];
    std::snprintf(number, sizeof number, conversion.spec, value);
    appendLiteral(out, format, 0, conversion.start);
    out.append(CString(number));
    appendLiteral(out, format, conversion.end, format.length());
    if (out.length() > kMaxChars)
        out = out.mid(0, kMaxChars);
    return true;
}

} // namespace zyn
