#pragma once

#include "Core/CMemoryBlock.h"
#include "Core/CTreeMap.h"
#include "Core/MustCheck.h"
#include "Other/CBrushVariant.h"

#include <cstdint>

namespace zyn {

class CError;
class CInputStream;
class COutputStream;

// A stroke width rendered as anti-aliased coverage stamps, one S x S stamp
// for each of the 2^b x 2^b sub-pixel positions of the stroke point (stamp
// number phaseY x 2^b + phaseX). Reading keeps only the variant nearest the
// scale; its stamps are lent in place by a stream that lends its memory,
// else copied. The variant table is for writers.
class CBrush
{
public:
    // Beyond 256 positions per axis a phase no longer shows.
    static constexpr uint32_t kMaxSubpixelBits = 8;
    static constexpr uint32_t kMaxStampSize = 65535;

    CBrush() = default;
    CBrush(const CBrush&) = delete;
    CBrush& operator=(const CBrush&) = delete;

    // width, subpixel bits (at most kMaxSubpixelBits), the keys and the
    // variants; the kept variant's stamp bytes must number exactly
    // 2^(2b) x S^2.
    ZYN_MUST_CHECK CError* read(CInputStream& stream, double scale);
    // The variant table in ascending key order; a brush whose table is empty
    // (one that was read) writes its kept variant under its key.
    ZYN_MUST_CHECK CError* write(COutputStream& stream) const;

    double width() const { return m_width; }
    uint32_t subpixelBits() const { return m_subpixelBits; }
    uint32_t stampSize() const { return m_stampSize; }
    double hotSpot() const { return m_hotSpot; }
    bool hasKeptVariant() const { return m_hasKept; }
    double keptKey() const { return m_keptKey; }
    // The kept stamps: borrowed when lent, else the owned copy; null when
    // there are none.
    const uint8_t* stamps() const { return m_borrowed ? m_borrowed : m_owned.data(); }
    int32_t stampsSize() const { return m_borrowed ? m_borrowedSize : m_owned.size(); }
    bool isLent() const { return m_borrowed != nullptr; }
    bool ownsStamps() const { return !m_owned.isEmpty(); }

    // For the tools and tests that build brushes.
    void setShape(double width, uint32_t subpixelBits);
    void setVariant(double key, uint32_t stampSize, double hotSpot, const uint8_t* stamps, int32_t length);
    const CTreeMap<double, CBrushVariant>& variants() const { return m_variants; }

    // 2^(2b) x S^2, or -1 beyond the 32-bit range.
    static int64_t stampsLength(uint32_t subpixelBits, uint32_t stampSize);

private:
    void clearKept();

    double m_width = 0.0;
    uint32_t m_subpixelBits = 0;
    uint32_t m_stampSize = 0;
    double m_hotSpot = 0.0;
    bool m_hasKept = false;
    double m_keptKey = 0.0;
    const uint8_t* m_borrowed = nullptr;
    int32_t m_borrowedSize = 0;
    CMemoryBlock m_owned;
    CTreeMap<double, CBrushVariant> m_variants;
};

} // namespace zyn
