#include "Other/CVizPayloadReader.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CString.h"
#include "Other/CAudioVizData.h"

#include <climits>
#include <cstdint>

namespace zyn {

namespace {

// A framed record takes at least its type and size, a name entry its slot
// number and its name's byte count: a count that many entries could not fit
// in what is left is damage, refused before anything is read for it.
constexpr int32_t kMinEntryBytes = 8;

CError* checkEntryCount(CInputStream& in, int32_t count)
{
    if (count > INT32_MAX / kMinEntryBytes)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CVizPayloadReader_checkEntryCount_InvalidCount Invalid entry count %1 in "
                                   "visualisation data."),
                           CString::fromInt(count));
    if (CError* e = in.checkBlockCount(count * kMinEntryBytes))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

} // namespace

CError* CVizPayloadReader::readVizData(CInputStream& in, CRecordSink& sink)
{
    double streamTime = 0.0;
    if (CError* e = in.readDouble(streamTime))
        return CError::add(e, ZYN_HERE);
    sink.onStreamTime(streamTime);
    CString source;
    for (;;) {
        int32_t count = 0;
        if (CError* e = in.readInt(count))
            return CError::add(e, ZYN_HERE);
        if (count == 0)
            return nullptr;
        if (CError* e = in.readString(source))
            return CError::add(e, ZYN_HERE);
        // A count with the top bit set carries the name only.
        if (count < 0)
            continue;
        if (CError* e = checkEntryCount(in, count))
            return CError::add(e, ZYN_HERE);
        for (int32_t i = 0; i < count; ++i) {
            CAudioVizData* record = nullptr;
            if (CError* e = CAudioVizData::createFromStream(in, record))
                return CError::add(e, ZYN_HERE);
            if (record)
                sink.onRecord(source, record, streamTime);
        }
    }
}

CError* CVizPayloadReader::readExportSlotNames(CInputStream& in, CIntMap<CString>& names)
{
    int32_t count = 0;
    if (CError* e = in.readInt(count))
        return CError::add(e, ZYN_HERE);
    if (count > 0) {
        if (CError* e = checkEntryCount(in, count))
            return CError::add(e, ZYN_HERE);
    }
    names.clear();
    CString name;
    for (int32_t i = 0; i < count; ++i) {
        int32_t slot = 0;
        if (CError* e = in.readInt(slot))
            return CError::add(e, ZYN_HERE);
        if (CError* e = in.readString(name))
            return CError::add(e, ZYN_HERE);
        names.findOrInsert(slot)->value = name;
    }
    return nullptr;
}

} // namespace zyn
