#pragma once

#include "Tools/render/CWavSignal.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zyn {

// Reads a RIFF WAVE file held in memory: PCM of 16, 24 or 32 bits and IEEE
// float of 32 or 64 bits, in the plain or the extensible format header. Every
// size and count the file states is checked against the bytes that are
// really there before it is used; a broken or unsupported file is a
// CToolError naming the file and what is wrong.
class CWavReader
{
public:
    // More channels than any plug-in of ours takes, fewer than would let a
    // damaged header ask for absurd memory.
    static constexpr int32_t kMaxChannels = 64;

    static CWavSignal read(const std::string& path, std::string_view bytes);
};

} // namespace zyn
