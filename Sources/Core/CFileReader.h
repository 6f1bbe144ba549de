#pragma once

#include "Core/CPosInputStream.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "Platform/CFile.h"

namespace zyn {

// Reads a file of the operating system; no buffering of its own, so every
// read is one system call. Messages name the file as it was given to open.
class CFileReader : public CPosInputStream
{
public:
    // open flags: bit 0 or bit 1 opens the file without sharing.
    static constexpr int32_t kExclusiveFlags = 3;

    CFileReader() = default;
    // Closes the file; a failure is only logged.
    ~CFileReader() override;
    CFileReader(const CFileReader&) = delete;
    CFileReader& operator=(const CFileReader&) = delete;

    // Opens an existing file; backslashes in the name count as slashes.
    ZYN_MUST_CHECK CError* open(const CString& name, int32_t flags);
    ZYN_MUST_CHECK CError* close();
    bool isOpen() const { return m_file.isOpen(); }
    const CString& name() const { return m_name; }

    // Moves the position by count (backwards when negative); beyond the end is allowed.
    ZYN_MUST_CHECK CError* consume(int32_t count) override;
    ZYN_MUST_CHECK CError* read(void* buffer, int32_t count) override;
    ZYN_MUST_CHECK CError* readStreamed(void* buffer, int32_t& count) override;
    ZYN_MUST_CHECK CError* getPosition(uint64_t& position) override;
    ZYN_MUST_CHECK CError* setPosition(uint64_t position) override;
    ZYN_MUST_CHECK CError* getSize(uint64_t& size) override;

private:
    CFile m_file;
    CString m_name;
};

} // namespace zyn
