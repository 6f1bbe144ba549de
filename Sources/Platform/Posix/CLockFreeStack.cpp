#include "Platform/CLockFreeStack.h"

#include <cstring>

namespace zyn {

namespace {

// Head word: the top node and a counter that changes with every pop, so a
// node that was popped and pushed back between our read and our swap (ABA)
// makes the swap fail.
struct alignas(16) Head
{
    void* top;
    uint64_t tag;
};

using Word = unsigned __int128;

Word load(const unsigned char* raw)
{
    // A torn read is harmless: the compare-and-swap below rejects it.
    Word w;
    std::memcpy(&w, raw, sizeof w);
    return w;
}

Head unpack(Word w)
{
    Head h;
    std::memcpy(&h, &w, sizeof h);
    return h;
}

Word pack(Head h)
{
    Word w;
    std::memcpy(&w, &h, sizeof w);
    return w;
}

bool swap(unsigned char* raw, Word expected, Word desired)
{
    return __sync_bool_compare_and_swap(reinterpret_cast<Word*>(raw), expected, desired);
}

// After a lost race, wait a little longer each time: two threads hammering one
// head otherwise keep invalidating each other's cache line and both crawl.
class CBackoff
{
public:
    void pause()
    {
        for (unsigned i = 0; i < m_spins; ++i)
            __builtin_ia32_pause();
        if (m_spins < kMaxSpins)
            m_spins *= 2;
    }

private:
    static constexpr unsigned kMaxSpins = 256;
    unsigned m_spins = 1;
};

} // namespace

CLockFreeStack::CLockFreeStack()
{
    std::memset(m_head, 0, sizeof m_head);
}

void CLockFreeStack::push(void* node)
{
    CBackoff backoff;
    for (;;) {
        Word old = load(m_head);
        Head h = unpack(old);
        std::memcpy(node, &h.top, sizeof(void*));
        if (swap(m_head, old, pack(Head{node, h.tag})))
            return;
        backoff.pause();
    }
}

void* CLockFreeStack::pop()
{
    CBackoff backoff;
    for (;;) {
        Word old = load(m_head);
        Head h = unpack(old);
        if (!h.top)
            return nullptr;
        void* next;
        std::memcpy(&next, h.top, sizeof next);
        if (swap(m_head, old, pack(Head{next, h.tag + 1})))
            return h.top;
        backoff.pause();
    }
}

void CLockFreeStack::clear()
{
    for (;;) {
        Word old = load(m_head);
        Head h = unpack(old);
        if (swap(m_head, old, pack(Head{nullptr, h.tag + 1})))
            return;
    }
}

} // namespace zyn
