#pragma once

#include <cstddef>
#include <cstdint>

namespace zyn {

// Copies a text into a host's buffer of bufferSize bytes: at most
// bufferSize - 1 characters, always followed by a terminating zero. The
// source is read up to its terminator or sourceLimit bytes, whichever comes
// first, so a fixed field that a host left unterminated is never overrun.
void vstCopyText(char* target, size_t bufferSize, const char* source, size_t sourceLimit = size_t(-1));

// Host texts are 8-bit, and hosts show them in the Western code page of
// their system (1252): Latin-1 but for 0x80 to 0x9F, where it has the
// characters Latin-1 lacks (Š, Œ, Ÿ, the euro sign, curly quotes). A
// character the page lacks reaches the host as '?', never as another
// character that happens to share its low byte (Ł as "A", Ω as "©"). The
// control characters U+0080 to U+009F, which names hold that a host set
// before host texts were read in that page, go back as their own byte.
char vstHostChar(uint32_t code);
// The character a host's byte stands for in that page; the five bytes the
// page leaves free stand for the control characters of the same code, so
// that any byte comes back to the host as it was.
uint16_t vstCharOfHostByte(unsigned char byte);

} // namespace zyn
