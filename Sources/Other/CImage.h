#pragma once

#include "Core/CCheckedObject.h"
#include "Core/CPtrArray.h"
#include "Core/MustCheck.h"
#include "Other/CImageLayer.h"

#include <cstdint>

namespace zyn {

class CError;
class CInputStream;
class COutputStream;

// A stack of layers drawn first to last. The first layer speaks for the
// image: its size, colour index and fill ramp position.
class CImage : public CCheckedObject
{
public:
    // The u32 layer count, then the layers, each keeping the variant nearest
    // scale. The first failing layer ends the read.
    ZYN_MUST_CHECK CError* read(CInputStream& stream, double scale);
    ZYN_MUST_CHECK CError* write(COutputStream& stream) const;
    void clear() { m_layers.clear(); }

    int32_t layerCount() const { return m_layers.count(); }
    CImageLayer* layer(int32_t index) const { return m_layers[index]; }
    // Takes ownership.
    void addLayer(CImageLayer* layer) { m_layers.add(layer); }

private:
    CPtrArray<CImageLayer> m_layers;
};

} // namespace zyn
