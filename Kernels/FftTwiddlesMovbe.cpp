/*
 * Lays out twiddle factors as single (cos, -sin) values in caller memory, reading each sine and
 * cosine from a quarter-wave table of order d. The writers return the advanced output pointer, so
 * tables grow by chaining calls, while the build functions round the end up to 32 bytes, where a
 * next table can start. No table may have an order above d, because its angles would fall between
 * the sine entries.
 */
#include "Kernels/FftTwiddlesMovbe.h"

#include "Kernels/FftTwiddles_sse2.h"

namespace zyn {

// Every negated table value is formed as 0 minus the value, so a negated
// zero (the sine of angle 0) is stored as +0.0, never -0.0.

namespace {

uint8_t* alignUp32(const void* p)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 31) & ~uintptr_t(31));
}

// e^(-2 pi i x / S) as cos, -sin.
double* writeTwiddle(double* out, const double* sine, int32_t d, int64_t x, int64_t S)
{
    const TwiddleAngle a = sineTableAngle(sine, d, x, S);
    out[0] = a.c;
    out[1] = 0.0 - a.s;
    return out + 2;
}

double* writeTriple(double* out, const double* sine, int32_t d, int64_t j, int64_t S)
{
    out = writeTwiddle(out, sine, d, j, S);
    out = writeTwiddle(out, sine, d, 2 * j, S);
    return writeTwiddle(out, sine, d, 3 * j, S);
}

template <bool Forward>
uint8_t* buildSplit(int32_t order, const double* sine, int32_t d, double* dst)
{
    const int64_t n = int64_t(1) << order;
    const int64_t quarterIndex = int64_t(1) << (d - 2);
    const int64_t stride = int64_t(1) << (d - order);
    // cos(theta) is read as sin(pi/2 - theta), where quarterIndex / stride is N/4. With order 12
    // and d = 14, bin 1 reads index (1024 - 1) * 4 = 4092.
    const auto cosOf = [&](int64_t k) { return sine[(quarterIndex / stride - k) * stride]; };
    const auto sinOf = [&](int64_t k) { return sine[k * stride]; };
    double* out = dst;
    if (order < kTwoLevelSplitOrder_movbe) {
        for (int64_t k = 0; k < n / 4; ++k, out += 2) {
            out[0] = Forward ? 0.5 * cosOf(k) : cosOf(k);
            out[1] = Forward ? 0.5 - 0.5 * sinOf(k) : 0.0 - sinOf(k);
        }
        return alignUp32(out);
    }
    for (int64_t f = 0; f < 512; ++f, out += 2) {
        out[0] = cosOf(f);
        out[1] = 0.0 - sinOf(f);
    }
    // A bin splits as 512 c + f and the two angles add up to its own: bin 1000 is c = 1, f = 488.
    // Order 18 needs 128 coarse entries to cover the bins below N/4.
    for (int64_t c = 0; c < n / 2048; ++c, out += 2) {
        out[0] = cosOf(512 * c);
        out[1] = 0.0 - sinOf(512 * c);
    }
    return alignUp32(out);
}

} // namespace

uint8_t* buildComplexTwiddles_movbe(int32_t k, const double* sine, int32_t d, double* dst)
{
    const int64_t n = int64_t(1) << k;
    double* out = dst;
    for (int64_t j = 0; j <= n / 4; ++j)
        out = writeTriple(out, sine, d, j, n);
    // The end follows from the reserved size, not from out: for k = 4 the loop writes 5 triples,
    // 30 doubles of the 32 reserved.
    return alignUp32(dst + 2 * n);
}

uint8_t* buildCombineTwiddles_movbe(int32_t k, const double* sine, int32_t d, double* dst)
{
    const int64_t n = int64_t(1) << k;
    double* out = dst;
    for (int64_t j = 0; j < n / 4; ++j)
        out = writeTwiddle(out, sine, d, j, n);
    return alignUp32(out);
}

uint8_t* buildSplitTwiddlesForward_movbe(int32_t order, const double* sine, int32_t d, double* dst)
{
    return buildSplit<true>(order, sine, d, dst);
}

uint8_t* buildSplitTwiddlesInverse_movbe(int32_t order, const double* sine, int32_t d, double* dst)
{
    return buildSplit<false>(order, sine, d, dst);
}

double* writeTripleLevelTable(int32_t v, int32_t outerBits, int32_t chunkBits, const double* sine, int32_t d,
                              double* out)
{
    const int64_t g = int64_t(1) << (v - outerBits);
    const int64_t columns = int64_t(1) << (chunkBits - outerBits);
    for (int64_t c0 = 0; c0 < g; c0 += columns) {
        int64_t subRows = 1;
        for (int32_t p = 0; p < outerBits / 2; ++p, subRows *= 4) {
            // 4 S is the period of this pass: v = 10 with outerBits = 4 gives 256, then 1024. With
            // chunkBits at most v, j stays below S, so 3 j stays inside the one turn that
            // sineTableAngle accepts.
            const int64_t S = g * subRows;
            for (int64_t s = 0; s < subRows; ++s)
                for (int64_t c = 0; c < columns; ++c)
                    out = writeTriple(out, sine, d, s * g + c0 + c, 4 * S);
        }
    }
    return out;
}

} // namespace zyn
