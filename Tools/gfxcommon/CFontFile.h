#pragma once

#include "CImageSetFile.h"

namespace zyn {

// A bitmap font as the ".fnt" format stores it: an image set whose image
// index is the character code, then three line metrics in pixels at scale 1.
class CFontFile
{
public:
    CImageSetFile glyphs;
    int32_t lineHeight = 0;
    int32_t lineGap = 0;
    int32_t capTop = 0;

    void write(CByteBuffer& out) const;
    static CFontFile read(CGfxReader& in);
};

} // namespace zyn
