#include "Kernels/FftCodelets.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// The AVX 64-point complex codelets fix their operation order, so they are
// held bit for bit to a scalar model of that order: 8-point transforms down
// the column pairs, the factors W^(j k1) applied to 2 x 2 blocks before or
// after their transposition, 8-point transforms along the rows. The model's
// constants come from long-double sines and cosines of the first octant,
// rounded, with the two sines the kernels keep one unit lower.

namespace zyn {
namespace {

using test::bitsOf;
using test::GuardedBuffer;
using test::randomDoubles;

// One complex value per two doubles; a "vector" of the kernel is two values.
struct Model64Cx
{
    double re;
    double im;
};

struct Model64Angle
{
    double c;
    double s;
};

// cos and sin of 2 pi a / 64 by octant symmetry from the first octant.
Model64Angle model64Angle(int a)
{
    static const auto octant = [] {
        std::vector<Model64Angle> v(9);
        const long double pi = 3.141592653589793238462643383279502884L;
        for (int k = 0; k <= 8; ++k)
            v[size_t(k)] = {double(std::cos(2.0L * pi * k / 64.0L)), double(std::sin(2.0L * pi * k / 64.0L))};
        v[2].s = std::nextafter(v[2].s, 0.0);
        v[3].s = std::nextafter(v[3].s, 0.0);
        v[8].s = v[8].c;
        return v;
    }();
    const int quadrant = a / 16, r = a % 16;
    // Within a quadrant: the first octant directly up to 8, mirrored above.
    const Model64Angle q = r <= 8 ? octant[size_t(r)] : Model64Angle{octant[size_t(16 - r)].s, octant[size_t(16 - r)].c};
    switch (quadrant) {
    case 0: return q;
    case 1: return {-q.s, q.c};
    case 2: return {-q.c, -q.s};
    default: return {q.s, -q.c};
    }
}

Model64Cx operator+(Model64Cx a, Model64Cx b)
{
    return {a.re + b.re, a.im + b.im};
}
Model64Cx operator-(Model64Cx a, Model64Cx b)
{
    return {a.re - b.re, a.im - b.im};
}
Model64Cx model64Rot(Model64Cx z)
{
    return {z.im, -z.re};
}

// The 8-point butterfly in the kernel's order (inverse: signs before rot flipped).
void model64Butterfly(const Model64Cx (&a)[8], Model64Cx (&A)[8], bool forward)
{
    const double h = 0.7071067811865476;
    const Model64Cx s04 = a[0] + a[4], d04 = a[0] - a[4], s26 = a[6] + a[2], d62 = a[6] - a[2];
    const Model64Cx s15 = a[1] + a[5], d15 = a[1] - a[5], s73 = a[7] + a[3], d73 = a[7] - a[3];
    const Model64Cx e0 = s04 + s26, e1 = s04 - s26, o0 = s73 + s15, o1 = s73 - s15;
    const auto pm = [forward](Model64Cx x, Model64Cx r, bool minusForward) {
        return (minusForward == forward) ? x - r : x + r;
    };
    A[0] = e0 + o0;
    A[4] = e0 - o0;
    A[2] = pm(e1, model64Rot(o1), true);
    A[6] = pm(e1, model64Rot(o1), false);
    const Model64Cx u{h * d15.re, h * d15.im}, v{h * d73.re, h * d73.im};
    const Model64Cx dv = v - u, sv = v + u;
    const Model64Cx r0 = d04 + sv, r1 = d04 - sv, t0 = d62 + dv, t1 = dv - d62;
    A[1] = pm(r0, model64Rot(t0), true);
    A[7] = pm(r0, model64Rot(t0), false);
    A[3] = pm(r1, model64Rot(t1), true);
    A[5] = pm(r1, model64Rot(t1), false);
}

// x e^(-+ i alpha) as the kernel forms it: x C +- swap(x) S, lane by lane.
Model64Cx model64Twiddle(Model64Cx x, int angle, bool forward)
{
    const Model64Angle w = model64Angle(angle);
    const double reC = x.re * w.c, imC = x.im * w.c, imS = x.im * w.s, reS = -(x.re * w.s);
    return forward ? Model64Cx{reC + imS, imC + reS} : Model64Cx{reC - imS, imC - reS};
}

std::vector<double> model64(const std::vector<double>& x, bool forward, bool scaled, double scale)
{
    Model64Cx in[64];
    for (int n = 0; n < 64; ++n)
        in[n] = scaled ? Model64Cx{x[2 * n] * scale, x[2 * n + 1] * scale} : Model64Cx{x[2 * n], x[2 * n + 1]};
    // P[j][k1] down the columns.
    Model64Cx P[8][8];
    for (int j = 0; j < 8; ++j) {
        Model64Cx a[8], A[8];
        for (int m = 0; m < 8; ++m)
            a[m] = in[j + 8 * m];
        model64Butterfly(a, A, forward);
        for (int k1 = 0; k1 < 8; ++k1)
            P[j][k1] = A[k1];
    }
    // The factor of (j, k1) is the entry of the vector's fixed index f with
    // the two angles 2 r f and (2 r + 1) f: f = k1 in blocks with p <= q,
    // f = j below the diagonal; f = 0 multiplies nothing.
    Model64Cx T[8][8];
    for (int j = 0; j < 8; ++j)
        for (int k1 = 0; k1 < 8; ++k1) {
            const int p = k1 / 2, q = j / 2;
            const int f = p <= q ? k1 : j, other = p <= q ? j : k1;
            T[j][k1] = f == 0 ? P[j][k1] : model64Twiddle(P[j][k1], f * other, forward);
        }
    std::vector<double> out(128);
    for (int k1 = 0; k1 < 8; ++k1) {
        Model64Cx a[8], A[8];
        for (int j = 0; j < 8; ++j)
            a[j] = T[j][k1];
        model64Butterfly(a, A, forward);
        for (int k2 = 0; k2 < 8; ++k2) {
            out[size_t(2 * (k1 + 8 * k2))] = A[k2].re;
            out[size_t(2 * (k1 + 8 * k2) + 1)] = A[k2].im;
        }
    }
    return out;
}

struct Codelet64Case
{
    const char* name;
    bool forward;
    bool scaled;
};

const Codelet64Case kCodelet64Cases[] = {
    {"forward", true, false},
    {"inverse", false, false},
    {"forward scaled", true, true},
    {"inverse scaled", false, true},
};

void runCodelet64(const Codelet64Case& c, const double* src, double* dst, double scale)
{
    if (c.scaled)
        (c.forward ? complexCodeletForwardScaled64_avx : complexCodeletInverseScaled64_avx)(src, dst, scale);
    else
        (c.forward ? complexCodeletForward64_avx : complexCodeletInverse64_avx)(src, dst);
}

// Random inputs (and a scale that rounds), every member, the source at every
// 8-byte offset from a 32-byte boundary, apart and in place: the model's bits.
TEST(Codelet64Avx, MatchesTheScalarModelOfItsOrderBitForBit)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(5);
    for (const Codelet64Case& c : kCodelet64Cases) {
        for (uint32_t seed = 0; seed < 3; ++seed) {
            const auto x = randomDoubles(128, 6400 + seed);
            const double scale = 0.3 + 0.1 * seed;
            const auto want = model64(x, c.forward, c.scaled, scale);
            for (size_t offset : {0, 8, 16, 24}) {
                GuardedBuffer src(1024, offset), dst(1024, 24 - offset), same(1024, offset);
                std::memcpy(src.data(), x.data(), 1024);
                std::memcpy(same.data(), x.data(), 1024);
                runCodelet64(c, src.doubles(), dst.doubles(), scale);
                runCodelet64(c, same.doubles(), same.doubles(), scale);
                for (size_t i = 0; i < 128; ++i) {
                    ASSERT_EQ(bitsOf(dst.doubles()[i]), bitsOf(want[i]))
                        << c.name << " seed " << seed << " offset " << offset << " at " << i;
                    ASSERT_EQ(bitsOf(same.doubles()[i]), bitsOf(want[i])) << c.name << " in place, at " << i;
                }
                ASSERT_TRUE(src.guardsIntact() && dst.guardsIntact() && same.guardsIntact());
                ASSERT_EQ(std::memcmp(src.data(), x.data(), 1024), 0) << "source written";
            }
        }
    }
}

// Natural output order and the scale's place: a tone at bin 5 lands at
// element 5 forward and 59 inverse; scale 1 gives the unscaled bits, scale 0
// zeros; an impulse gives the scale everywhere.
TEST(Codelet64Avx, ToneImpulseAndScaleIdentities)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(5);
    std::vector<double> tone(128), out(128), other(128);
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int n = 0; n < 64; ++n) {
        tone[size_t(2 * n)] = double(std::cos(2.0L * pi * 5 * n / 64.0L));
        tone[size_t(2 * n + 1)] = double(std::sin(2.0L * pi * 5 * n / 64.0L));
    }
    for (bool forward : {true, false}) {
        (forward ? complexCodeletForward64_avx : complexCodeletInverse64_avx)(tone.data(), out.data());
        const int peak = forward ? 5 : 59;
        for (int k = 0; k < 64; ++k) {
            const double want = k == peak ? 64.0 : 0.0;
            EXPECT_NEAR(out[size_t(2 * k)], want, 1e-12) << (forward ? "forward" : "inverse") << " bin " << k;
            EXPECT_NEAR(out[size_t(2 * k + 1)], 0.0, 1e-12) << k;
        }
        (forward ? complexCodeletForwardScaled64_avx : complexCodeletInverseScaled64_avx)(tone.data(), other.data(), 1.0);
        (forward ? complexCodeletForward64_avx : complexCodeletInverse64_avx)(tone.data(), out.data());
        EXPECT_EQ(std::memcmp(out.data(), other.data(), 1024), 0) << "scale 1";
        (forward ? complexCodeletForwardScaled64_avx : complexCodeletInverseScaled64_avx)(tone.data(), other.data(), 0.0);
        for (double v : other)
            EXPECT_EQ(v, 0.0);
        std::vector<double> impulse(128, 0.0);
        impulse[0] = 1.0;
        (forward ? complexCodeletForwardScaled64_avx : complexCodeletInverseScaled64_avx)(impulse.data(), other.data(),
                                                                                          0.25);
        for (int k = 0; k < 64; ++k) {
            EXPECT_EQ(other[size_t(2 * k)], 0.25) << k;
            EXPECT_EQ(other[size_t(2 * k + 1)], 0.0) << k;
        }
    }
}

} // namespace
} // namespace zyn
