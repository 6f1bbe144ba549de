#include "Audio/VST/VstText.h"

#include <cstring>

namespace zyn {

namespace {

// The characters of bytes 0x80 to 0x9F; a free byte stands for itself.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

void vstCopyText(char* target, size_t bufferSize, const char* source, size_t sourceLimit)
{
    if (!target || bufferSize == 0)
        return;
    size_t length = 0;
    if (source) {
        const size_t limit = sourceLimit < bufferSize - 1 ? sourceLimit : bufferSize - 1;
        while (length < limit && source[length] != '\0')
            ++length;
        std::memcpy(target, source, length);
    }
    target[length] = '\0';
}

char vstHostChar(uint32_t code)
{
    // U+0080 to U+009F are the bytes a host gave an earlier version, which
    // kept each byte as the character of its number: they go back as they
    // came, so names stored then read in the host as it stored them.
    if (code <= 0xFF)
        return char(code);
    for (size_t byte = 0; byte < sizeof kHighControls / sizeof kHighControls[0]; ++byte)
        if (kHighControls[byte] == code)
            return char(0x80 + byte);
    return '?';
}

uint16_t vstCharOfHostByte(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : uint16_t(byte);
}

} // namespace zyn
