/*
 * Implements a string that holds its text as 8-bit or 16-bit units, in a small inline buffer or on
 * the heap. Most edits go through resize, which picks the buffer, sets the length and writes the
 * terminator, while widen and narrow switch the unit width. Text widens when a unit above 255 or a
 * wide string is added. Narrowing cuts units to their low byte, so the callers here empty the
 * string first. Parsing, comparison and search are templates over both widths and stop at the
 * terminating zero.
 */
#include "Core/CString.h"

#include "Core/Rounding.h"
#include "Platform/CClipboard.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace zyn {

namespace {

// Constant initialization makes this usable from static constructors in other files, whatever
// order they run in.
constinit const CString g_emptyString;

// Slack added when a heap buffer grows, per width.
constexpr int64_t kSlack8 = 8;
// Slack is counted in bytes, so both widths gain room for eight more characters.
constexpr int64_t kSlack16 = 16;

// An impossible length is reported like a failed allocation, so callers have one exception type to
// handle.
[[noreturn]] void lengthOverflow()
{
    throw std::bad_alloc();
}

int32_t checkedBytes(int64_t bytes)
{
    if (bytes > std::numeric_limits<int32_t>::max())
        lengthOverflow();
    return int32_t(bytes);
}

// True when a text of n characters of the given width fits a buffer whose size
// a 32-bit capacity can express, slack included.
bool lengthFits(uint64_t n, bool wide)
{
    // The terminator is counted too. The longest wide text is (2147483647 - 16 - 2) / 2 =
    // 1073741814 characters, the longest narrow one 2147483638.
    const uint64_t limit = uint64_t(std::numeric_limits<int32_t>::max());
    return wide ? n <= (limit - kSlack16 - 2) / 2 : n <= limit - kSlack8 - 1;
}

int32_t checkedLength(uint64_t n, bool wide)
{
    if (!lengthFits(n, wide))
        lengthOverflow();
    return int32_t(n);
}

// Throws when memory runs out and does not return null, so callers use the result untested.
uint8_t* allocBytes(int32_t bytes)
{
    return static_cast<uint8_t*>(::operator new(size_t(bytes)));
}

void freeBytes(uint8_t* p)
{
    ::operator delete(p);
}

// Both widths map to unsigned values, so byte 0xE9 compares equal to the 16-bit unit 0x00E9 and
// not as a negative number.
inline uint32_t unitOf(uint8_t c) { return c; }
inline uint32_t unitOf(char16_t c) { return c; }

// Orders by unit value, without locale or case rules. The terminator takes part: "ab" against
// "abc" ends up comparing 0 with 'c' and gives -1.
template <class A, class B>
int32_t compareUnits(const A* a, const B* b)
{
    for (;; ++a, ++b) {
        const uint32_t ua = unitOf(*a);
        const uint32_t ub = unitOf(*b);
        if (ua != ub)
            return ua < ub ? -1 : 1;
        if (ua == 0)
            return 0;
    }
}

// Has no length to stop at, so start must not lie beyond the terminator; CString::find checks that
// first.
template <class T>
int32_t findUnit(const T* text, int32_t start, uint32_t unit)
{
    for (int32_t i = start; unitOf(text[i]) != 0; ++i) {
        if (unitOf(text[i]) == unit)
            return i;
    }
    return -1;
}

// Accepts hexadecimal digits whatever the radix; parseUnits then rejects those that are too large
// for decimal text.
int digitValue(uint32_t unit)
{
    if (unit >= '0' && unit <= '9')
        return int(unit - '0');
    if (unit >= 'A' && unit <= 'F')
        return int(unit - 'A' + 10);
    if (unit >= 'a' && unit <= 'f')
        return int(unit - 'a' + 10);
    return -1;
}

// The integer grammar shared by toInt and the raw-character parsers. Decimal
// text saturates at the signed 32-bit limits, hexadecimal text is a 32-bit
// pattern that saturates at 0xFFFFFFFF, so an overlong number never wraps
// into an unrelated value.
template <class T>
bool parseUnits(const T* s, int32_t& value)
{
    bool negative = false;
    // The sign comes before any prefix, so "-0x10" gives -16.
    if (unitOf(*s) == '-') {
        negative = true;
        ++s;
    }
    uint32_t radix = 10;
    if (unitOf(s[0]) == '0') {
        // A lone zero is answered here, because skipping it as a leading zero would leave no
        // digits and fail below.
        if (unitOf(s[1]) == 0) {
            value = 0;
            return true;
        }
        if (unitOf(s[1]) == 'x' || unitOf(s[1]) == 'X') {
            radix = 16;
            s += 2;
        } else {
            s += 1; // a leading zero is no octal prefix
        }
    } else if (unitOf(s[0]) == '#' || unitOf(s[0]) == '$') {
        radix = 16;
        ++s;
    }
    // Rejects empty text, a lone minus sign and a bare prefix such as "0x" or "#".
    if (unitOf(*s) == 0)
        return false;
    const uint64_t limit = radix == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    uint64_t magnitude = 0;
    for (; unitOf(*s) != 0; ++s) {
        const int digit = digitValue(unitOf(*s));
        if (digit < 0 || uint32_t(digit) >= radix)
            return false;
        // Capping after each digit keeps the next step in range, since 0xFFFFFFFF * 16 + 15 fits
        // 64 bits easily. The loop runs on after the cap so that a bad character further along
        // still rejects the text.
        magnitude = magnitude * radix + uint32_t(digit);
        if (magnitude > limit)
            magnitude = limit;
    }
    uint32_t bits = uint32_t(magnitude);
    // Negated as unsigned, because 0x80000000 has no positive signed counterpart. Without a sign,
    // "0xFFFFFFFF" keeps its bit pattern and becomes -1.
    if (negative)
        bits = 0u - bits;
    value = int32_t(bits);
    return true;
}

template <class T>
int32_t parseRaw(const T* text, bool* ok)
{
    int32_t value = 0;
    const bool parsed = text && parseUnits(text, value);
    if (ok)
        *ok = parsed;
    return parsed ? value : 0;
}

bool isBlank(uint16_t unit)
{
    return unit == 9 || unit == 10 || unit == 13 || unit == 32;
}

int64_t saturateToInt64(double x)
{
    // Only NaN differs from itself. The range tests come before the cast because converting an
    // out-of-range double is undefined; the bound is 2^63, as the largest int64_t has no exact
    // double.
    if (x != x)
        return 0;
    if (x >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (x <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return int64_t(x);
}

// Decimal digits of a magnitude, most significant first; returns their count.
int writeDecimalDigits(uint64_t magnitude, char* out)
{
    // A 64-bit magnitude has at most 20 digits. The loop body runs once even for zero, which gives
    // "0".
    char reversed[24];
    int n = 0;
    do {
        reversed[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    for (int i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    return n;
}

} // namespace

// --- construction and buffer --------------------------------------------

CString::CString(const char* text) : CString()
{
    assignCStr(text);
}

CString::CString(const CString& other) : CString()
{
    // The width is set before resize, which computes bytes from it. No conversion is needed while
    // the string is still empty.
    m_wide = other.m_wide;
    resize(other.m_length, false);
    std::memcpy(m_data, other.m_data, size_t(other.m_length) << m_wide);
}

CString::CString(CString&& other) noexcept : CString()
{
    // Only a heap buffer can change owner. Inline text lives inside the object itself, so it is
    // copied and the source keeps its text.
    if (other.usesHeap()) {
        takeHeapBuffer(other);
    } else {
        std::memcpy(m_inline, other.m_inline, sizeof(m_inline));
        m_length = other.m_length;
        m_wide = other.m_wide;
    }
}

// Takes over the other's heap buffer (this string has none) and leaves the
// other an empty 8-bit inline string.
void CString::takeHeapBuffer(CString& other) noexcept
{
    m_data = other.m_data;
    m_capacity = other.m_capacity;
    m_length = other.m_length;
    m_wide = other.m_wide;
    // Pointing the source back at its own inline bytes keeps its destructor from freeing the
    // buffer just handed over. Two zero bytes terminate it in either width.
    other.m_data = other.m_inline;
    other.m_inline[0] = other.m_inline[1] = 0;
    other.m_length = 0;
    other.m_wide = 0;
}

CString::~CString()
{
    if (usesHeap())
        freeBytes(m_data);
}

CString& CString::operator=(const CString& other)
{
    assign(other);
    return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
    if (this == &other)
        return *this;
    if (!other.usesHeap()) {
        assign(other);
        return *this;
    }
    // takeHeapBuffer overwrites m_data without freeing it, so the old buffer has to go first.
    if (usesHeap())
        freeBytes(m_data);
    takeHeapBuffer(other);
    return *this;
}

CString& CString::operator=(const char* text)
{
    assignCStr(text);
    return *this;
}

const CString& CString::emptyString() noexcept
{
    return g_emptyString;
}

uint16_t CString::at(int32_t index) const noexcept
{
    if (index < 0 || index >= m_length)
        return 0;
    return m_wide ? uint16_t(wchars()[index]) : uint16_t(m_data[index]);
}

bool CString::pointsIntoBuffer(const void* p) const noexcept
{
    // Compared as integers, because ordering pointers into unrelated objects is not defined by the
    // language.
    const auto address = reinterpret_cast<uintptr_t>(p);
    const auto begin = reinterpret_cast<uintptr_t>(m_data);
    const uintptr_t size = usesHeap() ? uintptr_t(m_capacity) : sizeof(m_inline);
    return p && address >= begin && address - begin < size;
}

void CString::replaceHeapBuffer(int32_t bytes, bool keep)
{
    // Allocating first means that a throw leaves the old buffer and text in place.
    uint8_t* buffer = allocBytes(bytes);
    if (keep)
        std::memcpy(buffer, m_data, size_t(m_capacity < bytes ? m_capacity : bytes));
    freeBytes(m_data);
    m_data = buffer;
    m_capacity = bytes;
}

void CString::resize(int32_t n, bool keep)
{
    if (n < 0)
        n = 0;
    // Bytes needed with the terminator: 10 wide characters take 22. A narrow heap buffer grown for
    // 100 characters gets 101 + 8 = 109 bytes, so the next eight single appends need no
    // allocation.
    const int64_t need = (int64_t(n) + 1) << m_wide;
    const int64_t slack = m_wide ? kSlack16 : kSlack8;
    if (!usesHeap()) {
        if (need > kInlineBytes) {
            const int32_t bytes = checkedBytes(need + slack);
            uint8_t* buffer = allocBytes(bytes);
            if (keep)
                std::memcpy(buffer, m_inline, size_t(m_length + 1) << m_wide);
            m_data = buffer;
            m_capacity = bytes;
        }
    } else if (need > m_capacity) {
        replaceHeapBuffer(checkedBytes(need + slack), keep);
    } else if (m_capacity >= 2 * need) {
        // Shrinks without slack once the buffer is at least twice the need: 109 bytes cut to 53
        // characters become 54. The text stays on the heap even when it would fit inline.
        replaceHeapBuffer(int32_t(need), keep);
    }
    // When the string grows, the units between the old and the new length are not initialized; the
    // caller must fill them.
    m_length = n;
    if (m_wide)
        wchars()[n] = 0;
    else
        m_data[n] = 0;
}

void CString::widen()
{
    if (m_wide)
        return;
    const int32_t n = m_length;
    const int32_t need = checkedBytes((int64_t(n) + 1) * 2);
    const uint8_t* source = m_data;
    uint8_t* target = m_data;
    if (!usesHeap()) {
        if (need > kInlineBytes) {
            target = allocBytes(need);
            m_capacity = need;
        }
    } else if (m_capacity < need) {
        // The old buffer is freed in here, so source has to be read again from m_data.
        replaceHeapBuffer(need, true);
        source = target = m_data;
    }
    // From the terminator backwards, so that source and target may overlap.
    char16_t* units = reinterpret_cast<char16_t*>(target);
    // Unit i fills bytes 2i and 2i + 1; going upwards, writing unit 0 would already destroy
    // character 1.
    for (int32_t i = n; i >= 0; --i)
        units[i] = source[i];
    m_data = target;
    m_wide = 1;
}

void CString::narrow()
{
    if (!m_wide)
        return;
    const char16_t* units = wchars();
    // Going upwards is right here: byte i is written at or below the unit just read. The
    // terminator is converted as well.
    for (int32_t i = 0; i <= m_length; ++i)
        m_data[i] = uint8_t(units[i]);
    m_wide = 0;
}

// --- assignment and concatenation ---------------------------------------

void CString::assign(const CString& other)
{
    if (&other == this)
        return;
    const int32_t n = other.m_length;
    // Emptied first so that the width switch converts only the terminator. If a later allocation
    // throws, the string is left empty.
    resize(0, false);
    if (other.m_wide)
        widen();
    else
        narrow();
    resize(n, false);
    std::memcpy(m_data, other.m_data, size_t(n) << m_wide);
}

void CString::reserveBytes(int32_t bytes)
{
    // Counts bytes, not characters, and only grows. The reserve lasts until a resize finds the
    // heap buffer at least twice as large as needed and shrinks it.
    if (bytes <= (usesHeap() ? m_capacity : kInlineBytes))
        return;
    if (usesHeap()) {
        replaceHeapBuffer(bytes, true);
        return;
    }
    uint8_t* buffer = allocBytes(bytes);
    std::memcpy(buffer, m_inline, size_t(m_length + 1) << m_wide);
    m_data = buffer;
    m_capacity = bytes;
}

bool CString::assignInPlace(const CString& other) noexcept
{
    if (&other == this)
        return true;
    // Measured in the other string's width, which this string takes over. When it does not fit,
    // the string is left untouched; nothing here allocates.
    const int64_t need = (int64_t(other.m_length) + 1) << other.m_wide;
    if (need > (usesHeap() ? m_capacity : kInlineBytes))
        return false;
    std::memcpy(m_data, other.m_data, size_t(need));
    m_length = other.m_length;
    m_wide = other.m_wide;
    return true;
}

void CString::assignCStr(const char* text)
{
    // Text inside this string's own buffer, such as its own tail, would be overwritten or freed by
    // the resize below, so it is copied out first.
    if (pointsIntoBuffer(text)) {
        const CString copy(text);
        assign(copy);
        return;
    }
    // Null counts as empty text. The length is checked before anything changes, and each byte
    // becomes one unit without UTF-8 decoding.
    const int32_t n = text ? checkedLength(std::strlen(text), false) : 0;
    resize(0, false);
    narrow();
    resize(n, false);
    if (n)
        std::memcpy(m_data, text, size_t(n));
}

void CString::append(const CString& other)
{
    // Read before resizing, so that appending the string to itself works.
    const int32_t added = other.m_length;
    if (other.m_wide)
        widen();
    const int32_t start = m_length;
    // The sum is formed in 64 bits so it cannot wrap. When a string is appended to itself,
    // other.m_data is read after this call and so points to the new buffer.
    resize(checkedLength(uint64_t(start) + uint64_t(added), m_wide), true);
    if (!m_wide) {
        std::memcpy(m_data + start, other.m_data, size_t(added));
    } else if (other.m_wide) {
        std::memcpy(wchars() + start, other.m_data, size_t(added) * 2);
    } else {
        char16_t* target = wchars() + start;
        for (int32_t i = 0; i < added; ++i)
            target[i] = other.m_data[i];
    }
}

void CString::appendUnit(uint16_t unit)
{
    if (unit > 255 && !m_wide)
        widen();
    const int32_t at = m_length;
    resize(checkedLength(uint64_t(at) + 1, m_wide), true);
    if (m_wide)
        wchars()[at] = unit;
    else
        m_data[at] = uint8_t(unit);
}

// --- comparison and search ----------------------------------------------

int32_t CString::compare(const CString& a, const CString& b) noexcept
{
    if (a.m_wide)
        return b.m_wide ? compareUnits(a.wchars(), b.wchars()) : compareUnits(a.wchars(), b.m_data);
    return b.m_wide ? compareUnits(a.m_data, b.wchars()) : compareUnits(a.m_data, b.m_data);
}

bool CString::equals(const char* text) const noexcept
{
    // Null compares like an empty string.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text ? text : "");
    return m_wide ? compareUnits(wchars(), bytes) == 0 : compareUnits(m_data, bytes) == 0;
}

int32_t CString::find(int32_t ch, int32_t start) const noexcept
{
    if (start < 0)
        start = 0;
    // Also protects findUnit, which would otherwise start reading past the terminator.
    if (start >= m_length)
        return -1;
    const uint32_t unit = uint8_t(ch);
    return m_wide ? findUnit(wchars(), start, unit) : findUnit(m_data, start, unit);
}

// --- parts --------------------------------------------------------------

CString CString::mid(int32_t index, int32_t count) const
{
    // A negative index moves to 0 without shortening count, so mid(-2, 3) gives the first three
    // characters.
    if (index < 0)
        index = 0;
    // A count of -1 means the rest. On six characters, mid(4, 10) is cut to 2, and an index past
    // the end makes count negative, which yields an empty string.
    if (count == -1 || int64_t(index) + count > m_length)
        count = m_length - index;
    if (count <= 0)
        return CString();
    CString part;
    part.m_wide = m_wide;
    part.resize(count, false);
    std::memcpy(part.m_data, m_data + (size_t(index) << m_wide), size_t(count) << m_wide);
    return part;
}

CString CString::trim() const
{
    int32_t first = 0;
    int32_t end = m_length;
    while (first < end && isBlank(at(first)))
        ++first;
    // Because end stops at first, blank text gives a count of 0 and not the -1 that mid takes as
    // the rest.
    while (end > first && isBlank(at(end - 1)))
        --end;
    return mid(first, end - first);
}

// Hands each part to the sink as a new CString and keeps no pointer to it. With skipEmpty off,
// "a,,b" gives "a", "" and "b", and "a," gives "a" and ""; an empty string gives no parts in
// either mode.
void CString::splitParts(char16_t separator, bool skipEmpty, PartSink sink, void* context) const
{
    int32_t p = 0;
    for (;;) {
        int32_t q = p;
        while (q < m_length && at(q) != separator)
            ++q;
        if (q == m_length) {
            if (p < m_length)
                sink(context, new CString(mid(p)));
            else if (!skipEmpty && m_length > 0)
                sink(context, new CString());
            return;
        }
        if (q > p)
            sink(context, new CString(mid(p, q - p)));
        else if (!skipEmpty)
            sink(context, new CString());
        p = q + 1;
    }
}

// --- numbers ------------------------------------------------------------

int32_t CString::toInt(int32_t defaultValue, bool* ok) const noexcept
{
    // The whole text must be a number: blanks are not skipped, so " 12" gives the default.
    int32_t value = 0;
    const bool parsed = m_wide ? parseUnits(wchars(), value) : parseUnits(m_data, value);
    if (ok)
        *ok = parsed;
    return parsed ? value : defaultValue;
}

int32_t parseIntegerA(const char* text, bool* ok) noexcept
{
    return parseRaw(reinterpret_cast<const uint8_t*>(text), ok);
}

int32_t parseIntegerW(const char16_t* text, bool* ok) noexcept
{
    return parseRaw(text, ok);
}

CString CString::fromInt(int32_t value, int32_t minDigits, int32_t radix)
{
    if (radix < 2 || radix > 36)
        radix = 10; // any other radix has no digits (and 0 would divide by zero)
    // Radix 2 needs the most room, 32 digits for a 32-bit value.
    char reversed[32];
    int32_t n = 0;
    // Negating as unsigned also works for -2147483648.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    do {
        const uint32_t digit = magnitude % uint32_t(radix);
        reversed[n++] = char(digit < 10 ? '0' + digit : 'A' + (digit - 10));
        magnitude /= uint32_t(radix);
    } while (magnitude);
    // minDigits does not count the sign, so -5 with three digits gives "-005".
    const int32_t digits = minDigits > n ? minDigits : n;
    const bool negative = value < 0;
    CString text;
    text.resize(checkedLength(uint64_t(digits) + negative, false), false);
    char* out = text.chars();
    if (negative)
        *out++ = '-';
    for (int32_t i = n; i < digits; ++i)
        *out++ = '0';
    while (n)
        *out++ = reversed[--n];
    return text;
}

CString CString::fromDouble(double value, int32_t decimals)
{
    static constexpr double kPow10[21] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                                          1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
    if (decimals < 0)
        decimals = 0;
    if (decimals > 20)
        decimals = 20;
    // The value is scaled to a whole number and the point is put back in later: 3.14159 with two
    // decimals becomes 314 and then "3.14".
    if (decimals > 0)
        value *= kPow10[decimals];
    // The cap applies after scaling, so more decimals leave less range: with 18 decimals, values
    // are capped from about 9.22 upwards.
    const int64_t whole = saturateToInt64(roundHalfAway(value));
    const uint64_t magnitude = whole < 0 ? 0u - uint64_t(whole) : uint64_t(whole);

    // Digits padded with zeros so that the integer part has at least one.
    char digits[48];
    // Written from the middle so that zeros fit in front. With two decimals, 0.05 gives the single
    // digit 5, is padded to "005" and prints as "0.05".
    const int written = writeDecimalDigits(magnitude, digits + 24);
    const int count = written > decimals ? written : decimals + 1;
    char* first = digits + 24 + written - count;
    std::memset(first, '0', size_t(count - written));

    // The sign comes from the rounded number, so -0.001 with two decimals prints "0.00" without a
    // minus.
    const int32_t length = (whole < 0) + count + (decimals > 0);
    CString text;
    text.resize(length, false);
    char* out = text.chars();
    if (whole < 0)
        *out++ = '-';
    const int integerDigits = count - decimals;
    std::memcpy(out, first, size_t(integerDigits));
    out += integerDigits;
    if (decimals > 0) {
        *out++ = '.';
        std::memcpy(out, first + integerDigits, size_t(decimals));
    }
    return text;
}

// --- formatting and matching --------------------------------------------

CString CString::format(const CString* const* args, int32_t argCount) const
{
    if (!args || argCount < 0)
        argCount = 0;
    CString result;
    for (int32_t i = 0; i < m_length; ++i) {
        const uint16_t unit = at(i);
        if (unit != '%') {
            result.appendUnit(unit);
            continue;
        }
        // A lone percent sign at the end is dropped.
        if (i + 1 >= m_length)
            break;
        const uint16_t next = at(++i);
        if (next == '%') {
            result.appendUnit('%');
        } else if (next >= '1' && next <= '9') {
            // Only one digit is read, so "%12" is argument 1 followed by "2". A missing or null
            // argument inserts nothing, and inserted text is not scanned again for placeholders.
            const int32_t number = next - '0';
            if (number <= argCount && args[number - 1])
                result.append(*args[number - 1]);
        }
    }
    return result;
}

bool CString::matchWildcard(const CString& pattern, int32_t textIndex, int32_t patternIndex) const noexcept
{
    // Greedy with one backtracking point, the last '*': a later '*' can only
    // make an earlier one's choice irrelevant, so this finds every match the
    // full recursive search finds, without its exponential worst case.
    const int32_t textEnd = m_length;
    const int32_t patternEnd = pattern.m_length;
    int32_t t = textIndex < 0 ? 0 : (textIndex > textEnd ? textEnd : textIndex);
    int32_t p = patternIndex < 0 ? 0 : (patternIndex > patternEnd ? patternEnd : patternIndex);
    int32_t starPattern = -1;
    int32_t starText = 0;
    for (;;) {
        if (p < patternEnd && pattern.at(p) == '*') {
            while (p < patternEnd && pattern.at(p) == '*')
                ++p;
            // A trailing star matches whatever text is left, even none.
            if (p == patternEnd)
                return true;
            // Remembers where to resume: the pattern just after the star, and the text with the
            // star matching nothing yet.
            starPattern = p;
            starText = t;
            continue;
        }
        // Trailing stars were consumed above, so any pattern left here still needs a character.
        if (t == textEnd)
            return p == patternEnd;
        if (p < patternEnd && (pattern.at(p) == '?' || pattern.at(p) == at(t))) {
            ++p;
            ++t;
            continue;
        }
        if (starPattern < 0)
            return false;
        // Lets the last star swallow one more character and tries again. For "aab" against "*ab",
        // the try at text 0 fails on the second 'a', and the one at text 1 matches.
        p = starPattern;
        t = ++starText;
    }
}

// --- UTF-8 --------------------------------------------------------------

void CString::assignUtf8(const char* utf8)
{
    resize(0, false);
    narrow();
    const auto* s = reinterpret_cast<const uint8_t*>(utf8 ? utf8 : "");
    int32_t count = 0;
    for (;;) {
        const uint32_t lead = *s;
        if (lead == 0)
            break;
        ++s;
        uint32_t value;
        int extra;
        if (lead < 0x80) {
            value = lead;
            extra = 0;
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            value = lead & 0x1F;
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            value = lead & 0x0F;
            extra = 2;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            value = lead & 0x07;
            extra = 3;
        } else {
            continue; // stray continuation byte or no lead byte at all
        }
        bool cut = false;
        for (int k = 0; k < extra; ++k) {
            if (*s == 0) {
                cut = true; // the terminator ends the text inside the sequence
                break;
            }
            // Each further byte adds six bits: 0xC3 0xA9 gives 233 and stays narrow, while 0xE2
            // 0x82 0xAC gives 0x20AC and widens the string.
            value = value << 6 | (*s++ & 0x3Fu);
        }
        // The text decoded so far is kept; an incomplete last sequence adds nothing.
        if (cut || value == 0)
            break;
        // The length runs ahead of count in steps of 32 to save resizing for each character; the
        // final resize trims it to what was written.
        if (count == m_length)
            resize(checkedLength(uint64_t(m_length) + 32, m_wide), true);
        if (value > 255 && !m_wide)
            widen();
        if (m_wide)
            wchars()[count] = char16_t(value & 0xFFFF);
        else
            m_data[count] = uint8_t(value);
        ++count;
    }
    resize(count, true);
}

// --- clipboard ----------------------------------------------------------

void CString::copyToClipboard() const
{
    if (m_wide) {
        CClipboard::setText(wchars(), uint32_t(m_length));
        return;
    }
    // The clipboard call takes 16-bit units, so a copy is widened and this string keeps its width.
    CString units(*this);
    units.widen();
    CClipboard::setText(units.wchars(), uint32_t(units.m_length));
}

void CString::pasteFromClipboard()
{
    // Emptied before the clipboard is read, so a failed paste leaves an empty string.
    assign(g_emptyString);
    std::u16string text;
    // A text longer than any string can hold is left on the clipboard.
    if (!CClipboard::getText(text) || !lengthFits(text.size(), true))
        return;
    // Widened while empty, so only the terminator is converted. The pasted text stays 16-bit even
    // if narrow units could hold it.
    widen();
    resize(int32_t(text.size()), false);
    if (!text.empty())
        std::memcpy(m_data, text.data(), text.size() * 2);
}

// --- GUID ---------------------------------------------------------------

bool CString::parseGuid(uint8_t (&guid)[16]) const noexcept
{
    // Character positions of the 32 digits and the byte each pair fills: the
    // first three groups are little-endian numbers, the rest bytes in order.
    static constexpr uint8_t kPositions[32] = {0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 14, 15, 16, 17,
                                               19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
    static constexpr uint8_t kBytes[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    // Cleared first because the digits are merged in with OR.
    std::memset(guid, 0, sizeof(guid));
    if (m_length < 36)
        return false;
    for (int i = 0; i < 32; ++i) {
        const int digit = digitValue(at(kPositions[i]));
        if (digit < 0)
            return false;
        // The first digit of a pair is the high half. A text starting "12345678" stores 0x12 in
        // byte 3 and 0x78 in byte 0.
        guid[kBytes[i / 2]] |= uint8_t((i & 1) ? digit : digit << 4);
    }
    return true;
}

} // namespace zyn
