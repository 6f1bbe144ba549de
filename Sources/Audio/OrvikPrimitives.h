#pragma once

#include "Audio/OrvikPrimitiveDesc.h"

namespace zyn {

// The vector primitives, run by COrvikContext::submit. n is the count; every
// element is computed by its formula alone, in ascending order, so results
// are the same doubles however the loops are built.
extern const OrvikPrimitiveDesc Orvik_copy;        // b0[i] = b1[i]
extern const OrvikPrimitiveDesc Orvik_addcid;      // b0[i] = b0[i] + b1[0]
extern const OrvikPrimitiveDesc Orvik_add2;        // b0[i] = b1[i] + b2[i]
extern const OrvikPrimitiveDesc Orvik_add2i;       // b0[i] = b0[i] + b1[i]
extern const OrvikPrimitiveDesc Orvik_add3;        // b0[i] = (b1[i] + b2[i]) + b3[i]
extern const OrvikPrimitiveDesc Orvik_add4;        // b0[i] = ((b1[i] + b2[i]) + b3[i]) + b4[i]
extern const OrvikPrimitiveDesc Orvik_add2mul1c;   // b0[i] = b1[i] x s + b2[i]
extern const OrvikPrimitiveDesc Orvik_add2mul;     // b0[i] = (b1[i] + b2[i]) x s
extern const OrvikPrimitiveDesc Orvik_add3mul;     // b0[i] = ((b1[i] + b2[i]) + b3[i]) x s
extern const OrvikPrimitiveDesc Orvik_mulc;        // b0[i] = b1[i] x s
extern const OrvikPrimitiveDesc Orvik_mul2;        // b0[i] = b1[i] x b2[i]
extern const OrvikPrimitiveDesc Orvik_mul2addi;    // b0[i] = b1[i] x b2[i] + b0[i]
extern const OrvikPrimitiveDesc Orvik_fill0;       // b0[i] = 0
extern const OrvikPrimitiveDesc Orvik_fillc;       // b0[i] = s
extern const OrvikPrimitiveDesc Orvik_filld;       // b0[i] = b1[0]
// Overlap-save input: count = n | h << 24, H = 2^h; b0[H + i] = b1[i],
// b1[i] = b0[i] = b2[i] x s.
extern const OrvikPrimitiveDesc Orvik_convacquire;
// Product of packed spectra over bins first..first+n-1 (first = s rounded,
// count = n | h << 24 for a transform of 2 x 2^h points); DC and Nyquist as
// reals. The "add" form accumulates into b0.
extern const OrvikPrimitiveDesc Orvik_convmult;
extern const OrvikPrimitiveDesc Orvik_convmultadd;
// Two products over the same bins in one pass, b1 x b2 then b3 x b4, with the
// bits of convmult (or convmultadd) followed by convmultadd. b0 may be
// neither source.
extern const OrvikPrimitiveDesc Orvik_convmult2;
extern const OrvikPrimitiveDesc Orvik_convmultadd2;
// Unscaled real transforms of b0 in place; b1 the prepared description, b2
// its work buffer. The description fixes the length.
extern const OrvikPrimitiveDesc Orvik_rdftf;
extern const OrvikPrimitiveDesc Orvik_rdfti;
// Noise of plus or minus 1e-11 from the 32-bit generator state in b1.
extern const OrvikPrimitiveDesc Orvik_denormn;
// b0 mid, b1 side from b2, b3; and back.
extern const OrvikPrimitiveDesc Orvik_msenc;
extern const OrvikPrimitiveDesc Orvik_msdec;
// Crossfade state {x, y, k} in b0 for a fade of `count` samples; s = 0 fades
// from b3 to b2, s = 0.5 from b2 to b3.
extern const OrvikPrimitiveDesc Orvik_xfadei;
// b0[i] = (0.5 - x) x b2[i] + (x + 0.5) x b3[i], the state in b1 advancing.
extern const OrvikPrimitiveDesc Orvik_xfade;

// Orvik_add2i's element loop without the record: for a user that checked
// both buffers against n itself.
void orvikAddInto(double* to, const double* from, int32_t n);

} // namespace zyn
