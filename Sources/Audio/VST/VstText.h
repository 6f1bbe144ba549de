#pragma once

#include <cstddef>

namespace zyn {

// Copies a text into a host's buffer of bufferSize bytes: at most
// bufferSize - 1 characters, always followed by a terminating zero. The
// source is read up to its terminator or sourceLimit bytes, whichever comes
// first, so a fixed field that a host left unterminated is never overrun.
void vstCopyText(char* target, size_t bufferSize, const char* source, size_t sourceLimit = size_t(-1));

} // namespace zyn
