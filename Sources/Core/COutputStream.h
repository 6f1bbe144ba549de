#pragma once

#include "Core/CCheckedObject.h"

#include <cstdint>

namespace zyn {

class CError;
class CMemoryBlock;
class CString;

// A sink of bytes, writing the encodings that CInputStream reads.
class COutputStream : public CCheckedObject
{
public:
    // Writes all count bytes or fails; a negative count is refused.
    virtual CError* write(const void* data, int32_t count) = 0;

    CError* writeInt(uint32_t value);
    CError* writeDouble(double value);
    // The UTF-8 byte count, then the UTF-8 bytes.
    CError* writeString(const CString& text);
    // UTF-8 up to the first zero character, without a count; with terminator
    // one zero byte follows. Surrogate halves are dropped.
    CError* writeText(const CString& text, bool terminator);
    // One compressed data record: tag, content size, the size's Adler-32,
    // then the zlib stream of the content.
    CError* writeCompressedData(const CMemoryBlock& content, uint32_t tag);
    CError* writeCompressedData(const void* content, int32_t size, uint32_t tag);
};

} // namespace zyn
