#include "CProceduralArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zyn {
namespace {

// A fixed integer hash, so every build makes the same grain.
uint32_t hash(uint32_t x, uint32_t y, uint32_t octave)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ octave * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

double smooth(double t)
{
    return t * t * (3 - 2 * t);
}

// Value noise on a lattice of cells x cells that wraps, sampled at (u, v) in 0..1.
double latticeNoise(double u, double v, uint32_t cells, uint32_t octave)
{
    const double x = u * cells, y = v * cells;
    const uint32_t x0 = static_cast<uint32_t>(std::floor(x)) % cells, y0 = static_cast<uint32_t>(std::floor(y)) % cells;
    const uint32_t x1 = (x0 + 1) % cells, y1 = (y0 + 1) % cells;
    const double fx = smooth(x - std::floor(x)), fy = smooth(y - std::floor(y));
    auto value = [&](uint32_t cx, uint32_t cy) { return (hash(cx, cy, octave) & 0xFFFF) / 65535.0; };
    const double top = value(x0, y0) + (value(x1, y0) - value(x0, y0)) * fx;
    const double bottom = value(x0, y1) + (value(x1, y1) - value(x0, y1)) * fx;
    return top + (bottom - top) * fy;
}

uint8_t toByte(double value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

} // namespace

bool CProceduralArt::isKnown(const std::string& kind)
{
    return kind == "texture" || kind == "globallight";
}

CRgbaImage CProceduralArt::make(const std::string& kind, uint32_t width, uint32_t height, double scale)
{
    return kind == "texture" ? texture(width, height, scale) : globalLight(width, height);
}

CRgbaImage CProceduralArt::texture(uint32_t width, uint32_t height, double scale)
{
    // Three octaves of wrapping noise plus a faint diagonal weave; the
    // lattices repeat exactly across the picture, so tiles join seamlessly.
    (void)scale;
    CRgbaImage out(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const double u = (x + 0.5) / width, v = (y + 0.5) / height;
            double n = 0.5 * latticeNoise(u, v, 16, 1) + 0.3 * latticeNoise(u, v, 48, 2) +
                       0.2 * latticeNoise(u, v, 128, 3);
            n += 0.04 * std::sin(2 * std::numbers::pi * 32 * (u + v));
            uint8_t* p = out.pixel(x, y);
            p[0] = p[1] = p[2] = toByte(128 + (n - 0.5) * 220);
            p[3] = toByte(24 + std::abs(n - 0.5) * 260);
        }
    return out;
}

CRgbaImage CProceduralArt::globalLight(uint32_t width, uint32_t height)
{
    CRgbaImage out(width, height);
    const double cx = width / 2.0, cy = height / 2.0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const double dx = (x + 0.5 - cx) / cx, dy = (y + 0.5 - cy) / cy;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Bright core, long soft fall-off, nothing past the inscribed circle.
            const double falloff = r >= 1 ? 0 : std::pow(1 - r, 2.2);
            uint8_t* p = out.pixel(x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = toByte(230 * falloff);
        }
    return out;
}

} // namespace zyn
