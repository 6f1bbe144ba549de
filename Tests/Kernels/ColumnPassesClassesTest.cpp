#include "Kernels/ColumnPasses_avx.h"
#include "Kernels/FftTwiddles_sse2.h"
#include "Kernels/LargeFftPlanAvx.h"
#include "Kernels/LargeFftPlanSse41.h"
#include "Kernels/LargeFft_ssse3.h"
#include "Kernels/RealFftSpec.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// The column passes and strip moves of the large orders: the SSE4.1 class's
// members (the SSSE3 class's, which it shares) on two-lane split blocks and
// the AVX class's on four-lane ones give the same bits on the same values,
// both equal a scalar model of their one operation order, and the model is
// the pass's transform; the AVX plan's twiddle stream holds the values the
// passes need in four-lane groups.

namespace zyn {
namespace {

using test::GuardedBuffer;

// Complex values as (re, im) pairs, converted to and from split blocks of L.
std::vector<double> colToSplit(const std::vector<double>& values, int lanes)
{
    std::vector<double> out(values.size());
    const size_t n = values.size() / 2;
    for (size_t k = 0; k < n; ++k) {
        const size_t block = k / size_t(lanes) * size_t(2 * lanes), lane = k % size_t(lanes);
        out[block + lane] = values[2 * k];
        out[block + size_t(lanes) + lane] = values[2 * k + 1];
    }
    return out;
}

std::vector<double> colFromSplit(const double* split, size_t n, int lanes)
{
    std::vector<double> out(2 * n);
    for (size_t k = 0; k < n; ++k) {
        const size_t block = k / size_t(lanes) * size_t(2 * lanes), lane = k % size_t(lanes);
        out[2 * k] = split[block + lane];
        out[2 * k + 1] = split[block + size_t(lanes) + lane];
    }
    return out;
}

struct ColC
{
    double re, im;
};

// The scalar model: the operations of the passes, one value at a time, in
// their order.
template <bool Forward>
ColC colMul(ColC a, ColC w)
{
    if (Forward)
        return {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re};
    return {a.re * w.re + a.im * w.im, a.im * w.re - a.re * w.im};
}
ColC operator+(ColC a, ColC b)
{
    return {a.re + b.re, a.im + b.im};
}
ColC operator-(ColC a, ColC b)
{
    return {a.re - b.re, a.im - b.im};
}
ColC colTimes(ColC a, double c)
{
    return {a.re * c, a.im * c};
}
template <bool Forward>
ColC colRotQuarter(ColC a)
{
    return Forward ? ColC{a.im, -a.re} : ColC{-a.im, a.re};
}

constexpr double kColSqrtHalf = 0.7071067811865476;

template <bool Forward>
void colDft4(ColC y0, ColC y1, ColC y2, ColC y3, ColC* z)
{
    const ColC s02 = y0 + y2, d02 = y0 - y2, s13 = y1 + y3, r13 = colRotQuarter<Forward>(y1 - y3);
    z[0] = s02 + s13;
    z[2] = s02 - s13;
    z[1] = d02 + r13;
    z[3] = d02 - r13;
}

template <bool Forward>
void colDft8(const ColC* y, ColC* z)
{
    ColC e[4], o[4];
    colDft4<Forward>(y[0], y[2], y[4], y[6], e);
    colDft4<Forward>(y[1], y[3], y[5], y[7], o);
    const ColC p1 = colTimes(o[1] + colRotQuarter<Forward>(o[1]), kColSqrtHalf);
    const ColC p2 = colRotQuarter<Forward>(o[2]);
    const ColC p3 = colTimes(o[3] - colRotQuarter<Forward>(o[3]), -kColSqrtHalf);
    for (int q = 0; q < 4; ++q) {
        const ColC p = q == 0 ? o[0] : q == 1 ? p1 : q == 2 ? p2 : p3;
        z[q] = e[q] + p;
        z[q + 4] = e[q] - p;
    }
}

constexpr int kColRev[2][8] = {{0, 2, 1, 3}, {0, 4, 2, 6, 1, 5, 3, 7}};

// w[p - 1][j]: the stored twiddle of power p at position j.
using ColTwiddles = std::vector<std::vector<ColC>>;

template <bool Forward>
void colModelPass(std::vector<ColC>& tile, int radix, int64_t t, int64_t blocks, const ColTwiddles& w)
{
    for (int64_t g = 0; g < blocks; ++g) {
        ColC* base = tile.data() + g * radix * t;
        if (radix == 4 && blocks == 1) {
            // Powers 1 and 2 of the first half; the second half turns them.
            for (int64_t j = 0; j < t; ++j) {
                const bool second = j >= t / 2;
                ColC q = w[0][size_t(second ? j - t / 2 : j)], p = w[1][size_t(second ? j - t / 2 : j)];
                if (second) {
                    q = colTimes(q + colRotQuarter<true>(q), kColSqrtHalf);
                    p = colRotQuarter<true>(p);
                }
                const ColC a = colMul<Forward>(base[t + j], p), b = colMul<Forward>(base[3 * t + j], p);
                const ColC s = base[j] + a, d = base[j] - a, u = base[2 * t + j] + b, v = base[2 * t + j] - b;
                const ColC r = colMul<Forward>(u, q), x = colRotQuarter<Forward>(colMul<Forward>(v, q));
                base[j] = s + r;
                base[t + j] = d + x;
                base[2 * t + j] = s - r;
                base[3 * t + j] = d - x;
            }
            continue;
        }
        for (int64_t j = 0; j < t; ++j) {
            ColC y[8], z[8];
            y[0] = base[j];
            for (int s = 1; s < radix; ++s)
                y[s] = colMul<Forward>(base[kColRev[radix / 8][s] * t + j], w[size_t(s - 1)][size_t(j)]);
            if (radix == 4)
                colDft4<Forward>(y[0], y[1], y[2], y[3], z);
            else
                colDft8<Forward>(y, z);
            for (int q = 0; q < radix; ++q)
                base[q * t + j] = z[q];
        }
    }
}

// The pass's transform in long double: span rev(r) turned by power r of the
// twiddles it stands for, then the radix-point DFT.
test::LComplex colLong(ColC c)
{
    return {c.re, c.im};
}

double colDefinitionError(const std::vector<ColC>& in, const std::vector<ColC>& out, int radix, int64_t t,
                          int64_t blocks, const ColTwiddles& w, bool forward)
{
    const int sign = forward ? -1 : 1;
    long double worst = 0;
    for (int64_t g = 0; g < blocks; ++g) {
        const ColC* x = in.data() + g * radix * t;
        const ColC* y = out.data() + g * radix * t;
        for (int64_t j = 0; j < t; ++j) {
            test::LComplex tw[8];
            tw[0] = 1;
            if (radix == 4 && blocks == 1) {
                const int64_t h = j % (t / 2);
                test::LComplex q = colLong(w[0][size_t(h)]), p = colLong(w[1][size_t(h)]);
                if (j >= t / 2) {
                    q *= test::unitRoot(1, 8, -1);
                    p *= test::LComplex(0, -1);
                }
                tw[1] = q;
                tw[2] = p;
                tw[3] = q * p;
            } else {
                for (int s = 1; s < radix; ++s)
                    tw[s] = colLong(w[size_t(s - 1)][size_t(j)]);
            }
            for (int q = 0; q < radix; ++q) {
                test::LComplex sum = 0;
                for (int r = 0; r < radix; ++r) {
                    const test::LComplex turned = forward ? tw[r] : std::conj(tw[r]);
                    sum += colLong(x[kColRev[radix / 8][r] * t + j]) * turned * test::unitRoot(q * r, radix, sign);
                }
                worst = std::max(worst, std::abs(sum - colLong(y[q * t + j])));
            }
        }
    }
    return double(worst);
}

// The stream of a pass in groups of L positions: per group, every power as
// L real parts and L imaginary parts.
std::vector<double> colStream(const ColTwiddles& w, int lanes)
{
    std::vector<double> out;
    const size_t positions = w[0].size();
    for (size_t j0 = 0; j0 < positions; j0 += size_t(lanes))
        for (const auto& power : w) {
            for (int l = 0; l < lanes; ++l)
                out.push_back(power[j0 + size_t(l)].re);
            for (int l = 0; l < lanes; ++l)
                out.push_back(power[j0 + size_t(l)].im);
        }
    return out;
}

using ColPass = const double* (*)(double*, int64_t, int64_t, const double*);

struct ColPassCase
{
    int radix;
    int64_t t, blocks;
};

// Both radices at the spans and block counts the plans give (the first and
// later passes of strips of 16 and 32 columns, the last pass of a strip with
// one block) and at the smallest span each member takes.
constexpr ColPassCase kColPassCases[] = {
    {8, 32, 8}, {8, 256, 1}, {8, 4, 3}, {4, 16, 16}, {4, 64, 4}, {4, 4, 2}, {4, 128, 1}, {4, 32, 1}, {4, 8, 1},
};

TEST(ColumnPassClasses, BothClassesGiveTheModelsBitsAndTheModelIsThePass)
{
    const std::string missing = test::missingKernelClassFeatures(5) + test::missingKernelClassFeatures(4);
    if (!missing.empty())
        GTEST_SKIP() << "the passes need " << missing << ", which this processor lacks";
    uint32_t seed = 40;
    for (const ColPassCase& c : kColPassCases) {
        for (bool forward : {true, false}) {
            const int64_t n = c.radix * c.t * c.blocks;
            const bool last = c.radix == 4 && c.blocks == 1;
            const std::vector<double> values = test::randomDoubles(size_t(2 * n), ++seed);
            const std::vector<double> angles = test::randomDoubles(size_t((c.radix - 1) * c.t), ++seed);
            ColTwiddles w(size_t(last ? 2 : c.radix - 1), std::vector<ColC>(size_t(last ? c.t / 2 : c.t)));
            for (size_t p = 0; p < w.size(); ++p)
                for (size_t j = 0; j < w[p].size(); ++j) {
                    const double a = 3.2 * angles[p * size_t(c.t) + j];
                    w[p][j] = {std::cos(a), -std::sin(a)};
                }
            std::vector<ColC> input(static_cast<size_t>(n));
            for (int64_t k = 0; k < n; ++k)
                input[size_t(k)] = {values[size_t(2 * k)], values[size_t(2 * k + 1)]};
            std::vector<ColC> model = input;
            if (forward)
                colModelPass<true>(model, c.radix, c.t, c.blocks, w);
            else
                colModelPass<false>(model, c.radix, c.t, c.blocks, w);

            // The SSE4.1 member wants its tile and cursor 16-byte aligned; the
            // AVX member runs off any boundary.
            struct Member
            {
                int lanes;
                ColPass pass;
                size_t offset;
            };
            const Member members[] = {
                {2,
                 c.radix == 8 ? (forward ? fftRadix8PassFwd_ssse3 : fftRadix8PassInv_ssse3)
                              : (forward ? fftRadix4PassFwd_ssse3 : fftRadix4PassInv_ssse3),
                 16},
                {4,
                 c.radix == 8 ? (forward ? fftRadix8PassFwd_avx : fftRadix8PassInv_avx)
                              : (forward ? fftRadix4PassFwd_avx : fftRadix4PassInv_avx),
                 8},
            };
            for (const Member& m : members) {
                const std::vector<double> split = colToSplit(values, m.lanes);
                const std::vector<double> stream = colStream(w, m.lanes);
                GuardedBuffer tile(split.size() * 8, m.offset), tw(stream.size() * 8, m.offset);
                std::memcpy(tile.data(), split.data(), tile.size());
                std::memcpy(tw.data(), stream.data(), tw.size());
                const double* end = m.pass(tile.doubles(), c.t, c.blocks, tw.doubles());
                const std::string where = "radix " + std::to_string(c.radix) + " t " + std::to_string(c.t) +
                                          " blocks " + std::to_string(c.blocks) + " lanes " + std::to_string(m.lanes) +
                                          (forward ? " forward" : " inverse");
                // A pass reads (r - 1) t twiddles, the last one t.
                EXPECT_EQ(end, tw.doubles() + stream.size()) << where;
                ASSERT_TRUE(tile.guardsIntact() && tw.guardsIntact()) << where;
                ASSERT_EQ(std::memcmp(tw.data(), stream.data(), tw.size()), 0) << where;
                const std::vector<double> got = colFromSplit(tile.doubles(), size_t(n), m.lanes);
                for (int64_t k = 0; k < n; ++k)
                    ASSERT_TRUE(test::bitsOf(got[size_t(2 * k)]) == test::bitsOf(model[size_t(k)].re) &&
                                test::bitsOf(got[size_t(2 * k + 1)]) == test::bitsOf(model[size_t(k)].im))
                        << where << " value " << k;
            }
            // Each output sums radix products of values below sqrt(2) in
            // magnitude with unit twiddles; every path to it takes at most
            // log2(radix) + 4 roundings (the twiddle product, the derived
            // twiddles, the butterfly's sums and its sqrt(1/2) products), each
            // within half a unit of at most radix sqrt(2).
            const double bound = c.radix * std::sqrt(2.0) * (c.radix == 8 ? 7 : 6) * test::kUlp;
            EXPECT_LT(colDefinitionError(input, model, c.radix, c.t, c.blocks, w, forward), bound)
                << "radix " << c.radix << " t " << c.t << " blocks " << c.blocks;
        }
    }
}

// Gather, then scatter plain and converting, against the index model: the
// strip lands without gaps, every other value of the array and everything
// beside the buffers stays, at every offset of the array from a 32-byte
// boundary.
struct ColStripCase
{
    int64_t stride, rows, length;
};

constexpr ColStripCase kColStripCases[] = {{40, 3, 8}, {32, 32, 32}, {1024, 5, 16}, {24, 2, 24}};

TEST(ColumnPassClasses, StripGatherAndScatterAgainstTheIndexModel)
{
    struct Mover
    {
        int index, lanes;
        void (*gather)(const double*, double*, int64_t, int64_t, int64_t);
        void (*scatter)(double*, const double*, int64_t, int64_t, int64_t, int32_t);
    };
    const Mover movers[] = {{4, 2, gatherRows_ssse3, scatterRows_ssse3}, {5, 4, gatherRows_avx, scatterRows_avx}};
    for (const Mover& mv : movers) {
        const std::string missing = test::missingKernelClassFeatures(mv.index);
        if (!missing.empty()) {
            std::printf("class %d skipped: it needs %s\n", mv.index, missing.c_str());
            continue;
        }
        for (const ColStripCase& c : kColStripCases) {
            const int64_t arrayValues = (c.rows - 1) * c.stride + c.length, tileValues = c.rows * c.length;
            const std::vector<double> array = test::numbered(arrayValues);
            for (size_t offset : {0, 8, 16, 24}) {
                const std::string where = "class " + std::to_string(mv.index) + " stride " + std::to_string(c.stride) +
                                          " rows " + std::to_string(c.rows) + " length " + std::to_string(c.length) +
                                          " offset " + std::to_string(offset);
                GuardedBuffer src(size_t(arrayValues) * 16, offset), tile(size_t(tileValues) * 16);
                std::memcpy(src.data(), array.data(), src.size());
                mv.gather(src.doubles(), tile.doubles(), c.stride, c.rows, c.length);
                ASSERT_TRUE(src.guardsIntact() && tile.guardsIntact()) << where;
                ASSERT_EQ(std::memcmp(src.data(), array.data(), src.size()), 0) << where;
                for (int64_t r = 0; r < c.rows; ++r)
                    for (int64_t v = 0; v < 2 * c.length; ++v)
                        ASSERT_EQ(tile.doubles()[2 * r * c.length + v], array[size_t(2 * r * c.stride + v)]) << where;

                for (int32_t convert : {0, 1}) {
                    std::vector<double> expected(size_t(2 * arrayValues), -1.0);
                    for (int64_t r = 0; r < c.rows; ++r) {
                        const double* row = tile.doubles() + 2 * r * c.length;
                        const std::vector<double> plain(row, row + 2 * c.length);
                        const std::vector<double> values =
                            convert ? colFromSplit(row, size_t(c.length), mv.lanes) : plain;
                        std::copy(values.begin(), values.end(), expected.begin() + 2 * r * c.stride);
                    }
                    GuardedBuffer dst(size_t(arrayValues) * 16, offset);
                    std::fill(dst.doubles(), dst.doubles() + 2 * arrayValues, -1.0);
                    mv.scatter(dst.doubles(), tile.doubles(), c.stride, c.rows, c.length, convert);
                    ASSERT_TRUE(dst.guardsIntact()) << where << " convert " << convert;
                    ASSERT_EQ(std::memcmp(dst.data(), expected.data(), dst.size()), 0)
                        << where << " convert " << convert;
                }
            }
        }
    }
}

// The column-pass stream of the depth-0 level, walked as the passes read it
// (per strip, per pass, per group of L positions, per power: L real parts,
// L imaginary parts): position j of a pass of radix r after span tau stands
// for jg = (j / W) G + c0 + j % W and holds e^(-2 pi i p jg / (r G tau / W)),
// within the two units in the last place of the sine tables; the stream fits
// the room the plan reserves for it.
struct ColStreamCase
{
    int32_t index, m;
};

TEST(ColumnPassClasses, PlanStreamsHoldThePassTwiddlesInTheClassesGroups)
{
    for (const ColStreamCase c :
         {ColStreamCase{4, 17}, ColStreamCase{4, 19}, ColStreamCase{5, 18}, ColStreamCase{5, 22}}) {
        const bool avx = c.index == 5;
        const int32_t lanes = avx ? 4 : 2;
        const int32_t k = avx ? kLargePlanOuterOrder_avx[c.m] : kLargePlanOuterOrder_sse41[c.m];
        const int32_t tileBits = avx ? kLargePlanChunkOrder_avx[c.m] : kLargePlanChunkOrder_sse41[c.m];
        int32_t specBytes = 0, initBytes = 0, workBytes = 0;
        (avx ? realFftLargeSizes_avx : realFftLargeSizes_sse41)(c.m, &specBytes, &initBytes, &workBytes);
        GuardedBuffer sine(((size_t(1) << (c.m + 1)) / 4 + 1 + 8) * 8);
        buildSinCosTable_sse2(c.m + 1, sine.doubles());
        GuardedBuffer mem(static_cast<size_t>(specBytes));
        RealFftSpec spec{};
        const uint8_t* end =
            (avx ? initLargeFftPlan_avx : initLargeFftPlan_sse41)(&spec, c.m, sine.doubles(), c.m + 1, mem.data());
        ASSERT_TRUE(mem.guardsIntact());
        const double* tw = spec.levelTwiddles[0];
        ASSERT_NE(tw, nullptr);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(tw) + (size_t(16) << (c.m - 1)), end);
        const int64_t g = int64_t(1) << (c.m - k), width = int64_t(1) << (tileBits - k);
        for (int64_t c0 = 0; c0 < g; c0 += width) {
            // Every strip is walked; the values of the first two and the last
            // are compared (the others follow the same rule).
            const bool compared = c0 < 2 * width || c0 + width == g;
            int64_t span = width;
            for (int32_t done = 0; done < k;) {
                const int32_t rest = k - done;
                const int32_t radix = (rest == 2 || rest == 4 || rest == 6) ? 4 : 8;
                const bool last = done + (radix == 4 ? 2 : 3) == k;
                const int64_t positions = last ? span / 2 : span, powers = last ? 2 : radix - 1;
                const int64_t period = radix * g * (span / width);
                for (int64_t j0 = 0; j0 < positions; j0 += lanes)
                    for (int64_t p = 1; p <= powers; ++p, tw += 2 * lanes)
                        for (int32_t l = 0; compared && l < lanes; ++l) {
                            const int64_t j = j0 + l, jg = j / width * g + c0 + j % width;
                            const test::LComplex want = test::unitRoot(p * jg, period, -1);
                            ASSERT_LT(std::fabs((long double)tw[l] - want.real()), 2.3e-16L)
                                << "m " << c.m << " strip " << c0 << " span " << span << " j " << j << " p " << p;
                            ASSERT_LT(std::fabs((long double)tw[lanes + l] - want.imag()), 2.3e-16L)
                                << "m " << c.m << " strip " << c0 << " span " << span << " j " << j << " p " << p;
                        }
                span *= radix;
                done += radix == 4 ? 2 : 3;
            }
        }
        EXPECT_LE(reinterpret_cast<const uint8_t*>(tw), end) << "m " << c.m;
    }
}

// The large-order parts of the sizes at every complex order of both classes,
// against the decomposition written out here: rows of K bits and tiles of T
// bits per order, rows of up to 2^16 (SSE4.1) or 2^17 (AVX) values for the
// block transform, one nested level above. The deepest level takes its row's
// twiddle table (16 G bytes, 32 more of room) and, unaligned, a row of work;
// every level its stream (2^(m - 1) complex values) and a column tile of work;
// the whole-array table (m = 17) or the tile table and two tiles of work.
struct ColPlanRow
{
    int32_t k, t;
};

ColPlanRow colPlanOf(bool avx, int32_t m)
{
    if (avx)
        return m <= 21 ? ColPlanRow{4, 9} : ColPlanRow{8, 13};
    return m <= 18 ? ColPlanRow{6, 10} : ColPlanRow{8, 13};
}

void colLevelSizes(bool avx, int32_t m, int64_t& spec, int64_t& work)
{
    const ColPlanRow plan = colPlanOf(avx, m);
    const int32_t rowOrder = m - plan.k;
    if (rowOrder > (avx ? 17 : 16)) {
        colLevelSizes(avx, rowOrder, spec, work);
    } else {
        spec = (16 * (int64_t(1) << rowOrder) + 47) / 32 * 32;
        work = (16 * (int64_t(1) << rowOrder) + 31) / 32 * 32;
    }
    spec += 16 * (int64_t(1) << (m - 1));
    work = std::max(work, 16 * (int64_t(1) << plan.t));
}

TEST(ColumnPassClasses, LargeSizesAtEveryOrder)
{
    for (bool avx : {false, true}) {
        for (int32_t m = avx ? 18 : 17; m <= 27; ++m) {
            int64_t spec = 0, work = 0;
            colLevelSizes(avx, m, spec, work);
            if (m < 18) {
                spec += ((int64_t(1) << m) + 35) / 32 * 32;
            } else {
                spec += 4 * (int64_t(1) << (m - 10)) + 1056;
                work = std::max<int64_t>(work, 32768);
            }
            int32_t gotSpec = -1, gotInit = -1, gotWork = -1;
            (avx ? realFftLargeSizes_avx : realFftLargeSizes_sse41)(m, &gotSpec, &gotInit, &gotWork);
            EXPECT_EQ(gotSpec, spec) << (avx ? "AVX" : "SSE4.1") << " m " << m;
            EXPECT_EQ(gotInit, 0) << (avx ? "AVX" : "SSE4.1") << " m " << m;
            EXPECT_EQ(gotWork, work) << (avx ? "AVX" : "SSE4.1") << " m " << m;
        }
    }
}

} // namespace
} // namespace zyn
