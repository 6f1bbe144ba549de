#include "UI/CUIElementClassTable.h"

#include "Core/CError.h"
#include "UI/CColorSwatch.h"
#include "UI/CDynListValueList.h"
#include "UI/CDynListWhatsNew.h"
#include "UI/CGlobalSettings.h"
#include "UI/CParamBridge.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CPluginControl.h"
#include "UI/CStateSwitch.h"
#include "UI/CStyle.h"
#include "UI/CTextView.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamConverter.h"
#include "UI/CURLOpener.h"
#include "UI/CValueList.h"
#include "UI/CValueListAudio.h"
#include "UI/CView.h"
#include "UI/CViewColorSlot.h"
#include "UI/CViewCommand.h"
#include "UI/CViewState.h"
#include "UI/CVizExchange.h"
#include "UI/CWindowCloser.h"
#include "UI/CWindowOpener.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Resources/CBrushSetObject.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/CPaletteObject.h"

namespace zyn {

namespace {

const CElementClassRow kRows[] = {
    ZYN_ELEMENT("ui:view", CView, CView),
    ZYN_ELEMENT("ui:global-settings", CGlobalSettings, CGlobalSettings),
    ZYN_ELEMENT("ui:view-color-slot", CViewColorSlot, CObject),
    ZYN_ELEMENT("ui:view-command", CViewCommand, CObject),
    ZYN_ELEMENT("ui:view-state", CViewState, CObject),
    ZYN_ELEMENT("ui:style", CStyle, CStyle),
    ZYN_ELEMENT("ui:window-closer", CWindowCloser, CWindowCloser),
    ZYN_ELEMENT("ui:window-opener", CWindowOpener, CWindowOpener),
    ZYN_ELEMENT("ui:window-renderer", CWindowRenderer, CWindowRenderer),
    ZYN_ELEMENT("ui:window-shared-data", CWindowSharedData, CWindowSharedData),
    ZYN_ELEMENT("ui:viz-exchange", CVizExchange, CVizExchange),
    ZYN_ELEMENT("palette", CPaletteObject, CPaletteObject),
    ZYN_ELEMENT("imageset", CImageSetObject, CImageSetObject),
    ZYN_ELEMENT("font", CFontObject, CObject),
    ZYN_ELEMENT("brushset", CBrushSetObject, CBrushSetObject),
    // The road from a control to an audio parameter.
    ZYN_ELEMENT("ui:param-bridge", CParamBridge, CParamBridge),
    ZYN_ELEMENT("ui:ui-param", CUIParam, CUIParam),
    ZYN_ELEMENT("ui:param-group-selector", CParamGroupSelector, CParamGroupSelector),
    ZYN_ELEMENT("ui:ui-param-converter", CUIParamConverter, CObject),
    ZYN_ELEMENT("ui:state-switch", CStateSwitch, CObject),
    // Lists: value texts for controls, from definitions and from the audio
    // side, and the dynamic lists behind popup menus.
    ZYN_ELEMENT("ui:value-list-manual", CValueList, CValueList),
    ZYN_ELEMENT("ui:value-list", CValueListAudio, CValueListAudio),
    ZYN_ELEMENT("ui:dynlist-value-list", CDynListValueList, CDynListValueList),
    ZYN_ELEMENT("ui:dynlist-whats-new", CDynListWhatsNew, CObject),
    ZYN_ELEMENT("ui:color-swatch", CColorSwatch, CObject),
    // The text engine's views and what they read.
    ZYN_ELEMENT("ui:textview", CTextView, CTextView),
    ZYN_ELEMENT("ui:textview-br", CObject, CObject),
    // The editor's commands on the master registry: A/B, copy, reset and the
    // stored default preset.
    ZYN_ELEMENT("ui:plugin-control", CPluginControl, CPluginControl),
    // Web addresses opened in the browser.
    ZYN_ELEMENT("ui:url-opener", CURLOpener, CURLOpener),
    {nullptr, nullptr, nullptr},
};

} // namespace

const CElementClassRow* CUIElementClassTable::rows()
{
    return kRows;
}

CError* CUIElementClassTable::registerAll()
{
    if (CError* error = CElementClassTable::registerRows(kRows))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
