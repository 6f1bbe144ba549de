#pragma once

namespace zyn {

// The system clipboard held open by a window of the calling thread, as
// another program holds it for a moment (a clipboard manager reading a
// change): while it is held, no other window, thread or program can open
// it. For the tests of what must cope with that. The headless backend's
// clipboard belongs to its process and cannot be held.
class CClipboardHolder
{
public:
    CClipboardHolder() = default;
    CClipboardHolder(const CClipboardHolder&) = delete;
    CClipboardHolder& operator=(const CClipboardHolder&) = delete;
    ~CClipboardHolder() { release(); }

    // False when the clipboard could not be opened, and always headless.
    bool hold();
    void release();

private:
    void* m_window = nullptr;
    bool m_held = false;
};

} // namespace zyn
