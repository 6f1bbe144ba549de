/*
 * Builds a PNG in memory: the signature, then a header chunk, one chunk with all pixel data, and
 * the end chunk. The rows are first laid out with their filter bytes, then compressed as a whole,
 * because a chunk begins with its final length.
 */
#include "CPngWriter.h"

#include <stdexcept>
#include <zlib.h>

namespace zyn {
namespace {

// PNG numbers are stored high byte first, unlike those of the graphics formats.
void appendU32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(value >> shift));
}

void appendChunk(std::string& out, const char* type, const std::string& data)
{
    appendU32(out, static_cast<uint32_t>(data.size()));
    // The checksum covers type and data but not the length, so these two are joined first.
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    appendU32(out, static_cast<uint32_t>(
                       crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

} // namespace

std::string CPngWriter::encode(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba)
{
    if (rgba.size() != size_t{width} * height * 4)
        throw std::invalid_argument("pixel count does not match the size");
    // Every row starts with filter type 0 (none).
    std::string raw;
    raw.reserve((size_t{width} * 4 + 1) * height);
    for (uint32_t y = 0; y < height; ++y)
    {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(&rgba[size_t{y} * width * 4]), size_t{width} * 4);
    }
    // Goes in as the buffer's capacity and comes back as the bytes used, hence the resize below.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        throw std::runtime_error("zlib cannot compress the picture");
    packed.resize(packedSize);

    std::string header;
    appendU32(header, width);
    appendU32(header, height);
    // The explicit length is needed because the text contains zero bytes, at which a plain literal
    // would end.
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    std::string out("\x89PNG\r\n\x1a\n", 8);
    appendChunk(out, "IHDR", header);
    appendChunk(out, "IDAT", packed);
    appendChunk(out, "IEND", "");
    return out;
}

} // namespace zyn
