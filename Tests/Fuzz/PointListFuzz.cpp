// Fuzzes the reader of point-list files, the comma-separated "x,y" lines a
// user loads into a curve. The first input byte chooses the layer's point
// limit (2 to 257), the rest is the file's bytes, which the reader takes from
// memory as it takes them from a file. Whatever the file holds, the reader
// must return with the two end points, never more points than the limit,
// every x within 20 Hz to 20 kHz, and the points in order once sorted.

#include "Core/CError.h"
#include "Core/CString.h"
#include "UI/Controls/CControlSurfacePointList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace zyn::fuzz {
namespace {

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "point-list fuzz: %s\n", what);
    std::abort();
}

void writeBytes(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out)
        fault("cannot write a seed");
}

void writeSeeds(const char* folder)
{
    const char* const seeds[] = {
        "\x10# x,y\r\n20.00,0.00\r\n1000.00,3.50\r\n20000.00,-6.00\r\n",
        "\x03"
        "100,1\n200,2\n300,3\n200.001,9\n",
        "\x40 5000,1 # note\n,5\n1e3,1\n-100,1\n100,\n100,1,2\n440.25, 1\n",
        "\x08\xEF\xBB\xBF"
        "100,1\r\n\xC3\xA9,2\n100.0000000000000000001,1\n99999999999999999999,1\nlast,no-feed",
    };
    int index = 0;
    for (const char* seed : seeds) {
        const std::string path = std::string(folder) + "/seed-" + std::to_string(index++) + ".bin";
        writeBytes(path, reinterpret_cast<const uint8_t*>(seed), std::char_traits<char>::length(seed));
    }
}

} // namespace
} // namespace zyn::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("ZYN_FUZZ_SEEDS")) {
        zyn::fuzz::writeSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using zyn::CControlSurfacePointList;
    if (size > (1u << 20))
        return 0;
    const int32_t limit = 2 + (size > 0 ? int32_t(data[0]) : 0);
    CControlSurfacePointList list(limit);
    list.readText(size > 0 ? data + 1 : data, size > 0 ? int32_t(size - 1) : 0);
    list.sort();
    if (list.count() < 2 || list.count() > limit)
        zyn::fuzz::fault("point count outside 2 .. limit");
    for (int32_t i = 0; i < list.count(); ++i) {
        const double x = list.point(i).x;
        if (!(x > CControlSurfacePointList::kLowestX - 0.01 && x < CControlSurfacePointList::kHighestX + 0.01))
            zyn::fuzz::fault("x outside the range");
        if (i > 0 && x < list.point(i - 1).x)
            zyn::fuzz::fault("points out of order");
    }
    if (list.point(0).x != CControlSurfacePointList::kLowestX ||
        list.point(list.count() - 1).x != CControlSurfacePointList::kHighestX)
        zyn::fuzz::fault("an end point is missing");
    return 0;
}
