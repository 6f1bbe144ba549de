#pragma once

#include "Tools/render/CRenderOptions.h"
#include "Tools/render/CWavSignal.h"

#include <string>

namespace zyn {

// Runs a signal through a plug-in module as a host would: the module loaded
// through its one entry point, the signal's rate set, the preset, program
// and parameters of the options applied, then host blocks of the options'
// size in the chosen precision. The file's channels feed the plug-in's first
// inputs (the others get silence) and as many outputs come back. Unless the
// options keep it raw, the latency the plug-in reports at resume is rendered
// past the end and cut from the front, so the output lines up with the
// input. Failures are CToolErrors.
class CRenderer
{
public:
    static CWavSignal render(const CRenderOptions& options, const CWavSignal& input);
    // The tool's own test signal: two seconds of stereo at 48 kHz, a
    // logarithmic sweep on the left and a slower one on the right, -12 dBFS.
    static CWavSignal testSignal();
    // The largest sample difference of two signals of the same shape (a
    // different rate, channel count or length is a CToolError naming b).
    static double maxDifference(const CWavSignal& a, const CWavSignal& b, const std::string& nameB);
    // The whole run: read, render, write; returns a line for the user.
    static std::string run(const CRenderOptions& options);
};

} // namespace zyn
