/*
 * Drives zlib's inflate from a fixed input buffer that is refilled from the inner stream whenever
 * it runs dry. Input that one read leaves over stays in the buffer for the next, so m_zlib and
 * m_buffer together hold the state between calls. Once zlib reports the end, m_ended stops all
 * further inflating until the next open. The order is open, any number of reads, then skipToEnd if
 * the content must be verified, then close.
 */
#include "Core/CInputZipStream.h"

#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/CZlibMemory.h"

namespace zyn {

CInputZipStream::CInputZipStream() : m_buffer(static_cast<uint8_t*>(::operator new(kBufferSize)))
{
}

CInputZipStream::~CInputZipStream()
{
    if (CError* e = close())
        CError::logAndDelete(e);
    ::operator delete(m_buffer);
}

CError* CInputZipStream::inflateError(const char* sourceFile, int32_t line, const char* message, int result)
{
    return CError::add(nullptr, sourceFile, line, CString(), CString(message), CString::fromInt(result), CString(CZlibMemory::message(m_zlib)));
}

CError* CInputZipStream::open(CInputStream& inner)
{
    // An object can be reused: a stream still open is ended first, so its zlib state is not
    // leaked.
    if (CError* e = close())
        return CError::add(e, ZYN_HERE);
    int32_t got = kBufferSize;
    // The first fill comes before inflateInit, so a failure here leaves nothing to undo. If got is
    // 0, open still succeeds and the first read that wants bytes tries a refill.
    if (CError* e = inner.readStreamed(m_buffer, got))
        return CError::add(e, ZYN_HERE);
    m_zlib = z_stream{};
    // Must follow the reset, which would wipe whatever it sets in the structure, and precede
    // inflateInit, which allocates its state.
    CZlibMemory::attach(m_zlib);
    m_zlib.next_in = m_buffer;
    m_zlib.avail_in = uInt(got);
    if (const int result = inflateInit(&m_zlib); result != Z_OK)
        return inflateError(ZYN_HERE, "@zynstr_CInputZipStream_open_inflateInit zlib inflateInit error %1 (%2).", result);
    // Bound only once zlib holds a state, so that close never ends one it never set up.
    m_inner = &inner;
    m_zlibReady = true;
    m_ended = false;
    return nullptr;
}

CError* CInputZipStream::close()
{
    m_inner = nullptr;
    if (!m_zlibReady)
        return nullptr;
    // Cleared before inflateEnd, so that a failing close is not repeated by the destructor.
    m_zlibReady = false;
    if (const int result = inflateEnd(&m_zlib); result != Z_OK)
        return inflateError(ZYN_HERE, "@zynstr_CInputZipStream_close_inflateEnd zlib inflateEnd error %1 (%2).", result);
    return nullptr;
}

// Takes the caller's place and message, so the error points to read or skipToEnd rather than to
// this helper. It may run only when avail_in is 0, since it overwrites the buffer.
CError* CInputZipStream::refill(const char* sourceFile, int32_t line, const char* eofMessage)
{
    int32_t got = kBufferSize;
    if (CError* e = m_inner->readStreamed(m_buffer, got))
        return CError::add(e, sourceFile, line);
    // The inner stream has ended although zlib has not yet seen the end of its data, so the record
    // is cut short.
    if (got <= 0)
        return CError::add(nullptr, sourceFile, line, CString(), CString(eofMessage));
    m_zlib.next_in = m_buffer;
    m_zlib.avail_in = uInt(got);
    return nullptr;
}

CError* CInputZipStream::consume(int32_t)
{
    return CError::add(nullptr, ZYN_HERE, CString(), CString("@zynstr_CInputZipStream_consume_Unsupported Consuming is not supported in zip streams."));
}

CError* CInputZipStream::read(void* buffer, int32_t count)
{
    static constexpr const char* kEof = "@zynstr_CInputZipStream_read_EOF Premature end of file.";
    if (!m_inner)
        return CError::add(nullptr, ZYN_HERE, CString(), CString("@zynstr_CInputZipStream_read_NoStream Input stream not specified."));
    if (count < 0)
        return CError::add(nullptr, ZYN_HERE, CString(), CString("@zynstr_CInputZipStream_read_NegativeCount Invalid count %1 while inflating."),
                           CString::fromInt(count));
    m_zlib.next_out = static_cast<Bytef*>(buffer);
    m_zlib.avail_out = uInt(count);
    // A count of 0 skips the loop and succeeds without touching the input, even at the end.
    while (m_zlib.avail_out > 0) {
        // The compressed data held less than was asked for: with 10 bytes of content and a count
        // of 16, the pass after the end still has 6 to fill and fails here.
        if (m_ended)
            return CError::add(nullptr, ZYN_HERE, CString(), CString(kEof));
        if (m_zlib.avail_in == 0)
            if (CError* e = refill(ZYN_HERE, kEof))
                return e;
        const int result = inflate(&m_zlib, Z_SYNC_FLUSH);
        // The end can come together with the last wanted bytes. Then avail_out is 0, the loop
        // stops and the read succeeds; m_ended only matters to later calls.
        if (result == Z_STREAM_END)
            m_ended = true;
        else if (result != Z_OK)
            return inflateError(ZYN_HERE, "@zynstr_CInputZipStream_read_inflate zlib inflate error %1 (%2).", result);
    }
    return nullptr;
}

CError* CInputZipStream::readStreamed(void* buffer, int32_t& count)
{
    if (CError* e = read(buffer, count))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

// Does nothing if read already met the end. Otherwise it goes on until zlib has compared its check
// value with the content; a mismatch makes inflate return an error, which is reported below.
CError* CInputZipStream::skipToEnd()
{
    if (!m_inner)
        return CError::add(nullptr, ZYN_HERE, CString(), CString("@zynstr_CInputZipStream_skipToEnd_NoStream Input stream not specified."));
    static constexpr const char* kEof = "@zynstr_CInputZipStream_skipToEnd_EOF Premature end of file.";
    while (!m_ended) {
        uint8_t scratch[4096];
        // The output space is reset on each pass, so the dropped content overwrites itself and its
        // length does not matter.
        m_zlib.next_out = scratch;
        m_zlib.avail_out = sizeof scratch;
        if (m_zlib.avail_in == 0)
            if (CError* e = refill(ZYN_HERE, kEof))
                return e;
        const int result = inflate(&m_zlib, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END)
            m_ended = true;
        else if (result != Z_OK)
            return inflateError(ZYN_HERE, "@zynstr_CInputZipStream_skipToEnd_inflate zlib inflate error %1 (%2).", result);
    }
    return nullptr;
}

} // namespace zyn
