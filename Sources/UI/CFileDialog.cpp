#include "UI/CFileDialog.h"

#include "Core/CError.h"
#include "Platform/CSysWindow.h"
#include "Platform/CSystemError.h"

namespace zyn {

CFileDialog& CFileDialog::instance()
{
    static CFileDialog fileDialog;
    return fileDialog;
}

CFileDialog::~CFileDialog()
{
    if (m_classRegistered)
        CSysWindow::unregisterClass(m_className.wchars());
}

CError* CFileDialog::init(const CString& prefix)
{
    m_className = prefix;
    m_className.append(CString("FileDialog"));
    m_className.widen();
    // The dialogs' own window procedure arrives with them; until then the
    // class answers every message by default.
    const uint32_t code = CSysWindow::registerClass(m_className.wchars(), &CSysWindow::defaultProc, 0);
    if (code == CSystemError::kSuccess)
        m_classRegistered = true;
    else if (code != CSystemError::kClassAlreadyExists)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CFileDialog_init_RegClassError Unable to register window class '%1' (error %2).",
                           m_className, CString::fromInt(int32_t(code)));
    return nullptr;
}

} // namespace zyn
