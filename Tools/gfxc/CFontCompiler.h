#pragma once

#include "../gfxcommon/CFontFile.h"

#include <string>

namespace zyn {

// Builds one font of a font table:
//
//   codes <code>|<first>-<last> ...      the characters of every font
//   keys <scale> ...                     the scales glyphs are stored at
//   font <name> <lineHeight> <lineGap> <capTop> face=<file> size=<pixels>
//   font <name> <lineHeight> <lineGap> <capTop> glyphs=<image-set description>
//
// A face is rendered with FreeType at size x key pixels per em: one alpha
// layer per glyph, offsets from the pen and the baseline, the advance a whole
// number of pixels. Ink stays inside the text line: a glyph that would reach
// left of its pen is moved right and its advance grows to hold its ink, and
// rows above lineHeight or at and below lineGap (scaled) are cut. Literal
// glyphs come from an image-set description instead.
class CFontCompiler
{
public:
    // faceFolder is where face files are found.
    static CFontFile compile(const std::string& tablePath, const std::string& name, const std::string& faceFolder);
};

} // namespace zyn
