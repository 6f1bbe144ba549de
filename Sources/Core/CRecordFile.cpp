/*
 * Stores and loads a compressed record, building it whole in memory before the disk is touched.
 * write compresses and hands the bytes to writeBytes, which fills a temporary file, flushes and
 * closes it and then swaps it in; read goes through a file reader directly. Once the temporary
 * file is open, a failure in writing or swapping also removes it.
 */
#include "Core/CRecordFile.h"

#include "Core/CDecimalText.h"
#include "Core/CError.h"
#include "Core/CFilePath.h"
#include "Core/CFileReader.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Platform/CFile.h"
#include "Platform/CThread.h"

namespace zyn {

CError* CRecordFile::write(const CString& path, const CMemoryBlock& payload, uint32_t tag)
{
    CMemoryWriteBuffer buffer;
    if (CError* e = buffer.writeCompressedData(payload, tag))
        return CError::add(e, ZYN_HERE);
    CMemoryBlock record;
    buffer.getData(record, true);
    if (CError* e = writeBytes(path, record.data(), uint32_t(record.size())))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CRecordFile::writeBytes(const CString& path, const void* data, uint32_t size)
{
    const CString temporary = temporaryFileName(path);
    // The plain names go into the error texts, the system names into the file calls.
    const CString temporaryName = CFilePath::systemName(temporary);
    CFile file;
    CFile::SOpenOptions options;
    options.access = CFile::EAccess::Write;
    options.create = CFile::ECreate::CreateAlways;
    options.exclusive = true;
    if (const uint32_t error = file.open(temporaryName.wchars(), options))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString(
                               "@zynstr_CRecordFile_write_OpenError Unable to open file '%1' for writing (error %2)."),
                           temporary, CDecimalText::fromUnsigned(error));
    uint32_t done = 0;
    // With size 0 the write is skipped, and an empty file still takes the path's place.
    uint32_t error = size > 0 ? file.write(data, size, done) : 0;
    if (!error)
        error = file.flush();
    // Closed even after a failed write, since removing or replacing the file comes next; the first
    // error is the one reported.
    const uint32_t closeError = file.close();
    if (!error)
        error = closeError;
    if (error) {
        CFile::remove(temporaryName.wchars());
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CRecordFile_write_WriteError Unable to write file '%1' (error %2)."),
                           temporary, CDecimalText::fromUnsigned(error));
    }
    if (const uint32_t replaceError = CFile::replace(temporaryName.wchars(), CFilePath::systemName(path).wchars())) {
        CFile::remove(temporaryName.wchars());
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CRecordFile_write_ReplaceError Unable to replace file '%1' (error %2)."),
                           path, CDecimalText::fromUnsigned(replaceError));
    }
    return nullptr;
}

// The suffix keeps the file in the path's own folder; on thread 1234, a.bin goes through
// a.bin.1234.tmp.
CString CRecordFile::temporaryFileName(const CString& path)
{
    CString name = path;
    name.append(CString("."));
    name.append(CDecimalText::fromUnsigned(CThread::currentId()));
    name.append(CString(".tmp"));
    return name;
}

CError* CRecordFile::read(const CString& path, CMemoryBlock& payload, uint32_t tag)
{
    // Cleared first, so a failed open leaves no old content behind.
    payload.clear();
    CFileReader reader;
    if (CError* e = reader.open(path, 0))
        return CError::add(e, ZYN_HERE);
    if (CError* e = reader.readCompressedData(payload, tag))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
