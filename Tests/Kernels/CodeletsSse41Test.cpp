/*
 * Compares the SSE4.1 codelets and the drivers above them with a scalar model, bit by bit and with
 * no tolerance. The real models recurse on half the length for the even bins and use a
 * quarter-length complex transform for the odd ones; the complex model works through four rows of
 * eight. The tests fetch entries from fftCodeletTable or call the in-place drivers, feed them
 * random input and report the first double that differs. Since each rounding counts, rewriting a
 * model expression into a mathematically equal one, or letting the compiler fuse a product with a
 * sum, can make the tests fail.
 */
#include "Kernels/FftCodelets.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/RealFftSpec.h"
#include "Kernels/RealFft_sse41.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The SSE4.1 class's codelet rows (3 and 8) fix the order of every product
// and sum of the entries its drivers call, so they are held bit for bit to a
// scalar model of that order: the real transforms split in frequency with the
// odd part's eight-point transform joined from four-point halves (turned
// before the join in the inverse), the complex 32-point one as four-point
// columns, factors and eight-point rows. The model's constants come from
// long-double cosines rounded to double, sin(pi/16) one unit lower. The
// 8- and 16-point real entries are the SSSE3 class's codelets: this model
// shows that they compute the bits this class's rows ask for.

namespace zyn {
namespace {

using test::bitsOf;
using test::GuardedBuffer;
using test::randomDoubles;

// A bare pair instead of std::complex, so each product and sum, and its order, is written out in
// the model.
struct Sse41ModelCx
{
    double re;
    double im;
};

Sse41ModelCx operator+(Sse41ModelCx a, Sse41ModelCx b)
{
    return {a.re + b.re, a.im + b.im};
}

Sse41ModelCx operator-(Sse41ModelCx a, Sse41ModelCx b)
{
    return {a.re - b.re, a.im - b.im};
}

Sse41ModelCx sse41ModelTimes(Sse41ModelCx a, double f)
{
    return {a.re * f, a.im * f};
}

// -i z forward, +i z inverse.
Sse41ModelCx sse41ModelRot(Sse41ModelCx a, bool forward)
{
    // Only a swap and a sign change, so nothing is rounded: (1, 2) becomes (2, -1) forward and
    // (-2, 1) inverse.
    return forward ? Sse41ModelCx{a.im, -a.re} : Sse41ModelCx{-a.im, a.re};
}

// cos(k pi / 16), k = 0 .. 8; sin(k pi / 16) is entry 8 - k.
double sse41ModelCos(int k)
{
    // Built on the first call, which lets the constant below use it while the program is still
    // initialising its globals.
    static const std::array<double, 9> table = [] {
        std::array<double, 9> t{};
        const long double pi = 3.141592653589793238462643383279502884L;
        for (int i = 0; i < 8; ++i)
            t[size_t(i)] = double(std::cos(pi * i / 16.0L));
        // Entry 7 is also sin(pi/16), as 8 - 1 = 7; this is the value kept one unit lower.
        t[7] = std::nextafter(t[7], 0.0);
        // Set by hand, because the cosine of a rounded pi/2 would be a tiny number instead of 0.
        t[8] = 0.0;
        return t;
    }();
    return table[size_t(k)];
}

// The cosine of 45 degrees, about 0.7071, not 0.5.
const double kSse41ModelHalf = sse41ModelCos(4);
// Twice the 45-degree cosine: the inverse doubles its odd part and at that angle takes the
// doubling into the factor.
const double kSse41ModelSqrt2 = double(std::sqrt(2.0L));

// cos and sin of e pi / 16 for 0 <= e < 32.
std::array<double, 2> sse41ModelAngle(int e)
{
    // The angle is split into quarter turns and a rest, so all quadrants use the same nine table
    // values and differ only in sign and place. For e = 10, q is 1 and r is 2, giving -cos(6
    // pi/16) and cos(2 pi/16).
    const int q = e / 8, r = e % 8;
    const double c = sse41ModelCos(r), s = sse41ModelCos(8 - r);
    switch (q) {
    case 0: return {c, s};
    case 1: return {-s, c};
    case 2: return {-c, -s};
    default: return {s, -c};
    }
}

// The four-point butterfly; scaled multiplies its four sums and differences.
std::array<Sse41ModelCx, 4> sse41ModelDft4(Sse41ModelCx w0, Sse41ModelCx w1, Sse41ModelCx w2, Sse41ModelCx w3,
                                           bool forward, bool scaled = false, double s = 1.0)
{
    Sse41ModelCx a = w0 + w2, b = w0 - w2, c = w1 + w3, d = w1 - w3;
    // The factor goes in between the two layers. Applying it to the finished sums would be equal
    // in exact arithmetic but would round differently.
    if (scaled) {
        a = sse41ModelTimes(a, s);
        b = sse41ModelTimes(b, s);
        c = sse41ModelTimes(c, s);
        d = sse41ModelTimes(d, s);
    }
    const Sse41ModelCx e = sse41ModelRot(d, forward);
    // The results are in natural order, 0 to 3.
    return {a + c, b + e, a - c, b - e};
}

// Forward real transform into the packed spectrum, the first layer scaled.
std::vector<double> sse41ModelForward(const std::vector<double>& x, bool scaled, double s)
{
    // H is half and Q a quarter of the length, which must be a power of two; the odd part below
    // handles lengths 8, 16 and 32.
    const int N = int(x.size()), H = N / 2, Q = N / 4;
    if (N == 1)
        return {scaled ? x[0] * s : x[0]};
    std::vector<double> a(static_cast<size_t>(H)), b(static_cast<size_t>(H));
    for (int j = 0; j < H; ++j) {
        // The sums of opposite samples carry the even bins, the differences the odd ones.
        a[j] = x[j] + x[j + H];
        b[j] = x[j] - x[j + H];
        if (scaled) {
            a[j] = a[j] * s;
            b[j] = b[j] * s;
        }
    }
    if (N == 2)
        return {a[0], b[0]};
    // Packed order is bin 0, the middle bin, then real and imaginary part of bin 1 and so on. The
    // input 1, 2, 3, 4 gives sums 4, 6 and differences -2, -2, and so 10, -2, -2, 2.
    if (N == 4)
        return {a[0] + a[1], a[0] - a[1], b[0], -b[1]};
    // Passed on as unscaled, because a already carries the factor; scaling again would apply it
    // twice.
    const std::vector<double> E = sse41ModelForward(a, false, 1.0);
    std::vector<double> X(static_cast<size_t>(N));
    X[0] = E[0];
    X[1] = E[1];
    // Bin k of the half-length transform is bin 2k of the whole, so its two doubles move from 2k
    // to 4k.
    for (int k = 1; k < Q; ++k) {
        X[4 * k] = E[2 * k];
        X[4 * k + 1] = E[2 * k + 1];
    }
    std::vector<Sse41ModelCx> c(static_cast<size_t>(Q));
    // Two real differences a quarter apart form one complex value p - iq, which is turned by the
    // angle of j. This halves the odd part's work to Q complex points.
    for (int j = 0; j < Q; ++j) {
        const double p = b[j], q = b[j + Q];
        // The angle 2 pi j / N in steps of pi/16: for N = 8, j = 1 gives 4, which is 45 degrees.
        const int k = j * 32 / N;
        // At angle 0 there is no product. At 45 degrees both factors are equal, so p and q are
        // combined first and multiplied once, which rounds differently from two products.
        if (j == 0)
            c[j] = {p, -q};
        else if (k == 4)
            c[j] = {kSse41ModelHalf * (p - q), -(kSse41ModelHalf * (p + q))};
        else
            c[j] = {p * sse41ModelCos(k) - q * sse41ModelCos(8 - k),
                    -(p * sse41ModelCos(8 - k) + q * sse41ModelCos(k))};
    }
    std::vector<Sse41ModelCx> C(static_cast<size_t>(Q));
    if (Q == 2) {
        C = {c[0] + c[1], c[0] - c[1]};
    } else if (Q == 4) {
        const auto d = sse41ModelDft4(c[0], c[1], c[2], c[3], true);
        C.assign(d.begin(), d.end());
    } else {
        // C_m = E_m + W8^m O_m, C_(m+4) = E_m - W8^m O_m; the 45-degree
        // factors add first and multiply once.
        const auto ev = sse41ModelDft4(c[0], c[2], c[4], c[6], true);
        const auto od = sse41ModelDft4(c[1], c[3], c[5], c[7], true);
        const Sse41ModelCx t[4] = {od[0], sse41ModelTimes(od[1] + sse41ModelRot(od[1], true), kSse41ModelHalf),
                                   sse41ModelRot(od[2], true),
                                   sse41ModelTimes(sse41ModelRot(od[3], true) - od[3], kSse41ModelHalf)};
        for (int m = 0; m < 4; ++m) {
            C[m] = ev[m] + t[m];
            C[m + 4] = ev[m] - t[m];
        }
    }
    // The Q results are bins 1, 5, 9 and so on. Those past the middle are stored as the conjugate
    // of their mirror bin, as the input is real: for N = 8, bin 5 goes to bin 3 with the sign of
    // its imaginary part changed.
    for (int m = 0; m < Q; ++m) {
        const int bin = 4 * m + 1;
        if (bin < H) {
            X[2 * bin] = C[m].re;
            X[2 * bin + 1] = C[m].im;
        } else {
            X[2 * (N - bin)] = C[m].re;
            X[2 * (N - bin) + 1] = -C[m].im;
        }
    }
    return X;
}

// z (cos + i sin) of the angle k pi / 16, 0 < k < 16.
Sse41ModelCx sse41ModelTurn(Sse41ModelCx z, int k)
{
    // Two products and one sum for each part, with no shortcut for 45 degrees; callers that need
    // one handle that angle themselves.
    const auto cs = sse41ModelAngle(k);
    return {z.re * cs[0] - z.im * cs[1], z.re * cs[1] + z.im * cs[0]};
}

// Inverse real transform of a packed spectrum, the first layer scaled.
std::vector<double> sse41ModelInverse(const std::vector<double>& P, bool scaled, double s)
{
    const int N = int(P.size()), H = N / 2, Q = N / 4;
    if (N == 1)
        return {scaled ? P[0] * s : P[0]};
    if (N == 2)
        return {scaled ? (P[0] + P[1]) * s : P[0] + P[1], scaled ? (P[0] - P[1]) * s : P[0] - P[1]};
    if (N == 4) {
        // Bin 1 and its mirror contribute alike, so its parts are doubled, by an exact addition.
        // The spectrum 10, -2, -2, 2 gives 8, 12, -4, 4 and then 4, 8, 12, 16: the inverse returns
        // N times the signal unless the factor takes that out.
        double sum = P[0] + P[1], dif = P[0] - P[1], r2 = P[2] + P[2], i2 = P[3] + P[3];
        if (scaled) {
            sum = sum * s;
            dif = dif * s;
            r2 = r2 * s;
            i2 = i2 * s;
        }
        return {sum + r2, dif - i2, sum - r2, dif + i2};
    }
    std::vector<double> even(static_cast<size_t>(H));
    even[0] = P[0];
    even[1] = P[1];
    for (int k = 1; k < Q; ++k) {
        even[2 * k] = P[4 * k];
        even[2 * k + 1] = P[4 * k + 1];
    }
    // Unlike in the forward direction the factor is handed down, since the inverse's first layer
    // lies at the bottom of the recursion. The odd part below applies it on its own, so each half
    // gets it once.
    const std::vector<double> A = sse41ModelInverse(even, scaled, s);
    std::vector<Sse41ModelCx> Z(static_cast<size_t>(Q));
    // Undoes the forward packing: bins past the middle are read back as conjugates of their
    // mirrors.
    for (int m = 0; m < Q; ++m) {
        const int bin = 4 * m + 1;
        Z[m] =
            bin < H ? Sse41ModelCx{P[2 * bin], P[2 * bin + 1]} : Sse41ModelCx{P[2 * (N - bin)], -P[2 * (N - bin) + 1]};
    }
    std::vector<double> B(static_cast<size_t>(H));
    if (Q == 8) {
        const auto E = sse41ModelDft4(Z[0], Z[2], Z[4], Z[6], false, scaled, s);
        const auto O = sse41ModelDft4(Z[1], Z[3], Z[5], Z[7], false, scaled, s);
        // The eight-point result is E[j] plus O[j] turned by 4j steps of pi/16, and the odd part
        // then needs a further turn by j. Both turns are done at once before the join, by j for E
        // and by 5j for O, so O[3] turns by 15 steps.
        for (int j = 0; j < 4; ++j) {
            const Sse41ModelCx e = j == 0 ? E[0] : sse41ModelTurn(E[j], j);
            const Sse41ModelCx o = j == 0 ? O[0] : sse41ModelTurn(O[j], 5 * j);
            const Sse41ModelCx y = e + o, D = e - o;
            // Real and negated imaginary part of one complex value are two real samples, Q = 8
            // apart. Adding a value to itself doubles it without rounding.
            B[j] = y.re + y.re;
            B[j + 8] = -(y.im + y.im);
            // The difference belongs to position j + 4, which lies another 45 degrees on; that
            // turn and the doubling together are the single factor root 2.
            B[j + 4] = kSse41ModelSqrt2 * (D.re - D.im);
            B[j + 12] = -(kSse41ModelSqrt2 * (D.re + D.im));
        }
    } else {
        std::vector<Sse41ModelCx> z;
        if (Q == 2) {
            z = {Z[0] + Z[1], Z[0] - Z[1]};
            if (scaled)
                z = {sse41ModelTimes(z[0], s), sse41ModelTimes(z[1], s)};
        } else {
            const auto d = sse41ModelDft4(Z[0], Z[1], Z[2], Z[3], false, scaled, s);
            z.assign(d.begin(), d.end());
        }
        // Lengths 8 and 16 join first and turn afterwards, the reverse of the order used above for
        // 32.
        for (int j = 0; j < Q; ++j) {
            const double re = z[j].re, im = z[j].im;
            if (j == 0) {
                B[0] = re + re;
                B[Q] = -(im + im);
            } else if (8 * j == N) {
                // Here the angle is 45 degrees, at j = 1 for N = 8 and j = 2 for N = 16; the parts
                // are combined before the one product.
                B[j] = kSse41ModelSqrt2 * (re - im);
                B[j + Q] = -(kSse41ModelSqrt2 * (re + im));
            } else {
                const Sse41ModelCx y = sse41ModelTurn(z[j], j * 32 / N);
                B[j] = y.re + y.re;
                B[j + Q] = -(y.im + y.im);
            }
        }
    }
    std::vector<double> x(static_cast<size_t>(N));
    // Even and odd part meet as sum and difference, the mirror image of the forward's first layer.
    for (int j = 0; j < H; ++j) {
        x[j] = A[j] + B[j];
        x[j + H] = A[j] - B[j];
    }
    return x;
}

// The complex 32-point transform: columns, factors W^(j r) (W^8 a rotation),
// eight-point rows split in frequency; scaled multiplies every output.
std::vector<double> sse41ModelComplex32(const std::vector<double>& x, bool forward, bool scaled, double s)
{
    Sse41ModelCx z[32];
    for (int n = 0; n < 32; ++n)
        z[n] = {x[2 * n], x[2 * n + 1]};
    // Row r keeps output r of each column transform, and j is the column.
    Sse41ModelCx Y[4][8];
    for (int j = 0; j < 8; ++j) {
        const auto col = sse41ModelDft4(z[j], z[j + 8], z[j + 16], z[j + 24], forward);
        for (int r = 0; r < 4; ++r) {
            // The exponent runs up to 21 (j = 7, r = 3). It is 8 only for j = 4, r = 2, where the
            // factor is an exact quarter turn and no product is made.
            const int e = j * r;
            if (e == 0) {
                Y[r][j] = col[r];
            } else if (e == 8) {
                Y[r][j] = sse41ModelRot(col[r], forward);
            } else {
                // (re, im) (c, c) +- (im, re) (s, -s), lane by lane.
                const auto cs = sse41ModelAngle(e);
                // Two separate products, then one sum or difference. Forward this gives re c + im
                // s and im c - re s; the inverse subtracts q instead and so turns the other way.
                const Sse41ModelCx p{col[r].re * cs[0], col[r].im * cs[0]};
                const Sse41ModelCx q{col[r].im * cs[1], col[r].re * -cs[1]};
                Y[r][j] = forward ? p + q : p - q;
            }
        }
    }
    std::vector<double> out(64);
    for (int r = 0; r < 4; ++r) {
        Sse41ModelCx u[4], v[4];
        for (int j = 0; j < 4; ++j) {
            // Sums lead to the row's even outputs, differences to its odd ones.
            u[j] = Y[r][j] + Y[r][j + 4];
            v[j] = Y[r][j] - Y[r][j + 4];
        }
        // The differences take the eighth-turn factors 1, 2 and 3. The first and third add before
        // their single product, and the rotation's direction makes the same lines serve both
        // transforms.
        v[1] = sse41ModelTimes(v[1] + sse41ModelRot(v[1], forward), kSse41ModelHalf);
        v[2] = sse41ModelRot(v[2], forward);
        v[3] = sse41ModelTimes(sse41ModelRot(v[3], forward) - v[3], kSse41ModelHalf);
        const auto even = sse41ModelDft4(u[0], u[1], u[2], u[3], forward);
        const auto odd = sse41ModelDft4(v[0], v[1], v[2], v[3], forward);
        for (int p = 0; p < 4; ++p) {
            // The factor comes last here, not after the first layer as in the real transforms, so
            // a scaled output is the plain output times s, rounded once.
            const Sse41ModelCx a = scaled ? sse41ModelTimes(even[p], s) : even[p];
            const Sse41ModelCx b = scaled ? sse41ModelTimes(odd[p], s) : odd[p];
            // Even results go to r + 8p and odd ones to r + 4 + 8p: row 1 with p = 2 fills outputs
            // 17 and 21.
            out[2 * (r + 8 * p)] = a.re;
            out[2 * (r + 8 * p) + 1] = a.im;
            out[2 * (r + 4 + 8 * p)] = b.re;
            out[2 * (r + 4 + 8 * p) + 1] = b.im;
        }
    }
    return out;
}

// Compares bit patterns, so 0.0 and -0.0 count as different. An empty string means that all
// doubles match; got must hold at least as many as want.
std::string sse41Mismatch(const double* got, const std::vector<double>& want)
{
    for (size_t i = 0; i < want.size(); ++i)
        if (bitsOf(got[i]) != bitsOf(want[i])) {
            char text[128];
            // 17 significant digits are enough to tell any two different doubles apart.
            std::snprintf(text, sizeof text, "first difference at %zu: %.17g instead of %.17g", i, got[i], want[i]);
            return text;
        }
    return {};
}

// The factor is used only by scaled entries, so plain calls may pass whatever they have.
void sse41Run(const FftCodeletSlot& slot, const double* src, double* dst, bool scaled, double s)
{
    if (scaled)
        slot.scaled(src, dst, s);
    else
        slot.plain(src, dst);
}

// Real entries of 1 to 32 points, both rows, plain and scaled (by a factor
// whose products round, so that the layer it multiplies shows): the model's
// bits into another array, in place, and off the 16-byte grid. The entries
// up to 4 points are those the rows share with the other classes.
TEST(CodeletsSse41, RealEntriesFollowTheirOperationOrderBitForBit)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(4);
    for (int order = 0; order <= 5; ++order) {
        const int n = 1 << order;
        const size_t bytes = size_t(n) * sizeof(double);
        for (bool forward : {true, false}) {
            const FftCodeletSlot* row = fftCodeletTable[forward ? kCodeletRowForward_sse41 : kCodeletRowInverse_sse41];
            for (bool scaled : {false, true}) {
                // The scaled real entries follow one another by order from kCodeletScaledRealSlot
                // on, as the plain ones do from 0.
                const FftCodeletSlot& slot = row[scaled ? kCodeletScaledRealSlot + order : order];
                // Stops here if the entry is empty, before a null function pointer would be
                // called.
                ASSERT_TRUE(scaled ? slot.scaled != nullptr : slot.plain != nullptr);
                for (uint32_t seed : {1u, 2u, 3u}) {
                    const auto in = randomDoubles(size_t(n), 5100 + 10 * order + seed);
                    const double s = 0.3;
                    const auto want = forward ? sse41ModelForward(in, scaled, s) : sse41ModelInverse(in, scaled, s);
                    // Offsets 8 and 24 are both 8 bytes off a 16-byte boundary, so an aligned load
                    // or store in the codelet would fault there.
                    GuardedBuffer src(bytes), dst(bytes), inPlace(bytes, 8), offSrc(bytes, 8), offDst(bytes, 24);
                    std::memcpy(src.data(), in.data(), bytes);
                    std::memcpy(inPlace.data(), in.data(), bytes);
                    std::memcpy(offSrc.data(), in.data(), bytes);
                    sse41Run(slot, src.doubles(), dst.doubles(), scaled, s);
                    sse41Run(slot, inPlace.doubles(), inPlace.doubles(), scaled, s);
                    sse41Run(slot, offSrc.doubles(), offDst.doubles(), scaled, s);
                    const std::string what = std::to_string(n) + (forward ? " forward" : " inverse") +
                                             (scaled ? " scaled" : "") + " seed " + std::to_string(seed);
                    EXPECT_EQ(sse41Mismatch(dst.doubles(), want), "") << what;
                    EXPECT_EQ(sse41Mismatch(inPlace.doubles(), want), "") << what << " in place";
                    EXPECT_EQ(sse41Mismatch(offDst.doubles(), want), "") << what << " off the grid";
                    // The in-place run works on its own copy, so this source must still hold the
                    // input unchanged.
                    EXPECT_EQ(std::memcmp(src.data(), in.data(), bytes), 0) << what;
                    EXPECT_TRUE(dst.guardsIntact() && inPlace.guardsIntact() && offDst.guardsIntact()) << what;
                }
            }
        }
    }
}

// The complex 32-point entries over every combination of 16-byte-aligned and
// 8-byte-aligned arrays (offsets from a 32-byte boundary) and in place; the
// scaled ones give exactly the factor times the unscaled result.
TEST(CodeletsSse41, ComplexEntriesFollowTheirOperationOrderBitForBit)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(4);
    struct Placement
    {
        size_t src;
        size_t dst;
        // When set, the output goes back to the source and the second buffer stays unused, though
        // its guards are still checked.
        bool inPlace;
    };
    const Placement placements[] = {{0, 0, false},  {16, 0, false}, {0, 16, false},  {0, 8, false},
                                    {8, 0, false},  {24, 8, false}, {16, 24, false}, {0, 0, true},
                                    {16, 16, true}, {8, 8, true},   {24, 24, true}};
    constexpr size_t kBytes = 64 * sizeof(double);
    const double s = 0.3;
    for (bool forward : {true, false}) {
        const FftCodeletSlot* row = fftCodeletTable[forward ? kCodeletRowForward_sse41 : kCodeletRowInverse_sse41];
        // Both entries must exist before the loops call them.
        ASSERT_TRUE(row[kCodeletComplex32Slot].plain && row[kCodeletComplex32ScaledSlot].scaled);
        for (uint32_t seed : {1u, 2u, 3u}) {
            const auto in = randomDoubles(64, 5200 + seed);
            const auto want = sse41ModelComplex32(in, forward, false, 1.0);
            const auto wantScaled = sse41ModelComplex32(in, forward, true, s);
            for (const Placement& p : placements) {
                for (bool scaled : {false, true}) {
                    GuardedBuffer src(kBytes, p.src), other(kBytes, p.dst);
                    std::memcpy(src.data(), in.data(), kBytes);
                    double* out = p.inPlace ? src.doubles() : other.doubles();
                    sse41Run(row[scaled ? kCodeletComplex32ScaledSlot : kCodeletComplex32Slot], src.doubles(), out,
                             scaled, s);
                    const std::string what = std::string(forward ? "forward" : "inverse") + (scaled ? " scaled" : "") +
                                             " src +" + std::to_string(p.src) +
                                             (p.inPlace ? " in place" : " dst +" + std::to_string(p.dst));
                    EXPECT_EQ(sse41Mismatch(out, scaled ? wantScaled : want), "") << what;
                    if (!p.inPlace) {
                        EXPECT_EQ(std::memcmp(src.data(), in.data(), kBytes), 0) << what;
                    }
                    EXPECT_TRUE(src.guardsIntact() && other.guardsIntact()) << what;
                }
            }
            // This compares the model with itself. Together with the bit checks above it carries
            // over to the codelets: the scaled entry yields exactly the rounded product of s and
            // the plain result.
            for (size_t i = 0; i < 64; ++i)
                ASSERT_EQ(bitsOf(wantScaled[i]), bitsOf(want[i] * s)) << i;
        }
    }
}

// Through the SSE4.1 drivers, in place, every scaling flag: orders 0 to 5 are
// one real entry each (scaled by the spec's factor at its first layer); order
// 6 is the complex 32-point entry with the fold and the real split around it.
TEST(CodeletsSse41, DriversRunTheirRowsEntriesUpToOrderSix)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(4);
    for (int32_t order = 0; order <= 6; ++order) {
        const int n = 1 << order;
        int32_t sizes[3] = {};
        ASSERT_EQ(realFftGetBufferSizes(order, realFftScaleNone, 1, &sizes[0], &sizes[1], &sizes[2]), kernelOk);
        for (int32_t flag : {realFftScaleNone, realFftScaleForward, realFftScaleInverse, realFftScaleBoth}) {
            GuardedBuffer specMem{size_t(sizes[0])}, init{size_t(sizes[1])};
            void* record = nullptr;
            // A size of 0 means that no init buffer is needed, and null is passed instead.
            ASSERT_EQ(realFftInitSpec(&record, order, flag, 1, specMem.data(), sizes[1] ? init.data() : nullptr),
                      kernelOk);
            const RealFftSpec* spec = static_cast<const RealFftSpec*>(record);
            const auto in = randomDoubles(size_t(n), 5300 + 10 * order + flag);
            for (bool forward : {true, false}) {
                // Read from the finished spec and not worked out from the flag, so the model
                // follows what the driver will do for this order.
                const bool scaled = (forward ? spec->forwardScaled : spec->inverseScaled) != 0;
                std::vector<double> want;
                if (order <= 5) {
                    want = forward ? sse41ModelForward(in, scaled, spec->scale)
                                   : sse41ModelInverse(in, scaled, spec->scale);
                } else if (forward) {
                    want = sse41ModelComplex32(in, true, scaled, spec->scale);
                    // Bin 0 of the 32 complex points holds the sums over the even and the odd
                    // samples; their sum and difference are bin 0 and the middle bin of the real
                    // transform. Both parts are saved first because want[0] is overwritten.
                    const double re0 = want[0], im0 = want[1];
                    want[0] = re0 + im0;
                    want[1] = re0 - im0;
                    // The split is the kernel's own routine, so at this order the test covers the
                    // complex entry and the sequence of steps around it, not the arithmetic of the
                    // split.
                    realSplitForward_sse41(want.data(), 32, spec->splitTwiddlesForward);
                } else {
                    std::vector<double> half(static_cast<size_t>(n));
                    // The inverse goes backwards: it refolds the two real-valued bins, merges the
                    // others, and only then runs the complex transform, which applies the factor.
                    half[0] = in[0] + in[1];
                    half[1] = in[0] - in[1];
                    realSplitInverse_sse41(in.data(), half.data(), 32, spec->splitTwiddlesInverse);
                    want = sse41ModelComplex32(half, false, scaled, spec->scale);
                }
                // Placed 8 bytes off, so the drivers too have to cope with data off the 16-byte
                // grid.
                GuardedBuffer data(size_t(n) * sizeof(double), 8);
                std::memcpy(data.data(), in.data(), size_t(n) * sizeof(double));
                ASSERT_EQ(forward ? realFftForwardInPlace(data.doubles(), record, nullptr)
                                  : realFftInverseInPlace(data.doubles(), record, nullptr),
                          kernelOk);
                EXPECT_EQ(sse41Mismatch(data.doubles(), want), "")
                    << "order " << order << " flag " << flag << (forward ? " forward" : " inverse");
                EXPECT_TRUE(data.guardsIntact()) << order;
            }
        }
    }
}

} // namespace
} // namespace zyn
