#include "Core/CResourceReader.h"

#include "Core/CError.h"
#include "Core/CFileReader.h"
#include "Core/CMemoryReader.h"
#include "Core/CResourceMap.h"

namespace zyn {

CResourceReader::~CResourceReader()
{
    delete m_inner;
}

CError* CResourceReader::open(const CString& name)
{
    delete m_inner;
    m_inner = nullptr;
    CResourceMap::SPayload payload;
    if (CResourceMap::find(name, payload)) {
        m_inner = new CMemoryReader(payload.data, payload.size);
        return nullptr;
    }
    CFileReader* file = new CFileReader;
    m_inner = file;
    if (CError* e = file->open(name, 0))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CResourceReader::notOpen(int32_t line)
{
    return CError::add(nullptr, __FILE__, line, CString(),
                       CString("@zynstr_CResourceReader_NotOpen The resource reader was used before it was opened."));
}

const uint8_t* CResourceReader::getDataPtr()
{
    return m_inner ? m_inner->getDataPtr() : nullptr;
}

CError* CResourceReader::consume(int32_t count)
{
    if (!m_inner)
        return notOpen(__LINE__);
    if (CError* e = m_inner->consume(count))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CResourceReader::read(void* buffer, int32_t count)
{
    if (!m_inner)
        return notOpen(__LINE__);
    if (CError* e = m_inner->read(buffer, count))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CResourceReader::readStreamed(void* buffer, int32_t& count)
{
    if (!m_inner)
        return notOpen(__LINE__);
    if (CError* e = m_inner->readStreamed(buffer, count))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CResourceReader::getPosition(uint64_t& position)
{
    if (!m_inner)
        return notOpen(__LINE__);
    if (CError* e = m_inner->getPosition(position))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CResourceReader::setPosition(uint64_t position)
{
    if (!m_inner)
        return notOpen(__LINE__);
    if (CError* e = m_inner->setPosition(position))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CResourceReader::getSize(uint64_t& size)
{
    if (!m_inner)
        return notOpen(__LINE__);
    if (CError* e = m_inner->getSize(size))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
