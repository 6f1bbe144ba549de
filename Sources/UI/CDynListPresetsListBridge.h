#pragma once

#include "Core/CApplicationDataBridge.h"

namespace zyn {

class CDynListPresets;

// Follows the stored user bank list of a quick preset list. A store write
// notifies it on the writing thread, under the store's bridge lock,
// possibly from another instance's editor: it only posts
// "shared-banks-update" to its owner, which reads the list again on its own
// thread.
class CDynListPresetsListBridge : public CApplicationDataBridge<CDynListPresets>
{
public:
    void notify(const CBridgeNotification* data) override;
};

} // namespace zyn
