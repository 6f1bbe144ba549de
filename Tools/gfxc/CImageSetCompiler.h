#pragma once

#include "../gfxcommon/CImageSetFile.h"

#include <string>

namespace zyn {

// Builds an image set from its readable description:
//
//   keys <scale> ...              the scales every layer is stored at (0.8 1.0 1.25)
//   drawing <file.svg>            the sheet the layers are cut from; its user
//                                 units are pixels at scale 1
//   range <name> <first> <last>   a named range ("" for the empty name)
//   image <index> <layer options> an image and its first layer
//   layer <layer options>         one more layer of the image above
//   nine-patch <first> rect=x,y,w,h corner=<c> [color= bpp= fill= pieces=]
//                                 the eight frame pieces cut from one drawing,
//                                 images first to first + 7: bottom, left,
//                                 right and top edge, then the bottom-left,
//                                 bottom-right, top-left and top-right corners
//                                 (pieces=3,6,7 keeps only those)
//   row <pixel> ...               one row of a literal layer (pixels=WxH)
//
// Layer options: color=<index> bpp=<1|2|4> and one source: rect=x,y,w,h (a
// cell of the sheet, scaled with the key), pixels=<w>x<h> (literal rows that
// follow, the same at every key; "." is transparent, otherwise the stored
// bytes in hex: alpha, ramp position and alpha, or red, green, blue, alpha)
// or procedural=<kind> with size=w,h. Further: size=w,h (nominal size,
// default the cell's), offset=x,y (of the stored rectangle from the drawing
// position), halfshift=x,y (moved half a pixel right or down, one pixel
// larger), advance=<pixels> and fill=<ramp position> (the frame fill that the
// layer's first row must give; checked at every key).
class CImageSetCompiler
{
public:
    static CImageSetFile compile(const std::string& path);

    // The fill ramp position a reader derives from a block's first row.
    static int probeFillRampPosition(const std::string& block);
};

} // namespace zyn
