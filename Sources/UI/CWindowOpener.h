#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/MustCheck.h"
#include "UI/CWindowOpenRequest.h"

#include <cstdint>

namespace zyn {

class CClassInfo;

// Element "ui:window-opener": creates popups from run-time templates on
// behalf of views, each once the object it waits for (the view's previous
// popup, whose release is posted) is gone. Pending requests are polled on a
// timer of its own (child "update-timer" from "timer-tag" at "update-fps")
// and dropped after "wait-timeout" seconds of the tick clock. User-interface
// thread only.
class CWindowOpener : public CObject
{
public:
    ~CWindowOpener() override;

    // Stores a request (replacing one with the same parent and tag) and runs
    // a pass, so that a request that can open opens before this returns.
    ZYN_MUST_CHECK CError* addRequest(const CString& parent, const CString& tag, const CString& name,
                                      const CAttrMap& attributes, const CString& awaited, bool showErrors);
    // Command "update-timer", also the timer's "tick": one pass over the
    // requests. A pass asked for while one runs (from the events of a
    // popup's creation) runs after it.
    ZYN_MUST_CHECK virtual CError* onUpdateTimer();
    // Creates one popup and tells its window and the view that asked.
    ZYN_MUST_CHECK CError* openRequest(const CWindowOpenRequest& request);
    // Starts the timer while requests are pending, releases it when none are.
    ZYN_MUST_CHECK CError* updateTimer();

    int32_t requestCount() const { return m_requests.count(); }
    const CWindowOpenRequest* request(int32_t index) const { return m_requests[index]; }
    CObject* timer() const { return m_timer; }

    // The clock of request timeouts in seconds: the steady tick count, which
    // runs on whether or not windows render.
    static double tickSeconds();
    // Tests move the clock by this many seconds.
    static void setTickOffsetForTests(double seconds);

    static void registerHandlers(CClassInfo& info);

private:
    ZYN_MUST_CHECK CError* runPass();
    int32_t indexOf(const CWindowOpenRequest* request) const;

    CPtrArray<CWindowOpenRequest> m_requests;
    CObject* m_timer = nullptr;
    bool m_isPassRunning = false;
    bool m_isPassDeferred = false;
};

} // namespace zyn
