#pragma once

#include <cstdint>

namespace zyn {

// The one text type of the framework. Each instance holds either 8-bit
// characters (code points 0-255) or 16-bit UTF-16 code units, chosen by its
// wide flag; every operation accepts either width on either side. Short texts
// live in the inline buffer, longer ones in a heap buffer that grows with a
// little slack and shrinks when it is far too large. Strings are never shared:
// every copy owns its characters. A string has no lock; its owner guards it.
//
// A length that no 32-bit buffer size can express is treated like exhausted
// memory: std::bad_alloc is thrown, as the global operator new would.
class CString
{
public:
    // Bytes of the inline buffer that may hold text and terminator.
    static constexpr int32_t kInlineBytes = 36;

    constexpr CString() noexcept : m_inline{}, m_data(m_inline), m_capacity(0), m_length(0), m_wide(0) {}
    // 8-bit copy of the bytes up to the terminator; a null pointer gives the empty string.
    CString(const char* text);
    CString(const CString& other);
    CString(CString&& other) noexcept;
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* text);

    static CString fromCStr(const char* text) { return CString(text); }
    // The process-wide empty 8-bit string, ready before any dynamic
    // initialisation runs and never changed.
    static const CString& emptyString() noexcept;

    int32_t length() const noexcept { return m_length; }
    bool isEmpty() const noexcept { return m_length == 0; }
    bool isWide() const noexcept { return m_wide != 0; }
    bool usesHeap() const noexcept { return m_data != m_inline; }
    // Size in bytes of the heap buffer; 0 while the text is inline.
    int32_t capacity() const noexcept { return usesHeap() ? m_capacity : 0; }

    // The characters in the current width, followed by a zero character.
    const char* chars() const noexcept { return reinterpret_cast<const char*>(m_data); }
    char* chars() noexcept { return reinterpret_cast<char*>(m_data); }
    const char16_t* wchars() const noexcept { return reinterpret_cast<const char16_t*>(m_data); }
    char16_t* wchars() noexcept { return reinterpret_cast<char16_t*>(m_data); }
    // The code unit at an index in either width; 0 outside the text.
    uint16_t at(int32_t index) const noexcept;

    // Sets the length to n characters and writes the terminator. With keep the
    // first characters survive; without it the content is undefined until
    // written. Negative lengths count as 0.
    void resize(int32_t n, bool keep);
    // In-place conversions between the two widths.
    void widen();
    void narrow();

    void assign(const CString& other);
    // Room for a text of `bytes` bytes with its terminator, the text kept;
    // an in-place assignment fills it later without taking memory.
    void reserveBytes(int32_t bytes);
    // The other's text, in its width, copied into the buffer held now; false,
    // with nothing changed, when it does not fit. Never takes or frees memory
    // (assign may do both, also for a text of the same length).
    bool assignInPlace(const CString& other) noexcept;
    void assignCStr(const char* text);
    // Appends the other's characters (the string itself included), widening
    // this string first when the other is 16-bit.
    void append(const CString& other);

    // -1, 0 or 1 by unsigned code units, the same whatever the widths.
    static int32_t compare(const CString& a, const CString& b) noexcept;
    bool equals(const char* text) const noexcept;
    friend bool operator==(const CString& a, const CString& b) noexcept { return compare(a, b) == 0; }
    friend bool operator==(const CString& a, const char* b) noexcept { return a.equals(b); }

    // Index of the first character equal to the low byte of ch at or after
    // start, -1 when there is none.
    int32_t find(int32_t ch, int32_t start = 0) const noexcept;
    // count characters from index (-1: to the end), in this string's width.
    CString mid(int32_t index, int32_t count = -1) const;
    // Without leading and trailing tabs, line feeds, carriage returns and blanks.
    CString trim() const;

    // Fills an owning array of strings (any type with clear() and add(CString*)
    // that takes ownership) with the parts between separators; with skipEmpty
    // no part is empty.
    template <class TPtrArray>
    void split(TPtrArray& parts, char16_t separator, bool skipEmpty) const
    {
        parts.clear();
        splitParts(separator, skipEmpty, [](void* context, CString* part) { static_cast<TPtrArray*>(context)->add(part); }, &parts);
    }

    // The text as an integer: optional '-', then decimal digits, or hexadecimal
    // digits after "0x", "0X", "#" or "$". Decimal values saturate at the
    // 32-bit signed limits; hexadecimal digits give the 32-bit pattern (so
    // "#FFFFFFFF" is -1) and saturate at 0xFFFFFFFF. Text that is no number
    // gives the default and clears ok.
    int32_t toInt(int32_t defaultValue, bool* ok = nullptr) const noexcept;
    static CString fromInt(int32_t value, int32_t minDigits = 0, int32_t radix = 10);
    // Fixed-decimal text with 0 to 20 decimals, rounded halves away from zero.
    static CString fromDouble(double value, int32_t decimals);

    // This text with "%1" ... "%9" replaced by the arguments of those numbers
    // (nothing when there are fewer arguments) and "%%" by '%'.
    CString format(const CString* const* args, int32_t argCount) const;

    // '*' matches any run of characters, '?' any one character.
    bool matchWildcard(const CString& pattern, int32_t textIndex = 0, int32_t patternIndex = 0) const noexcept;

    // Replaces the text with the characters decoded from zero-terminated UTF-8;
    // 8-bit unless a code point above 255 occurs.
    void assignUtf8(const char* utf8);

    void copyToClipboard() const;
    void pasteFromClipboard();

    // Reads "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" into the 16 bytes of the
    // Windows GUID layout; false (bytes read so far kept) on a short text or a
    // character that is not a hexadecimal digit.
    bool parseGuid(uint8_t (&guid)[16]) const noexcept;
    bool createPath() const; // creates every missing folder of this path (CStringPath.cpp)

private:
    using PartSink = void (*)(void* context, CString* part);
    void splitParts(char16_t separator, bool skipEmpty, PartSink sink, void* context) const;
    void appendUnit(uint16_t unit);
    void replaceHeapBuffer(int32_t bytes, bool keep);
    void takeHeapBuffer(CString& other) noexcept;
    bool pointsIntoBuffer(const void* p) const noexcept;

    alignas(8) uint8_t m_inline[40];
    uint8_t* m_data;
    int32_t m_capacity; // bytes of the heap buffer; unused while inline
    int32_t m_length;   // characters, terminator not counted
    uint8_t m_wide;
};

// The integer grammar of CString::toInt on raw zero-terminated characters;
// 0 and ok cleared when the text is no number (or a null pointer).
int32_t parseIntegerA(const char* text, bool* ok = nullptr) noexcept;
int32_t parseIntegerW(const char16_t* text, bool* ok = nullptr) noexcept;

} // namespace zyn
