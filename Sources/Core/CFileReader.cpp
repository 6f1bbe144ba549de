/*
 * Puts a CFile behind the input stream interface. An operation makes at most one CFile call, takes
 * the number it returns as an error code with 0 for success, and turns other values into a new
 * CError that carries the remembered name. The reader keeps no position itself, so read,
 * readStreamed, consume and setPosition all act on the one that belongs to the file handle.
 * Callers open first, then read or move, then close or leave that to the destructor.
 */
#include "Core/CFileReader.h"

#include "Core/CDecimalText.h"
#include "Core/CError.h"
#include "Core/CFilePath.h"

namespace zyn {

CFileReader::~CFileReader()
{
    // A destructor cannot return the error, so it is logged and freed here.
    if (CError* e = close())
        CError::logAndDelete(e);
}

CError* CFileReader::open(const CString& name, int32_t flags)
{
    // Kept in a local because the pointer from wchars must stay valid during the open call.
    const CString path = CFilePath::systemName(name);
    const uint32_t error =
        m_file.open(path.wchars(), CFilePath::options(flags, CFile::EAccess::Read, CFile::ECreate::OpenExisting, true));
    if (error)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileReader_open_OpenError Unable to open file '%1' for reading (error %2, flags %3)."), name,
                           decimal(error), CString::fromInt(flags));
    // Set only on success, so after a failed open name() still gives the earlier name, or the
    // empty one.
    m_name = name;
    return nullptr;
}

CError* CFileReader::close()
{
    // m_name is not cleared, so a closed file can still be named.
    if (const uint32_t error = m_file.close())
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileReader_close_CloseError Unable to close file '%1' after reading (error %2)."), m_name,
                           decimal(error));
    return nullptr;
}

CError* CFileReader::consume(int32_t count)
{
    if (const uint32_t error = m_file.seek(count, CFile::EOrigin::Current))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileReader_consume_PosError Unable to increment file's '%1' consume position by %2 (error %3)."),
                           m_name, CString::fromInt(count), decimal(error));
    return nullptr;
}

CError* CFileReader::read(void* buffer, int32_t count)
{
    // Refused before the cast below, where -1 would turn into 4294967295 bytes.
    if (count < 0)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileReader_read_NegativeCount Unable to read from file '%1' (invalid count %2)."), m_name,
                           CString::fromInt(count));
    uint32_t done = 0;
    if (const uint32_t error = m_file.read(buffer, uint32_t(count), done))
        return CError::add(nullptr, ZYN_HERE, CString(), CString("@zynstr_CFileReader_read_ReadError Unable to read from file '%1' (error %2)."),
                           m_name, decimal(error));
    // A short read without a system error is a failure here. With 10 bytes left and a count of 16,
    // done is 10 and the caller gets an error that states both numbers.
    if (done != uint32_t(count))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileReader_read_ReadBeyondEnd Unable to read from file '%1' (required %2 bytes, read %3 bytes)."),
                           m_name, CString::fromInt(count), decimal(done));
    return nullptr;
}

CError* CFileReader::readStreamed(void* buffer, int32_t& count)
{
    if (count < 0)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileReader_readStreamed_NegativeCount Unable to read from file '%1' (invalid count %2)."), m_name,
                           CString::fromInt(count));
    uint32_t done = 0;
    if (const uint32_t error = m_file.read(buffer, uint32_t(count), done))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileReader_readStreamed_ReadError Unable to read from file '%1' (error %2)."), m_name, decimal(error));
    // A short read is a normal result here, unlike in read: with 10 bytes left and a count of 16,
    // count becomes 10 and no error is returned. On failure count keeps the requested value.
    count = int32_t(done);
    return nullptr;
}

CError* CFileReader::getPosition(uint64_t& position)
{
    // Seeking by 0 from the current place moves nothing; it only serves to get the position back
    // through the third argument.
    if (const uint32_t error = m_file.seek(0, CFile::EOrigin::Current, &position))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileReader_getPosition_PosError Unable to get file's '%1' reading position (error %2)."), m_name,
                           decimal(error));
    return nullptr;
}

CError* CFileReader::setPosition(uint64_t position)
{
    // The target counts from the start of the file, so the earlier position has no influence.
    if (const uint32_t error = m_file.seek(int64_t(position), CFile::EOrigin::Begin))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileReader_setPosition_PosError Unable to set file's '%1' reading position to %2 (error %3)."),
                           m_name, CDecimalText::fromUnsigned(position), decimal(error));
    return nullptr;
}

CError* CFileReader::getSize(uint64_t& size)
{
    if (const uint32_t error = m_file.getSize(size))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileReader_getSize_FileSizeError Unable to get file's '%1' size (error %2)."), m_name, decimal(error));
    return nullptr;
}

} // namespace zyn
