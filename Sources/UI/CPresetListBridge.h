#pragma once

#include "Core/CApplicationDataBridge.h"
#include "Core/CObject.h"

namespace zyn {

// Follows a stored list of user banks for an editor object. A store write
// notifies it on the writing thread, under the store's locks, possibly from
// another instance's editor: it only posts "shared-banks-update" to its
// owner, which re-reads the item on its own thread. The writer's own owner
// is told too.
class CPresetListBridge : public CApplicationDataBridge<CObject>
{
public:
    void notify(const CBridgeNotification* data) override;
};

} // namespace zyn
