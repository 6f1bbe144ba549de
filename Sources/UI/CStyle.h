#pragma once

#include "Core/CObject.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CViewSharedData.h"

namespace zyn {

class CAttrValue;
class CClassInfo;

// Element "ui:style": derives the editor's look from the user's four look
// switches (flat panels, shadows, spotlight, textures), which arrive as
// linked references to the global shared attributes. Views never read the
// switches: they link to the derived attributes of this element, so a
// change reaches them at once; then every open window is repainted.
class CStyle : public CObject
{
public:
    static constexpr const char* kSharedDataPath = "ui.window-shared-data";

    ZYN_MUST_CHECK CError* init() override;

    // The four switches: each derives the look again.
    ZYN_MUST_CHECK virtual CError* attrUiFlatPanels(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrUiShadows(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrUiSpotlight(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrUiTextures(CAttrValue& value);

    // Stores every derived attribute from the current switches (absent
    // reading as off), then invalidates the root view of every open window.
    // The result depends on the switches alone.
    ZYN_MUST_CHECK CError* applyStyle();

    static void registerHandlers(CClassInfo& info);

private:
    // The root views of the open windows repainted whole; a missing shared
    // data or a window that is gone is passed over.
    void repaintOpenWindows();

    CTarget<CViewSharedData*> m_sharedData;
};

} // namespace zyn
