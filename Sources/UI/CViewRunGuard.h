#pragma once

namespace zyn {

class CViewBaseState;
class CViewCommand;

// Watches a view while code of that view runs actions that may destroy it
// (view commands, "state-ready" and the attribute handlers they reach): the
// view and the command map mark every guard on the stack when the view is
// destroyed or the watched command leaves the view. Lives on the stack of
// the watching call only; guards of nested calls form a chain.
class CViewRunGuard
{
public:
    explicit CViewRunGuard(CViewBaseState& view);
    ~CViewRunGuard();
    CViewRunGuard(const CViewRunGuard&) = delete;
    CViewRunGuard& operator=(const CViewRunGuard&) = delete;

    bool isViewGone() const { return m_view == nullptr; }
    // The command whose loss isCommandGone reports; null watches none.
    void watchCommand(CViewCommand* command)
    {
        m_command = command;
        m_isCommandGone = false;
    }
    bool isCommandGone() const { return m_isCommandGone; }

private:
    friend class CViewBaseState;

    CViewBaseState* m_view;
    CViewRunGuard* m_outer;
    CViewCommand* m_command = nullptr;
    bool m_isCommandGone = false;
};

} // namespace zyn
