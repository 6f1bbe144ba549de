/*
 * Limits reading to one frame of an enclosing stream. read and consume first hold the count
 * against m_left, then pass the call to the inner stream and lower m_left by the same amount, so
 * both streams advance together.
 */
#include "Other/CAudioVizFrameReader.h"

#include "Core/CError.h"
#include "Core/CString.h"

namespace zyn {

// Negative counts are refused as well. The line comes from the caller, so the error points at read
// or consume and not at this helper.
CError* CAudioVizFrameReader::checkCount(int32_t count, int32_t line, const char* what) const
{
    if (count >= 0 && count <= m_left)
        return nullptr;
    return CError::add(nullptr, __FILE__, line, CString(),
                       CString("@zynstr_CAudioVizFrameReader_read_EndOfFrame Premature end of visualisation record "
                               "while %1 (count %2, %3 bytes left in the record)."),
                       CString(what), CString::fromInt(count), CString::fromInt(m_left));
}

CError* CAudioVizFrameReader::read(void* buffer, int32_t count)
{
    if (CError* e = checkCount(count, __LINE__, "reading"))
        return e;
    if (CError* e = m_inner.read(buffer, count))
        return CError::add(e, ZYN_HERE);
    // Lowered only after the inner read succeeded: 40 bytes left become 16 after a 24-byte header.
    m_left -= count;
    return nullptr;
}

CError* CAudioVizFrameReader::consume(int32_t count)
{
    if (CError* e = checkCount(count, __LINE__, "skipping"))
        return e;
    if (CError* e = m_inner.consume(count))
        return CError::add(e, ZYN_HERE);
    m_left -= count;
    return nullptr;
}

CError* CAudioVizFrameReader::skipRest()
{
    if (CError* e = consume(m_left))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CAudioVizFrameReader::getRemaining(uint64_t& remaining, bool& known)
{
    remaining = uint64_t(m_left);
    known = true;
    return nullptr;
}

} // namespace zyn
