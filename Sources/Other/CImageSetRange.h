#pragma once

#include <cstdint>

namespace zyn {

// A named range of image indexes of an image set.
struct CImageSetRange
{
    uint32_t first = 0;
    uint32_t last = 0;
};

} // namespace zyn
