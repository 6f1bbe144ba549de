#pragma once

#include "Core/CCheckedObject.h"
#include "Core/MustCheck.h"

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
    ZYN_MUST_CHECK virtual CError* write(const void* data, int32_t count) = 0;

    ZYN_MUST_CHECK CError* writeInt(uint32_t value);
    ZYN_MUST_CHECK CError* writeDouble(double value);
    // The UTF-8 byte count, then the UTF-8 bytes; from the unit at from on,
    // which writes the end of a text without copying it.
    ZYN_MUST_CHECK CError* writeString(const CString& text, int32_t from = 0);
    // UTF-8 up to the first zero character, without a count; with terminator
    // one zero byte follows. Surrogate halves are dropped.
    ZYN_MUST_CHECK CError* writeText(const CString& text, bool terminator);
    // One compressed data record: tag, content size, the size's Adler-32,
    // then the zlib stream of the content.
    ZYN_MUST_CHECK CError* writeCompressedData(const CMemoryBlock& content, uint32_t tag);
    ZYN_MUST_CHECK CError* writeCompressedData(const void* content, int32_t size, uint32_t tag);

private:
    ZYN_MUST_CHECK CError* writeUnits(const CString& text, int32_t from, bool terminator);
};

} // namespace zyn
