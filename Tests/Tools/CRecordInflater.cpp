/*
 * Unpacks one record: a four-byte tag, the content size, a checksum and a zlib stream that must
 * fill the rest of the range.
 */
#include "Tests/Tools/CRecordInflater.h"

#include "Tests/Tools/CByteCursor.h"

#include <zlib.h>

#include <stdexcept>

namespace zyn {

CRecordInflater::Record CRecordInflater::inflate(const unsigned char* data, size_t size)
{
    CByteCursor cursor(data, size);
    Record record;
    record.tag = cursor.bytes(4);
    const unsigned char* sizeBytes = data + cursor.position();
    const uint32_t contentSize = cursor.u32();
    const uint32_t check = cursor.u32();
    // The checksum covers the four size bytes alone, so a mismatch is found before the size is
    // used to allocate the content.
    if (check != adler32(adler32(0, Z_NULL, 0), sizeBytes, 4))
        throw std::runtime_error("header checksum does not match the size bytes");
    record.content.resize(contentSize);
    uLongf produced = contentSize;
    // uncompress2 takes the available length here and writes back the length it used. The cursor
    // does not move meanwhile, so remaining() still gives the full stream length for the
    // comparison below.
    uLong consumed = static_cast<uLong>(cursor.remaining());
    const int result = uncompress2(reinterpret_cast<Bytef*>(record.content.data()), &produced,
                                   data + cursor.position(), &consumed);
    if (result != Z_OK)
        throw std::runtime_error("zlib uncompress2 returned " + std::to_string(result));
    if (produced != contentSize)
        throw std::runtime_error("inflated " + std::to_string(produced) + " bytes, the header says " +
                                 std::to_string(contentSize));
    if (consumed != cursor.remaining())
        throw std::runtime_error("bytes follow the zlib stream");
    return record;
}

CRecordInflater::Record CRecordInflater::inflate(const std::string& bytes)
{
    return inflate(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

} // namespace zyn
