/*
 * Puts a CFile behind the output stream interface, turning nonzero error codes into CError objects
 * that carry the remembered name. Opening either starts with an empty file or, for appending,
 * moves the position to the end before the caller can write. The writer keeps no position itself:
 * write, setPosition and getPosition share the one of the file handle. Callers open, write and
 * then close.
 */
#include "Core/CFileWriter.h"

#include "Core/CDecimalText.h"
#include "Core/CError.h"
#include "Core/CFilePath.h"

namespace zyn {

CFileWriter::~CFileWriter()
{
    // The caller cannot learn of this failure; code that must know whether closing worked has to
    // call close itself first.
    if (CError* e = close())
        CError::logAndDelete(e);
}

CError* CFileWriter::open(const CString& name, int32_t flags, bool append)
{
    const CString path = CFilePath::systemName(name);
    // Only appending can meet old content, which is why only that case needs the positioning step
    // below.
    const auto create = append ? CFile::ECreate::OpenAlways : CFile::ECreate::CreateAlways;
    if (const uint32_t error = m_file.open(path.wchars(), CFilePath::options(flags, CFile::EAccess::Write, create, false)))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileWriter_open_Error Unable to open file '%1' for %2 (error %3, flags %4)."), name,
                           CString(append ? "appending" : "rewriting"), decimal(error), CString::fromInt(flags));
    // Set before the append step, because getSize and setPosition put m_name into their messages.
    m_name = name;
    if (append) {
        // Writing must continue at the end; a file that cannot be positioned
        // there is closed again rather than overwritten from its start.
        uint64_t size = 0;
        // For an existing file of 500 bytes, size becomes 500 and the next write starts at offset
        // 500; for a newly created one both are 0.
        CError* e = getSize(size);
        if (!e)
            e = setPosition(size);
        if (e) {
            // The result of this close is not looked at, so the caller gets the positioning error
            // that came first.
            m_file.close();
            m_name = CString();
            return CError::add(e, ZYN_HERE);
        }
    }
    return nullptr;
}

CError* CFileWriter::close()
{
    if (const uint32_t error = m_file.close())
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileWriter_close_Error Unable to close file '%1' after writing (error %2)."), m_name, decimal(error));
    return nullptr;
}

CError* CFileWriter::write(const void* data, int32_t count)
{
    // A negative count must stop here, since the cast below would make -1 a request for 4294967295
    // bytes.
    if (count < 0)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileWriter_write_NegativeCount Unable to write to file '%1' (invalid count %2)."), m_name,
                           CString::fromInt(count));
    uint32_t done = 0;
    if (const uint32_t error = m_file.write(data, uint32_t(count), done))
        return CError::add(nullptr, ZYN_HERE, CString(), CString("@zynstr_CFileWriter_write_WriteError Unable to write to file '%1' (error %2)."),
                           m_name, decimal(error));
    // A partial write counts as a failure even without a system error. The bytes already written
    // are not taken back, so the file may hold the first part of the data.
    if (done != uint32_t(count))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileWriter_write_WriteErrorCount Unable to write to file '%1' (required %2 bytes, written %3 bytes)."),
                           m_name, CString::fromInt(count), decimal(done));
    return nullptr;
}

CError* CFileWriter::getPosition(uint64_t& position)
{
    // A move by 0 leaves the position alone and reports it.
    if (const uint32_t error = m_file.seek(0, CFile::EOrigin::Current, &position))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileWriter_getPosition_Error Unable to get file writing position for file '%1' (error %2)."), m_name,
                           decimal(error));
    return nullptr;
}

CError* CFileWriter::setPosition(uint64_t position)
{
    // Later writes start at this offset, so a caller that goes back to change earlier bytes must
    // return to the end before writing on.
    if (const uint32_t error = m_file.seek(int64_t(position), CFile::EOrigin::Begin))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileWriter_setPosition_Error Unable to set file writing position for file '%1' (error %2)."), m_name,
                           decimal(error));
    return nullptr;
}

CError* CFileWriter::getSize(uint64_t& size)
{
    if (const uint32_t error = m_file.getSize(size))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CFileWriter_getSize_Error Unable to get file size of file '%1' (error %2)."), m_name, decimal(error));
    return nullptr;
}

} // namespace zyn
