#include "Kernels/FftCodelets.h"

// The one-, two- and four-point codelets that the codelet rows of several CPU
// classes share. They are plain scalar code, so the baseline build carries
// them without any instruction-set flag.

namespace zyn {

void realCodelet1_avx(const double* src, double* dst)
{
    dst[0] = src[0];
}

void realCodelet2_sse41(const double* src, double* dst)
{
    const double x0 = src[0], x1 = src[1];
    dst[1] = x0 - x1;
    dst[0] = x0 + x1;
}

void realCodeletForward4_sse41(const double* src, double* dst)
{
    const double x0 = src[0], x1 = src[1], x2 = src[2], x3 = src[3];
    const double a0 = x0 + x2, a1 = x1 + x3;
    dst[0] = a0 + a1;
    dst[1] = a0 - a1;
    dst[2] = x0 - x2;
    dst[3] = x3 - x1;
}

void realCodeletInverse4_sse41(const double* src, double* dst)
{
    const double p0 = src[0], p1 = src[1], p2 = src[2], p3 = src[3];
    const double s = p0 + p1, d = p0 - p1, r = p2 + p2, i = p3 + p3;
    dst[0] = s + r;
    dst[1] = d - i;
    dst[2] = s - r;
    dst[3] = d + i;
}

void realCodeletScaled1_sse41(const double* src, double* dst, double scale)
{
    dst[0] = scale * src[0];
}

void realCodeletScaled2_ssse3(const double* src, double* dst, double scale)
{
    const double x0 = src[0], x1 = src[1];
    dst[1] = scale * (x0 - x1);
    dst[0] = scale * (x0 + x1);
}

} // namespace zyn
