/*
 * Reads and writes an image as a layer count followed by its layers, leaving the layer format to
 * the layers themselves. Reading first drops the old layers, and the same scale goes to each
 * layer, which picks its own variant.
 */
#include "Other/CImage.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Other/CStreamCheck.h"

#include <limits>

namespace zyn {

namespace {

// colorIndex, bytesPerPixel and the variant count.
constexpr uint32_t kMinLayerRecord = 12;

} // namespace

CError* CImage::read(CInputStream& stream, double scale)
{
    clear();
    uint32_t count = 0;
    if (CError* e = stream.readInt(count))
        return CError::add(e, ZYN_HERE);
    // The cap keeps the count within int32_t for the cast in reserve.
    if (CError* e = CStreamCheck::checkCount(stream, count, kMinLayerRecord, std::numeric_limits<int32_t>::max(),
                                             "layer count"))
        return CError::add(e, ZYN_HERE);
    m_layers.reserve(int32_t(count));
    for (uint32_t i = 0; i < count; ++i) {
        // The array owns the layer before it is read, so an early return leaks nothing.
        CImageLayer* layer = m_layers.add(new CImageLayer());
        if (CError* e = layer->read(stream, scale))
            return CError::add(e, ZYN_HERE);
    }
    return nullptr;
}

CError* CImage::write(COutputStream& stream) const
{
    if (CError* e = stream.writeInt(uint32_t(m_layers.count())))
        return CError::add(e, ZYN_HERE);
    for (const CImageLayer* layer : m_layers) {
        if (CError* e = layer->write(stream))
            return CError::add(e, ZYN_HERE);
    }
    return nullptr;
}

} // namespace zyn
