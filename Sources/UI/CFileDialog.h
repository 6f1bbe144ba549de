#pragma once

#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"

namespace zyn {

class CError;

// The file dialogs' process-wide state: the hidden window class their
// requests run on and the lock that guards the pending requests.
class CFileDialog
{
public:
    ~CFileDialog();

    static CFileDialog& instance();

    // Registers prefix + "FileDialog"; a class already registered for this
    // module counts as done.
    ZYN_MUST_CHECK CError* init(const CString& prefix);

    const CString& getClassName() const { return m_className; }

private:
    CFileDialog() = default;

    CCriticalSection m_requestLock;
    CString m_className;
    bool m_classRegistered = false;
};

} // namespace zyn
