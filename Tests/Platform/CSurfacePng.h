#pragma once

#include <cstdint>
#include <string>

namespace zyn {

class CBitmapSurface;

// Writes a 32-bit surface (blue, green, red, ignored byte) as an RGB PNG, so
// that a test or a diagnosis can look at what a window shows. Not shipped.
class CSurfacePng
{
public:
    // The PNG file's bytes; empty for an empty surface.
    static std::string encode(const uint8_t* pixels, int32_t width, int32_t height);
    static std::string encode(const CBitmapSurface& surface);
    // False when the surface is empty or the file cannot be written.
    static bool write(const CBitmapSurface& surface, const std::string& path);
};

} // namespace zyn
