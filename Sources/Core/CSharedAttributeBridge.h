#pragma once

#include "Core/CApplicationDataBridge.h"

namespace zyn {

class CSharedAttribute;

// Follows one item of an application-data store for a shared attribute.
// A store write notifies it on the writing thread, under the store's bridge
// lock; it only posts "update" to its owner, which reloads on its own thread.
class CSharedAttributeBridge : public CApplicationDataBridge<CSharedAttribute>
{
public:
    void notify(const CBridgeNotification* data) override;
};

} // namespace zyn
