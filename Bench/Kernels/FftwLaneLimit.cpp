#include "Bench/Kernels/FftwLaneLimit.h"

#include <dlfcn.h>
#include <fftw3.h>

namespace {

bool g_wideAllowed = true;

// The library's own answer, or "no" when it has no probe of that name.
int libraryProbe(const char* name)
{
    using Probe = int (*)();
    const Probe probe = reinterpret_cast<Probe>(dlsym(RTLD_NEXT, name));
    return probe ? probe() : 0;
}

int wideProbe(const char* name)
{
    return g_wideAllowed ? libraryProbe(name) : 0;
}

} // namespace

// The library calls its probes through its procedure linkage table, so
// these definitions in the executable take their place. Every wider set a
// build of the library may carry is covered, not only the ones Debian's
// build has.
extern "C" {
int fftw_have_simd_avx() { return wideProbe("fftw_have_simd_avx"); }
int fftw_have_simd_avx_128_fma() { return wideProbe("fftw_have_simd_avx_128_fma"); }
int fftw_have_simd_avx2() { return wideProbe("fftw_have_simd_avx2"); }
int fftw_have_simd_avx2_128() { return wideProbe("fftw_have_simd_avx2_128"); }
int fftw_have_simd_avx512() { return wideProbe("fftw_have_simd_avx512"); }
int fftw_have_simd_kcvi() { return wideProbe("fftw_have_simd_kcvi"); }
}

namespace zyn::bench {

void setFftwWideSimdAllowed(bool allowWide)
{
    fftw_cleanup();
    g_wideAllowed = allowWide;
}

} // namespace zyn::bench
