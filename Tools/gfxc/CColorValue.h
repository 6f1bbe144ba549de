#pragma once

#include <cstdint>
#include <string>

namespace zyn {

// A colour of the authored palettes, red, green and blue from 0 to 255, and
// the few operations the palette compiler derives colours with.
class CColorValue
{
public:
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;

    // "#rrggbb", "white" or "black"; false for anything else.
    static bool parse(const std::string& text, CColorValue& out);

    // t = 0 gives this colour, t = 1 the other.
    CColorValue mix(const CColorValue& other, double t) const;
    // Along a gradient in hue, saturation and lightness: the hue runs from
    // this colour's to the other's as numbers, so the pair picks the way round.
    CColorValue blendHsl(const CColorValue& other, double t) const;

    uint8_t redByte() const { return toByte(red); }
    uint8_t greenByte() const { return toByte(green); }
    uint8_t blueByte() const { return toByte(blue); }

private:
    static uint8_t toByte(double value);
};

} // namespace zyn
