/*
 * Writes and reads the header fields that open every record body, and wraps whole records in
 * frames. For output, writeFramed runs the virtual write twice, first into a byte counter and then
 * into the real stream. For input, createFromStream picks the class from the type id and lets it
 * read through a CAudioVizFrameReader that ends with the frame. The record classes call the write
 * and read here before handling their own fields.
 */
#include "Other/CAudioVizData.h"

#include "Core/CDecimalText.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"
#include "Other/CAudioVizDataInfo.h"
#include "Other/CAudioVizDataMeter.h"
#include "Other/CAudioVizDataRGB.h"
#include "Other/CAudioVizDataSpectrum.h"
#include "Other/CAudioVizFrameReader.h"

#include <climits>
#include <memory>

namespace zyn {

namespace {

// Counts what a body would write, so that the frame can carry the exact size
// without the body being buffered first.
class CByteCounter : public COutputStream
{
public:
    ZYN_MUST_CHECK CError* write(const void*, int32_t count) override
    {
        // The limit is tested by subtraction because m_count + count could overflow: with m_count
        // at INT32_MAX - 10, a count of 10 still fits and 11 is refused.
        if (count < 0 || count > INT32_MAX - m_count)
            return CError::add(nullptr, ZYN_HERE, CString(),
                               CString("@zynstr_CAudioVizData_writeFramed_TooLarge Visualisation record too large "
                                       "(%1 bytes and %2 more)."),
                               CString::fromInt(m_count), CString::fromInt(count));
        m_count += count;
        return nullptr;
    }
    int32_t count() const { return m_count; }

private:
    int32_t m_count = 0;
};

// Null means the type has no class, which createFromStream treats as a record to skip, not as an
// error. The caller owns the new object.
CAudioVizData* newRecord(uint32_t type)
{
    switch (type) {
    case CAudioVizData::kMeter:
        return new CAudioVizDataMeter();
    case CAudioVizData::kInfo:
        return new CAudioVizDataInfo();
    case CAudioVizData::kSpectrum:
        return new CAudioVizDataSpectrum();
    case CAudioVizData::kRGB:
        return new CAudioVizDataRGB();
    default:
        return nullptr;
    }
}

} // namespace

// The order must match read: 4 + 4 + 4 + 8 + 4 bytes make the 24 of kHeaderBytes.
CError* CAudioVizData::write(COutputStream& out) const
{
    if (CError* e = out.writeInt(uint32_t(channel)))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeInt(uint32_t(group)))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeInt(aux))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeDouble(time))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeInt(uint32_t(slot)))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CAudioVizData::read(CInputStream& in)
{
    if (CError* e = in.readInt(channel))
        return CError::add(e, ZYN_HERE);
    if (CError* e = in.readInt(group))
        return CError::add(e, ZYN_HERE);
    if (CError* e = in.readInt(aux))
        return CError::add(e, ZYN_HERE);
    if (CError* e = in.readDouble(time))
        return CError::add(e, ZYN_HERE);
    if (CError* e = in.readInt(slot))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CAudioVizData::writeFramed(COutputStream& out) const
{
    // write is virtual, so this pass counts the derived body too: 24 + 16 = 40 bytes for a meter.
    // The record must not change before the second pass, or the size sent ahead would not fit the
    // body.
    CByteCounter counter;
    if (CError* e = write(counter))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeInt(m_type))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeInt(uint32_t(counter.count())))
        return CError::add(e, ZYN_HERE);
    if (CError* e = write(out))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CAudioVizData::createFromStream(CInputStream& in, CAudioVizData*& record)
{
    uint32_t type = 0;
    uint32_t size = 0;
    if (CError* e = in.readInt(type))
        return CError::add(e, ZYN_HERE);
    if (CError* e = in.readInt(size))
        return CError::add(e, ZYN_HERE);
    // A size the stream cannot hold is damage, whatever the type.
    if (size > uint32_t(INT32_MAX))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CAudioVizData_createFromStream_InvalidSize Invalid visualisation record "
                                   "size %1 (type %2)."),
                           CDecimalText::fromUnsigned(size), CDecimalText::fromUnsigned(type));
    if (CError* e = in.checkBlockCount(int32_t(size)))
        return CError::add(e, ZYN_HERE);

    CAudioVizFrameReader frame(in, int32_t(size));
    // Held in a unique_ptr so that the early returns below free a half-read record while the
    // caller's one stays untouched.
    std::unique_ptr<CAudioVizData> made(newRecord(type));
    if (made) {
        if (CError* e = made->read(frame))
            return CError::add(e, ZYN_HERE);
    }
    // For a type without class this skips all size bytes; for a known one, what read left over,
    // such as 8 bytes of a 48-byte meter body.
    if (CError* e = frame.skipRest())
        return CError::add(e, ZYN_HERE);
    // Reached only once everything has succeeded. On entry record must be null or own an object
    // made with new, since it is deleted here.
    delete record;
    record = made.release();
    return nullptr;
}

} // namespace zyn
