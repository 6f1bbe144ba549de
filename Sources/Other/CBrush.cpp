/*
 * Reads, writes and builds a brush: a width, subpixel bits and a set of stamp variants, each under
 * a numeric key. read keeps only the variant that CScaleChoice selects for the given scale, with
 * its stamp bytes either borrowed or copied. setShape and setVariant fill the brush from memory
 * instead, and write puts out the variants in m_variants or, if there are none, the one that read
 * kept.
 */
#include "Other/CBrush.h"

#include "Core/CDecimalText.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"
#include "Other/CScaleChoice.h"
#include "Other/CStreamCheck.h"

#include <limits>

namespace zyn {

namespace {

// A key and the least a variant record takes: stamp size, hot spot, length.
constexpr uint32_t kMinBrushVariantRecord = 8 + 4 + 8 + 4;

} // namespace

// The length is that of (2^subpixelBits)^2 stamps of stampSize x stampSize bytes: 1 bit and size
// 10 give 4 x 100 = 400. The -1 stands both for arguments over their limits and for a length that
// int32_t cannot hold. The limits are tested first because they bound the shift.
int64_t CBrush::stampsLength(uint32_t subpixelBits, uint32_t stampSize)
{
    if (subpixelBits > kMaxSubpixelBits || stampSize > kMaxStampSize)
        return -1;
    const uint64_t length = (uint64_t(1) << (2 * subpixelBits)) * uint64_t(stampSize) * uint64_t(stampSize);
    return length > uint64_t(std::numeric_limits<int32_t>::max()) ? -1 : int64_t(length);
}

// m_borrowed is only forgotten, not freed, because the brush does not own those bytes. The
// variants in m_variants and the shape stay as they are.
void CBrush::clearKept()
{
    m_owned.clear();
    m_borrowed = nullptr;
    m_borrowedSize = 0;
    m_stampSize = 0;
    m_hotSpot = 0.0;
    m_hasKept = false;
    m_keptKey = 0.0;
}

CError* CBrush::read(CInputStream& stream, double scale)
{
    clearKept();
    m_width = 0.0;
    m_subpixelBits = 0;
    if (CError* e = stream.readDouble(m_width))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.readInt(m_subpixelBits))
        return CError::add(e, ZYN_HERE);
    if (m_subpixelBits > kMaxSubpixelBits)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CBrush_read_SubpixelBits Invalid brush subpixel bits %1 (at most %2).",
                           CDecimalText::fromUnsigned(m_subpixelBits), CString::fromInt(int32_t(kMaxSubpixelBits)));
    uint32_t variantCount = 0;
    if (CError* e = stream.readInt(variantCount))
        return CError::add(e, ZYN_HERE);
    // A variant takes at least 24 bytes including its key, so 1000 variants need 24000 bytes or
    // more. The count is checked before it drives the loops below.
    if (CError* e = CStreamCheck::checkCount(stream, variantCount, kMinBrushVariantRecord, CStreamCheck::kNoCap,
                                             "variant count"))
        return CError::add(e, ZYN_HERE);

    // All keys stand ahead of the variant records, so the choice is settled before the first
    // record is read and the stamps of the others can be skipped unloaded.
    CScaleChoice choice(scale);
    for (uint32_t i = 0; i < variantCount; ++i) {
        double key = 0.0;
        if (CError* e = stream.readDouble(key))
            return CError::add(e, ZYN_HERE);
        choice.offer(int32_t(i), key);
    }

    for (uint32_t i = 0; i < variantCount; ++i) {
        uint32_t stampSize = 0;
        double hotSpot = 0.0;
        if (CError* e = stream.readInt(stampSize))
            return CError::add(e, ZYN_HERE);
        if (CError* e = stream.readDouble(hotSpot))
            return CError::add(e, ZYN_HERE);
        if (int32_t(i) != choice.index()) {
            if (CError* e = CStreamCheck::skipBlock(stream))
                return CError::add(e, ZYN_HERE);
            continue;
        }
        // Worked out before the block is fetched, so a stamp size out of range fails without
        // loading anything.
        const int64_t expected = stampsLength(m_subpixelBits, stampSize);
        if (expected < 0)
            return CError::add(nullptr, ZYN_HERE, CString(), "@zynstr_CBrush_read_StampSize Invalid brush stamp size %1.",
                               CDecimalText::fromUnsigned(stampSize));
        bool lent = false;
        if (CError* e = CStreamCheck::lendBlock(stream, m_borrowed, m_borrowedSize, lent)) {
            clearKept();
            return CError::add(e, ZYN_HERE);
        }
        // Copying is the fallback for a stream that does not lend its bytes. Lent bytes must stay
        // valid for as long as the brush uses them.
        if (!lent) {
            if (CError* e = stream.readBlock(m_owned))
                return CError::add(e, ZYN_HERE);
        }
        if (stampsSize() != expected) {
            // Taken before clearKept, which drops the stamps, so that the message can still give
            // the size found.
            const int32_t found = stampsSize();
            clearKept();
            return CError::add(nullptr, ZYN_HERE, CString(),
                               "@zynstr_CBrush_read_StampLength Brush stamps of %1 bytes, expected %2 for stamp size %3 and "
                               "%4 subpixel bits.",
                               CString::fromInt(found), CDecimalText::fromSigned(expected),
                               CDecimalText::fromUnsigned(stampSize), CDecimalText::fromUnsigned(m_subpixelBits));
        }
        // Set only after the length has matched, so m_hasKept goes with stamps that fit
        // m_stampSize and the subpixel bits just read. A brush without variants never gets here
        // and leaves m_hasKept false.
        m_stampSize = stampSize;
        m_hotSpot = hotSpot;
        m_hasKept = true;
        m_keptKey = choice.key();
    }
    return nullptr;
}

CError* CBrush::write(COutputStream& stream) const
{
    if (CError* e = stream.writeDouble(m_width))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.writeInt(m_subpixelBits))
        return CError::add(e, ZYN_HERE);
    // Variants given through setVariant win over the kept one. A brush read from a stream with
    // three variants and written again carries just the one kept; a brush with neither writes a
    // count of 0.
    const bool keptOnly = m_variants.isEmpty() && m_hasKept;
    const uint32_t count = keptOnly ? 1 : uint32_t(m_variants.count());
    if (CError* e = stream.writeInt(count))
        return CError::add(e, ZYN_HERE);
    if (keptOnly) {
        if (CError* e = stream.writeDouble(m_keptKey))
            return CError::add(e, ZYN_HERE);
        if (CError* e = stream.writeInt(m_stampSize))
            return CError::add(e, ZYN_HERE);
        if (CError* e = stream.writeDouble(m_hotSpot))
            return CError::add(e, ZYN_HERE);
        if (CError* e = stream.writeInt(uint32_t(stampsSize())))
            return CError::add(e, ZYN_HERE);
        if (CError* e = stream.write(stamps(), stampsSize()))
            return CError::add(e, ZYN_HERE);
        return nullptr;
    }
    // Two passes, because read expects all keys before the first record. Both walk the list in the
    // same order, which is what ties the first key to the first record.
    for (auto* node = m_variants.begin(); node; node = m_variants.next(node)) {
        if (CError* e = stream.writeDouble(node->key))
            return CError::add(e, ZYN_HERE);
    }
    for (auto* node = m_variants.begin(); node; node = m_variants.next(node)) {
        const CBrushVariant& v = node->value;
        if (CError* e = stream.writeInt(v.stampSize))
            return CError::add(e, ZYN_HERE);
        if (CError* e = stream.writeDouble(v.hotSpot))
            return CError::add(e, ZYN_HERE);
        if (CError* e = stream.writeInt(uint32_t(v.stamps.size())))
            return CError::add(e, ZYN_HERE);
        if (CError* e = stream.write(v.stamps.data(), v.stamps.size()))
            return CError::add(e, ZYN_HERE);
    }
    return nullptr;
}

// Neither value is checked here. subpixelBits enters the stamp length that read expects, so it has
// to suit the stamps of every variant.
void CBrush::setShape(double width, uint32_t subpixelBits)
{
    m_width = width;
    m_subpixelBits = subpixelBits;
}

// A key already present has its variant overwritten. length should equal stampsLength for the
// brush's subpixel bits and this stampSize; it is not checked here, but read refuses a chosen
// variant whose length differs.
void CBrush::setVariant(double key, uint32_t stampSize, double hotSpot, const uint8_t* stamps, int32_t length)
{
    CBrushVariant& variant = m_variants.findOrInsert(key)->value;
    variant.stampSize = stampSize;
    variant.hotSpot = hotSpot;
    variant.stamps.set(stamps, length);
}

} // namespace zyn
