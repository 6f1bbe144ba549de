#pragma once

#include "Core/COutputStream.h"
#include "Core/MustCheck.h"

#include <zlib.h>

namespace zyn {

// Deflates into another output stream, handing it full 32 KiB pieces and one
// final piece at close. The inner stream must outlive the open span.
class COutputZipStream : public COutputStream
{
public:
    static constexpr int32_t kBufferSize = 32768;
    static constexpr int32_t kDefaultLevel = -1;

    COutputZipStream();
    // Closes the stream; a failure is only logged.
    ~COutputZipStream() override;
    COutputZipStream(const COutputZipStream&) = delete;
    COutputZipStream& operator=(const COutputZipStream&) = delete;

    // level -1 is zlib's default. A failed open leaves the stream closed.
    ZYN_MUST_CHECK CError* open(COutputStream& inner, int32_t level);
    // Finishes the zlib stream and writes the rest; leaves the stream closed
    // even when it fails.
    ZYN_MUST_CHECK CError* close();
    bool isOpen() const { return m_inner != nullptr; }

    ZYN_MUST_CHECK CError* write(const void* data, int32_t count) override;

private:
    ZYN_MUST_CHECK CError* zlibError(const char* sourceFile, int32_t line, const char* message, int result);

    uint8_t* m_buffer;
    z_stream m_zlib{};
    COutputStream* m_inner = nullptr;
    bool m_zlibReady = false; // deflateInit succeeded and deflateEnd is due
};

} // namespace zyn
