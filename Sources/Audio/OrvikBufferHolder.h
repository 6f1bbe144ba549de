#pragma once

#include "Audio/COrvikContext.h"
#include "Audio/OrvikBufferRef.h"

namespace zyn {

// One owner's use of a context buffer: putting a new handle in releases the
// one held before, and destroying the holder releases what it holds.
class OrvikBufferHolder
{
public:
    OrvikBufferHolder() = default;
    explicit OrvikBufferHolder(COrvikContext* context, OrvikBufferRef ref = kOrvikNoBuffer)
        : m_context(context), m_ref(ref)
    {
    }
    ~OrvikBufferHolder() { reset(); }
    OrvikBufferHolder(const OrvikBufferHolder&) = delete;
    OrvikBufferHolder& operator=(const OrvikBufferHolder&) = delete;

    COrvikContext* context() const { return m_context; }
    OrvikBufferRef ref() const { return m_ref; }
    double* data() const { return m_context && m_ref != kOrvikNoBuffer ? m_context->data(m_ref) : nullptr; }

    // Releases the held use, then keeps the context and takes ref's use over.
    void set(COrvikContext* context, OrvikBufferRef ref)
    {
        reset();
        m_context = context;
        m_ref = ref;
    }
    void set(OrvikBufferRef ref) { set(m_context, ref); }

    // A fresh buffer of `count` doubles in place of the held one; false
    // (holding nothing) when the context refused it.
    bool allocDoubles(int64_t count)
    {
        reset();
        if (m_context)
            m_ref = m_context->allocDoubles(count);
        return m_ref != kOrvikNoBuffer;
    }

    void reset()
    {
        if (m_context && m_ref != kOrvikNoBuffer)
            m_context->release(m_ref);
        m_ref = kOrvikNoBuffer;
    }

private:
    COrvikContext* m_context = nullptr;
    OrvikBufferRef m_ref = kOrvikNoBuffer;
};

} // namespace zyn
