/*
 * Stores a font as a version number, a complete image set for the glyphs and three signed metrics,
 * read back in the same order.
 */
#include "CFontFile.h"

#include "CGfxReader.h"

namespace zyn {

void CFontFile::write(CByteBuffer& out) const
{
    out.appendU32(1);
    glyphs.write(out);
    out.appendI32(lineHeight);
    out.appendI32(lineGap);
    out.appendI32(capTop);
}

CFontFile CFontFile::read(CGfxReader& in)
{
    CFontFile font;
    if (const uint32_t version = in.u32(); version != 1)
        in.fail("font version " + std::to_string(version) + " is not 1");
    // The metrics follow directly, so this must stop right behind the image set.
    font.glyphs = CImageSetFile::read(in);
    font.lineHeight = in.i32();
    font.lineGap = in.i32();
    font.capTop = in.i32();
    if (!in.atEnd())
        in.fail("bytes after the metrics");
    return font;
}

} // namespace zyn
