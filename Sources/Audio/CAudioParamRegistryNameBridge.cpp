/*
 * Carries a text edit of the preset-name parameter to the registry in two steps: notify stores the
 * name under m_pendingLock, and renamePending later takes it out and renames the program.
 */
#include "Audio/CAudioParamRegistryNameBridge.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeNotification.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/CAudioParamRegistry.h"

namespace zyn {

CAudioParamRegistryNameBridge::CAudioParamRegistryNameBridge()
{
    m_deferred.bridge = this;
}

CAudioParamRegistryNameBridge::~CAudioParamRegistryNameBridge()
{
    attach(nullptr, nullptr);
}

void CAudioParamRegistryNameBridge::notify(const CBridgeNotification* data)
{
    const auto* n = static_cast<const CAudioParamChangeNotification*>(data);
    CAudioParamRegistry* registry = owner;
    // Changes that come from the registry itself are ignored, or its own rename would return as a
    // new edit.
    if (!registry || n->originator == registry || n->change->group != 0 || !registry->presetNameParam() ||
        !n->scope)
        return;
    CAudioParam* param = registry->presetNameParam();
    if (!param->info().isValid())
        return;
    {
        CCriticalSectionLock hold(m_pendingLock);
        m_pendingName = registry->fullPresetName(param->getStringValue(0, 0));
        m_pending = true;
    }
    n->scope->addHostNotification(&m_deferred, 0, 0.0);
}

void CAudioParamRegistryNameBridge::CDeferredRename::automateParam(int32_t, double)
{
    bridge->renamePending();
}

void CAudioParamRegistryNameBridge::renamePending()
{
    CString name;
    {
        CCriticalSectionLock hold(m_pendingLock);
        // Edits that follow each other before the deferred call leave only the last name; a
        // further call finds the flag cleared.
        if (!m_pending)
            return;
        name = m_pendingName;
        m_pending = false;
    }
    CAudioParamRegistry* registry = owner;
    CCriticalSectionLock hold(registry->lock());
    // The name parameter is not set again, since it already holds the text.
    registry->renameCurrentPreset(name, false, true, false, registry, nullptr, 0);
}

} // namespace zyn
