#pragma once

#include "../gfxcommon/CFontFile.h"

#include <string>

namespace zyn {

// Builds one font of a font table:
//
//   codes <code>|<first>-<last> ...      the characters of every font
//   keys <scale> ...                     the scales glyphs are stored at
//   lift <code> ...                      characters with no fixed height on the line
//   mark <key> <name> <form>[|<form>...] <code>:<base> ...
//   font <name> <lineHeight> <lineGap> <capTop> face=<file> size=<pixels> [hinting=light|full]
//   font <name> <lineHeight> <lineGap> <capTop> glyphs=<image-set description>
//
// A face is rendered with FreeType, at size x key pixels per em, or at a
// size of each key's own when size= lists one per key; hinting= too takes
// one word or one per key (light when not given). Each glyph is one alpha
// layer, offsets from the pen and the baseline, the advance a whole number
// of pixels. A glyph that would reach left of its pen is moved right and its
// advance grows to hold its ink. Its ink must stay inside the rows of the
// text line, lineHeight x key (rounded) above the baseline and lineGap x key
// (rounded) from it down: a lifted character whose ink reaches below them
// rises just clear of them, and any other glyph that passes them fails the
// font, naming the font, the key and the character. At the key of a mark,
// each capital it lists is its base letter's ink with the mark's whole
// pixels over it (CGlyphMark), across from the face's own accent, the last
// column of its advance clear of the mark (the advance grows for that over a
// narrow letter); a mark the line has no room for fails the font the same
// way. Literal glyphs come from an image-set description instead.
class CFontCompiler
{
public:
    // faceFolder is where face files are found.
    static CFontFile compile(const std::string& tablePath, const std::string& name, const std::string& faceFolder);
};

} // namespace zyn
