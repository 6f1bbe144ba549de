/*
 * Helpers for bitmap tests that read, write and fill a CLinearBitmap pixel by pixel and build a
 * colour with a known ramp. They reach the memory through bitmap.pixel(x, y), so they assume
 * nothing about how rows are laid out.
 */
#pragma once

#include "Core/CError.h"
#include "Other/CColor.h"
#include "UI/CLinearBitmap.h"

#include "Tests/Core/CStreamTestSupport.h"
#include "Tests/Support/UI/CSolidColor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace zyn {

// Blue, green, red, fourth.
using Pixel = std::array<uint8_t, 4>;

inline Pixel pixelAt(const CLinearBitmap& bitmap, int32_t x, int32_t y)
{
    const uint8_t* p = bitmap.pixel(x, y);
    return Pixel{p[0], p[1], p[2], p[3]};
}

inline void setPixel(CLinearBitmap& bitmap, int32_t x, int32_t y, Pixel value)
{
    uint8_t* p = bitmap.pixel(x, y);
    for (int i = 0; i < 4; ++i)
        p[i] = value[size_t(i)];
}

inline void fillAll(CLinearBitmap& bitmap, Pixel value)
{
    for (int32_t y = 0; y < bitmap.height(); ++y)
        for (int32_t x = 0; x < bitmap.width(); ++x)
            setPixel(bitmap, x, y, value);
}

// Row by row from y = 0, so pixel (x, y) is at index y * width + x.
inline std::vector<Pixel> pixelsOf(const CLinearBitmap& bitmap)
{
    std::vector<Pixel> out;
    for (int32_t y = 0; y < bitmap.height(); ++y)
        for (int32_t x = 0; x < bitmap.width(); ++x)
            out.push_back(pixelAt(bitmap, x, y));
    return out;
}

// A bitmap of the size, every pixel the value.
inline void makeBitmap(CLinearBitmap& bitmap, int32_t width, int32_t height, Pixel value)
{
    // A null result means success. The ASSERT returns from this function only, which is why it is
    // void.
    CError* e = bitmap.resize(width, height);
    ASSERT_EQ(e, nullptr) << takeMessage(e);
    fillAll(bitmap, value);
}

// Shade i of the test colour: red 2i mod 256, green 255 - i, blue i.
inline CColor rampColor(double opacity)
{
    // Three runs of 256 bytes, red, green and blue: shade 200 is red 144 (400 - 256), green 55 and
    // blue 200.
    std::vector<uint8_t> ramp(CColor::kRampBytes);
    for (int i = 0; i < 256; ++i) {
        ramp[size_t(i)] = uint8_t(2 * i);
        ramp[size_t(256 + i)] = uint8_t(255 - i);
        ramp[size_t(512 + i)] = uint8_t(i);
    }
    CColor color;
    color.setOpacity(opacity);
    color.setRamp(ramp.data());
    return color;
}

} // namespace zyn
