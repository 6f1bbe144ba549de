#pragma once

// The system clipboard is one for every program on a desktop: test programs
// that run side by side (CTest's jobs under one wineserver) would replace
// each other's text between a copy and its paste. A test that uses the
// system clipboard holds this lock while it does: an exclusive open of one
// file in the build's test folder, which the system lets go when the program
// ends, however it ends.

#include "Platform/CFile.h"
#include "Tests/Platform/CTestTempRoot.h"

#include <chrono>
#include <string>
#include <thread>

namespace zyn::test {

class CSharedClipboardLock
{
public:
    CSharedClipboardLock()
    {
        const std::u16string path = (tempRoot() / "system-clipboard.lock").u16string();
        CFile::SOpenOptions options;
        options.access = CFile::EAccess::Write;
        options.create = CFile::ECreate::OpenAlways;
        options.exclusive = true;
        // Another program's test holds it for seconds at most.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (m_file.open(path.c_str(), options) != 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    CSharedClipboardLock(const CSharedClipboardLock&) = delete;
    CSharedClipboardLock& operator=(const CSharedClipboardLock&) = delete;

    bool isHeld() const { return m_file.isOpen(); }

private:
    CFile m_file;
};

} // namespace zyn::test
