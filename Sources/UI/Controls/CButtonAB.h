#pragma once

#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/Controls/CButton.h"

#include <cstdint>

namespace zyn {

class CPluginControl;

// The element "ui:button-ab": the A/B comparison button. A click asks the
// plug-in control ("ui.plugin-control") to trade the live state for the
// shadow state and, once the audio side took the request, shows the other
// side and records it in the ui-param ".ui-param-ab-state" (0 A, 1 B).
// Changes of that parameter from elsewhere only change what is shown. The
// side shows as the view state "b-state" on the button and on its copy
// button ("copy-button-path"), and in the titles of ".labels.a" and
// ".labels.b", the live one in bold; the labels move while the button is
// pushed.
class CButtonAB : public CButton
{
public:
    CButtonAB();
    ~CButtonAB() override;

    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* initChilds() override;
    // Forgets the label views, which go with the children.
    void deinit() override;

    ZYN_MUST_CHECK CError* onMouseRelease(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onPushedChange(bool pushed) override;
    ZYN_MUST_CHECK virtual CError* onCopyButtonReady();

    // Shows side A (true) or B. With notify, a change is asked of the audio
    // side first and made only when it was taken; the parameter follows.
    ZYN_MUST_CHECK CError* setABState(bool isStateA, bool notify);

    bool isStateA() const { return m_isStateA; }

    static void registerHandlers(CClassInfo& info);

protected:
    ZYN_MUST_CHECK CError* onUIParamUpdate(const CUIParamUpdateInfo& info) override;

private:
    ZYN_MUST_CHECK CError* showSide();

    CTarget<CButton*> m_copyButton;
    bool m_isStateA = true;
    CView* m_labelsView = nullptr;
    CView* m_labelAView = nullptr;
    CView* m_labelBView = nullptr;
    CTarget<CPluginControl*> m_pluginControl;
    int32_t m_abStateIndex = -1;
};

} // namespace zyn
