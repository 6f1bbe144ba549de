/*
 * Registers two window classes with the system under a common prefix and takes them back at the
 * end. init must succeed before either name is used to create a window; it also tells
 * CUIEventBridge its class name. The two flags record which classes this object registered itself.
 */
#include "UI/CWindowClass.h"

#include "Core/CError.h"
#include "Core/CUIEventBridge.h"
#include "Platform/CSysWindow.h"
#include "Platform/CSystemError.h"
#include "UI/BridgeWindowProc.h"
#include "UI/CWindowProc.h"

namespace zyn {

namespace {

CString className(const CString& prefix, const char* suffix)
{
    CString name = prefix;
    name.append(CString(suffix));
    // The registration calls take wide characters, so the name is widened once here.
    name.widen();
    return name;
}

} // namespace

CWindowClass& CWindowClass::instance()
{
    // Built on the first call; its destructor does the unregistering.
    static CWindowClass windowClass;
    return windowClass;
}

CWindowClass::~CWindowClass()
{
    if (m_bridgeClassRegistered)
        CSysWindow::unregisterClass(m_bridgeClassName.wchars());
    if (m_windowClassRegistered)
        CSysWindow::unregisterClass(m_windowClassName.wchars());
}

CError* CWindowClass::init(const CString& prefix)
{
    m_windowClassName = className(prefix, "UIWindow");
    uint32_t code = CSysWindow::registerClass(m_windowClassName.wchars(), &uiWindowProc,
                                              CSysWindow::kStyleDoubleClicks | CSysWindow::kStyleRedrawOnResize |
                                                  CSysWindow::kStyleArrowCursor);
    // The flag stays false for a class that already exists, so the destructor leaves that one
    // alone. If the bridge class fails later, this flag still gets the first class unregistered.
    if (code == CSystemError::kSuccess)
        m_windowClassRegistered = true;
    else if (code != CSystemError::kClassAlreadyExists)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CWindowClass_init_RegClassError Unable to register window class '%1' (error %2).",
                           m_windowClassName, CString::fromInt(int32_t(code)));

    m_bridgeClassName = className(prefix, "Bridge");
    code = CSysWindow::registerClass(m_bridgeClassName.wchars(), &bridgeWindowProc, 0);
    if (code == CSystemError::kSuccess)
        m_bridgeClassRegistered = true;
    else if (code != CSystemError::kClassAlreadyExists)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CWindowClass_init_RegBridgeClassError Unable to register bridge window class "
                           "'%1' (error %2).",
                           m_bridgeClassName, CString::fromInt(int32_t(code)));
    // Last, so the bridges do not learn a name whose registration failed.
    CUIEventBridge::setWindowClassName(m_bridgeClassName);
    return nullptr;
}

} // namespace zyn
