#pragma once

#include "Core/CInputStream.h"
#include "Core/MustCheck.h"

#include <zlib.h>

namespace zyn {

// Inflates a zlib stream read from another input stream. It reads ahead, so
// the inner stream's bytes after the compressed data are taken too: the zlib
// stream must be the last thing in the inner stream, which must outlive the
// open span and not be used by anyone else meanwhile.
class CInputZipStream : public CInputStream
{
public:
    static constexpr int32_t kBufferSize = 32768;

    CInputZipStream();
    // Closes the stream; a failure is only logged.
    ~CInputZipStream() override;
    CInputZipStream(const CInputZipStream&) = delete;
    CInputZipStream& operator=(const CInputZipStream&) = delete;

    // A failed open leaves the stream closed.
    ZYN_MUST_CHECK CError* open(CInputStream& inner);
    // Leaves the stream closed even when it fails.
    ZYN_MUST_CHECK CError* close();
    bool isOpen() const { return m_inner != nullptr; }

    // Always fails: compressed data cannot be skipped.
    ZYN_MUST_CHECK CError* consume(int32_t count) override;
    // Inflates exactly count bytes.
    ZYN_MUST_CHECK CError* read(void* buffer, int32_t count) override;
    // As read: fails at the end of the compressed data instead of returning fewer bytes.
    ZYN_MUST_CHECK CError* readStreamed(void* buffer, int32_t& count) override;
    // Inflates and drops whatever the compressed data holds beyond what was
    // read, up to its end, so that zlib's check value of the content is
    // verified. Bytes after the end are neither inflated nor refused.
    ZYN_MUST_CHECK CError* skipToEnd();

private:
    ZYN_MUST_CHECK CError* refill(const char* sourceFile, int32_t line, const char* eofMessage);
    ZYN_MUST_CHECK CError* inflateError(const char* sourceFile, int32_t line, const char* message, int result);

    uint8_t* m_buffer;
    z_stream m_zlib{};
    CInputStream* m_inner = nullptr;
    bool m_zlibReady = false; // inflateInit succeeded and inflateEnd is due
    bool m_ended = false;     // the end of the compressed data was reached
};

} // namespace zyn
