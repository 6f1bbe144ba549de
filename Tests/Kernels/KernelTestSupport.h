#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace zyn::test {

constexpr double kPi = 3.141592653589793;

// A byte area with guard zones on both sides, placed at a chosen offset from
// a 32-byte boundary, so that tests see writes outside the area.
class GuardedBuffer
{
public:
    static constexpr size_t kGuard = 64;
    static constexpr uint8_t kFill = 0xA5;

    GuardedBuffer(size_t size, size_t offset = 0) : m_size(size), m_raw(size + 2 * kGuard + 64 + offset, kFill)
    {
        uintptr_t base = reinterpret_cast<uintptr_t>(m_raw.data()) + kGuard;
        base = (base + 31) & ~uintptr_t(31);
        m_data = reinterpret_cast<uint8_t*>(base + offset);
    }

    uint8_t* data() { return m_data; }
    double* doubles() { return reinterpret_cast<double*>(m_data); }
    size_t size() const { return m_size; }

    bool guardsIntact() const
    {
        for (const uint8_t* p = m_raw.data(); p < m_data; ++p)
            if (*p != kFill)
                return false;
        for (const uint8_t* p = m_data + m_size; p < m_raw.data() + m_raw.size(); ++p)
            if (*p != kFill)
                return false;
        return true;
    }

private:
    size_t m_size;
    std::vector<uint8_t> m_raw;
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
