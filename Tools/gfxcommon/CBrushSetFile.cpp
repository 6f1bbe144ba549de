/*
 * Writes and reads brush sets in one fixed field order, which both methods must share. For each
 * brush the keys of its variants come first as one block, followed by the variant bodies in the
 * same order. Writing stores the stamp bytes as they are, whereas reading checks their length
 * against the other fields.
 */
#include "CBrushSetFile.h"

#include "CGfxReader.h"

namespace zyn {

void CBrushSetFile::write(CByteBuffer& out) const
{
    out.appendU32(1);
    out.appendU32(static_cast<uint32_t>(brushes.size()));
    for (const Brush& brush : brushes)
    {
        out.appendF64(brush.width);
        out.appendU32(brush.subpixelBits);
        out.appendU32(static_cast<uint32_t>(brush.variants.size()));
        for (const Variant& variant : brush.variants)
            out.appendF64(variant.key);
        for (const Variant& variant : brush.variants)
        {
            out.appendU32(variant.stampSize);
            out.appendF64(variant.hotSpot);
            out.appendU32(static_cast<uint32_t>(variant.stamps.size()));
            out.appendBytes(variant.stamps);
        }
    }
}

CBrushSetFile CBrushSetFile::read(CGfxReader& in)
{
    CBrushSetFile set;
    if (const uint32_t version = in.u32(); version != 1)
        in.fail("brush set version " + std::to_string(version) + " is not 1");
    // 16 is the fixed part of a brush: an 8-byte width and two 4-byte numbers.
    set.brushes.resize(in.count(16));
    for (Brush& brush : set.brushes)
    {
        brush.width = in.f64();
        brush.subpixelBits = in.u32();
        // Keeps the shift below at 16 or less.
        if (brush.subpixelBits > 8)
            in.fail("subpixel bits " + std::to_string(brush.subpixelBits) + " above 8");
        // A variant takes at least its 8-byte key plus 16 bytes for size, hot spot and length.
        brush.variants.resize(in.count(8 + 16));
        for (Variant& variant : brush.variants)
            variant.key = in.f64();
        for (Variant& variant : brush.variants)
        {
            variant.stampSize = in.u32();
            variant.hotSpot = in.f64();
            const uint32_t length = in.u32();
            // With 2 subpixel bits and stamps of size 5, this is 16 x 5 x 5 = 400 bytes.
            const uint64_t expected = (uint64_t{1} << (2 * brush.subpixelBits)) * variant.stampSize * variant.stampSize;
            if (length != expected)
                in.fail("stamp length " + std::to_string(length) + " is not " + std::to_string(expected));
            variant.stamps = std::string(in.bytes(length));
        }
    }
    if (!in.atEnd())
        in.fail("bytes after the last brush");
    return set;
}

} // namespace zyn
