/*
 * Packs raw pixels into the block that CRunLengthDecoder expands. The encoder reserves the row
 * count and offset table, then sorts each pixel into one of three kinds and hands it to a row
 * writer, which joins neighbours of one kind into runs. Offsets are filled in row by row, as each
 * start becomes known. The row writer appends to the same string, so the string's size before a
 * row is that row's offset.
 */
#include "CRunLengthEncoder.h"

#include <stdexcept>

namespace zyn {
namespace {

// The values are stored in the low two bits of a run header, so they are part of the format.
enum RunKind : uint8_t
{
    kTransparent = 0,
    kBlended = 1,
    kOpaque = 2,
};

// Overwrites bytes that must already exist, low byte first; it does not make the string longer.
void putU16(std::string& out, size_t at, uint32_t value)
{
    out[at] = static_cast<char>(value);
    out[at + 1] = static_cast<char>(value >> 8);
}

void putU32(std::string& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Collects one run at a time. Its header holds the length and comes before the pixel bytes, so
// those wait in m_staged until the run ends. Each row needs startRow(), its pixels in order, then
// endRow().
class CRowWriter
{
public:
    CRowWriter(std::string& out, uint32_t bytesPerPixel) : m_out(out), m_bytesPerPixel(bytesPerPixel) {}

    // Every row starts with a fresh transparent run.
    void startRow()
    {
        m_kind = kTransparent;
        m_length = 0;
        m_staged.clear();
        m_onlyTransparent = true;
    }

    void add(RunKind kind, const uint8_t* pixel, uint8_t alpha)
    {
        // A length has 13 bits, so 10000 opaque pixels become runs of 8191 and 1809.
        if (kind != m_kind || m_length == CRunLengthEncoder::kMaxRunLength)
        {
            flush();
            m_kind = kind;
        }
        if (kind != kTransparent)
            m_onlyTransparent = false;
        ++m_length;
        if (kind == kBlended)
        {
            if (m_bytesPerPixel >= 2)
                m_staged.push_back(static_cast<char>(pixel[0]));
            if (m_bytesPerPixel == 4)
            {
                m_staged.push_back(static_cast<char>(pixel[1]));
                m_staged.push_back(static_cast<char>(pixel[2]));
            }
            m_staged.push_back(static_cast<char>(alpha));
        }
        else if (kind == kOpaque)
        {
            if (m_bytesPerPixel >= 2)
                m_staged.push_back(static_cast<char>(pixel[0]));
            if (m_bytesPerPixel == 4)
            {
                m_staged.push_back(static_cast<char>(pixel[1]));
                m_staged.push_back(static_cast<char>(pixel[2]));
            }
        }
    }

    // Ends the row; true when one transparent run covered all of it.
    bool endRow()
    {
        flush();
        // Tells whether all pixels were transparent, even if the row was long enough to need
        // several runs.
        return m_onlyTransparent;
    }

private:
    void flush()
    {
        // Drops the empty transparent run with which a row begins when its first pixel is of
        // another kind.
        if (m_length == 0)
            return;
        // Up to 31 the length fits above the three low bits: 5 opaque pixels give 2 | 40 = 42.
        // From 32 on, bit 2 is set and a second byte takes the upper bits: 40 opaque pixels give
        // 0x46 and 0x01.
        if (m_length < 32)
            m_out.push_back(static_cast<char>(m_kind | (m_length << 3)));
        else
        {
            m_out.push_back(static_cast<char>((m_kind | 4 | (m_length << 3)) & 255));
            m_out.push_back(static_cast<char>(m_length >> 5));
        }
        m_out += m_staged;
        m_staged.clear();
        m_length = 0;
    }

    std::string& m_out;
    uint32_t m_bytesPerPixel;
    RunKind m_kind = kTransparent;
    uint32_t m_length = 0;
    std::string m_staged;
    bool m_onlyTransparent = true;
};

} // namespace

std::string CRunLengthEncoder::encode(const uint8_t* source, uint32_t sourceWidth, uint32_t rows,
                                      uint32_t sourceBitsPerPixel, uint32_t bytesPerPixel)
{
    if (bytesPerPixel != 1 && bytesPerPixel != 2 && bytesPerPixel != 4)
        throw std::invalid_argument("bytes per pixel must be 1, 2 or 4");
    if (rows > 65535)
        throw std::invalid_argument("a layer holds at most 65535 rows");
    if (rows > 0 && sourceWidth == 0)
        throw std::invalid_argument("rows of width 0");
    if (sourceBitsPerPixel < 8 || sourceBitsPerPixel % 8 != 0)
        throw std::invalid_argument("source pixels must be whole bytes");
    const size_t sourceBytes = sourceBitsPerPixel / 8;
    if (bytesPerPixel == 4 && sourceBytes < 3)
        throw std::invalid_argument("4-byte layers need source pixels of at least 3 bytes");

    // The table is filled with zeros and patched later. With 2 rows it ends at byte 10, so no row
    // can start at offset 0.
    std::string out(2 + 4 * static_cast<size_t>(rows), '\0');
    putU16(out, 0, rows);
    CRowWriter writer(out, bytesPerPixel);
    const uint8_t opaqueAlpha = 255;
    for (uint32_t row = 0; row < rows; ++row)
    {
        const size_t start = out.size();
        writer.startRow();
        for (uint32_t x = 0; x < sourceWidth; ++x)
        {
            const uint8_t* pixel = source + (static_cast<size_t>(row) * sourceWidth + x) * sourceBytes;
            if (sourceBitsPerPixel == 32)
            {
                const uint8_t alpha = pixel[3];
                // Alpha 3 becomes fully transparent and 249 fully opaque, and neither value is
                // stored; 4 to 248 are kept exactly.
                const RunKind kind = alpha <= 3 ? kTransparent : alpha >= 249 ? kOpaque : kBlended;
                writer.add(kind, pixel, alpha);
            }
            else
                writer.add(kOpaque, pixel, opaqueAlpha);
        }
        // A row that is one transparent run is marked by offset 0; its run is
        // still stored.
        const bool empty = writer.endRow();
        putU32(out, 2 + 4 * static_cast<size_t>(row), empty ? 0 : static_cast<uint32_t>(start));
    }
    return out;
}

} // namespace zyn
