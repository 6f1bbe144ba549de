#pragma once

#include "Core/CArray.h"

#include <cstdint>

namespace zyn {

class CAudioExtParamHostBridge;
class CCriticalSection;

// The lock scope of one operation on a parameter. The outermost scope holds
// the lock; nested scopes join it without locking. Host notifications
// gathered anywhere inside go to the outermost scope and are delivered when
// it closes, after its lock has been left, so the host's callback never runs
// under the lock of the parameter it reports.
class CAudioParamLockScope
{
public:
    // Joins the outer scope when one is given; otherwise the outermost scope,
    // entering the lock.
    CAudioParamLockScope(CAudioParamLockScope* outer, CCriticalSection& lock);
    // An outermost scope that enters no lock: for callers that manage the
    // parameter's lock themselves and only need the deferred delivery.
    CAudioParamLockScope();
    ~CAudioParamLockScope() { close(); }
    CAudioParamLockScope(const CAudioParamLockScope&) = delete;
    CAudioParamLockScope& operator=(const CAudioParamLockScope&) = delete;

    // Leaves the lock (outermost scope only), then delivers the pending
    // notifications in order. Closing twice does nothing.
    void close();

    CAudioParamLockScope& outermost() { return m_root ? *m_root : *this; }
    bool isOutermost() const { return m_root == nullptr; }

    // Reports (target, index) once per scope, with the latest value.
    void addHostNotification(CAudioExtParamHostBridge* target, int32_t hostIndex, double value);
    int32_t pendingCount() const { return m_pending.count(); }

private:
    struct HostNotification
    {
        CAudioExtParamHostBridge* target;
        int32_t hostIndex;
        double value;
    };

    CAudioParamLockScope* m_root = nullptr;
    CCriticalSection* m_lock = nullptr;
    bool m_entered = false;
    bool m_closed = false;
    CArray<HostNotification, 2 * sizeof(HostNotification)> m_pending;
};

} // namespace zyn
