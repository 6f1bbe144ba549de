#pragma once

#include "Audio/CAudioExtParamHostBridge.h"
#include "Core/COwnedBridge.h"
#include "Core/CString.h"
#include "Platform/CCriticalSection.h"

namespace zyn {

class CAudioParamRegistry;

// Follows the registry's preset-name parameter: a user's edit of its text at
// group 0 renames the current program. The edit arrives with the parameter's
// lock held, while registry operations take the registry lock before that
// parameter's; so the text is read here and the rename runs from the edit's
// deferred list, once every parameter lock has been left.
class CAudioParamRegistryNameBridge : public COwnedBridge<CAudioParamRegistry>
{
public:
    CAudioParamRegistryNameBridge();
    ~CAudioParamRegistryNameBridge() override;

    void notify(const CBridgeNotification* data) override;

private:
    // The deferred call of the edit's outermost lock scope.
    class CDeferredRename : public CAudioExtParamHostBridge
    {
    public:
        void automateParam(int32_t, double) override;
        CAudioParamRegistryNameBridge* bridge = nullptr;
    };

    void renamePending();

    CDeferredRename m_deferred;
    CCriticalSection m_pendingLock{CCriticalSection::kDefaultSpinCount};
    CString m_pendingName;
    bool m_pending = false;
};

} // namespace zyn
