#include "Audio/OrvikPrimitives.h"

#include "Audio/OrvikOp.h"
#include "Kernels/KernelDispatch.h"

#include <cmath>
#include <cstring>

namespace zyn {

namespace {

constexpr double kPi = 3.141592653589793;
// Largest h of a packed count that the kernels can transform (2 x 2^h points).
constexpr uint32_t kMaxPackedOrder = kRealFftHighestOrder - 1;
constexpr uint32_t kPackedCountMask = 0xFFFFFF;

// Every one of the first `buffers` buffers holds n doubles (b1 sourceLength).
bool allHold(const OrvikOp& op, int32_t buffers, int64_t n, int64_t sourceLength)
{
    for (int32_t i = 0; i < buffers; ++i)
        if (!op.holds(i, i == 1 ? sourceLength : n))
            return false;
    return true;
}

bool allHold(const OrvikOp& op, int32_t buffers, int64_t n)
{
    return allHold(op, buffers, n, n);
}

// Whether every buffer from 1 up to `buffers` either is the destination
// itself or lies wholly apart from its n elements: then each element's result
// depends only on elements at its own index, and groups of elements may be
// computed together before they are stored.
bool sourcesApart(const OrvikOp& op, int32_t buffers, int64_t n)
{
    const double* begin = op.data[0];
    for (int32_t i = 1; i < buffers; ++i) {
        const double* source = op.data[i];
        if (source != begin && source + n > begin && source < begin + n)
            return false;
    }
    return true;
}

// The element loops. A primitive whose count is 0 or less does nothing.
// sourceLength is what b1 must hold: n, or 1 where only b1[0] is read (anew
// for every element, as b1 may be b0). Where the sources allow it, four
// elements are computed before any is stored, which lets the compiler use
// vector instructions; each element's value is the same either way.
#define ZYN_ELEMENTWISE(fn, buffers, sourceLength, expr)                                                       \
    bool fn(const OrvikOp& op)                                                                                 \
    {                                                                                                          \
        const int32_t n = op.count;                                                                            \
        if (n <= 0)                                                                                            \
            return true;                                                                                       \
        if (!allHold(op, buffers, n, sourceLength))                                                            \
            return false;                                                                                      \
        double* b0 = op.data[0];                                                                               \
        [[maybe_unused]] const double* b1 = op.data[1];                                                        \
        [[maybe_unused]] const double* b2 = op.data[2];                                                        \
        [[maybe_unused]] const double* b3 = op.data[3];                                                        \
        [[maybe_unused]] const double* b4 = op.data[4];                                                        \
        [[maybe_unused]] const double s = op.scalar;                                                           \
        int32_t i = 0;                                                                                         \
        if ((sourceLength) == n && sourcesApart(op, buffers, n)) {                                             \
            for (; i + 4 <= n; i += 4) {                                                                       \
                const int32_t at = i;                                                                          \
                double v[4];                                                                                   \
                for (int32_t k = 0; k < 4; ++k) {                                                              \
                    [[maybe_unused]] const int32_t i = at + k;                                                 \
                    v[k] = (expr);                                                                             \
                }                                                                                              \
                for (int32_t k = 0; k < 4; ++k)                                                                \
                    b0[at + k] = v[k];                                                                         \
            }                                                                                                  \
        }                                                                                                      \
        for (; i < n; ++i)                                                                                     \
            b0[i] = (expr);                                                                                    \
        return true;                                                                                           \
    }

// Elements copied in ascending order: a block move gives the same result
// unless the destination starts inside the source.
bool copy(const OrvikOp& op)
{
    const int32_t n = op.count;
    if (n <= 0)
        return true;
    if (!allHold(op, 2, n))
        return false;
    double* b0 = op.data[0];
    const double* b1 = op.data[1];
    if (b0 <= b1 || b0 >= b1 + n) {
        std::memmove(b0, b1, size_t(n) * sizeof(double));
        return true;
    }
    for (int32_t i = 0; i < n; ++i)
        b0[i] = b1[i];
    return true;
}

ZYN_ELEMENTWISE(add2, 3, n, b1[i] + b2[i])
bool add2i(const OrvikOp& op)
{
    const int32_t n = op.count;
    if (n <= 0)
        return true;
    if (!allHold(op, 2, n))
        return false;
    orvikAddInto(op.data[0], op.data[1], n);
    return true;
}

ZYN_ELEMENTWISE(add3, 4, n, (b1[i] + b2[i]) + b3[i])
ZYN_ELEMENTWISE(add4, 5, n, ((b1[i] + b2[i]) + b3[i]) + b4[i])
ZYN_ELEMENTWISE(add2mul1c, 3, n, b1[i] * s + b2[i])
ZYN_ELEMENTWISE(add2mul, 3, n, (b1[i] + b2[i]) * s)
ZYN_ELEMENTWISE(add3mul, 4, n, ((b1[i] + b2[i]) + b3[i]) * s)
ZYN_ELEMENTWISE(mulc, 2, n, b1[i] * s)
ZYN_ELEMENTWISE(mul2, 3, n, b1[i] * b2[i])
ZYN_ELEMENTWISE(mul2addi, 3, n, b1[i] * b2[i] + b0[i])
ZYN_ELEMENTWISE(fill0, 1, n, 0.0)
ZYN_ELEMENTWISE(fillc, 1, n, s)
ZYN_ELEMENTWISE(addcid, 2, 1, b0[i] + b1[0])
ZYN_ELEMENTWISE(filld, 2, 1, b1[0])

#undef ZYN_ELEMENTWISE

bool convacquire(const OrvikOp& op)
{
    const uint32_t packed = uint32_t(op.count);
    const int64_t n = packed & kPackedCountMask;
    const uint32_t h = packed >> 24;
    if (n == 0)
        return true;
    if (h > kMaxPackedOrder)
        return false;
    const int64_t half = int64_t(1) << h;
    if (!op.holds(0, half + n) || !op.holds(1, n) || !op.holds(2, n))
        return false;
    double* b0 = op.data[0];
    double* b1 = op.data[1];
    const double* b2 = op.data[2];
    const auto apart = [](const double* a, int64_t aLength, const double* b, int64_t bLength) {
        return a + aLength <= b || b + bLength <= a;
    };
    if (apart(b0, half + n, b1, n) && apart(b0, half + n, b2, n) && apart(b1, n, b2, n)) {
        // The usual case, three separate buffers: the old history moves as a
        // block, and the new samples go in groups the compiler can vectorise.
        std::memcpy(b0 + half, b1, size_t(n) * sizeof(double));
        const double s = op.scalar;
        if (s == 1.0) {
            // The convolver's own scale: x times 1 is x, so the samples move
            // as blocks.
            std::memcpy(b1, b2, size_t(n) * sizeof(double));
            std::memcpy(b0, b2, size_t(n) * sizeof(double));
            return true;
        }
        int64_t i = 0;
        for (; i + 4 <= n; i += 4) {
            double v[4];
            for (int32_t k = 0; k < 4; ++k)
                v[k] = b2[i + k] * s;
            for (int32_t k = 0; k < 4; ++k) {
                b1[i + k] = v[k];
                b0[i + k] = v[k];
            }
        }
        for (; i < n; ++i) {
            const double v = b2[i] * s;
            b1[i] = v;
            b0[i] = v;
        }
        return true;
    }
    for (int64_t i = 0; i < n; ++i) {
        const double v = b2[i] * op.scalar;
        b0[half + i] = b1[i];
        b1[i] = v;
        b0[i] = v;
    }
    return true;
}

// The bins of a product: the packed count's bins from the scalar's first bin,
// the real DC and Nyquist bins apart from the complex run between them.
struct SProductBins
{
    int64_t start = 1;
    int64_t n = 0;
    bool dc = false;
    bool nyquist = false;
};

// False when the description names no bins of a spectrum or one of its
// buffers does not hold them; no bins at all is a product of nothing.
bool productBins(const OrvikOp& op, int32_t buffers, SProductBins& bins)
{
    const uint32_t packed = uint32_t(op.count);
    int64_t n = packed & kPackedCountMask;
    const uint32_t h = packed >> 24;
    if (n == 0)
        return true;
    // The first bin is the scalar rounded half up; at or above zero that is
    // the truncation of scalar + 0.5. A NaN, negative or far too large first
    // bin names no bins of a spectrum.
    const double rounded = op.scalar + 0.5;
    if (h > kMaxPackedOrder || !(rounded >= 0.0) || rounded >= double(kPackedCountMask) + 1.0)
        return false;
    int64_t start = int64_t(rounded);
    const int64_t half = int64_t(1) << h;
    const bool dc = start == 0;
    if (dc) {
        --n;
        start = 1;
    }
    const bool nyquist = n > 0 && start + n == half + 1;
    if (nyquist)
        --n;
    const int64_t needed = n > 0 ? 2 * (start + n) : (nyquist ? 2 : 1);
    if (!allHold(op, buffers, needed))
        return false;
    bins = {start, n, dc, nyquist};
    return true;
}

template <bool Accumulate>
bool convmult(const OrvikOp& op)
{
    SProductBins bins;
    if (!productBins(op, 3, bins))
        return false;
    double* b0 = op.data[0];
    const double* b1 = op.data[1];
    const double* b2 = op.data[2];
    if (bins.dc)
        b0[0] = Accumulate ? b0[0] + b1[0] * b2[0] : b1[0] * b2[0];
    if (bins.nyquist)
        b0[1] = Accumulate ? b0[1] + b1[1] * b2[1] : b1[1] * b2[1];
    if (bins.n > 0) {
        const int64_t o = 2 * bins.start;
        if (Accumulate)
            complexMulAdd(b1 + o, b2 + o, b0 + o, int32_t(bins.n));
        else
            complexMul(b1 + o, b2 + o, b0 + o, int32_t(bins.n));
    }
    return true;
}

// Two products in one pass over the same bins: b0 = b1 x b2 (or b0 + b1 x b2)
// then + b3 x b4, each bin's bits those of convmult and convmultadd in turn.
template <bool Accumulate>
bool convmult2(const OrvikOp& op)
{
    SProductBins bins;
    if (!productBins(op, 5, bins))
        return false;
    double* b0 = op.data[0];
    const double *b1 = op.data[1], *b2 = op.data[2], *b3 = op.data[3], *b4 = op.data[4];
    const auto real = [&](int32_t i) {
        const double first = Accumulate ? b0[i] + b1[i] * b2[i] : b1[i] * b2[i];
        b0[i] = first + b3[i] * b4[i];
    };
    if (bins.dc)
        real(0);
    if (bins.nyquist)
        real(1);
    if (bins.n > 0) {
        const int64_t o = 2 * bins.start;
        if (Accumulate)
            complexMulAddPair(b1 + o, b2 + o, b3 + o, b4 + o, b0 + o, int32_t(bins.n));
        else
            complexMulPair(b1 + o, b2 + o, b3 + o, b4 + o, b0 + o, int32_t(bins.n));
    }
    return true;
}

// The description must be a prepared one, the data must hold its length and
// the work buffer its work area, so that the kernel never allocates.
template <bool Forward>
bool rdft(const OrvikOp& op)
{
    if (realFftCheckBuffers(op.data[1], op.bytes[1], op.bytes[0], op.bytes[2]) != kernelOk)
        return false;
    auto* work = reinterpret_cast<uint8_t*>(op.data[2]);
    if (Forward)
        realFftForwardInPlace(op.data[0], op.data[1], work);
    else
        realFftInverseInPlace(op.data[0], op.data[1], work);
    return true;
}

bool denormn(const OrvikOp& op)
{
    const int32_t n = op.count;
    if (n <= 0)
        return true;
    if (!op.holds(0, n) || !op.holds(1, 1))
        return false;
    uint32_t c;
    std::memcpy(&c, op.data[1], sizeof c);
    double* b0 = op.data[0];
    for (int32_t i = 0; i < n; ++i) {
        c = c * 30013u + 30011u;
        b0[i] = double((c & 0xFFFFFFu) >> 23) * 2e-11 - 1e-11;
    }
    std::memcpy(op.data[1], &c, sizeof c);
    return true;
}

// Two outputs from two inputs, element by element; both inputs are read
// before either output is written, so outputs may be inputs.
template <typename Pair>
bool pairwise(const OrvikOp& op, Pair pair)
{
    const int32_t n = op.count;
    if (n <= 0)
        return true;
    if (!allHold(op, 4, n))
        return false;
    for (int32_t i = 0; i < n; ++i)
        pair(op.data[2][i], op.data[3][i], op.data[0][i], op.data[1][i]);
    return true;
}

bool msenc(const OrvikOp& op)
{
    return pairwise(op, [](double first, double second, double& mid, double& side) {
        const double s = (second - first) * -0.5;
        side = s;
        mid = second + s;
    });
}

bool msdec(const OrvikOp& op)
{
    return pairwise(op, [](double mid, double side, double& first, double& second) {
        first = mid + side;
        second = mid - side;
    });
}

bool xfadei(const OrvikOp& op)
{
    const int32_t length = op.count;
    if (length <= 0)
        return true;
    if (!op.holds(0, 3))
        return false;
    const double theta = (2.0 * op.scalar + 0.5) * kPi;
    const double w = kPi / double(length);
    double* state = op.data[0];
    state[0] = 0.5 * std::sin(theta);
    state[1] = 0.5 * std::sin(theta - w);
    state[2] = 2.0 * std::cos(w);
    return true;
}

bool xfade(const OrvikOp& op)
{
    const int32_t n = op.count;
    if (n <= 0)
        return true;
    if (!op.holds(0, n) || !op.holds(1, 3) || !op.holds(2, n) || !op.holds(3, n))
        return false;
    double* state = op.data[1];
    double x = state[0];
    double y = state[1];
    const double k = state[2];
    double* b0 = op.data[0];
    const double* a = op.data[2];
    const double* b = op.data[3];
    for (int32_t i = 0; i < n; ++i) {
        b0[i] = (0.5 - x) * a[i] + (x + 0.5) * b[i];
        const double next = x * k - y;
        y = x;
        x = next;
    }
    state[0] = x;
    state[1] = y;
    return true;
}

} // namespace

void orvikAddInto(double* to, const double* from, int32_t n)
{
    // Four at a time where the two lie apart (or are one), as the other
    // element loops.
    int32_t i = 0;
    if (from == to || from + n <= to || from >= to + n) {
        for (; i + 4 <= n; i += 4) {
            double v[4];
            for (int32_t k = 0; k < 4; ++k)
                v[k] = to[i + k] + from[i + k];
            for (int32_t k = 0; k < 4; ++k)
                to[i + k] = v[k];
        }
    }
    for (; i < n; ++i)
        to[i] = to[i] + from[i];
}

const OrvikPrimitiveDesc Orvik_copy = {copy, 2, 0x1, "Orvik_copy"};
const OrvikPrimitiveDesc Orvik_addcid = {addcid, 2, 0x1, "Orvik_addcid"};
const OrvikPrimitiveDesc Orvik_add2 = {add2, 3, 0x1, "Orvik_add2"};
const OrvikPrimitiveDesc Orvik_add2i = {add2i, 2, 0x1, "Orvik_add2i"};
const OrvikPrimitiveDesc Orvik_add3 = {add3, 4, 0x1, "Orvik_add3"};
const OrvikPrimitiveDesc Orvik_add4 = {add4, 5, 0x1, "Orvik_add4"};
const OrvikPrimitiveDesc Orvik_add2mul1c = {add2mul1c, 3, 0x1, "Orvik_add2mul1c"};
const OrvikPrimitiveDesc Orvik_add2mul = {add2mul, 3, 0x1, "Orvik_add2mul"};
const OrvikPrimitiveDesc Orvik_add3mul = {add3mul, 4, 0x1, "Orvik_add3mul"};
const OrvikPrimitiveDesc Orvik_mulc = {mulc, 2, 0x1, "Orvik_mulc"};
const OrvikPrimitiveDesc Orvik_mul2 = {mul2, 3, 0x1, "Orvik_mul2"};
const OrvikPrimitiveDesc Orvik_mul2addi = {mul2addi, 3, 0x1, "Orvik_mul2addi"};
const OrvikPrimitiveDesc Orvik_fill0 = {fill0, 1, 0x1, "Orvik_fill0"};
const OrvikPrimitiveDesc Orvik_fillc = {fillc, 1, 0x1, "Orvik_fillc"};
const OrvikPrimitiveDesc Orvik_filld = {filld, 2, 0x1, "Orvik_filld"};
const OrvikPrimitiveDesc Orvik_convacquire = {convacquire, 3, 0x3, "Orvik_convacquire"};
const OrvikPrimitiveDesc Orvik_convmult = {convmult<false>, 3, 0x1, "Orvik_convmult"};
const OrvikPrimitiveDesc Orvik_convmultadd = {convmult<true>, 3, 0x1, "Orvik_convmultadd"};
const OrvikPrimitiveDesc Orvik_convmult2 = {convmult2<false>, 5, 0x1, "Orvik_convmult2"};
const OrvikPrimitiveDesc Orvik_convmultadd2 = {convmult2<true>, 5, 0x1, "Orvik_convmultadd2"};
const OrvikPrimitiveDesc Orvik_rdftf = {rdft<true>, 3, 0x7, "Orvik_rdftf"};
const OrvikPrimitiveDesc Orvik_rdfti = {rdft<false>, 3, 0x7, "Orvik_rdfti"};
const OrvikPrimitiveDesc Orvik_denormn = {denormn, 2, 0x3, "Orvik_denormn"};
const OrvikPrimitiveDesc Orvik_msenc = {msenc, 4, 0x3, "Orvik_msenc"};
const OrvikPrimitiveDesc Orvik_msdec = {msdec, 4, 0x3, "Orvik_msdec"};
const OrvikPrimitiveDesc Orvik_xfadei = {xfadei, 1, 0x1, "Orvik_xfadei"};
const OrvikPrimitiveDesc Orvik_xfade = {xfade, 4, 0x3, "Orvik_xfade"};

} // namespace zyn
