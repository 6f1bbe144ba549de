/*
 * Expands a run-length pixel block, which is a 16-bit row count, a table of 32-bit row offsets and
 * then the runs. The fixed parts are checked first, since reading the table relies on them. Then
 * each row is followed from its own offset until its runs fill the stored width, with a bounds
 * check before each read.
 */
#include "CRunLengthDecoder.h"

#include <stdexcept>

namespace zyn {
namespace {

// Does no bounds check of its own: the caller must know that four bytes exist at this position.
uint32_t readU32(std::string_view block, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(block[at + static_cast<size_t>(i)]);
    return value;
}

[[noreturn]] void refuse(uint32_t row, const std::string& message)
{
    throw std::runtime_error("row " + std::to_string(row) + ": " + message);
}

} // namespace

std::vector<uint8_t> CRunLengthDecoder::decode(std::string_view block, uint32_t storedWidth, uint32_t storedHeight,
                                               uint32_t bytesPerPixel)
{
    if (bytesPerPixel != 1 && bytesPerPixel != 2 && bytesPerPixel != 4)
        throw std::runtime_error("bytes per pixel " + std::to_string(bytesPerPixel) + " is not 1, 2 or 4");
    if (block.size() < 2)
        throw std::runtime_error("block shorter than its row count");
    const uint32_t rows = static_cast<unsigned char>(block[0]) | (static_cast<unsigned char>(block[1]) << 8);
    if (rows != storedHeight)
        throw std::runtime_error("block holds " + std::to_string(rows) + " rows, the layer " +
                                 std::to_string(storedHeight));
    if (block.size() < 2 + 4 * static_cast<size_t>(rows))
        throw std::runtime_error("block shorter than its row offset table");

    // Starting from zero means that skipped rows and transparent runs need no writing.
    std::vector<uint8_t> pixels(static_cast<size_t>(storedWidth) * rows * 4, 0);
    for (uint32_t row = 0; row < rows; ++row)
    {
        // Offsets count from the start of the block, so a real one lies behind the table and 0 is
        // free to mark a fully transparent row.
        size_t pos = readU32(block, 2 + 4 * static_cast<size_t>(row));
        if (pos == 0)
            continue;
        if (pos < 2 + 4 * static_cast<size_t>(rows))
            refuse(row, "offset points into the offset table");
        uint32_t x = 0;
        while (x < storedWidth)
        {
            if (pos >= block.size())
                refuse(row, "runs leave the block");
            // The low two bits are the kind, bit 2 announces a second byte, and the rest is the
            // length. Bytes 0x25 and 0x03 join to 0x325, which is kind 1 and length 100. Each
            // header uses up at least one byte, so even runs of length 0 cannot loop forever.
            uint32_t header = static_cast<unsigned char>(block[pos++]);
            if (header & 4)
            {
                if (pos >= block.size())
                    refuse(row, "run header leaves the block");
                header |= static_cast<uint32_t>(static_cast<unsigned char>(block[pos++])) << 8;
            }
            const uint32_t kind = header & 3;
            const uint32_t length = header >> 3;
            if (kind == 3)
                refuse(row, "run of kind 3");
            if (length > storedWidth - x)
                refuse(row, "runs are longer than the row");
            // Bytes per pixel in the run: none when transparent, colour and alpha when blended,
            // colour alone when opaque. An opaque run of a 1-byte layer therefore has no pixel
            // bytes.
            const size_t stride = kind == 0 ? 0 : kind == 1 ? bytesPerPixel : bytesPerPixel - 1;
            if (stride * length > block.size() - pos)
                refuse(row, "pixel bytes leave the block");
            for (uint32_t i = 0; i < length; ++i, ++x)
            {
                uint8_t* out = &pixels[(static_cast<size_t>(row) * storedWidth + x) * 4];
                const unsigned char* in = reinterpret_cast<const unsigned char*>(block.data() + pos + i * stride);
                if (kind == 0)
                    continue;
                if (bytesPerPixel == 1)
                    out[0] = out[1] = out[2] = 255;
                else if (bytesPerPixel == 2)
                    out[0] = out[1] = out[2] = in[0];
                else
                {
                    out[0] = in[0];
                    out[1] = in[1];
                    out[2] = in[2];
                }
                // Alpha is the last byte of a blended pixel.
                out[3] = kind == 1 ? in[stride - 1] : 255;
            }
            pos += stride * length;
        }
    }
    return pixels;
}

} // namespace zyn
