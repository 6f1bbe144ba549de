/*
 * Converts an image set to and from its byte stream, in which every list is preceded by its count.
 * Writing and reading mirror each other field by field, so a change to one needs the same change
 * in the other. Reading also runs each pixel block through CRunLengthDecoder, so a set that has
 * been read holds only blocks that decode with their layer's size and depth.
 */
#include "CImageSetFile.h"

#include "CGfxReader.h"
#include "CRunLengthDecoder.h"

#include <algorithm>
#include <stdexcept>

namespace zyn {

void CImageSetFile::write(CByteBuffer& out) const
{
    out.appendU32(1);
    out.appendU32(static_cast<uint32_t>(ranges.size()));
    for (const auto& [name, range] : ranges)
    {
        out.appendU32(static_cast<uint32_t>(name.size()));
        out.appendBytes(name);
        out.appendU32(range.first);
        out.appendU32(range.last);
    }
    out.appendU32(static_cast<uint32_t>(images.size()));
    for (const auto& [index, layers] : images)
    {
        out.appendU32(index);
        out.appendU32(static_cast<uint32_t>(layers.size()));
        for (const Layer& layer : layers)
        {
            // Sorting pointers leaves this const object untouched and copies no pixel blocks. The
            // sort is stable, so variants with equal keys keep their order and the same set gives
            // the same bytes.
            std::vector<const Variant*> sorted;
            for (const Variant& variant : layer.variants)
                sorted.push_back(&variant);
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const Variant* a, const Variant* b) { return a->key < b->key; });
            out.appendU32(layer.colorIndex);
            out.appendU32(layer.bytesPerPixel);
            out.appendU32(static_cast<uint32_t>(sorted.size()));
            // All keys of a layer come before its variant records. Both loops walk the same sorted
            // list, which is what ties the nth key to the nth record.
            for (const Variant* variant : sorted)
                out.appendF64(variant->key);
            for (const Variant* variant : sorted)
            {
                out.appendU32(variant->width);
                out.appendU32(variant->height);
                out.appendF64(variant->advance);
                out.appendI32(variant->offsetX);
                out.appendI32(variant->offsetY);
                out.appendU32(variant->storedWidth);
                out.appendU32(variant->storedHeight);
                out.appendU32(static_cast<uint32_t>(variant->block.size()));
                out.appendBytes(variant->block);
            }
        }
    }
}

// Stops after the last image and leaves later bytes unread, because a font stores its line metrics
// there. A caller that expects nothing more has to check atEnd() itself.
CImageSetFile CImageSetFile::read(CGfxReader& in)
{
    CImageSetFile set;
    if (const uint32_t version = in.u32(); version != 1)
        in.fail("image set version " + std::to_string(version) + " is not 1");
    // The smallest range takes 12 bytes: a name length of 0 and two 32-bit bounds.
    const uint32_t rangeCount = in.count(12);
    for (uint32_t i = 0; i < rangeCount; ++i)
    {
        const std::string name = in.string();
        Range range;
        range.first = in.u32();
        range.last = in.u32();
        set.ranges[name] = range;
    }
    const uint32_t imageCount = in.count(8);
    for (uint32_t i = 0; i < imageCount; ++i)
    {
        const uint32_t index = in.u32();
        std::vector<Layer> layers(in.count(12));
        for (Layer& layer : layers)
        {
            layer.colorIndex = in.u32();
            layer.bytesPerPixel = in.u32();
            layer.variants.resize(in.count(8 + 40));
            for (Variant& variant : layer.variants)
                variant.key = in.f64();
            for (Variant& variant : layer.variants)
            {
                variant.width = in.u32();
                variant.height = in.u32();
                variant.advance = in.f64();
                variant.offsetX = in.i32();
                variant.offsetY = in.i32();
                variant.storedWidth = in.u32();
                variant.storedHeight = in.u32();
                variant.block = std::string(in.bytes(in.u32()));
                try
                {
                    // Decoded only as a check, so the pixels are dropped. The decoder knows
                    // neither file nor image, so its error is rethrown through the reader with
                    // both added.
                    CRunLengthDecoder::decode(variant.block, variant.storedWidth, variant.storedHeight,
                                              layer.bytesPerPixel);
                }
                catch (const std::runtime_error& error)
                {
                    in.fail("image " + std::to_string(index) + ", key " + std::to_string(variant.key) +
                            ": pixel block: " + error.what());
                }
            }
        }
        // The layers are moved into the map, and emplace reports false when the index is already
        // there.
        if (!set.images.emplace(index, std::move(layers)).second)
            in.fail("image " + std::to_string(index) + " is stored twice");
    }
    return set;
}

} // namespace zyn
