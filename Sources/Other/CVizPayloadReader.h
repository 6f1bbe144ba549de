#pragma once

#include "Core/CCheckedObject.h"
#include "Core/CIntMap.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"

namespace zyn {

class CAudioVizData;
class CError;
class CInputStream;

// Reads the two visualisation payloads that the audio side sends the editor
// ("viz-data" and "export-slot-names"), from the first byte after the
// message name. The editor's exchange hands what is read to its
// subscribers; counts are checked against what the message still holds.
class CVizPayloadReader
{
public:
    // Where "viz-data" goes as it is read.
    class CRecordSink : public CCheckedObject
    {
    public:
        // Once, first: the stream time of the answer.
        virtual void onStreamTime(double streamTime) = 0;
        // Each record of a known type, in payload order; the sink takes it.
        virtual void onRecord(const CString& source, CAudioVizData* record, double streamTime) = 0;
    };

    // Stream time, then items (count, source name, framed records) up to the
    // end marker 0. Records of a type without class are stepped over. On a
    // failure the records read before it have reached the sink; the one being
    // read is deleted.
    ZYN_MUST_CHECK static CError* readVizData(CInputStream& in, CRecordSink& sink);

    // The count, then (slot number, name) entries into names, which is
    // emptied first; a repeated number keeps the last name. A count the
    // message cannot hold leaves names untouched; a failure inside the
    // entries leaves the entries read so far.
    ZYN_MUST_CHECK static CError* readExportSlotNames(CInputStream& in, CIntMap<CString>& names);
};

} // namespace zyn
