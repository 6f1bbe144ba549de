#pragma once

#include "Tools/render/CWavSignal.h"

#include <string>

namespace zyn {

// Writes a signal as a 32-bit IEEE float WAV file (the extensible header
// from three channels on). A signal too long for the format's 32-bit sizes
// is a CToolError naming the path.
class CWavWriter
{
public:
    static std::string toFloat32(const std::string& path, const CWavSignal& signal);
};

} // namespace zyn
