#include "UI/CViewRunGuard.h"

#include "UI/CViewBaseState.h"

namespace zyn {

CViewRunGuard::CViewRunGuard(CViewBaseState& view) : m_view(&view), m_outer(view.m_guards)
{
    view.m_guards = this;
}

CViewRunGuard::~CViewRunGuard()
{
    // Guards end in the reverse order of their start, so this one is the
    // innermost of its view.
    if (m_view)
        m_view->m_guards = m_outer;
}

} // namespace zyn
