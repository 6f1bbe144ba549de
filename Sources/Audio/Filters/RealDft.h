#pragma once

#include <cstdint>

namespace zyn {

// A small real DFT of its own for the filter design, independent of the
// transform kernels: the design must give the same taps whichever kernels the
// processor runs.
//
// Forward (direction >= 0), n a power of two of at least 2:
//   R(k) = sum a(j) cos(2 pi j k / n), I(k) = sum a(j) sin(2 pi j k / n)
// packed as a[0] = R(0), a[1] = R(n/2), a[2k] = R(k), a[2k+1] = I(k).
// Inverse (direction < 0), unscaled, from the same packing:
//   a(k) = (R(0) + R(n/2) cos(pi k)) / 2 + sum over 0 < j < n/2 of
//          R(j) cos(2 pi j k / n) + I(j) sin(2 pi j k / n),
// so multiplying by 2/n undoes the forward transform.
//
// bitReverse holds at least realDftIntCount(n) integers and twiddles at least
// realDftTableCount(n) doubles. Setting bitReverse[0] to 0 asks for the
// tables to be built at the next call; a table built for a length serves
// every shorter one. Any other n (not a power of two, below 2) leaves the
// data unchanged.
void realDft(int32_t n, int32_t direction, double* data, int32_t* bitReverse, double* twiddles);

// Sizes of the tables a transform of n points needs.
int32_t realDftIntCount(int32_t n);
int32_t realDftTableCount(int32_t n);

} // namespace zyn
