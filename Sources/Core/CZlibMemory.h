#pragma once

#include <zlib.h>

namespace zyn {

// Routes a zlib stream's memory through the framework's operator new and
// operator delete.
class CZlibMemory
{
public:
    static void attach(z_stream& stream);
    // zlib's message of the stream, or the empty text when it set none.
    static const char* message(const z_stream& stream);
};

} // namespace zyn
