#pragma once

#include "Core/MustCheck.h"
#include "Other/CImageSet.h"

#include <cstdint>

namespace zyn {

class CImageLayer;

// A bitmap font: an image set whose image index is the character code (one
// alpha-only glyph layer per character, its advance in the layer), and three
// whole-pixel line metrics at scale 1.0. The ".fnt" stream is version 1, the
// ".is" stream, then lineHeight, lineGap and capTop.
class CFont : public CImageSet
{
public:
    static constexpr uint32_t kTypeTag = 'f' | 'o' << 8 | 'n' << 16 | uint32_t('t') << 24;
    static constexpr uint32_t kVersion = 1;
    // Codes below this never have a glyph.
    static constexpr uint32_t kFirstGlyphCode = 32;

    uint32_t typeTag() const override { return kTypeTag; }
    // A version other than 1 ends the read with success and changes nothing.
    ZYN_MUST_CHECK CError* readStream(CInputStream& stream) override;
    ZYN_MUST_CHECK CError* writeStream(COutputStream& stream) override;

    // The glyph layer of a code, or null when the code has none.
    const CImageLayer* glyph(uint32_t code) const;
    // The pen advance of the code in pixels; 0 without a glyph.
    double advance(uint32_t code) const;

    int32_t lineHeight() const { return m_lineHeight; }
    int32_t lineGap() const { return m_lineGap; }
    int32_t capTop() const { return m_capTop; }
    void setMetrics(int32_t lineHeight, int32_t lineGap, int32_t capTop);

    // The font's own version field of the last read (the inner image set has
    // its own); 0 before any.
    uint32_t fontReadVersion() const { return m_fontReadVersion; }

private:
    int32_t m_lineHeight = 0;
    int32_t m_lineGap = 0;
    int32_t m_capTop = 0;
    uint32_t m_fontReadVersion = 0;
};

} // namespace zyn
