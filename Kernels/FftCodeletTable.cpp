/*
 * Builds the constant lookup table that maps a direction, CPU class and transform size to a
 * fixed-size codelet. Forward rows come first and the inverse row of the same class lies five
 * further on, so row 3 pairs with row 8. Within a row the column encodes real or complex, unscaled
 * or scaled, and the order, which is the base-two logarithm of the point count. Two small helpers
 * wrap each function pointer into a slot, and a shared empty slot fills the columns without a
 * codelet. The table has external linkage only because the header declares it extern before this
 * definition; a const array at namespace scope would otherwise be local to its file.
 */
#include "Kernels/FftCodelets.h"

namespace zyn {

namespace {

// Wraps a codelet that takes only source and destination. Being constexpr, and with function
// addresses being constants, it lets the whole table be initialized statically, so initializers in
// other files can already read it at start-up. The parameter type also guards the rows: a codelet
// with a scale argument does not convert to this pointer type, so using the wrong helper for an
// entry fails to compile. It cannot catch an entry of the right type in the wrong column, such as
// an 8-point codelet where the 16-point one belongs.
constexpr FftCodeletSlot plain(FftCodelet c)
{
    // The initializer is positional and follows the member order of the slot, plain before scaled.
    // The null second member means a caller must know from the column which member to read. For
    // example, a real transform of order 2 without scaling reads column 2 and its plain member,
    // which in row 0 is the forward 4-point codelet.
    return {c, nullptr};
}

// Counterpart for codelets that take the scale factor as a third argument. The columns for these
// start at 6 for real orders, so order 2 lands in column 6 + 2 = 8, the scaled 4-point entry. For
// complex orders the start depends on the row: order 5 is column 18 + 5 = 23 in the 24-slot rows
// but 19 + 5 = 24 in the AVX rows, where the extra unscaled 64-point entry in column 18 pushes the
// scaled ones back by one. Column 23 of an AVX row therefore holds the scaled 16-point codelet.
constexpr FftCodeletSlot scaled(FftCodeletScaled c)
{
    // Here the first member is the null one, so reading the plain member of a scaled column gives
    // a null pointer and not an unscaled variant of the same size.
    return {nullptr, c};
}

// Both members are null, and calling through either is undefined, so a driver has to stay within
// the columns its row fills. The entry also keeps positions: rows are initialized in order, so the
// five empty slots at columns 12 to 16 of the baseline rows are what put the complex 32-point
// codelet at column 17, and the next five put its scaled form at column 23. Dropping one would
// silently shift every later entry of that row down by a column. In the 24-slot rows it fills
// columns 24 and 25, which exist only because the AVX rows need 26.
constexpr FftCodeletSlot kNone = {nullptr, nullptr};

} // namespace

// The baseline rows leave the complex slots no driver reads empty.
const FftCodeletSlot fftCodeletTable[kFftCodeletRows][kFftCodeletSlots] = {
    // 0: forward, baseline
    {plain(realCodelet1_avx), plain(realCodelet2_sse41), plain(realCodeletForward4_sse41),
     plain(realCodeletForward8_sse2), plain(realCodeletForward16_sse2), plain(realCodeletForward32_sse2),
     scaled(realCodeletScaled1_sse41), scaled(realCodeletScaled2_ssse3), scaled(realCodeletForwardScaled4_sse2),
     scaled(realCodeletForwardScaled8_sse2), scaled(realCodeletForwardScaled16_sse2),
     scaled(realCodeletForwardScaled32_sse2), kNone, kNone, kNone, kNone, kNone,
     plain(complexCodeletForward32_sse2), kNone, kNone, kNone, kNone, kNone,
     scaled(complexCodeletForwardScaled32_sse2), kNone, kNone},
    // 1: forward, SSSE3
    {plain(realCodelet1_avx), plain(realCodelet2_sse41), plain(realCodeletForward4_sse41),
     plain(realCodeletFwd8_ssse3), plain(realCodeletFwd16_ssse3), plain(realCodeletFwd32_ssse3),
     scaled(realCodeletScaled1_sse41), scaled(realCodeletScaled2_ssse3), scaled(realCodeletForwardScaled4_sse2),
     scaled(realCodeletFwd8Scaled_ssse3), scaled(realCodeletFwd16Scaled_ssse3),
     scaled(realCodeletFwd32Scaled_ssse3), plain(complexCodelet1_sse2), plain(complexCodelet2_sse2),
     plain(complexCodeletFwd4_ssse3), plain(complexCodeletFwd8_ssse3), plain(complexCodeletFwd16_ssse3),
     plain(complexCodeletForward32_sse2), scaled(complexCodelet1Scaled_sse2), scaled(complexCodelet2Scaled_sse2),
     scaled(complexCodeletFwd4Scaled_ssse3), scaled(complexCodeletFwd8Scaled_ssse3),
     scaled(complexCodeletFwd16Scaled_ssse3), scaled(complexCodeletForwardScaled32_sse2), kNone, kNone},
    // 2: forward, SSSE3 with MOVBE: the SSSE3 entries where the results are
    // the same, its own complex codelets from 8 points and scaled from 4.
    {plain(realCodelet1_avx), plain(realCodelet2_sse41), plain(realCodeletForward4_sse41),
     plain(realCodeletFwd8_ssse3), plain(realCodeletFwd16_ssse3), plain(realCodeletFwd32_ssse3),
     scaled(realCodeletScaled1_sse41), scaled(realCodeletScaled2_ssse3), scaled(realCodeletForwardScaled4_sse2),
     scaled(realCodeletFwd8Scaled_ssse3), scaled(realCodeletFwd16Scaled_ssse3),
     scaled(realCodeletFwd32Scaled_ssse3), plain(complexCodelet1_sse2), plain(complexCodelet2_sse2),
     plain(complexCodeletFwd4_ssse3), plain(complexCodeletFwd8_movbe), plain(complexCodeletFwd16_movbe),
     plain(complexCodeletFwd32_movbe), scaled(complexCodelet1Scaled_sse2), scaled(complexCodelet2Scaled_sse2),
     scaled(complexCodeletFwd4Scaled_movbe), scaled(complexCodeletFwd8Scaled_movbe),
     scaled(complexCodeletFwd16Scaled_movbe), scaled(complexCodeletFwd32Scaled_movbe), kNone, kNone},
    // 3: forward, SSE4.1: its own codelets of 32 points; up to 16 real points
    // the SSSE3 row's, which compute the same bits; the complex slots no
    // driver reads hold the SSSE3 row's.
    {plain(realCodelet1_avx), plain(realCodelet2_sse41), plain(realCodeletForward4_sse41),
     plain(realCodeletFwd8_ssse3), plain(realCodeletFwd16_ssse3), plain(realCodelet32Forward_sse41),
     scaled(realCodeletScaled1_sse41), scaled(realCodeletScaled2_ssse3), scaled(realCodeletForwardScaled4_sse2),
     scaled(realCodeletFwd8Scaled_ssse3), scaled(realCodeletFwd16Scaled_ssse3),
     scaled(realCodelet32ForwardScaled_sse41), plain(complexCodelet1_sse2), plain(complexCodelet2_sse2),
     plain(complexCodeletFwd4_ssse3), plain(complexCodeletFwd8_ssse3), plain(complexCodeletFwd16_ssse3),
     plain(complexCodelet32Forward_sse41), scaled(complexCodelet1Scaled_sse2), scaled(complexCodelet2Scaled_sse2),
     scaled(complexCodeletFwd4Scaled_ssse3), scaled(complexCodeletFwd8Scaled_ssse3),
     scaled(complexCodeletFwd16Scaled_ssse3), scaled(complexCodelet32ForwardScaled_sse41), kNone, kNone},
    // 4: forward, AVX (26 slots): its own complex codelets from 16 points; the
    // real ones of the SSSE3 rows, whose split in frequency, constants and
    // scaled first layer are what this class's real codelets must compute.
    {plain(realCodelet1_avx), plain(realCodelet2_sse41), plain(realCodeletForward4_sse41),
     plain(realCodeletFwd8_ssse3), plain(realCodeletFwd16_ssse3), plain(realCodeletFwd32_ssse3),
     scaled(realCodeletScaled1_sse41), scaled(realCodeletScaled2_ssse3), scaled(realCodeletForwardScaled4_sse2),
     scaled(realCodeletFwd8Scaled_ssse3), scaled(realCodeletFwd16Scaled_ssse3),
     scaled(realCodeletFwd32Scaled_ssse3), plain(complexCodelet1_sse2), plain(complexCodelet2_sse2),
     plain(complexCodeletFwd4_ssse3), plain(complexCodeletFwd8_ssse3), plain(complexCodeletForward16_avx),
     plain(complexCodeletForward32_avx), plain(complexCodeletForward64_avx), scaled(complexCodelet1Scaled_sse2),
     scaled(complexCodelet2Scaled_sse2), scaled(complexCodeletFwd4Scaled_ssse3),
     scaled(complexCodeletFwd8Scaled_ssse3), scaled(complexCodeletForwardScaled16_avx),
     scaled(complexCodeletForwardScaled32_avx), scaled(complexCodeletForwardScaled64_avx)},
    // 5: inverse, baseline
    {plain(realCodelet1_avx), plain(realCodelet2_sse41), plain(realCodeletInverse4_sse41),
     plain(realCodeletInverse8_sse2), plain(realCodeletInverse16_sse2), plain(realCodeletInverse32_sse2),
     scaled(realCodeletScaled1_sse41), scaled(realCodeletScaled2_ssse3), scaled(realCodeletInverseScaled4_sse2),
     scaled(realCodeletInverseScaled8_sse2), scaled(realCodeletInverseScaled16_sse2),
     scaled(realCodeletInverseScaled32_sse2), kNone, kNone, kNone, kNone, kNone,
     plain(complexCodeletInverse32_sse2), kNone, kNone, kNone, kNone, kNone,
     scaled(complexCodeletInverseScaled32_sse2), kNone, kNone},
    // 6: inverse, SSSE3
    {plain(realCodelet1_avx), plain(realCodelet2_sse41), plain(realCodeletInverse4_sse41),
     plain(realCodeletInv8_ssse3), plain(realCodeletInv16_ssse3), plain(realCodeletInv32_ssse3),
     scaled(realCodeletScaled1_sse41), scaled(realCodeletScaled2_ssse3), scaled(realCodeletInverseScaled4_sse2),
     scaled(realCodeletInv8Scaled_ssse3), scaled(realCodeletInv16Scaled_ssse3),
     scaled(realCodeletInv32Scaled_ssse3), plain(complexCodelet1_sse2), plain(complexCodelet2_sse2),
     plain(complexCodeletInv4_ssse3), plain(complexCodeletInv8_ssse3), plain(complexCodeletInv16_ssse3),
     plain(complexCodeletInverse32_sse2), scaled(complexCodelet1Scaled_sse2), scaled(complexCodelet2Scaled_sse2),
     scaled(complexCodeletInv4Scaled_ssse3), scaled(complexCodeletInv8Scaled_ssse3),
     scaled(complexCodeletInv16Scaled_ssse3), scaled(complexCodeletInverseScaled32_sse2), kNone, kNone},
    // 7: inverse, SSSE3 with MOVBE
    {plain(realCodelet1_avx), plain(realCodelet2_sse41), plain(realCodeletInverse4_sse41),
     plain(realCodeletInv8_ssse3), plain(realCodeletInv16_ssse3), plain(realCodeletInv32_ssse3),
     scaled(realCodeletScaled1_sse41), scaled(realCodeletScaled2_ssse3), scaled(realCodeletInverseScaled4_sse2),
     scaled(realCodeletInv8Scaled_ssse3), scaled(realCodeletInv16Scaled_ssse3),
     scaled(realCodeletInv32Scaled_ssse3), plain(complexCodelet1_sse2), plain(complexCodelet2_sse2),
     plain(complexCodeletInv4_ssse3), plain(complexCodeletInv8_movbe), plain(complexCodeletInv16_movbe),
     plain(complexCodeletInv32_movbe), scaled(complexCodelet1Scaled_sse2), scaled(complexCodelet2Scaled_sse2),
     scaled(complexCodeletInv4Scaled_movbe), scaled(complexCodeletInv8Scaled_movbe),
     scaled(complexCodeletInv16Scaled_movbe), scaled(complexCodeletInv32Scaled_movbe), kNone, kNone},
    // 8: inverse, SSE4.1, as row 3.
    {plain(realCodelet1_avx), plain(realCodelet2_sse41), plain(realCodeletInverse4_sse41),
     plain(realCodeletInv8_ssse3), plain(realCodeletInv16_ssse3), plain(realCodelet32Inverse_sse41),
     scaled(realCodeletScaled1_sse41), scaled(realCodeletScaled2_ssse3), scaled(realCodeletInverseScaled4_sse2),
     scaled(realCodeletInv8Scaled_ssse3), scaled(realCodeletInv16Scaled_ssse3),
     scaled(realCodelet32InverseScaled_sse41), plain(complexCodelet1_sse2), plain(complexCodelet2_sse2),
     plain(complexCodeletInv4_ssse3), plain(complexCodeletInv8_ssse3), plain(complexCodeletInv16_ssse3),
     plain(complexCodelet32Inverse_sse41), scaled(complexCodelet1Scaled_sse2), scaled(complexCodelet2Scaled_sse2),
     scaled(complexCodeletInv4Scaled_ssse3), scaled(complexCodeletInv8Scaled_ssse3),
     scaled(complexCodeletInv16Scaled_ssse3), scaled(complexCodelet32InverseScaled_sse41), kNone, kNone},
    // 9: inverse, AVX (26 slots).
    {plain(realCodelet1_avx), plain(realCodelet2_sse41), plain(realCodeletInverse4_sse41),
     plain(realCodeletInv8_ssse3), plain(realCodeletInv16_ssse3), plain(realCodeletInv32_ssse3),
     scaled(realCodeletScaled1_sse41), scaled(realCodeletScaled2_ssse3), scaled(realCodeletInverseScaled4_sse2),
     scaled(realCodeletInv8Scaled_ssse3), scaled(realCodeletInv16Scaled_ssse3),
     scaled(realCodeletInv32Scaled_ssse3), plain(complexCodelet1_sse2), plain(complexCodelet2_sse2),
     plain(complexCodeletInv4_ssse3), plain(complexCodeletInv8_ssse3), plain(complexCodeletInverse16_avx),
     plain(complexCodeletInverse32_avx), plain(complexCodeletInverse64_avx), scaled(complexCodelet1Scaled_sse2),
     scaled(complexCodelet2Scaled_sse2), scaled(complexCodeletInv4Scaled_ssse3),
     scaled(complexCodeletInv8Scaled_ssse3), scaled(complexCodeletInverseScaled16_avx),
     scaled(complexCodeletInverseScaled32_avx), scaled(complexCodeletInverseScaled64_avx)},
};

} // namespace zyn
