#pragma once

#include "Core/CPosOutputStream.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "Platform/CFile.h"

namespace zyn {

// Writes a file of the operating system; every write is one system call.
// Messages name the file as it was given to open.
class CFileWriter : public CPosOutputStream
{
public:
    CFileWriter() = default;
    // Closes the file; a failure is only logged.
    ~CFileWriter() override;
    CFileWriter(const CFileWriter&) = delete;
    CFileWriter& operator=(const CFileWriter&) = delete;

    // Creates the file or truncates it, or with append keeps its content and
    // writes on at its end. flags as for CFileReader::open.
    ZYN_MUST_CHECK CError* open(const CString& name, int32_t flags, bool append);
    ZYN_MUST_CHECK CError* close();
    bool isOpen() const { return m_file.isOpen(); }
    const CString& name() const { return m_name; }

    ZYN_MUST_CHECK CError* write(const void* data, int32_t count) override;
    ZYN_MUST_CHECK CError* getPosition(uint64_t& position) override;
    ZYN_MUST_CHECK CError* setPosition(uint64_t position) override;
    ZYN_MUST_CHECK CError* getSize(uint64_t& size) override;

private:
    CFile m_file;
    CString m_name;
};

} // namespace zyn
