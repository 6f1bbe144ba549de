#pragma once

#include "Tests/Editor/CEditorDocumentFixture.h"

#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/Posix/CHeadlessDesktop.h"

#include <gtest/gtest.h>

namespace zyn {

// The real document joined to a real instance, opened into a host's window
// on a fresh headless desktop: an 800 x 480 window of a class the test names,
// since each test program registers its own.
class CHeadlessEditorTest : public CEditorDocumentFixture
{
protected:
    // Call with ASSERT_NO_FATAL_FAILURE from SetUp.
    void openHostWindow(const char16_t* className, int32_t x = 0, int32_t y = 0)
    {
        m_hostClass = className;
        CHeadlessDesktop::reset();
        CEditorApplicationEnvironment::initWindowClasses();
        ASSERT_EQ(CSysWindow::registerClass(className, &CSysWindow::defaultProc, 0), 0u);
        CWindowSpec spec;
        spec.className = className;
        spec.x = x;
        spec.y = y;
        spec.width = 800;
        spec.height = 480;
        uint32_t code = 0;
        host = CSysWindow::create(spec, code);
        ASSERT_NE(host, nullptr);
        CWindowGeometry::show(host, CWindowGeometry::Show::kShow);
    }
    // Closes the editor, then the host's window.
    void closeHostWindow()
    {
        close();
        CMessageQueue::pump();
        if (host)
            CSysWindow::destroy(host);
        host = nullptr;
        if (m_hostClass)
            CSysWindow::unregisterClass(m_hostClass);
        m_hostClass = nullptr;
        CHeadlessDesktop::reset();
    }

    void* host = nullptr;

private:
    const char16_t* m_hostClass = nullptr;
};

} // namespace zyn
