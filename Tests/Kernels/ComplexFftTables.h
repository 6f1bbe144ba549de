#pragma once

#include "Kernels/BitReverseTables.h"
#include "Kernels/BitReverse_sse2.h"
#include "Kernels/FftTwiddles_sse2.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <cstdint>
#include <vector>

namespace zyn::test {

// The tables of one complex length as a class's set-up builds them: the
// bit-reversal table, a sine table of its own when the constant one is too
// short, and the twiddles in the layout of the class whose builder is given.
struct ComplexFftTables
{
    using TwiddleBuilder = uint8_t* (*)(int32_t k, const double* sine, int32_t d, double* dst);

    std::vector<int32_t> bitReverse;
    GuardedBuffer sine;
    GuardedBuffer twiddles;

    ComplexFftTables(int32_t m, TwiddleBuilder buildTwiddles)
        : bitReverse((size_t(1) << m) / 4 + 8), sine(((size_t(1) << (m + 1)) / 4 + 1) * 8 + 64),
          twiddles((size_t(16) << m) + 64)
    {
        initBitReverseTable(m, bitReverse.data());
        const double* q = constantSineTable1024();
        int32_t d = kConstantSineTableOrder;
        if (m + 1 > d) {
            d = m + 1;
            buildSinCosTable_sse2(d, sine.doubles());
            q = sine.doubles();
        }
        buildTwiddles(m, q, d, twiddles.doubles());
    }
};

} // namespace zyn::test
