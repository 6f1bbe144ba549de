#include "UI/Controls/CUIControlsElementClassTable.h"

#include "Core/CError.h"
#include "UI/CView.h"
#include "UI/Controls/CButton.h"
#include "UI/Controls/CButtonAB.h"
#include "UI/Controls/CControlArray.h"
#include "UI/Controls/CFrame.h"
#include "UI/Controls/CGlobalTexture.h"
#include "UI/Controls/CGradient.h"
#include "UI/Controls/CGroupLabel.h"
#include "UI/Controls/CLastCheckDate.h"
#include "UI/Controls/CParamGroupController.h"
#include "UI/Controls/CPicture.h"
#include "UI/Controls/CPluginInfoList.h"
#include "UI/Controls/CReadOut.h"
#include "UI/Controls/CScrollerBar.h"
#include "UI/Controls/CSelectorGroup.h"
#include "UI/Controls/CSelectorGroupMinimal.h"
#include "UI/Controls/CSelectorPalette.h"
#include "UI/Controls/CSelectorScale.h"
#include "UI/Controls/CUIParamController.h"
#include "UI/Controls/CWinDrag.h"
#include "UI/Controls/CWinErrorMessage.h"

namespace zyn {

namespace {

const CElementClassRow kControlRows[] = {
    ZYN_ELEMENT("ui:frame", CFrame, CView),
    ZYN_ELEMENT("ui:shadow", CFrame, CView),
    ZYN_ELEMENT("ui:picture", CPicture, CView),
    ZYN_ELEMENT("ui:overlay-global-light", CGlobalTexture, CView),
    ZYN_ELEMENT("ui:overlay-gradient", CGradient, CView),
    ZYN_ELEMENT("ui:window-drag", CWinDrag, CView),
    ZYN_ELEMENT("ui:win-error-message", CWinErrorMessage, CWinErrorMessage),
    // Group copy and reset over a list of parameters.
    ZYN_ELEMENT("ui:param-group-controller", CParamGroupController, CParamGroupController),
    // Drags, wheel steps and scaling of a ui-param's values; buttons.
    ZYN_ELEMENT("ui:ui-param-controller", CUIParamController, CUIParamController),
    ZYN_ELEMENT("ui:button-base", CButton, CButton),
    ZYN_ELEMENT("ui:button-ab", CButtonAB, CButtonAB),
    // Repeated controls over lists and parameter elements.
    ZYN_ELEMENT("ui:control-array", CControlArray, CControlArray),
    // Scrolling and zooming another view.
    ZYN_ELEMENT("ui:scroller-bar", CScrollerBar, CScrollerBar),
    // Rows of buttons that select a channel group, a palette or a scale, and
    // the compact group selector.
    ZYN_ELEMENT("ui:selector-group", CSelectorGroup, CSelectorGroup),
    ZYN_ELEMENT("ui:selector-palette", CSelectorPalette, CSelectorPalette),
    ZYN_ELEMENT("ui:selector-scale", CSelectorScale, CSelectorScale),
    ZYN_ELEMENT("ui:selector-group-minimal", CSelectorGroupMinimal, CSelectorGroupMinimal),
    // Labels and information panels: the channels of the selected group, the
    // last version check, the plug-in information list.
    ZYN_ELEMENT("ui:group-label", CGroupLabel, CGroupLabel),
    ZYN_ELEMENT("ui:last-check-date", CLastCheckDate, CLastCheckDate),
    ZYN_ELEMENT("ui:plugin-infolist", CPluginInfoList, CPluginInfoList),
    // A parameter value shown and edited as text.
    ZYN_ELEMENT("ui:readout", CReadOut, CReadOut),
    {nullptr, nullptr, nullptr},
};

} // namespace

const CElementClassRow* CUIControlsElementClassTable::rows()
{
    return kControlRows;
}

CError* CUIControlsElementClassTable::registerAll()
{
    if (CError* error = CElementClassTable::registerRows(kControlRows))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
