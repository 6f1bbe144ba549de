#include "Audio/CAudioParamLockScope.h"

#include "Audio/CAudioExtParamHostBridge.h"
#include "Audio/CAudioParamHostEditSink.h"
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
    CAudioParamHostEditSink* sink = m_pending.isEmpty() ? nullptr : CAudioParamHostEditSink::current();
    for (int32_t i = 0; i < m_pending.count(); ++i) {
        const HostNotification n = m_pending[i];
        if (!n.target)
            continue;
        if (sink && n.param)
            sink->willAutomate(n.param, n.group, n.element);
        n.target->automateParam(n.hostIndex, n.value);
    }
    m_pending.clear();
}

void CAudioParamLockScope::addHostNotification(CAudioExtParamHostBridge* target, int32_t hostIndex, double value,
                                               CAudioParam* param, int32_t group, int32_t element)
{
    CAudioParamLockScope& root = outermost();
    for (HostNotification& n : root.m_pending) {
        if (n.target == target && n.hostIndex == hostIndex) {
            n.value = value;
            return;
        }
    }
    root.m_pending.add({target, hostIndex, value, param, group, element});
}

} // namespace zyn
