/*
 * Compresses bytes on their way to another output stream, through one buffer that is allocated
 * once and reused by later opens. write feeds zlib and passes the buffer on whenever it fills;
 * what zlib still holds comes out only in close, so the output is complete only after a successful
 * close.
 */
#include "Core/COutputZipStream.h"

#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/CZlibMemory.h"

namespace zyn {

COutputZipStream::COutputZipStream() : m_buffer(static_cast<uint8_t*>(::operator new(kBufferSize)))
{
}

COutputZipStream::~COutputZipStream()
{
    // Comes before the buffer is released, because close still deflates into it and writes to the
    // inner stream, which must exist until then.
    if (CError* e = close())
        CError::logAndDelete(e);
    ::operator delete(m_buffer);
}

CError* COutputZipStream::zlibError(const char* sourceFile, int32_t line, const char* message, int result)
{
    return CError::add(nullptr, sourceFile, line, CString(), CString(message), CString::fromInt(result), CString(CZlibMemory::message(m_zlib)));
}

CError* COutputZipStream::open(COutputStream& inner, int32_t level)
{
    if (CError* e = close())
        return CError::add(e, ZYN_HERE);
    m_zlib = z_stream{};
    // deflateInit reads the allocator fields of the struct, so clearing and attaching both come
    // before it.
    CZlibMemory::attach(m_zlib);
    if (const int result = deflateInit(&m_zlib, level); result != Z_OK)
        return zlibError(ZYN_HERE, "@zynstr_COutputZipStream_open_deflateInit zlib deflateInit error %1 (%2).", result);
    m_zlib.next_in = Z_NULL;
    m_zlib.avail_in = 0;
    m_zlib.next_out = m_buffer;
    m_zlib.avail_out = kBufferSize;
    // Set only once deflateInit has succeeded, so after a failed open write refuses and close has
    // nothing to end.
    m_inner = &inner;
    m_zlibReady = true;
    return nullptr;
}

CError* COutputZipStream::write(const void* data, int32_t count)
{
    if (!m_inner)
        return CError::add(nullptr, ZYN_HERE, CString(), CString("@zynstr_COutputZipStream_write_NoStream Output stream not specified."));
    if (count < 0)
        return CError::add(nullptr, ZYN_HERE, CString(), CString("@zynstr_COutputZipStream_write_NegativeCount Invalid count %1 while deflating."),
                           CString::fromInt(count));
    m_zlib.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    m_zlib.avail_in = uInt(count);
    for (;;) {
        // Everything handed over written out before: start the buffer afresh.
        if (m_zlib.avail_out == 0) {
            // Done before the input check below, so a successful write leaves room in the buffer;
            // close calls deflate at once, and without room that is Z_BUF_ERROR.
            m_zlib.next_out = m_buffer;
            m_zlib.avail_out = kBufferSize;
        }
        // Stop as soon as the input is taken: deflate would find nothing to
        // do and report that as an error.
        if (m_zlib.avail_in == 0)
            return nullptr;
        if (const int result = deflate(&m_zlib, Z_NO_FLUSH); result != Z_OK)
            return zlibError(ZYN_HERE, "@zynstr_COutputZipStream_write_deflate zlib deflate error %1 (%2).", result);
        if (m_zlib.avail_out == 0)
            if (CError* e = m_inner->write(m_buffer, kBufferSize))
                return CError::add(e, ZYN_HERE);
    }
}

CError* COutputZipStream::close()
{
    if (!m_zlibReady)
        return nullptr;
    // Marked closed before anything can fail, so a second close does nothing.
    COutputStream* inner = m_inner;
    m_inner = nullptr;
    m_zlibReady = false;
    CError* error = nullptr;
    for (;;) {
        const int result = deflate(&m_zlib, Z_FINISH);
        if (result != Z_OK && result != Z_STREAM_END) {
            error = zlibError(ZYN_HERE, "@zynstr_COutputZipStream_close_deflate zlib deflate error %1 (%2).", result);
            break;
        }
        // Tested before the full buffer, so a last piece that fills it exactly is written once;
        // with 32000 bytes free the piece is 768 bytes.
        if (result == Z_STREAM_END) {
            if (CError* e = inner->write(m_buffer, kBufferSize - int32_t(m_zlib.avail_out)))
                error = CError::add(e, ZYN_HERE);
            break;
        }
        if (m_zlib.avail_out == 0) {
            if (CError* e = inner->write(m_buffer, kBufferSize)) {
                error = CError::add(e, ZYN_HERE);
                break;
            }
            m_zlib.next_out = m_buffer;
            m_zlib.avail_out = kBufferSize;
        }
    }
    // zlib's state is freed whatever went wrong before.
    const int result = deflateEnd(&m_zlib);
    // An earlier error is kept, as deflateEnd may fail merely because the stream was left
    // unfinished.
    if (!error && result != Z_OK)
        error = zlibError(ZYN_HERE, "@zynstr_COutputZipStream_close_deflateEnd zlib deflateEnd error %1 (%2).", result);
    return error;
}

} // namespace zyn
