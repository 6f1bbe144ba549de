/*
 * Computes a set of look attributes from four switches and stores them on the same element. Each
 * switch has a handler, bound to its attribute name in registerHandlers, and all four run the same
 * full derivation in applyStyle. That reads the switches, stores the results one after another and
 * lastly invalidates the open windows. The windows are found through a target whose path init
 * sets, so init has to come before the first derivation.
 */
#include "UI/CStyle.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CView.h"

namespace zyn {

CError* CStyle::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    // Resolved on every use: the shared data may come later in the tree.
    m_sharedData.init(this, CString(kSharedDataPath));
    return nullptr;
}

// The argument is ignored and all four switches are read back by name, because some results
// combine several of them. The attribute must therefore hold its new value before its handler
// runs.
CError* CStyle::attrUiFlatPanels(CAttrValue&)
{
    if (CError* error = applyStyle())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CStyle::attrUiShadows(CAttrValue&)
{
    if (CError* error = applyStyle())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CStyle::attrUiSpotlight(CAttrValue&)
{
    if (CError* error = applyStyle())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CStyle::attrUiTextures(CAttrValue&)
{
    if (CError* error = applyStyle())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// A failing store returns at once: attributes stored before it keep their new values and no window
// is repainted.
CError* CStyle::applyStyle()
{
    const bool flat = getAttrBool("ui-flat-panels");
    const bool shadows = getAttrBool("ui-shadows");
    const bool spotlight = getAttrBool("ui-spotlight");
    const bool textures = getAttrBool("ui-textures");

    // Every store is immediate, so the linked views follow at once.
    if (CError* error = storeAttr("button-image-set", flat ? "shared::is.buttonreal" : "shared::is.button", true))
        return CError::add(error, ZYN_HERE, getFullName());
    // This attribute and the next say hidden, so a switch that is on stores 0.
    if (CError* error = setAttrInt("is-global-light-hidden", spotlight ? 0 : 1, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setAttrInt("is-shadow-hidden", shadows ? 0 : 1, true))
        return CError::add(error, ZYN_HERE, getFullName());
    // Text, typed as an integer by the text rules, as the definitions write it.
    if (CError* error = storeAttr("title-frame-spread", flat ? "1" : "0", true))
        return CError::add(error, ZYN_HERE, getFullName());
    // Flat panels force 0; otherwise the value is 0.66 with the spotlight and 1.0 without it.
    const double gradientOpacity = (flat ? 0.0 : 1.0) * (spotlight ? 0.66 : 1.0);
    if (CError* error = setAttrReal("overlay-gradient-opacity", gradientOpacity, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setAttrReal("scroller-shadow-opacity", shadows ? 0.33 : 0.0, true))
        return CError::add(error, ZYN_HERE, getFullName());
    // Both branches store the same three attributes, so nothing derived from the other setting
    // remains. The texture opacity is 1.0, or 0.5 when flat, with textures on, and 0.33, or 0.0
    // when flat, with them off.
    if (textures) {
        if (CError* error = setAttrReal("overlay-texture-opacity", flat ? 0.5 : 1.0, true))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = storeAttr("panel-color", "Panel", true))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = storeAttr("panel-gradient-color", "PanelGradient", true))
            return CError::add(error, ZYN_HERE, getFullName());
    } else {
        if (CError* error = setAttrReal("overlay-texture-opacity", flat ? 0.0 : 0.33, true))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = storeAttr("panel-color", flat ? "Panel" : "RealisticPanel", true))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = storeAttr("panel-gradient-color", "RealisticPanelGradient", true))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    // Comes last, so that a repaint finds the complete set of new values.
    repaintOpenWindows();
    return nullptr;
}

void CStyle::repaintOpenWindows()
{
    // A style outside an editor tree still derives its values; the missing
    // shared data goes to the trace.
    CViewSharedData* shared = m_sharedData.getChecked();
    if (!shared)
        return;
    const CPtrArray<CString>& windows = shared->openWindows();
    // Full names, resolved now: a window that has gone finds nothing.
    for (int32_t i = 0; i < windows.count(); ++i) {
        // The listed names lead to renderers, while the view to invalidate is the parent; a parent
        // that is no CView is skipped like a missing object.
        CObject* renderer = findObject(*windows[i]);
        if (auto* root = renderer ? dynamic_cast<CView*>(renderer->getParent()) : nullptr)
            root->invalidate();
    }
}

// The names must match those applyStyle reads: a switch without an entry here would still be read,
// but changing it would not derive the look again.
void CStyle::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setAttrHandler("ui-flat-panels", ZYN_ATTR_THUNK(CStyle, attrUiFlatPanels));
    info.setAttrHandler("ui-shadows", ZYN_ATTR_THUNK(CStyle, attrUiShadows));
    info.setAttrHandler("ui-spotlight", ZYN_ATTR_THUNK(CStyle, attrUiSpotlight));
    info.setAttrHandler("ui-textures", ZYN_ATTR_THUNK(CStyle, attrUiTextures));
}

} // namespace zyn
