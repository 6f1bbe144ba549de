/*
 * Converts zero-terminated text between UTF-16 and UTF-8, one code point at a time; null input
 * gives an empty string.
 */
#include "Platform/Posix/CUtf8Text.h"

#include <cstdint>

namespace zyn {

namespace {

// The lead byte tells the length and each later byte carries six bits: 0x20AC becomes E2 82 AC.
void append(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool isHigh(uint32_t u) { return u >= 0xD800 && u < 0xDC00; }
bool isLow(uint32_t u) { return u >= 0xDC00 && u < 0xE000; }

} // namespace

std::string CUtf8Text::fromUtf16(const char16_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (const char16_t* p = text; *p; ++p) {
        uint32_t u = *p;
        // Reading p[1] stays inside the text: *p is not zero, so p[1] is at worst the terminator,
        // which isLow rejects.
        if (isHigh(u) && isLow(p[1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
            ++p;
        }
        append(out, u);
    }
    return out;
}

std::u16string CUtf8Text::toUtf16(const char* text)
{
    std::u16string out;
    if (!text)
        return out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned char lead = *p;
        int more;
        uint32_t cp;
        // The smallest code point that needs this length; C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        uint32_t least;
        if (lead < 0x80) {
            out += char16_t(lead);
            ++p;
            continue;
        } else if (lead >= 0xC0 && lead < 0xE0) {
            more = 1, cp = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            more = 2, cp = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            more = 3, cp = lead & 0x07, least = 0x10000;
        } else {
            out += u'\uFFFD';
            ++p;
            continue;
        }
        int taken = 1;
        // The terminator is not a continuation byte, so the loop cannot run past the end.
        for (; taken <= more && (p[taken] & 0xC0) == 0x80; ++taken)
            cp = (cp << 6) | (p[taken] & 0x3F);
        // Only the bytes taken are skipped: E2 82 41 gives one U+FFFD, and reading resumes at 41,
        // which is kept as a letter.
        if (taken <= more || cp < least || cp > 0x10FFFF) {
            out += u'\uFFFD';
            p += taken;
            continue;
        }
        p += taken;
        if (cp >= 0x10000) {
            // The reverse of the joining above: 0x1F600 leaves 0xF600, which splits into D83D and
            // DE00.
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

} // namespace zyn
