#pragma once

#include "Core/LibraryStartup.h"

namespace zyn {

// Lays the test's windows out at another user-interface scale, restoring
// the previous scale when it goes.
class CScopedUiScale
{
public:
    explicit CScopedUiScale(double scale) : m_previous(uiScale()) { setUiScaleForTests(scale); }
    ~CScopedUiScale() { setUiScaleForTests(m_previous); }
    CScopedUiScale(const CScopedUiScale&) = delete;
    CScopedUiScale& operator=(const CScopedUiScale&) = delete;

private:
    double m_previous;
};

} // namespace zyn
