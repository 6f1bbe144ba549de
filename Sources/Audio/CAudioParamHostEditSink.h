#pragma once

#include <cstdint>

namespace zyn {

class CAudioParam;

// Hears, on one thread, of every host parameter whose new value the host is
// about to learn (its "automate"), so that the host's edit of it can begin
// first. An editor request whose changes the host must see bracketed
// installs one for its duration; other threads, and this one outside the
// request, tell the host as before. Asking for the current sink allocates
// nothing and, while no thread has one, costs one atomic read.
class CAudioParamHostEditSink
{
public:
    // Makes a sink the calling thread's until it goes, then gives the thread
    // back the one it had.
    class CInstall
    {
    public:
        explicit CInstall(CAudioParamHostEditSink* sink);
        ~CInstall();
        CInstall(const CInstall&) = delete;
        CInstall& operator=(const CInstall&) = delete;

    private:
        void* m_slot = nullptr;
        CAudioParamHostEditSink* m_previous = nullptr;
    };

    CAudioParamHostEditSink() = default;
    virtual ~CAudioParamHostEditSink() = default;
    CAudioParamHostEditSink(const CAudioParamHostEditSink&) = delete;
    CAudioParamHostEditSink& operator=(const CAudioParamHostEditSink&) = delete;

    // The element of the parameter that a host parameter stands for, right
    // before the host learns its new value; no parameter lock is held.
    virtual void willAutomate(CAudioParam* param, int32_t group, int32_t element) = 0;

    // The calling thread's sink, or null.
    static CAudioParamHostEditSink* current();
};

} // namespace zyn
