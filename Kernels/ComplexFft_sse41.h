#pragma once

#include <cstdint>

namespace zyn {

// The iterative complex FFT of the SSE4.1 class, n = 2^m from 64 to 2^16
// values, with the tables of buildComplexTwiddles_ssse3 (the pass plan this
// class shares with the SSSE3 class, two-lane entries). The whole transforms
// read interleaved values through the bit-reversal table and write
// interleaved values; the work area is the destination when it is apart from
// the source and 16-byte aligned, else the work buffer (n values, 16-byte
// aligned). The block transforms take a block in bit-reversed order and leave
// it in place, interleaved when last is 1, else in two-lane split blocks (re0
// re1 im0 im1) for the large orders' column passes; an unaligned block runs
// in the work buffer. From 512 values the whole transform's first pass runs
// two butterflies per step and from 4096 values in the order of the source
// lines, with the passes that fit 512 values run tile by tile; the block
// transform's first pass prefetches an aligned block. These change the order
// of the work, not its bits: the results equal the SSSE3 class's transforms
// bit for bit.
void complexFftForward_sse41(const double* src, double* dst, int64_t n, const double* twiddles,
                             const int32_t* bitReverse, uint8_t* work);
void complexFftInverse_sse41(const double* src, double* dst, int64_t n, const double* twiddles,
                             const int32_t* bitReverse, uint8_t* work);
void complexFftBlockForward_sse41(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last);
void complexFftBlockInverse_sse41(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last);

} // namespace zyn
