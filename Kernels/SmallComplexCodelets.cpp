#include "Kernels/FftCodelets.h"

// The one- and two-point complex codelets that the codelet rows of several
// CPU classes share. Plain scalar code, without instruction-set flags. Every
// input is read before the first output is written.

namespace zyn {

void complexCodelet1_sse2(const double* src, double* dst)
{
    const double re = src[0], im = src[1];
    dst[0] = re;
    dst[1] = im;
}

void complexCodelet1Scaled_sse2(const double* src, double* dst, double scale)
{
    const double re = src[0], im = src[1];
    dst[0] = re * scale;
    dst[1] = im * scale;
}

void complexCodelet2_sse2(const double* src, double* dst)
{
    const double r0 = src[0], i0 = src[1], r1 = src[2], i1 = src[3];
    dst[0] = r0 + r1;
    dst[1] = i0 + i1;
    dst[2] = r0 - r1;
    dst[3] = i0 - i1;
}

void complexCodelet2Scaled_sse2(const double* src, double* dst, double scale)
{
    const double r0 = src[0], i0 = src[1], r1 = src[2], i1 = src[3];
    dst[0] = (r0 + r1) * scale;
    dst[1] = (i0 + i1) * scale;
    dst[2] = (r0 - r1) * scale;
    dst[3] = (i0 - i1) * scale;
}

} // namespace zyn
