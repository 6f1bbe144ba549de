/*
 * Holds a parameter's lock for one operation and delays host notifications until that lock is
 * left. Nested scopes point straight at the outermost one, so they neither leave the lock nor hold
 * notifications of their own.
 */
#include "Audio/CAudioParamLockScope.h"

#include "Audio/CAudioExtParamHostBridge.h"
#include "Platform/CCriticalSection.h"

namespace zyn {

CAudioParamLockScope::CAudioParamLockScope(CAudioParamLockScope* outer, CCriticalSection& lock) : m_lock(&lock)
{
    if (outer) {
        m_root = &outer->outermost();
    } else {
        lock.enter();
        m_entered = true;
    }
}

CAudioParamLockScope::CAudioParamLockScope() = default;

void CAudioParamLockScope::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_entered) {
        m_entered = false;
        m_lock->leave();
    }
    // A notification may open further scopes on other parameters; this one
    // is closed by now, so nothing it triggers lands here.
    for (int32_t i = 0; i < m_pending.count(); ++i) {
        const HostNotification n = m_pending[i];
        if (n.target)
            n.target->automateParam(n.hostIndex, n.value);
    }
    m_pending.clear();
}

void CAudioParamLockScope::addHostNotification(CAudioExtParamHostBridge* target, int32_t hostIndex, double value)
{
    CAudioParamLockScope& root = outermost();
    for (HostNotification& n : root.m_pending) {
        // Overwriting keeps the first report's place in the order: index 3 with 0.2, index 4 with
        // 0.5, then index 3 with 0.7 delivers 3 with 0.7, then 4 with 0.5.
        if (n.target == target && n.hostIndex == hostIndex) {
            n.value = value;
            return;
        }
    }
    root.m_pending.add({target, hostIndex, value});
}

} // namespace zyn
