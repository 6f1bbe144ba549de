#pragma once

#include "Core/CApplicationDataBridge.h"

namespace zyn {

class CPluginControl;

// Follows the product's stored default preset for a plug-in control. A
// store write notifies it on the writing thread, under the store's bridge
// lock, possibly from another instance's editor: it only posts
// "default-preset-update" to its owner, which reloads on its own thread.
class CPluginControlDefPresetBridge : public CApplicationDataBridge<CPluginControl>
{
public:
    void notify(const CBridgeNotification* data) override;
};

} // namespace zyn
