#pragma once

#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CInputStream;

// Checks of counts and byte blocks read from the graphics data sets, before
// anything is allocated or skipped for them.
class CStreamCheck
{
public:
    // The cap of a count that only the stream's remaining bytes limit.
    static constexpr uint32_t kNoCap = UINT32_MAX;

    // Refuses a count of records, each at least minBytes long, that the
    // stream cannot still hold (when it can tell how much it holds) or that
    // lies above cap. what names the count in the message ("image count").
    ZYN_MUST_CHECK static CError* checkCount(CInputStream& stream, uint32_t count, uint32_t minBytes, uint32_t cap,
                                             const char* what);

    // A u32 byte count and that many bytes, skipped; the count is checked
    // against what the stream holds first (a file reader would skip beyond
    // its end without complaint).
    ZYN_MUST_CHECK static CError* skipBlock(CInputStream& stream);

    // A u32 byte count and that many bytes, lent in place from a stream that
    // lends its memory (data then points at the bytes after the count, which
    // are skipped) or copied otherwise (data stays null; the caller reads the
    // count and the bytes with readBlock). lent tells which.
    ZYN_MUST_CHECK static CError* lendBlock(CInputStream& stream, const uint8_t*& data, int32_t& size, bool& lent);

    // How many bytes the stream still holds; false when it cannot tell.
    static bool remaining(CInputStream& stream, uint64_t& bytes);
};

} // namespace zyn
