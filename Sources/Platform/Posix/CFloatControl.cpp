#include "Platform/CFloatControl.h"

#include "Platform/CFloatUnits.h"

namespace zyn {

namespace {

// Each exception of the runtime's encoding and its mask bit in MXCSR and in
// the x87 control word.
struct ExceptionBits
{
    uint32_t crt;
    uint32_t mxcsr;
    uint16_t x87;
};

constexpr ExceptionBits kExceptions[] = {
    {CFloatControl::kEmInvalid, 0x0080, 0x0001},
    {CFloatControl::kEmDenormal, 0x0100, 0x0002},
    {CFloatControl::kEmZeroDivide, 0x0200, 0x0004},
    {CFloatControl::kEmOverflow, 0x0400, 0x0008},
    {CFloatControl::kEmUnderflow, 0x0800, 0x0010},
    {CFloatControl::kEmInexact, 0x1000, 0x0020},
};

// Rounding: both units hold the runtime's two bits (near, down, up, chop)
// in the same order, MXCSR at bit 13 and x87 at bit 10.
constexpr int kCrtRcShift = 8;
constexpr int kMxcsrRcShift = 13;
constexpr int kX87RcShift = 10;
constexpr uint32_t kMxcsrFlushToZero = 0x8000;
constexpr uint32_t kMxcsrDenormalsAreZero = 0x0040;
constexpr int kX87PcShift = 8;
constexpr uint16_t kX87PcMask = 0x0300;
constexpr uint16_t kX87Infinity = 0x1000;

// Denormal control: flush results (FZ), treat operands as zero (DAZ).
struct DenormalBits
{
    uint32_t crt;
    uint32_t mxcsr;
};

constexpr DenormalBits kDenormalModes[] = {
    {CFloatControl::kDnSave, 0},
    {CFloatControl::kDnFlush, kMxcsrFlushToZero | kMxcsrDenormalsAreZero},
    {CFloatControl::kDnFlushOperandsSaveResults, kMxcsrDenormalsAreZero},
    {CFloatControl::kDnSaveOperandsFlushResults, kMxcsrFlushToZero},
};

// x87 precision field: 00 single, 10 double, 11 extended (01 is reserved).
struct PrecisionBits
{
    uint32_t crt;
    uint16_t x87;
};

constexpr PrecisionBits kPrecisions[] = {
    {CFloatControl::kPc24, 0},
    {CFloatControl::kPc53, 2},
    {CFloatControl::kPc64, 3},
};

} // namespace

uint32_t CFloatControl::get()
{
    const CFloatUnits units = CFloatUnits::current();
    const uint32_t mxcsr = units.mxcsr();
    const uint16_t x87 = units.x87();
    uint32_t word = 0;
    for (const ExceptionBits& e : kExceptions)
        if (mxcsr & e.mxcsr)
            word |= e.crt;
    word |= ((mxcsr >> kMxcsrRcShift) & 3u) << kCrtRcShift;
    uint32_t dn = mxcsr & (kMxcsrFlushToZero | kMxcsrDenormalsAreZero);
    for (const DenormalBits& d : kDenormalModes)
        if (d.mxcsr == dn)
            word |= d.crt;
    uint16_t pc = (x87 & kX87PcMask) >> kX87PcShift;
    for (const PrecisionBits& p : kPrecisions)
        if (p.x87 == pc)
            word |= p.crt;
    if (x87 & kX87Infinity)
        word |= kIcAffine;
    return word;
}

uint32_t CFloatControl::set(uint32_t value, uint32_t mask)
{
    uint32_t old = get();
    // The runtime's rule, bit by bit; then every field the mask touches is
    // written to the units from the merged word.
    uint32_t word = (old & ~mask) | (value & mask);
    const CFloatUnits units = CFloatUnits::current();
    uint32_t newMxcsr = units.mxcsr();
    uint16_t newX87 = units.x87();
    for (const ExceptionBits& e : kExceptions) {
        if (!(mask & e.crt))
            continue;
        bool masked = word & e.crt;
        newMxcsr = masked ? newMxcsr | e.mxcsr : newMxcsr & ~e.mxcsr;
        newX87 = uint16_t(masked ? newX87 | e.x87 : newX87 & ~e.x87);
    }
    if (mask & kMaskRc) {
        uint32_t rc = (word & kMaskRc) >> kCrtRcShift;
        newMxcsr = (newMxcsr & ~(3u << kMxcsrRcShift)) | (rc << kMxcsrRcShift);
        newX87 = uint16_t((newX87 & ~(3u << kX87RcShift)) | (rc << kX87RcShift));
    }
    if (mask & kMaskDn) {
        for (const DenormalBits& d : kDenormalModes)
            if (d.crt == (word & kMaskDn))
                newMxcsr = (newMxcsr & ~(kMxcsrFlushToZero | kMxcsrDenormalsAreZero)) | d.mxcsr;
    }
    if (mask & kMaskPc) {
        // The reserved value 0x30000 leaves the precision as it is.
        for (const PrecisionBits& p : kPrecisions)
            if (p.crt == (word & kMaskPc))
                newX87 = uint16_t((newX87 & ~kX87PcMask) | (p.x87 << kX87PcShift));
    }
    if (mask & kMaskIc)
        newX87 = uint16_t((word & kIcAffine) ? newX87 | kX87Infinity : newX87 & ~kX87Infinity);
    // Each register is written only where it changes.
    CFloatUnits(newMxcsr, newX87).load();
    return old;
}

} // namespace zyn
