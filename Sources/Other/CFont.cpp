/*
 * Reads and writes a font as an image set wrapped in its own version and three metrics, and looks
 * up glyphs by character code. The inner set must be read between the version and the metrics, as
 * writing puts it there. Advances come from the same lookup as glyphs, so both agree on which
 * codes exist.
 */
#include "Other/CFont.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace zyn {

CError* CFont::readStream(CInputStream& stream)
{
    uint32_t version = 0;
    if (CError* e = stream.readInt(version))
        return CError::add(e, ZYN_HERE);
    m_fontReadVersion = version;
    if (version != kVersion)
        return nullptr;
    if (CError* e = CImageSet::readStream(stream))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.readInt(m_lineHeight))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.readInt(m_lineGap))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.readInt(m_capTop))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CFont::writeStream(COutputStream& stream)
{
    if (CError* e = stream.writeInt(kVersion))
        return CError::add(e, ZYN_HERE);
    if (CError* e = CImageSet::writeStream(stream))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.writeInt(uint32_t(m_lineHeight)))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.writeInt(uint32_t(m_lineGap)))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.writeInt(uint32_t(m_capTop)))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

const CImageLayer* CFont::glyph(uint32_t code) const
{
    // With 300 images, code 299 is the last that can have a glyph. The test also keeps the cast to
    // a signed index in range.
    if (code < kFirstGlyphCode || code >= uint32_t(imageCount()))
        return nullptr;
    // The local variable hides the method of the same name, so this-> is needed. A glyph needs an
    // image with at least one layer.
    const CImage* image = this->image(int32_t(code));
    return image && image->layerCount() > 0 ? image->layer(0) : nullptr;
}

double CFont::advance(uint32_t code) const
{
    const CImageLayer* layer = glyph(code);
    return layer ? layer->advance() : 0.0;
}

void CFont::setMetrics(int32_t lineHeight, int32_t lineGap, int32_t capTop)
{
    m_lineHeight = lineHeight;
    m_lineGap = lineGap;
    m_capTop = capTop;
}

} // namespace zyn
