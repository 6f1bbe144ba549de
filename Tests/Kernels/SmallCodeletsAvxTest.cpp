#include "Kernels/FftCodelets.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/RealFftSpec.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// The AVX class's small codelets. The complex ones of 16 and 32 points fix
// their network (4-point transforms down the columns, the factors W^(j r)
// formed as x C + swap(x) S, the 8-point row transform of the 32-point
// members through sqrt(1/2) v1 and sqrt(1/2) v3), so they are held bit for
// bit to a scalar model of it at every alignment. The real codelets of the
// class's rows are held to exact spectra of simple signals here and to the
// long-double DFT in FftCodeletsClassesTest; the drivers of the class must
// reach them for the orders that use them, with the spec's scale.

namespace zyn {
namespace {

using test::bitsOf;
using test::GuardedBuffer;
using test::randomDoubles;

struct SmallAvxCx
{
    double re;
    double im;
};

SmallAvxCx smallAvxAdd(SmallAvxCx a, SmallAvxCx b)
{
    return {a.re + b.re, a.im + b.im};
}

SmallAvxCx smallAvxSub(SmallAvxCx a, SmallAvxCx b)
{
    return {a.re - b.re, a.im - b.im};
}

// -i z forward, +i z inverse.
SmallAvxCx smallAvxRot(SmallAvxCx z, bool forward)
{
    return forward ? SmallAvxCx{z.im, -z.re} : SmallAvxCx{-z.im, z.re};
}

// cos and sin of 2 pi a / 32 from the first octant of long-double values,
// sin(pi/16) one unit in the last place low as the codelets keep it.
SmallAvxCx smallAvxAngle32(int a)
{
    static const auto octant = [] {
        std::vector<SmallAvxCx> v(5);
        const long double pi = 3.141592653589793238462643383279502884L;
        for (int k = 0; k <= 4; ++k)
            v[size_t(k)] = {double(std::cos(2.0L * pi * k / 32.0L)), double(std::sin(2.0L * pi * k / 32.0L))};
        v[0].im = 0.0;
        v[1].im = std::nextafter(v[1].im, 0.0);
        v[4].im = v[4].re;
        return v;
    }();
    const int r = a % 8;
    const SmallAvxCx q = r <= 4 ? octant[size_t(r)] : SmallAvxCx{octant[size_t(8 - r)].im, octant[size_t(8 - r)].re};
    switch (a / 8) {
    case 0: return q;
    case 1: return {-q.im, q.re};
    case 2: return {-q.re, -q.im};
    default: return {q.im, -q.re};
    }
}

// z times W_M^e forward (its conjugate inverse): z C plus or minus swap(z) S
// with S = (s, -s), lane by lane.
SmallAvxCx smallAvxTwiddle(SmallAvxCx z, int e, int m, bool forward)
{
    const SmallAvxCx w = smallAvxAngle32(e * (32 / m));
    const double reC = z.re * w.re, imC = z.im * w.re, imS = z.im * w.im, reS = z.re * -w.im;
    return forward ? SmallAvxCx{reC + imS, imC + reS} : SmallAvxCx{reC - imS, imC - reS};
}

void smallAvxButterfly4(SmallAvxCx y0, SmallAvxCx y1, SmallAvxCx y2, SmallAvxCx y3, bool forward, SmallAvxCx (&z)[4])
{
    const SmallAvxCx a = smallAvxAdd(y0, y2), b = smallAvxSub(y0, y2), c = smallAvxAdd(y1, y3);
    const SmallAvxCx e = smallAvxRot(smallAvxSub(y1, y3), forward);
    z[0] = smallAvxAdd(a, c);
    z[1] = smallAvxAdd(b, e);
    z[2] = smallAvxSub(a, c);
    z[3] = smallAvxSub(b, e);
}

std::vector<double> smallAvxModel(const std::vector<double>& x, int m, bool forward, bool scaled, double scale)
{
    const int columns = m / 4;
    std::vector<SmallAvxCx> in{size_t(m), SmallAvxCx{}};
    for (int n = 0; n < m; ++n)
        in[size_t(n)] = scaled ? SmallAvxCx{x[size_t(2 * n)] * scale, x[size_t(2 * n + 1)] * scale}
                               : SmallAvxCx{x[size_t(2 * n)], x[size_t(2 * n + 1)]};
    // Y[j][r]: the column transforms; column 1 is multiplied by its factors
    // in all four rows (row 0 by 1), the others from row 1.
    std::vector<SmallAvxCx> Y(size_t(4 * columns));
    for (int j = 0; j < columns; ++j) {
        SmallAvxCx z[4];
        smallAvxButterfly4(in[size_t(j)], in[size_t(j + columns)], in[size_t(j + 2 * columns)],
                           in[size_t(j + 3 * columns)], forward, z);
        for (int r = 0; r < 4; ++r) {
            const bool multiplied = j == 1 || (j > 1 && r > 0);
            Y[size_t(4 * j + r)] = multiplied ? smallAvxTwiddle(z[r], j * r, m, forward) : z[r];
        }
    }
    std::vector<SmallAvxCx> out{size_t(m), SmallAvxCx{}};
    for (int r = 0; r < 4; ++r) {
        const auto T = [&](int j) { return Y[size_t(4 * j + r)]; };
        SmallAvxCx z[4];
        if (m == 16) {
            smallAvxButterfly4(T(0), T(1), T(2), T(3), forward, z);
            for (int p = 0; p < 4; ++p)
                out[size_t(r + 4 * p)] = z[p];
            continue;
        }
        SmallAvxCx u[4], v[4];
        for (int j = 0; j < 4; ++j) {
            u[j] = smallAvxAdd(T(j), T(j + 4));
            v[j] = smallAvxSub(T(j), T(j + 4));
        }
        smallAvxButterfly4(u[0], u[1], u[2], u[3], forward, z);
        for (int p = 0; p < 4; ++p)
            out[size_t(r + 8 * p)] = z[p];
        const double h = 0.7071067811865476;
        const SmallAvxCx p1{h * v[1].re, h * v[1].im}, p3{h * v[3].re, h * v[3].im};
        const SmallAvxCx hd = smallAvxSub(p1, p3), hs = smallAvxAdd(p1, p3);
        const SmallAvxCx rv2 = smallAvxRot(v[2], forward), rhs = smallAvxRot(hs, forward);
        const SmallAvxCx a = smallAvxAdd(v[0], rv2), b = smallAvxSub(v[0], rv2);
        const SmallAvxCx c = smallAvxAdd(hd, rhs), e = smallAvxSub(rhs, hd);
        out[size_t(r + 4)] = smallAvxAdd(a, c);
        out[size_t(r + 12)] = smallAvxAdd(b, e);
        out[size_t(r + 20)] = smallAvxSub(a, c);
        out[size_t(r + 28)] = smallAvxSub(b, e);
    }
    std::vector<double> flat(size_t(2 * m));
    for (int k = 0; k < m; ++k) {
        flat[size_t(2 * k)] = out[size_t(k)].re;
        flat[size_t(2 * k + 1)] = out[size_t(k)].im;
    }
    return flat;
}

struct SmallAvxMember
{
    const char* name;
    int points;
    bool forward;
    FftCodelet plain;
    FftCodeletScaled scaled;
};

const SmallAvxMember kSmallAvxMembers[] = {
    {"16 forward", 16, true, complexCodeletForward16_avx, complexCodeletForwardScaled16_avx},
    {"16 inverse", 16, false, complexCodeletInverse16_avx, complexCodeletInverseScaled16_avx},
    {"32 forward", 32, true, complexCodeletForward32_avx, complexCodeletForwardScaled32_avx},
    {"32 inverse", 32, false, complexCodeletInverse32_avx, complexCodeletInverseScaled32_avx},
};

// Random inputs, plain and scaled (a scale that rounds), the source and the
// destination at every 8-byte offset from a 32-byte boundary and in place:
// the model's bits, nothing written outside, the source kept.
TEST(SmallCodeletsAvx, ComplexMembersMatchTheScalarModelBitForBitAtEveryAlignment)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(5);
    for (const SmallAvxMember& c : kSmallAvxMembers) {
        const size_t count = size_t(2 * c.points), bytes = count * sizeof(double);
        for (bool scaled : {false, true}) {
            const auto x = randomDoubles(count, 7100 + uint32_t(c.points) + (scaled ? 1 : 0));
            const double scale = 0.37;
            const auto want = smallAvxModel(x, c.points, c.forward, scaled, scale);
            const auto run = [&](const double* src, double* dst) {
                if (scaled)
                    c.scaled(src, dst, scale);
                else
                    c.plain(src, dst);
            };
            for (size_t srcOffset : {0, 8, 16, 24}) {
                GuardedBuffer same(bytes, srcOffset);
                std::memcpy(same.data(), x.data(), bytes);
                run(same.doubles(), same.doubles());
                for (size_t i = 0; i < count; ++i)
                    ASSERT_EQ(bitsOf(same.doubles()[i]), bitsOf(want[i]))
                        << c.name << (scaled ? " scaled" : "") << " in place, offset " << srcOffset << " at " << i;
                ASSERT_TRUE(same.guardsIntact()) << c.name;
                for (size_t dstOffset : {0, 8, 16, 24}) {
                    GuardedBuffer src(bytes, srcOffset), dst(bytes, dstOffset);
                    std::memcpy(src.data(), x.data(), bytes);
                    run(src.doubles(), dst.doubles());
                    for (size_t i = 0; i < count; ++i)
                        ASSERT_EQ(bitsOf(dst.doubles()[i]), bitsOf(want[i]))
                            << c.name << (scaled ? " scaled" : "") << " offsets " << srcOffset << "/" << dstOffset
                            << " at " << i;
                    ASSERT_TRUE(src.guardsIntact() && dst.guardsIntact()) << c.name;
                    ASSERT_EQ(std::memcmp(src.data(), x.data(), bytes), 0) << c.name << " source written";
                }
            }
        }
    }
}

// Simple signals whose spectra the real members give exactly, whatever the
// grouping: an impulse, a constant and the alternating signal forward; DC
// and Nyquist alone inverse (zeros of either sign compare equal).
TEST(SmallCodeletsAvx, RealMembersGiveTheExactSpectraOfSimpleSignals)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(5);
    struct Member
    {
        int points;
        FftCodelet forward;
        FftCodelet inverse;
    };
    const FftCodeletSlot* forwardRow = fftCodeletTable[kCodeletRowForward_avx];
    const FftCodeletSlot* inverseRow = fftCodeletTable[kCodeletRowInverse_avx];
    const Member members[] = {{8, forwardRow[3].plain, inverseRow[3].plain},
                              {16, forwardRow[4].plain, inverseRow[4].plain}};
    for (const Member& m : members) {
        const int n = m.points;
        std::vector<double> impulse(static_cast<size_t>(n), 0.0), ones(static_cast<size_t>(n), 1.0),
            alternating(static_cast<size_t>(n)), out(static_cast<size_t>(n));
        impulse[0] = 1.0;
        for (int j = 0; j < n; ++j)
            alternating[size_t(j)] = j % 2 ? -1.0 : 1.0;
        // Impulse: DC, Nyquist and every real part 1, imaginary parts 0.
        std::vector<double> flat(static_cast<size_t>(n), 0.0);
        flat[0] = flat[1] = 1.0;
        for (int k = 1; k < n / 2; ++k)
            flat[size_t(2 * k)] = 1.0;
        std::vector<double> dc(static_cast<size_t>(n), 0.0), nyquist(static_cast<size_t>(n), 0.0);
        dc[0] = double(n);
        nyquist[1] = double(n);
        struct Case
        {
            const char* name;
            FftCodelet codelet;
            const std::vector<double>& in;
            const std::vector<double>& want;
        };
        std::vector<double> unitDc(static_cast<size_t>(n), 0.0), unitNyquist(static_cast<size_t>(n), 0.0);
        unitDc[0] = 1.0;
        unitNyquist[1] = 1.0;
        const Case cases[] = {
            {"forward impulse", m.forward, impulse, flat},
            {"forward constant", m.forward, ones, dc},
            {"forward alternating", m.forward, alternating, nyquist},
            {"inverse DC", m.inverse, unitDc, ones},
            {"inverse Nyquist", m.inverse, unitNyquist, alternating},
        };
        for (const Case& c : cases) {
            c.codelet(c.in.data(), out.data());
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(out[size_t(i)], c.want[size_t(i)]) << n << " points, " << c.name << ", at " << i;
        }
        // Forward then inverse gives N times the input, to rounding.
        const auto x = randomDoubles(static_cast<size_t>(n), 7200 + uint32_t(n));
        std::vector<double> back(static_cast<size_t>(n));
        m.forward(x.data(), out.data());
        m.inverse(out.data(), back.data());
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(back[size_t(i)], n * x[size_t(i)], 8 * n * test::kUlp) << n << " points, at " << i;
    }
}

// The class's drivers up to real order 4 are one call of its own real
// codelet: the driver's bits for every scaling flag, with the spec's scale
// where the flag scales that direction, from the codelet of the AVX rows.
TEST(SmallCodeletsAvx, DriversRunTheRowsRealCodeletsWithTheSpecsScale)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(5);
    const int32_t flags[] = {realFftScaleNone, realFftScaleForward, realFftScaleInverse, realFftScaleBoth};
    for (int32_t order = 0; order <= 4; ++order) {
        const int n = 1 << order;
        for (int32_t flag : flags) {
            int32_t specBytes = 0, initBytes = 0, workBytes = 0;
            ASSERT_EQ(realFftGetBufferSizes(order, flag, 1, &specBytes, &initBytes, &workBytes), kernelOk);
            std::vector<uint8_t> specMem(static_cast<size_t>(specBytes)), init(size_t(initBytes) + 1);
            void* spec = nullptr;
            ASSERT_EQ(realFftInitSpec(&spec, order, flag, 1, specMem.data(), init.data()), kernelOk);
            const RealFftSpec* header = static_cast<const RealFftSpec*>(spec);
            const auto x = randomDoubles(static_cast<size_t>(n), 7300 + uint32_t(order));
            for (bool forward : {true, false}) {
                std::vector<double> data = x, want(static_cast<size_t>(n));
                const FftCodeletSlot* row = fftCodeletTable[forward ? kCodeletRowForward_avx : kCodeletRowInverse_avx];
                const bool scaled = (forward ? header->forwardScaled : header->inverseScaled) != 0;
                EXPECT_EQ(scaled,
                          flag == realFftScaleBoth || flag == (forward ? realFftScaleForward : realFftScaleInverse));
                if (scaled)
                    row[kCodeletScaledRealSlot + order].scaled(x.data(), want.data(), header->scale);
                else
                    row[order].plain(x.data(), want.data());
                ASSERT_EQ(forward ? realFftForwardInPlace(data.data(), spec, nullptr)
                                  : realFftInverseInPlace(data.data(), spec, nullptr),
                          kernelOk);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(bitsOf(data[size_t(i)]), bitsOf(want[size_t(i)]))
                        << "order " << order << " flag " << flag << (forward ? " forward" : " inverse") << " at " << i;
            }
        }
    }
}

// Orders 5 to 7 run a complex codelet, the fold and the real split: simple
// signals still come out exact through the whole driver.
TEST(SmallCodeletsAvx, DriversOfOrdersFiveToSevenGiveExactSpectraOfSimpleSignals)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(5);
    for (int32_t order = 5; order <= 7; ++order) {
        const int n = 1 << order;
        int32_t specBytes = 0, initBytes = 0, workBytes = 0;
        ASSERT_EQ(realFftGetBufferSizes(order, realFftScaleNone, 1, &specBytes, &initBytes, &workBytes), kernelOk);
        std::vector<uint8_t> specMem(static_cast<size_t>(specBytes)), init(size_t(initBytes) + 1);
        void* spec = nullptr;
        ASSERT_EQ(realFftInitSpec(&spec, order, realFftScaleNone, 1, specMem.data(), init.data()), kernelOk);
        std::vector<double> impulse(static_cast<size_t>(n), 0.0), ones(static_cast<size_t>(n), 1.0),
            alternating(static_cast<size_t>(n));
        impulse[0] = 1.0;
        for (int j = 0; j < n; ++j)
            alternating[size_t(j)] = j % 2 ? -1.0 : 1.0;
        std::vector<double> data = impulse;
        ASSERT_EQ(realFftForwardInPlace(data.data(), spec, nullptr), kernelOk);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(data[size_t(i)], i < 2 || i % 2 == 0 ? 1.0 : 0.0) << "order " << order << " impulse at " << i;
        data = ones;
        ASSERT_EQ(realFftForwardInPlace(data.data(), spec, nullptr), kernelOk);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(data[size_t(i)], i == 0 ? double(n) : 0.0) << "order " << order << " constant at " << i;
        data = alternating;
        ASSERT_EQ(realFftForwardInPlace(data.data(), spec, nullptr), kernelOk);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(data[size_t(i)], i == 1 ? double(n) : 0.0) << "order " << order << " alternating at " << i;
        // The inverse of DC alone: the constant.
        std::vector<double> unitDc(static_cast<size_t>(n), 0.0);
        unitDc[0] = 1.0;
        ASSERT_EQ(realFftInverseInPlace(unitDc.data(), spec, nullptr), kernelOk);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(unitDc[size_t(i)], 1.0) << "order " << order << " inverse DC at " << i;
    }
}

} // namespace
} // namespace zyn
