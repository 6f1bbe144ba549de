#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace zyn::test {

constexpr double kPi = 3.141592653589793;
constexpr double kUlp = 2.220446049250313e-16; // 2^-52

// 0, 1, 2, ... over n complex points: every element tells where it came from.
inline std::vector<double> numbered(int64_t n)
{
    std::vector<double> v(size_t(2 * n));
    for (int64_t i = 0; i < 2 * n; ++i)
        v[size_t(i)] = double(i);
    return v;
}

inline bool aligned32(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) % 32 == 0;
}

inline const uint8_t* bytes(const void* p)
{
    return static_cast<const uint8_t*>(p);
}

// A byte area with guard zones on both sides, placed at a chosen offset from
// a 32-byte boundary, so that tests see writes outside the area.
class GuardedBuffer
{
public:
    static constexpr size_t kGuard = 64;
    static constexpr uint8_t kFill = 0xA5;

    // fillInterior false leaves the area itself as the allocator gave it:
    // for large areas the callee fills anyway, and untouched pages are free.
    GuardedBuffer(size_t size, size_t offset = 0, bool fillInterior = true)
        : m_size(size), m_rawSize(size + 2 * kGuard + 64 + offset), m_raw(new uint8_t[m_rawSize])
    {
        uintptr_t base = reinterpret_cast<uintptr_t>(m_raw.get()) + kGuard;
        base = (base + 31) & ~uintptr_t(31);
        m_data = reinterpret_cast<uint8_t*>(base + offset);
        if (fillInterior) {
            std::memset(m_raw.get(), kFill, m_rawSize);
        } else {
            std::memset(m_raw.get(), kFill, size_t(m_data - m_raw.get()));
            std::memset(m_data + m_size, kFill, size_t(m_raw.get() + m_rawSize - (m_data + m_size)));
        }
    }

    uint8_t* data() { return m_data; }
    double* doubles() { return reinterpret_cast<double*>(m_data); }
    size_t size() const { return m_size; }

    bool guardsIntact() const
    {
        for (const uint8_t* p = m_raw.get(); p < m_data; ++p)
            if (*p != kFill)
                return false;
        for (const uint8_t* p = m_data + m_size; p < m_raw.get() + m_rawSize; ++p)
            if (*p != kFill)
                return false;
        return true;
    }

private:
    size_t m_size;
    size_t m_rawSize;
    std::unique_ptr<uint8_t[]> m_raw;
    uint8_t* m_data = nullptr;
};

inline uint64_t reverseBits(uint64_t value, int bits)
{
    uint64_t r = 0;
    for (int i = 0; i < bits; ++i)
        r |= ((value >> i) & 1) << (bits - 1 - i);
    return r;
}

inline uint64_t bitsOf(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline std::vector<double> randomDoubles(size_t count, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(count);
    for (double& x : v)
        x = dist(gen);
    return v;
}

using LComplex = std::complex<long double>;

// e^(sign 2 pi i k / n) in long double, the angle reduced first.
inline LComplex unitRoot(int64_t k, int64_t n, int sign)
{
    const int64_t r = ((k % n) + n) % n;
    const long double angle = 2.0L * 3.141592653589793238462643383279502884L * (long double)r / (long double)n;
    return {std::cos(angle), sign * std::sin(angle)};
}

// Bin k of the DFT of n interleaved complex values (sign -1 forward).
inline LComplex naiveComplexBin(const double* z, int64_t n, int64_t k, int sign)
{
    LComplex sum = 0;
    for (int64_t j = 0; j < n; ++j)
        sum += LComplex(z[2 * j], z[2 * j + 1]) * unitRoot(j * k, n, sign);
    return sum;
}

// Largest error of a transform's output over a spread of bins (all of them up
// to 256, else about thirteen and the last) against the long-double DFT,
// relative to the largest bin.
inline double spreadBinError(const double* out, const double* in, int64_t n, int sign)
{
    long double peak = 0, err = 0;
    const int64_t step = n <= 256 ? 1 : n / 13 + 1;
    const auto check = [&](int64_t k) {
        const LComplex ref = naiveComplexBin(in, n, k, sign);
        peak = std::max(peak, std::abs(ref));
        err = std::max(err, std::abs(ref - LComplex(out[2 * k], out[2 * k + 1])));
    };
    for (int64_t k = 0; k < n; k += step)
        check(k);
    check(n - 1);
    return double(err / peak);
}

// Bin k of the forward DFT of n real values.
inline LComplex naiveRealBin(const double* x, int64_t n, int64_t k)
{
    LComplex sum = 0;
    for (int64_t j = 0; j < n; ++j)
        sum += (long double)x[j] * unitRoot(j * k, n, -1);
    return sum;
}

// The packed spectrum of n real values, in long double.
inline std::vector<long double> naivePackedSpectrum(const double* x, int64_t n)
{
    std::vector<long double> out(n);
    if (n == 1) {
        out[0] = x[0];
        return out;
    }
    out[0] = naiveRealBin(x, n, 0).real();
    out[1] = naiveRealBin(x, n, n / 2).real();
    for (int64_t k = 1; k < n / 2; ++k) {
        const LComplex b = naiveRealBin(x, n, k);
        out[2 * k] = b.real();
        out[2 * k + 1] = b.imag();
    }
    return out;
}

// Largest deviation from a reference, relative to the reference's largest
// magnitude.
template <typename Ref>
double relativeError(const double* got, const Ref& ref, size_t count)
{
    long double peak = 0, err = 0;
    for (size_t i = 0; i < count; ++i) {
        peak = std::max<long double>(peak, std::fabs((long double)ref[i]));
        err = std::max<long double>(err, std::fabs((long double)got[i] - (long double)ref[i]));
    }
    return double(peak > 0 ? err / peak : err);
}

} // namespace zyn::test

namespace zyn::test {

// cos and sin of 2 pi k / n in long double for every k, from one quarter of
// the circle: the oracle's roots without a library call per term.
class LongDoubleRoots
{
public:
    explicit LongDoubleRoots(int64_t n) : m_n(n), m_quarterCos(size_t(n / 4 + 1))
    {
        const long double twoPi = 2.0L * 3.141592653589793238462643383279502884L;
        for (int64_t k = 0; k <= n / 4; ++k)
            m_quarterCos[size_t(k)] = std::cos(twoPi * (long double)k / (long double)n);
    }

    // e^(sign 2 pi i k / n).
    LComplex root(int64_t k, int sign) const { return reducedRoot(((k % m_n) + m_n) % m_n, sign); }

    // The same for 0 <= r < n.
    LComplex reducedRoot(int64_t r, int sign) const
    {
        const int64_t q = m_n / 4;
        if (m_n < 4) {
            const long double angle = 2.0L * 3.141592653589793238462643383279502884L * (long double)r / m_n;
            return {std::cos(angle), sign * std::sin(angle)};
        }
        long double c, s;
        if (r <= q) {
            c = m_quarterCos[size_t(r)];
            s = m_quarterCos[size_t(q - r)];
        } else if (r <= 2 * q) {
            c = -m_quarterCos[size_t(2 * q - r)];
            s = m_quarterCos[size_t(r - q)];
        } else if (r <= 3 * q) {
            c = -m_quarterCos[size_t(r - 2 * q)];
            s = -m_quarterCos[size_t(3 * q - r)];
        } else {
            c = m_quarterCos[size_t(4 * q - r)];
            s = -m_quarterCos[size_t(r - 3 * q)];
        }
        return {c, sign * s};
    }

    // Bin k of the forward DFT of n real values.
    LComplex realBin(const double* x, int64_t k) const
    {
        LComplex sum = 0;
        int64_t r = 0;
        for (int64_t j = 0; j < m_n; ++j) {
            sum += (long double)x[j] * reducedRoot(r, -1);
            r += k;
            if (r >= m_n)
                r -= m_n;
        }
        return sum;
    }

    // Sample j of the unnormalised inverse of a packed spectrum of n values.
    long double inverseSample(const double* packed, int64_t j) const
    {
        if (m_n == 1)
            return packed[0];
        long double sum = (long double)packed[0] + ((j % 2) ? -1.0L : 1.0L) * (long double)packed[1];
        int64_t r = 0;
        for (int64_t k = 1; k < m_n / 2; ++k) {
            r += j;
            if (r >= m_n)
                r -= m_n;
            const LComplex w = reducedRoot(r, 1);
            sum += 2.0L * ((long double)packed[2 * k] * w.real() - (long double)packed[2 * k + 1] * w.imag());
        }
        return sum;
    }

private:
    int64_t m_n;
    std::vector<long double> m_quarterCos;
};

} // namespace zyn::test
