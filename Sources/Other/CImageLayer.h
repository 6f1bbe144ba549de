#pragma once

#include "Core/CTreeMap.h"
#include "Core/MustCheck.h"
#include "Other/CImageVariant.h"

#include <cstdint>

namespace zyn {

class CError;
class CInputStream;
class COutputStream;

// One run-length layer of an image, colourised when drawn by the colour of
// its colour index. Reading keeps only the variant nearest the scale: its
// pixel block is lent in place by a stream that lends its memory, else
// copied. The variant table is filled only by encode and read only by write.
class CImageLayer
{
public:
    static constexpr int32_t kDefaultFillRampPos = 128;

    CImageLayer() = default;
    CImageLayer(const CImageLayer&) = delete;
    CImageLayer& operator=(const CImageLayer&) = delete;

    // colorIndex, bytesPerPixel, the keys and every variant; only the one
    // nearest scale is kept, and its block must pass
    // CRunLengthBlock::validate. Sets the fill ramp position from the kept
    // block (128 without one).
    ZYN_MUST_CHECK CError* read(CInputStream& stream, double scale);
    // The variant table in ascending key order; a layer whose table is empty
    // (one that was read) writes its kept variant under its key, so that
    // writing what was read keeps the pixels.
    ZYN_MUST_CHECK CError* write(COutputStream& stream) const;
    // Drops the kept variant and its block; the table and the fill ramp
    // position stay.
    void clear();

    // Builds a block from rows x sourceWidth raw pixels of sourceBitsPerPixel
    // (8, 16, 24 or 32; bytes b0, b1, b2 and, with 32, the alpha b3), row
    // after row. Alpha 0..3 is transparent, 249..255 opaque, the rest blended;
    // without alpha every pixel is opaque. bytesPerPixel 2 stores b0 as the
    // ramp position, 4 stores b0, b1, b2 as blue, green, red (and needs 24 or
    // 32 source bits). With storeAsVariant the result goes into the variant
    // table under scaleKey, otherwise it becomes the kept variant.
    ZYN_MUST_CHECK CError* encode(double scaleKey, int32_t colorIndex, const uint8_t* source, int32_t sourceWidth,
                                  int32_t rows, int32_t sourceBitsPerPixel, int32_t offsetX, int32_t offsetY,
                                  int32_t extraWidth, int32_t extraHeight, double advance, int32_t bytesPerPixel,
                                  bool storeAsVariant);

    int32_t colorIndex() const { return m_colorIndex; }
    int32_t bytesPerPixel() const { return m_bytesPerPixel; }
    int32_t width() const { return m_kept.width; }
    int32_t height() const { return m_kept.height; }
    double advance() const { return m_kept.advance; }
    int32_t offsetX() const { return m_kept.offsetX; }
    int32_t offsetY() const { return m_kept.offsetY; }
    int32_t storedWidth() const { return m_kept.storedWidth; }
    int32_t storedHeight() const { return m_kept.storedHeight; }
    // The kept variant's scale key; hasKeptVariant is false when no key was
    // near enough (the layer then has no block and draws nothing).
    bool hasKeptVariant() const { return m_hasKept; }
    double keptKey() const { return m_keptKey; }

    // The kept block: the lent one when present, else the owned one; null
    // when there is none.
    const uint8_t* block() const { return m_lent ? m_lent : m_kept.block.data(); }
    int32_t blockSize() const { return m_lent ? m_lentSize : m_kept.block.size(); }
    bool isLent() const { return m_lent != nullptr; }
    bool ownsBlock() const { return !m_kept.block.isEmpty(); }

    int32_t fillRampPos() const { return m_fillRampPos; }
    void setFillRampPos(int32_t position) { m_fillRampPos = position; }

    const CTreeMap<double, CImageVariant>& variants() const { return m_variants; }

private:
    int32_t m_colorIndex = 0;
    int32_t m_bytesPerPixel = 0;
    CImageVariant m_kept;
    bool m_hasKept = false;
    double m_keptKey = 0.0;
    const uint8_t* m_lent = nullptr;
    int32_t m_lentSize = 0;
    int32_t m_fillRampPos = kDefaultFillRampPos;
    CTreeMap<double, CImageVariant> m_variants;
};

} // namespace zyn
