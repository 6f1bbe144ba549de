/*
 * Turns raw pixels into run-length blocks and moves layers between streams and memory. A block
 * holds its row count in two bytes, a table of four-byte row offsets, then the runs. A block from
 * encode goes either to the variant table or to the kept variant, while read fills only the kept
 * one, choosing among the keys before it meets the records. A lent block stays in the stream's
 * memory, which must outlive its use.
 */
#include "Other/CImageLayer.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"
#include "Core/Rounding.h"
#include "Other/CRunLengthBlock.h"
#include "Other/CScaleChoice.h"
#include "Other/CStreamCheck.h"

#include <limits>
#include <vector>

namespace zyn {

namespace {

// A key and the least a variant record takes: seven fields, the advance and
// the block's byte count.
constexpr uint32_t kMinLayerVariantRecord = 8 + 4 + 4 + 8 + 4 * 4 + 4;

// Alpha bounds of the encoder's run kinds.
constexpr int32_t kMaxTransparentAlpha = 3;
// Opaque runs store no alpha, so a value such as 250 is dropped and the pixel counts as fully
// opaque.
constexpr int32_t kMinOpaqueAlpha = 249;

// The field order must match readVariantFields. The block is passed apart from v because a kept
// variant's bytes may be lent, leaving v.block empty.
ZYN_MUST_CHECK CError* writeVariant(COutputStream& stream, const CImageVariant& v, const uint8_t* block,
                                    int32_t blockSize)
{
    if (CError* e = stream.writeInt(uint32_t(v.width)))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.writeInt(uint32_t(v.height)))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.writeDouble(v.advance))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.writeInt(uint32_t(v.offsetX)))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.writeInt(uint32_t(v.offsetY)))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.writeInt(uint32_t(v.storedWidth)))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.writeInt(uint32_t(v.storedHeight)))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.writeInt(uint32_t(blockSize)))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.write(block, blockSize))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

// Reads the seven fields of a variant record that precede its block.
ZYN_MUST_CHECK CError* readVariantFields(CInputStream& stream, CImageVariant& v)
{
    if (CError* e = stream.readInt(v.width))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.readInt(v.height))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.readDouble(v.advance))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.readInt(v.offsetX))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.readInt(v.offsetY))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.readInt(v.storedWidth))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.readInt(v.storedHeight))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

// Collects one row's runs: pixels of one kind are staged until the kind
// changes, the run is full or the row ends.
class CRunWriter
{
public:
    CRunWriter(std::vector<uint8_t>& out, int32_t bytesPerPixel) : m_out(out), m_bytesPerPixel(bytesPerPixel) {}

    void beginRow()
    {
        m_kind = CRunLengthBlock::kTransparent;
        m_length = 0;
        m_staged.clear();
    }

    // The staged bytes depend on the format. With 4 bytes per pixel a blended pixel stages four
    // and an opaque one three; with 2 it is two and one; with 1 it is the alpha alone and nothing.
    void add(int32_t kind, const uint8_t* b, uint8_t alpha)
    {
        // A full run is closed even if the kind stays the same, so a long stretch becomes several
        // runs.
        if (kind != m_kind || m_length == CRunLengthBlock::kMaxRunLength) {
            flush();
            m_kind = kind;
        }
        if (kind == CRunLengthBlock::kBlended) {
            if (m_bytesPerPixel == 2)
                m_staged.push_back(b[0]);
            else if (m_bytesPerPixel == 4)
                m_staged.insert(m_staged.end(), {b[0], b[1], b[2]});
            m_staged.push_back(alpha);
        } else if (kind == CRunLengthBlock::kOpaque) {
            if (m_bytesPerPixel == 2)
                m_staged.push_back(b[0]);
            else if (m_bytesPerPixel == 4)
                m_staged.insert(m_staged.end(), {b[0], b[1], b[2]});
        }
        ++m_length;
    }

    void flush()
    {
        // Rows start with an empty transparent run, which is never written.
        if (m_kind == CRunLengthBlock::kTransparent && m_length == 0)
            return;
        // The kind sits below bit 2, bit 2 announces a second byte, and bits 3 to 7 hold the low
        // five bits of the length. Length 20 fits in one byte as 160 plus the kind. Length 40
        // gives 64 plus the flag and kind, then a second byte of 1: 8 + 1 x 32 = 40.
        const uint32_t k = uint32_t(m_length);
        if (k < 32) {
            m_out.push_back(uint8_t(uint32_t(m_kind) | k << 3));
        } else {
            m_out.push_back(uint8_t((uint32_t(m_kind) | 4 | k << 3) & 255));
            m_out.push_back(uint8_t(k >> 5));
        }
        m_out.insert(m_out.end(), m_staged.begin(), m_staged.end());
        m_staged.clear();
        m_length = 0;
    }

private:
    std::vector<uint8_t>& m_out;
    int32_t m_bytesPerPixel;
    int32_t m_kind = CRunLengthBlock::kTransparent;
    int32_t m_length = 0;
    std::vector<uint8_t> m_staged;
};

} // namespace

// The lent pointer must go as well, since block() prefers it to the owned block.
void CImageLayer::clear()
{
    m_kept = CImageVariant();
    m_hasKept = false;
    m_keptKey = 0.0;
    m_lent = nullptr;
    m_lentSize = 0;
}

CError* CImageLayer::read(CInputStream& stream, double scale)
{
    clear();
    uint32_t variantCount = 0;
    if (CError* e = stream.readInt(m_colorIndex))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.readInt(m_bytesPerPixel))
        return CError::add(e, ZYN_HERE);
    // These are the three formats encode can produce; any other value ends the read.
    if (m_bytesPerPixel != 1 && m_bytesPerPixel != 2 && m_bytesPerPixel != 4)
        return CError::add(nullptr, ZYN_HERE, CString(), "@zynstr_CImageLayer_read_BytesPerPixel Invalid bytes per pixel %1.",
                           CString::fromInt(m_bytesPerPixel));
    if (CError* e = stream.readInt(variantCount))
        return CError::add(e, ZYN_HERE);
    if (CError* e = CStreamCheck::checkCount(stream, variantCount, kMinLayerVariantRecord, CStreamCheck::kNoCap,
                                             "variant count"))
        return CError::add(e, ZYN_HERE);

    // All keys precede the records, so the choice is final before the first record is read.
    CScaleChoice choice(scale);
    for (uint32_t i = 0; i < variantCount; ++i) {
        double key = 0.0;
        if (CError* e = stream.readDouble(key))
            return CError::add(e, ZYN_HERE);
        choice.offer(int32_t(i), key);
    }

    for (uint32_t i = 0; i < variantCount; ++i) {
        // A record that was not chosen must still be walked through, as the next one starts right
        // after its block.
        if (int32_t(i) != choice.index()) {
            CImageVariant skipped;
            if (CError* e = readVariantFields(stream, skipped))
                return CError::add(e, ZYN_HERE);
            if (CError* e = CStreamCheck::skipBlock(stream))
                return CError::add(e, ZYN_HERE);
            continue;
        }
        if (CError* e = readVariantFields(stream, m_kept))
            return CError::add(e, ZYN_HERE);
        bool lent = false;
        if (CError* e = CStreamCheck::lendBlock(stream, m_lent, m_lentSize, lent)) {
            clear();
            return CError::add(e, ZYN_HERE);
        }
        // Only a block that was not lent is copied, so block() finds the bytes in one place or the
        // other.
        if (!lent) {
            if (CError* e = stream.readBlock(m_kept.block)) {
                clear();
                return CError::add(e, ZYN_HERE);
            }
        }
        // Checked against the stored size, not the nominal width and height, because the block
        // holds only the stored pixels. The variant counts as kept only once this has passed.
        if (CError* e = CRunLengthBlock::validate(block(), blockSize(), m_bytesPerPixel, m_kept.storedWidth,
                                                  m_kept.storedHeight)) {
            clear();
            return CError::add(e, ZYN_HERE);
        }
        m_hasKept = true;
        m_keptKey = choice.key();
    }
    // This also replaces a position set earlier through setFillRampPos.
    m_fillRampPos = m_hasKept ? CRunLengthBlock::probeFillRampPos(block(), blockSize()) : kDefaultFillRampPos;
    return nullptr;
}

CError* CImageLayer::write(COutputStream& stream) const
{
    if (CError* e = stream.writeInt(uint32_t(m_colorIndex)))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.writeInt(uint32_t(m_bytesPerPixel)))
        return CError::add(e, ZYN_HERE);
    // A filled table takes precedence, and the kept variant is then not written. With neither, the
    // count is 0 and nothing follows it.
    const bool keptOnly = m_variants.isEmpty() && m_hasKept;
    const uint32_t count = keptOnly ? 1 : uint32_t(m_variants.count());
    if (CError* e = stream.writeInt(count))
        return CError::add(e, ZYN_HERE);
    if (keptOnly) {
        if (CError* e = stream.writeDouble(m_keptKey))
            return CError::add(e, ZYN_HERE);
        if (CError* e = writeVariant(stream, m_kept, block(), blockSize()))
            return CError::add(e, ZYN_HERE);
        return nullptr;
    }
    // The keys go out first because read chooses from them before it reaches the blocks. Both
    // loops walk the table in the same order, which pairs each key with its record.
    for (auto* node = m_variants.begin(); node; node = m_variants.next(node)) {
        if (CError* e = stream.writeDouble(node->key))
            return CError::add(e, ZYN_HERE);
    }
    for (auto* node = m_variants.begin(); node; node = m_variants.next(node)) {
        const CImageVariant& v = node->value;
        if (CError* e = writeVariant(stream, v, v.block.data(), v.block.size()))
            return CError::add(e, ZYN_HERE);
    }
    return nullptr;
}

// The block is built in a local vector and the layer changes only after the last check, so an
// error return leaves it as it was. The colour index and pixel format belong to the whole layer
// and are written once, so all variants of a layer must share them.
CError* CImageLayer::encode(double scaleKey, int32_t colorIndex, const uint8_t* source, int32_t sourceWidth,
                            int32_t rows, int32_t sourceBitsPerPixel, int32_t offsetX, int32_t offsetY,
                            int32_t extraWidth, int32_t extraHeight, double advance, int32_t bytesPerPixel,
                            bool storeAsVariant)
{
    const bool bitsValid = sourceBitsPerPixel == 8 || sourceBitsPerPixel == 16 || sourceBitsPerPixel == 24
                           || sourceBitsPerPixel == 32;
    if (bytesPerPixel != 1 && bytesPerPixel != 2 && bytesPerPixel != 4)
        return CError::add(nullptr, ZYN_HERE, CString(), "@zynstr_CImageLayer_encode_BytesPerPixel Invalid bytes per pixel %1.",
                           CString::fromInt(bytesPerPixel));
    if (!bitsValid || (bytesPerPixel == 4 && sourceBitsPerPixel < 24))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CImageLayer_encode_SourceBits %1 source bits per pixel cannot give %2 bytes per pixel.",
                           CString::fromInt(sourceBitsPerPixel), CString::fromInt(bytesPerPixel));
    // The row count must fit the block's two-byte field. A null source is accepted only when there
    // are no pixels to read.
    if (sourceWidth < 0 || sourceWidth > CRunLengthBlock::kMaxWidth || rows < 0 || rows > 65535
        || (!source && sourceWidth > 0 && rows > 0))
        return CError::add(nullptr, ZYN_HERE, CString(), "@zynstr_CImageLayer_encode_Size Invalid source of %1 x %2 pixels.",
                           CString::fromInt(sourceWidth), CString::fromInt(rows));

    const int32_t sourceBytes = sourceBitsPerPixel / 8;
    // Reserves the row count and the offset table; runs are appended behind them. With 3 rows the
    // first run starts at byte 14.
    std::vector<uint8_t> out(size_t(2 + 4 * rows), 0);
    // Low byte first: 300 rows are stored as 44, 1.
    out[0] = uint8_t(rows & 255);
    out[1] = uint8_t(rows >> 8);
    CRunWriter writer(out, bytesPerPixel);
    for (int32_t r = 0; r < rows; ++r) {
        const size_t offset = out.size();
        bool anyDrawn = false;
        writer.beginRow();
        // Source rows are packed without padding: with 10 pixels of 3 bytes, row 2 starts at byte
        // 60.
        const uint8_t* px = source + size_t(r) * size_t(sourceWidth) * size_t(sourceBytes);
        for (int32_t c = 0; c < sourceWidth; ++c, px += sourceBytes) {
            uint8_t alpha = 255;
            int32_t kind = CRunLengthBlock::kOpaque;
            if (sourceBitsPerPixel == 32) {
                alpha = px[3];
                kind = alpha <= kMaxTransparentAlpha ? CRunLengthBlock::kTransparent
                       : alpha >= kMinOpaqueAlpha    ? CRunLengthBlock::kOpaque
                                                     : CRunLengthBlock::kBlended;
            }
            anyDrawn = anyDrawn || kind != CRunLengthBlock::kTransparent;
            writer.add(kind, px, alpha);
        }
        writer.flush();
        // Offset 0 marks a row with nothing drawn. No real row can have it, since runs start
        // behind the table, at byte 6 or later.
        const uint32_t rowOffset = anyDrawn ? uint32_t(offset) : 0;
        for (int32_t b = 0; b < 4; ++b)
            out[size_t(2 + 4 * r + b)] = uint8_t(rowOffset >> (8 * b));
    }
    if (out.size() > size_t(std::numeric_limits<int32_t>::max()))
        return CError::add(nullptr, ZYN_HERE, CString(), "@zynstr_CImageLayer_encode_TooLarge Pixel block too large.");

    CImageVariant variant;
    // The nominal size adds the extra margin to the stored pixels: 20 stored and 4 extra give a
    // width of 24.
    variant.width = sourceWidth + extraWidth;
    variant.height = rows + extraHeight;
    variant.advance = roundHalfAway(advance);
    variant.offsetX = offsetX;
    variant.offsetY = offsetY;
    variant.storedWidth = sourceWidth;
    variant.storedHeight = rows;
    variant.block.set(out.data(), int32_t(out.size()));
    m_colorIndex = colorIndex;
    m_bytesPerPixel = bytesPerPixel;
    if (storeAsVariant) {
        // Encoding again under the same key replaces that entry. The kept variant is untouched, so
        // width(), block() and the like do not show the new pixels.
        m_variants.findOrInsert(scaleKey)->value = variant;
    } else {
        m_kept = variant;
        m_hasKept = true;
        m_keptKey = scaleKey;
        // A block lent by an earlier read would otherwise hide the new one in block().
        m_lent = nullptr;
        m_lentSize = 0;
    }
    return nullptr;
}

} // namespace zyn
