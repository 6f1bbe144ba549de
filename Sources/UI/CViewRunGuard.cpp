#include "UI/CViewRunGuard.h"

#include "UI/CViewBaseState.h"

namespace zyn {

// The view holds the address of this guard on the stack only while it
// runs: the destructor unlinks it, unless the view is gone, a path along
// which GCC, once the guard is inlined, warns of a dangling address.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
CViewRunGuard::CViewRunGuard(CViewBaseState& view) : m_view(&view), m_outer(view.m_guards)
{
    view.m_guards = this;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

CViewRunGuard::~CViewRunGuard()
{
    // Guards end in the reverse order of their start, so this one is the
    // innermost of its view.
    if (m_view)
        m_view->m_guards = m_outer;
}

} // namespace zyn
