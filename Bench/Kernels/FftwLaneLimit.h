#pragma once

// The SSE4.1 class runs only on processors without AVX, where FFTW runs its
// two-lane SSE2 code. To give that class a like-for-like yardstick on an AVX
// machine, this benchmark stands in for FFTW's own "does this processor have
// the wide instructions" probes: while the wide code is held back, every
// plan FFTW makes uses only its two-lane SSE2 codelets.

namespace zyn::bench {

// Plans made after this call may use FFTW's wide codelets (allowWide) or
// only its two-lane ones. FFTW picks its solvers when it sets its planner up,
// so this ends the library's planner (and what it learnt) for the next plan
// to set a new one up: no plan may be alive at the call.
void setFftwWideSimdAllowed(bool allowWide);

} // namespace zyn::bench
