#pragma once

#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CInputStream;
class COutputStream;

// A drawing colour: an opacity and a ramp of 256 shades, 256 red bytes, then
// 256 green, then 256 blue. The ramp is either borrowed from a stream that
// lends its memory (an embedded resource, alive while the library is loaded)
// or owned. A colour that holds neither answers with a neutral grey ramp, so
// that every colour can be drawn with.
class CColor
{
public:
    static constexpr int32_t kRampBytes = 768;

    CColor() = default;
    // Shares a borrowed ramp; copies an owned one.
    CColor(const CColor& other);
    CColor& operator=(const CColor& other);
    ~CColor();

    // The opacity (8 raw bytes), then the ramp: borrowed in place when the
    // stream lends its memory, else read into the owned buffer.
    ZYN_MUST_CHECK CError* read(CInputStream& stream);
    // The opacity, then the 768 ramp bytes.
    ZYN_MUST_CHECK CError* write(COutputStream& stream) const;

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }

    // The ramp in use: owned, else borrowed, else the neutral grey ramp.
    const uint8_t* ramp() const;
    uint8_t red(int32_t shade) const { return ramp()[shade]; }
    uint8_t green(int32_t shade) const { return ramp()[256 + shade]; }
    uint8_t blue(int32_t shade) const { return ramp()[512 + shade]; }

    bool ownsRamp() const { return m_owned != nullptr; }
    const uint8_t* borrowedRamp() const { return m_borrowed; }
    // Copies 768 bytes into the owned buffer and drops a borrowed ramp.
    void setRamp(const uint8_t* ramp);

    // Shade i is (i, i, i).
    static const uint8_t* neutralRamp();

private:
    void freeOwned();

    double m_opacity = 1.0;
    const uint8_t* m_borrowed = nullptr;
    uint8_t* m_owned = nullptr;
};

} // namespace zyn
