#pragma once

#include "Core/CObjectEventBridgeHandler.h"
#include "Core/MustCheck.h"

#include <memory>

namespace zyn {

class CUIEventBridge;

// The element "ui:ui-event-bridge": the thread owner of everything below it.
// Bound to the thread that creates it, it receives the events posted to its
// objects from other threads (and posted to themselves) through its own
// user-interface event bridge, and runs them on the listeners it finds.
class CStdEventBridge : public CObjectEventBridgeHandler
{
public:
    CStdEventBridge();
    ~CStdEventBridge() override;

    ZYN_MUST_CHECK CError* deliver(CAttrMap& attrs) override;

    CUIEventBridge* getBridge() const { return m_bridge.get(); }

private:
    std::unique_ptr<CUIEventBridge> m_bridge;
};

} // namespace zyn
