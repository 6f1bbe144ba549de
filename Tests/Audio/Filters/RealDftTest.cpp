/*
 * Checks realDft in both directions against direct sums worked out in long double, where rounding
 * is far below the tolerances used. The slow versions use the same packed layout as the fast one,
 * so results compare element by element. State and table pass from call to call, which lets the
 * tests cover both reuse of a longer table and a rebuild for a longer length.
 */
#include "Audio/Filters/RealDft.h"

#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zyn {
namespace {

// cos and sin of 2 pi i / n in long double.
struct Roots
{
    // The product 2 * pi * i is formed in long double before the division, so i / n never becomes
    // an integer division.
    explicit Roots(int64_t n) : cosines(static_cast<size_t>(n)), sines(static_cast<size_t>(n))
    {
        const long double pi = 3.14159265358979323846264338327950288L;
        for (int64_t i = 0; i < n; ++i) {
            cosines[size_t(i)] = std::cos(2 * pi * i / n);
            sines[size_t(i)] = std::sin(2 * pi * i / n);
        }
    }
    std::vector<long double> cosines, sines;
};

// The transform's definition, summed in long double.
std::vector<long double> slowForward(const std::vector<double>& a)
{
    const int64_t n = int64_t(a.size());
    const Roots roots(n);
    std::vector<long double> out(size_t(n), 0.0L);
    for (int64_t k = 0; k <= n / 2; ++k) {
        long double re = 0, im = 0;
        for (int64_t j = 0; j < n; ++j) {
            // Taking j * k modulo n keeps the lookup inside one turn of the table and avoids the
            // rounding of large angles.
            re += a[j] * roots.cosines[size_t((j * k) % n)];
            im += a[j] * roots.sines[size_t((j * k) % n)];
        }
        // At k = 0 and k = n/2 every sine is zero, so these two real parts share the first pair
        // and n values fit in n slots.
        if (k == 0)
            out[0] = re;
        else if (k == n / 2)
            out[1] = re;
        else {
            out[2 * k] = re;
            out[2 * k + 1] = im;
        }
    }
    return out;
}

std::vector<long double> slowInverse(const std::vector<double>& a)
{
    const int64_t n = int64_t(a.size());
    const Roots roots(n);
    std::vector<long double> out(size_t(n), 0.0L);
    for (int64_t k = 0; k < n; ++k) {
        // The two end terms count half and the result is unscaled. For {3, 1} the forward
        // transform gives {4, 2}, and this gives (4 + 2) / 2 = 3 and (4 - 2) / 2 = 1, matching 2/n
        // = 1.
        long double sum = (a[0] + a[1] * (k % 2 ? -1.0L : 1.0L)) / 2;
        for (int64_t j = 1; j < n / 2; ++j)
            sum += a[2 * j] * roots.cosines[size_t((j * k) % n)] + a[2 * j + 1] * roots.sines[size_t((j * k) % n)];
        out[size_t(k)] = sum;
    }
    return out;
}

TEST(RealDftTest, BothDirectionsMatchTheDefinition)
{
    // One table built for the longest length serves the shorter ones after it.
    std::vector<int32_t> state(2, 0);
    std::vector<double> table(size_t(realDftTableCount(1024)));
    for (int32_t n : {1024, 2, 4, 8, 16, 64, 512}) {
        SCOPED_TRACE("n " + std::to_string(n));
        const std::vector<double> x = test::randomDoubles(size_t(n), uint32_t(n));
        std::vector<double> forward = x;
        realDft(n, 1, forward.data(), state.data(), table.data());
        EXPECT_LT(test::relativeError(forward.data(), slowForward(x), size_t(n)), 1e-14);
        std::vector<double> inverse = x;
        realDft(n, -1, inverse.data(), state.data(), table.data());
        EXPECT_LT(test::relativeError(inverse.data(), slowInverse(x), size_t(n)), 1e-14);
        // 2/n undoes the forward transform.
        realDft(n, -1, forward.data(), state.data(), table.data());
        for (int32_t i = 0; i < n; ++i)
            EXPECT_NEAR(forward[i] * 2.0 / n, x[i], 1e-14) << i;
    }
}

TEST(RealDftTest, LongerLengthRebuildsTheTableAndBadLengthsAreLeftAlone)
{
    std::vector<int32_t> state(2, 0);
    // Sized for 256 from the start, since realDft gets a bare pointer and cannot enlarge the
    // vector.
    std::vector<double> table(size_t(realDftTableCount(256)));
    std::vector<double> x = test::randomDoubles(16, 3);
    realDft(16, 1, x.data(), state.data(), table.data());
    // The table of 16 points cannot serve 256: it is rebuilt.
    const std::vector<double> y = test::randomDoubles(256, 4);
    std::vector<double> z = y;
    realDft(256, 1, z.data(), state.data(), table.data());
    EXPECT_LT(test::relativeError(z.data(), slowForward(y), 256), 1e-14);

    // Zero, one, non-powers of two and a negative length. The data has 12 elements, so even n = 12
    // stays in bounds.
    for (int32_t n : {0, 1, 3, 12, -8}) {
        std::vector<double> data = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0};
        const std::vector<double> before = data;
        realDft(n, 1, data.data(), state.data(), table.data());
        EXPECT_EQ(data, before) << n;
    }
}

} // namespace
} // namespace zyn
