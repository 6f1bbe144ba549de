/*
 * Parses colours and blends them, either channel by channel or through hue, saturation and
 * lightness. Channels stay fractional doubles through the blends and are clamped and rounded only
 * when a byte is asked for. The gradient blend converts both ends, interpolates the three parts
 * and converts back.
 */
#include "CColorValue.h"

#include <algorithm>
#include <cmath>

namespace zyn {
namespace {

// Saturation and lightness run from 0 to 1. While grey is true the hue means nothing.
struct Hsl
{
    double hue = 0.0; // degrees
    double saturation = 0.0;
    double lightness = 0.0;
    bool grey = true;
};

Hsl toHsl(const CColorValue& c)
{
    const double r = c.red / 255.0, g = c.green / 255.0, b = c.blue / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    Hsl out;
    out.lightness = (high + low) / 2;
    const double d = high - low;
    // Equal channels leave no hue, and the divisions by d below would be by zero.
    if (d < 1e-9)
        return out;
    out.grey = false;
    out.saturation = out.lightness > 0.5 ? d / (2 - high - low) : d / (high + low);
    // Adding 6 before the wrap keeps the hue positive: magenta gives -1 + 6 = 5, which is 300
    // degrees.
    if (high == r)
        out.hue = std::fmod((g - b) / d + 6.0, 6.0);
    else if (high == g)
        out.hue = (b - r) / d + 2;
    else
        out.hue = (r - g) / d + 4;
    out.hue *= 60.0;
    return out;
}

// One channel along the colour wheel, t in turns: it climbs from p to q, holds q, falls back and
// holds p. At t = 1/12 it is halfway up.
double hueChannel(double p, double q, double t)
{
    t = t - std::floor(t);
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

CColorValue fromHsl(const Hsl& hsl)
{
    CColorValue out;
    if (hsl.saturation <= 0)
    {
        out.red = out.green = out.blue = hsl.lightness * 255;
        return out;
    }
    // q is the highest channel and p the lowest: lightness 0.5 at saturation 1 gives 1 and 0.
    const double q = hsl.lightness < 0.5 ? hsl.lightness * (1 + hsl.saturation)
                                         : hsl.lightness + hsl.saturation - hsl.lightness * hsl.saturation;
    const double p = 2 * hsl.lightness - q;
    const double h = hsl.hue / 360.0;
    out.red = hueChannel(p, q, h + 1.0 / 3) * 255;
    out.green = hueChannel(p, q, h) * 255;
    out.blue = hueChannel(p, q, h - 1.0 / 3) * 255;
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool CColorValue::parse(const std::string& text, CColorValue& out)
{
    if (text == "white" || text == "black")
    {
        out.red = out.green = out.blue = text == "white" ? 255.0 : 0.0;
        return true;
    }
    if (text.size() != 7 || text[0] != '#')
        return false;
    // Channels are written as they are read, so out counts only when the result is true. In
    // "#0a1b2c" the second pair is 1 x 16 + 11 = 27.
    double* channels[3] = {&out.red, &out.green, &out.blue};
    for (int i = 0; i < 3; ++i)
    {
        const int high = hexDigit(text[static_cast<size_t>(1 + 2 * i)]);
        const int low = hexDigit(text[static_cast<size_t>(2 + 2 * i)]);
        if (high < 0 || low < 0)
            return false;
        *channels[i] = high * 16 + low;
    }
    return true;
}

CColorValue CColorValue::mix(const CColorValue& other, double t) const
{
    CColorValue out;
    out.red = red + (other.red - red) * t;
    out.green = green + (other.green - green) * t;
    out.blue = blue + (other.blue - blue) * t;
    return out;
}

CColorValue CColorValue::blendHsl(const CColorValue& other, double t) const
{
    Hsl a = toHsl(*this), b = toHsl(other);
    // A grey has no hue of its own: it takes the other end's.
    if (a.grey)
        a.hue = b.hue;
    if (b.grey)
        b.hue = a.hue;
    Hsl out;
    // From 350 to 10 the midpoint is 180, not 0. The 720 keeps fmod from going negative if t lies
    // somewhat outside 0 to 1.
    out.hue = std::fmod(a.hue + (b.hue - a.hue) * t + 720.0, 360.0);
    out.saturation = a.saturation + (b.saturation - a.saturation) * t;
    out.lightness = a.lightness + (b.lightness - a.lightness) * t;
    return fromHsl(out);
}

uint8_t CColorValue::toByte(double value)
{
    // Clamping comes first because a cast of 256 to a byte would wrap to 0.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

} // namespace zyn
