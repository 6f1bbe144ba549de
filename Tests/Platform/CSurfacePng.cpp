/*
 * Builds a small PNG in memory from 32-bit pixels and can write it to a file. encode reorders the
 * pixels into RGB rows, deflates them with zlib and wraps header, data and end mark as chunks. Bad
 * dimensions or a failed compression give an empty string, which write turns into false.
 */
#include "Tests/Platform/CSurfacePng.h"

#include "Platform/CBitmapSurface.h"

#include <zlib.h>

#include <fstream>

namespace zyn {

namespace {

// PNG stores integers with the highest byte first: 3 becomes 00 00 00 03.
void pngAppendU32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xFF));
}

// The length field counts the data alone, but the CRC covers type and data, so start is taken
// after the length is appended. type needs four characters.
void pngAppendChunk(std::string& out, const char* type, const std::string& data)
{
    pngAppendU32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.append(type, 4);
    out.append(data);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + start), uInt(out.size() - start));
    pngAppendU32(out, uint32_t(crc));
}

} // namespace

std::string CSurfacePng::encode(const uint8_t* pixels, int32_t width, int32_t height)
{
    if (!pixels || width <= 0 || height <= 0)
        return std::string();
    // Each row: filter type 0, then red, green, blue per pixel.
    std::string raw;
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    for (int32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        // Rows are taken as tightly packed, width * 4 bytes each, with no padding between them.
        const uint8_t* row = pixels + size_t(y) * size_t(width) * 4;
        for (int32_t x = 0; x < width; ++x) {
            raw.push_back(char(row[x * 4 + 2]));
            raw.push_back(char(row[x * 4 + 1]));
            raw.push_back(char(row[x * 4]));
        }
    }
    // Passed in as the buffer's capacity, the worst case for this input, and returned as the bytes
    // really used; the resize below cuts off the rest.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), Z_BEST_SPEED) != Z_OK)
        return std::string();
    packed.resize(packedSize);

    std::string header;
    pngAppendU32(header, uint32_t(width));
    pngAppendU32(header, uint32_t(height));
    header.append({char(8), char(2), char(0), char(0), char(0)}); // 8 bits, RGB, deflate, no filter set, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    pngAppendChunk(png, "IHDR", header);
    pngAppendChunk(png, "IDAT", packed);
    pngAppendChunk(png, "IEND", std::string());
    return png;
}

std::string CSurfacePng::encode(const CBitmapSurface& surface)
{
    return encode(surface.pixels(), surface.width(), surface.height());
}

bool CSurfacePng::write(const CBitmapSurface& surface, const std::string& path)
{
    const std::string png = encode(surface);
    if (png.empty())
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(png.data(), std::streamsize(png.size()));
    return bool(file);
}

} // namespace zyn
