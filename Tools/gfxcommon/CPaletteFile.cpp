/*
 * Stores a palette as a version, the counted colours and the counted series. Both lists are maps,
 * so they are written in name order whatever order they were filled in. Reading follows the same
 * field order, and refuses repeated names and leftover bytes.
 */
#include "CPaletteFile.h"

#include "CGfxReader.h"

#include <cstring>

namespace zyn {

void CPaletteFile::write(CByteBuffer& out) const
{
    out.appendU32(1);
    out.appendU32(static_cast<uint32_t>(colors.size()));
    for (const auto& [name, color] : colors)
    {
        out.appendU32(static_cast<uint32_t>(name.size()));
        out.appendBytes(name);
        out.appendF64(color.opacity);
        // The ramp has a fixed size, so unlike the name it has no length in front.
        out.appendBytes(std::string_view(reinterpret_cast<const char*>(color.ramp.data()), color.ramp.size()));
    }
    out.appendU32(static_cast<uint32_t>(series.size()));
    for (const auto& [name, count] : series)
    {
        out.appendU32(static_cast<uint32_t>(name.size()));
        out.appendBytes(name);
        out.appendU32(count);
    }
}

CPaletteFile CPaletteFile::read(CGfxReader& in)
{
    CPaletteFile palette;
    if (const uint32_t version = in.u32(); version != 1)
        in.fail("palette version " + std::to_string(version) + " is not 1");
    // A colour takes at least 780 bytes: 4 for the name length, 8 for the opacity and 768 for the
    // ramp. With 2000 bytes left, a count of 3 is refused before any colour is read.
    const uint32_t colorCount = in.count(4 + 8 + kRampBytes);
    for (uint32_t i = 0; i < colorCount; ++i)
    {
        const std::string name = in.string();
        Color color;
        color.opacity = in.f64();
        const std::string_view ramp = in.bytes(kRampBytes);
        std::memcpy(color.ramp.data(), ramp.data(), kRampBytes);
        if (!palette.colors.emplace(name, color).second)
            in.fail("colour '" + name + "' is stored twice");
    }
    const uint32_t seriesCount = in.count(8);
    for (uint32_t i = 0; i < seriesCount; ++i)
    {
        const std::string name = in.string();
        if (!palette.series.emplace(name, in.u32()).second)
            in.fail("series '" + name + "' is stored twice");
    }
    if (!in.atEnd())
        in.fail("bytes after the last series");
    return palette;
}

} // namespace zyn
