#pragma once

#include "../common/CByteBuffer.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zyn {

class CGfxReader;

// An image set as the ".is" format stores it: named ranges and images by
// index, each image a stack of layers, each layer stored at several scales.
// The tools build it, write it, and read it back for previews and checks.
class CImageSetFile
{
public:
    struct Variant
    {
        double key = 1.0;
        uint32_t width = 0;
        uint32_t height = 0;
        double advance = 0.0;
        int32_t offsetX = 0;
        int32_t offsetY = 0;
        uint32_t storedWidth = 0;
        uint32_t storedHeight = 0;
        std::string block; // the run-length pixel block
    };

    struct Layer
    {
        uint32_t colorIndex = 0;
        uint32_t bytesPerPixel = 2;
        std::vector<Variant> variants; // ascending keys
    };

    struct Range
    {
        uint32_t first = 0;
        uint32_t last = 0;
    };

    // Names compare byte by byte, which for UTF-8 is code-point order.
    std::map<std::string, Range> ranges;
    std::map<uint32_t, std::vector<Layer>> images;

    // The stream, version 1: ranges by name, images by index, variants by key.
    void write(CByteBuffer& out) const;
    // Reads a version-1 stream and checks every pixel block; anything else is
    // a CToolError naming the file and the place.
    static CImageSetFile read(CGfxReader& in);
};

} // namespace zyn
