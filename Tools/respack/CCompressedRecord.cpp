/*
 * Packs content into a tagged, zlib-compressed record. The size field is built first because it is
 * used twice, as the input of the checksum and as part of the record.
 */
#include "CCompressedRecord.h"

#include "../common/CByteBuffer.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace zyn {

std::string CCompressedRecord::build(std::string_view tag, std::string_view content)
{
    if (tag.size() != 4)
        throw std::runtime_error("a record tag has four letters");
    // Readers take the size as a signed 32-bit count.
    if (content.size() > INT32_MAX)
        throw std::runtime_error("content larger than 2 GiB cannot form a record");

    CByteBuffer sizeField;
    sizeField.appendU32(static_cast<uint32_t>(content.size()));
    const std::string& sizeBytes = sizeField.bytes();
    // The inner call returns Adler-32's starting value, 1. The sum covers the four size bytes and
    // not the content.
    const uLong check = adler32(adler32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(sizeBytes.data()), 4);

    // Worst-case room for the stream. compress2 then overwrites this variable with the real
    // length, which is why the append below uses it and not the vector's size.
    uLongf compressedSize = compressBound(static_cast<uLong>(content.size()));
    std::vector<Bytef> compressed(compressedSize);
    const int result = compress2(compressed.data(), &compressedSize, reinterpret_cast<const Bytef*>(content.data()),
                                 static_cast<uLong>(content.size()), Z_DEFAULT_COMPRESSION);
    if (result != Z_OK)
        throw std::runtime_error("zlib compress2 failed with " + std::to_string(result));

    CByteBuffer record;
    record.appendBytes(tag);
    record.appendBytes(sizeBytes);
    record.appendU32(static_cast<uint32_t>(check));
    record.appendBytes(std::string_view(reinterpret_cast<const char*>(compressed.data()), compressedSize));
    return record.bytes();
}

} // namespace zyn
