/*
 * Puts one stream interface over two sources: open looks the name up in the resource map first,
 * falls back to a file reader, and keeps the result in m_inner. The other methods forward to that
 * stream and add a location to the errors it returns. Before the first open they return an error,
 * except getDataPtr, which can only give null.
 */
#include "Core/CResourceReader.h"

#include "Core/CError.h"
#include "Core/CFileReader.h"
#include "Core/CMemoryReader.h"
#include "Core/CResourceMap.h"

namespace zyn {

CResourceReader::~CResourceReader() = default;

CError* CResourceReader::open(const CString& name)
{
    // Dropped before the lookup, so a failed open does not leave the previous stream readable.
    m_inner.reset();
    CResourceMap::SPayload payload;
    if (CResourceMap::find(name, payload)) {
        m_inner = std::make_unique<CMemoryReader>(payload.data, payload.size);
        return nullptr;
    }
    CFileReader* file = new CFileReader;
    // Ownership moves to m_inner before the open call, so the early error return leaks nothing.
    m_inner.reset(file);
    if (CError* e = file->open(name, 0))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CResourceReader::notOpen(int32_t line)
{
    return CError::add(nullptr, __FILE__, line, CString(),
                       CString("@zynstr_CResourceReader_NotOpen The resource reader was used before it was opened."));
}

CError* CResourceReader::passOn(CError* error, int32_t line)
{
    // Null means success and has to stay null, because add also accepts a null error and starts a
    // new one, as notOpen does.
    return error ? CError::add(error, __FILE__, line) : nullptr;
}

const uint8_t* CResourceReader::getDataPtr()
{
    return m_inner ? m_inner->getDataPtr() : nullptr;
}

CError* CResourceReader::consume(int32_t count)
{
    return m_inner ? passOn(m_inner->consume(count), __LINE__) : notOpen(__LINE__);
}

CError* CResourceReader::read(void* buffer, int32_t count)
{
    return m_inner ? passOn(m_inner->read(buffer, count), __LINE__) : notOpen(__LINE__);
}

CError* CResourceReader::readStreamed(void* buffer, int32_t& count)
{
    return m_inner ? passOn(m_inner->readStreamed(buffer, count), __LINE__) : notOpen(__LINE__);
}

CError* CResourceReader::getPosition(uint64_t& position)
{
    return m_inner ? passOn(m_inner->getPosition(position), __LINE__) : notOpen(__LINE__);
}

CError* CResourceReader::setPosition(uint64_t position)
{
    return m_inner ? passOn(m_inner->setPosition(position), __LINE__) : notOpen(__LINE__);
}

CError* CResourceReader::getSize(uint64_t& size)
{
    return m_inner ? passOn(m_inner->getSize(size), __LINE__) : notOpen(__LINE__);
}

} // namespace zyn
