#pragma once

#include "Core/CCheckedObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;

// The decoded string pool of one loaded definition document, shared by the
// loader and every run-time template made from that document. Counted: the
// table goes when its last holder releases it.
class CDefStringTable : public CCheckedObject
{
public:
    // One reference, held by the creator.
    explicit CDefStringTable(const CString& documentName);

    void addRef() { ++m_refCount; }
    void release();

    // Decodes the pool at the start of a document of size bytes. Every
    // offset and terminator is checked against the pool, so a damaged
    // document is refused with a message naming what is wrong. poolEnd
    // receives the offset of the first byte after the pool (the root tag).
    ZYN_MUST_CHECK CError* decode(const uint8_t* document, uint32_t size, uint32_t& poolEnd);

    int32_t count() const { return m_strings.count(); }
    // String index as written in the document; check it with count() first.
    const CString& string(uint32_t index) const { return *m_strings[int32_t(index)]; }
    const CString& documentName() const { return m_documentName; }

private:
    ~CDefStringTable() override = default;

    int32_t m_refCount = 1;
    CString m_documentName;
    CPtrArray<CString> m_strings;
};

} // namespace zyn
