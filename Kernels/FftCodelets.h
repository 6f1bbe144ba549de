#pragma once

#include <cstdint>

namespace zyn {

// Straight-line transforms of one fixed size. Source and destination are the
// same array or do not overlap; nothing is checked.
using FftCodelet = void (*)(const double* src, double* dst);
using FftCodeletScaled = void (*)(const double* src, double* dst, double scale);

// One slot of a codelet row: an unscaled or a scaled codelet (or nothing).
struct FftCodeletSlot
{
    FftCodelet plain;
    FftCodeletScaled scaled;
};

// Rows by direction and CPU class; slots: real orders 0-5 unscaled (0-5) and
// scaled (6-11), complex orders unscaled from 12 and scaled behind them: from
// 18 in the 24-slot rows (complex orders 0-5), from 19 in the AVX rows
// (complex orders 0-6).
constexpr int32_t kFftCodeletRows = 10;
constexpr int32_t kFftCodeletSlots = 26;
extern const FftCodeletSlot fftCodeletTable[kFftCodeletRows][kFftCodeletSlots];

constexpr int32_t kCodeletRowForward_sse2 = 0;
constexpr int32_t kCodeletRowForward_ssse3 = 1;
constexpr int32_t kCodeletRowForward_movbe = 2;
constexpr int32_t kCodeletRowForward_sse41 = 3;
constexpr int32_t kCodeletRowForward_avx = 4;
constexpr int32_t kCodeletRowInverse_sse2 = 5;
constexpr int32_t kCodeletRowInverse_ssse3 = 6;
constexpr int32_t kCodeletRowInverse_movbe = 7;
constexpr int32_t kCodeletRowInverse_sse41 = 8;
constexpr int32_t kCodeletRowInverse_avx = 9;
constexpr int32_t kCodeletScaledRealSlot = 6;     // + order
constexpr int32_t kCodeletComplexSlot = 12;       // + order
constexpr int32_t kCodeletComplexScaledSlot = 18; // + order, in the 24-slot rows
constexpr int32_t kCodeletComplex32Slot = 17;
constexpr int32_t kCodeletComplex32ScaledSlot = 23;

// One, two and four points: shared by the rows of several CPU classes.
void realCodelet1_avx(const double* src, double* dst);
void realCodelet2_sse41(const double* src, double* dst);
void realCodeletForward4_sse41(const double* src, double* dst);
void realCodeletInverse4_sse41(const double* src, double* dst);
void realCodeletScaled1_sse41(const double* src, double* dst, double scale);
void realCodeletScaled2_ssse3(const double* src, double* dst, double scale);

void realCodeletForwardScaled4_sse2(const double* src, double* dst, double scale);
void realCodeletInverseScaled4_sse2(const double* src, double* dst, double scale);
void realCodeletForward8_sse2(const double* src, double* dst);
void realCodeletInverse8_sse2(const double* src, double* dst);
void realCodeletForward16_sse2(const double* src, double* dst);
void realCodeletInverse16_sse2(const double* src, double* dst);
void realCodeletForward32_sse2(const double* src, double* dst);
void realCodeletInverse32_sse2(const double* src, double* dst);
void realCodeletForwardScaled8_sse2(const double* src, double* dst, double scale);
void realCodeletInverseScaled8_sse2(const double* src, double* dst, double scale);
void realCodeletForwardScaled16_sse2(const double* src, double* dst, double scale);
void realCodeletInverseScaled16_sse2(const double* src, double* dst, double scale);
void realCodeletForwardScaled32_sse2(const double* src, double* dst, double scale);
void realCodeletInverseScaled32_sse2(const double* src, double* dst, double scale);

// One and two interleaved complex points.
void complexCodelet1_sse2(const double* src, double* dst);
void complexCodelet1Scaled_sse2(const double* src, double* dst, double scale);
void complexCodelet2_sse2(const double* src, double* dst);
void complexCodelet2Scaled_sse2(const double* src, double* dst, double scale);

// 32 interleaved complex points, natural order in and out.
void complexCodeletForward32_sse2(const double* src, double* dst);
void complexCodeletInverse32_sse2(const double* src, double* dst);
void complexCodeletForwardScaled32_sse2(const double* src, double* dst, double scale);
void complexCodeletInverseScaled32_sse2(const double* src, double* dst, double scale);

// The SSSE3 class's real codelets of 8, 16 and 32 points (also the rows of
// the SSSE3-with-MOVBE class) and its complex codelets of 4, 8 and 16 points.
void realCodeletFwd8_ssse3(const double* src, double* dst);
void realCodeletFwd16_ssse3(const double* src, double* dst);
void realCodeletFwd32_ssse3(const double* src, double* dst);
void realCodeletInv8_ssse3(const double* src, double* dst);
void realCodeletInv16_ssse3(const double* src, double* dst);
void realCodeletInv32_ssse3(const double* src, double* dst);
void realCodeletFwd8Scaled_ssse3(const double* src, double* dst, double scale);
void realCodeletFwd16Scaled_ssse3(const double* src, double* dst, double scale);
void realCodeletFwd32Scaled_ssse3(const double* src, double* dst, double scale);
void realCodeletInv8Scaled_ssse3(const double* src, double* dst, double scale);
void realCodeletInv16Scaled_ssse3(const double* src, double* dst, double scale);
void realCodeletInv32Scaled_ssse3(const double* src, double* dst, double scale);
void complexCodeletFwd4_ssse3(const double* src, double* dst);
void complexCodeletInv4_ssse3(const double* src, double* dst);
void complexCodeletFwd8_ssse3(const double* src, double* dst);
void complexCodeletInv8_ssse3(const double* src, double* dst);
void complexCodeletFwd16_ssse3(const double* src, double* dst);
void complexCodeletInv16_ssse3(const double* src, double* dst);
void complexCodeletFwd4Scaled_ssse3(const double* src, double* dst, double scale);
void complexCodeletInv4Scaled_ssse3(const double* src, double* dst, double scale);
void complexCodeletFwd8Scaled_ssse3(const double* src, double* dst, double scale);
void complexCodeletInv8Scaled_ssse3(const double* src, double* dst, double scale);
void complexCodeletFwd16Scaled_ssse3(const double* src, double* dst, double scale);
void complexCodeletInv16Scaled_ssse3(const double* src, double* dst, double scale);

// The SSSE3-with-MOVBE class's complex codelets with a scheme of their own
// (its other entries are those of the SSSE3 rows).
void complexCodeletFwd8_movbe(const double* src, double* dst);
void complexCodeletInv8_movbe(const double* src, double* dst);
void complexCodeletFwd16_movbe(const double* src, double* dst);
void complexCodeletInv16_movbe(const double* src, double* dst);
void complexCodeletFwd32_movbe(const double* src, double* dst);
void complexCodeletInv32_movbe(const double* src, double* dst);
void complexCodeletFwd4Scaled_movbe(const double* src, double* dst, double scale);
void complexCodeletInv4Scaled_movbe(const double* src, double* dst, double scale);
void complexCodeletFwd8Scaled_movbe(const double* src, double* dst, double scale);
void complexCodeletInv8Scaled_movbe(const double* src, double* dst, double scale);
void complexCodeletFwd16Scaled_movbe(const double* src, double* dst, double scale);
void complexCodeletInv16Scaled_movbe(const double* src, double* dst, double scale);
void complexCodeletFwd32Scaled_movbe(const double* src, double* dst, double scale);
void complexCodeletInv32Scaled_movbe(const double* src, double* dst, double scale);

// The SSE4.1 class's own codelets: real ones of 32 points (scaled: the first
// layer) and complex ones of 32 points (scaled: the outputs).
void realCodelet32Forward_sse41(const double* src, double* dst);
void realCodelet32Inverse_sse41(const double* src, double* dst);
void realCodelet32ForwardScaled_sse41(const double* src, double* dst, double scale);
void realCodelet32InverseScaled_sse41(const double* src, double* dst, double scale);
void complexCodelet32Forward_sse41(const double* src, double* dst);
void complexCodelet32Inverse_sse41(const double* src, double* dst);
void complexCodelet32ForwardScaled_sse41(const double* src, double* dst, double scale);
void complexCodelet32InverseScaled_sse41(const double* src, double* dst, double scale);

// The AVX class's complex codelets of 16, 32 and 64 points (scaled: the inputs).
void complexCodeletForward16_avx(const double* src, double* dst);
void complexCodeletInverse16_avx(const double* src, double* dst);
void complexCodeletForwardScaled16_avx(const double* src, double* dst, double scale);
void complexCodeletInverseScaled16_avx(const double* src, double* dst, double scale);
void complexCodeletForward32_avx(const double* src, double* dst);
void complexCodeletInverse32_avx(const double* src, double* dst);
void complexCodeletForwardScaled32_avx(const double* src, double* dst, double scale);
void complexCodeletInverseScaled32_avx(const double* src, double* dst, double scale);
void complexCodeletForward64_avx(const double* src, double* dst);
void complexCodeletInverse64_avx(const double* src, double* dst);
void complexCodeletForwardScaled64_avx(const double* src, double* dst, double scale);
void complexCodeletInverseScaled64_avx(const double* src, double* dst, double scale);

} // namespace zyn
