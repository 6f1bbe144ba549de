#pragma once

#include <cstdint>

namespace zyn {

// The iterative complex FFT of the SSSE3-with-MOVBE class: m = 2^L elements
// (L = 2 to 12) in bit-reversed order, transformed in place into natural
// order, interleaved: a first radix-4 pass, a radix-2 pass when L is odd,
// then radix-4 passes, all reading the one triple table of order L.
void complexFftForward_movbe(double* data, int64_t m, const double* triples);
void complexFftInverse_movbe(double* data, int64_t m, const double* triples);

// Joins total / blockLength adjacent transformed blocks into one transform of
// total elements by radix-2 levels, in place, with the quarter table of
// total; run (in doubles) is the length of the runs in which a level's
// positions are visited, which does not change the result.
void fftRadix2CombineFwd_movbe(double* data, int64_t total, int64_t blockLength, const double* quarter,
                               int32_t run);
void fftRadix2CombineInv_movbe(double* data, int64_t total, int64_t blockLength, const double* quarter,
                               int32_t run);

} // namespace zyn
