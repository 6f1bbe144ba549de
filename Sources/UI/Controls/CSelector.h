#pragma once

#include "Core/CArray.h"
#include "Core/CTarget.h"
#include "UI/CView.h"

#include <cstdint>

namespace zyn {

class CValueList;

// The base of the button-row selectors: a view owning a row of buttons made
// from a run-time template ("button-tag"), at most one of them active. The
// titles and the number of buttons come from a value list
// ("button-title-list"), else from "button-count". Every button gets an
// event-parameter child with its index and seven view commands, so that its
// mouse events come back to the selector as "button-released",
// "button-enter" ... with "index". What a selection means is the
// subclass's selectButton.
//
// A title item's text is the button's "real-title"; the button shows the
// part before the last "separator-char". After a rebuild the selection is
// kept while the active item keeps its identity (the part after the
// separator), else the first button is selected as if clicked.
class CSelector : public CView
{
public:
    // The most buttons a row holds, whatever "button-count" says.
    static constexpr int32_t kMaxButtons = 256;

    CSelector();
    ~CSelector() override;

    ZYN_MUST_CHECK CError* initChilds() override;

    // --- handlers ---
    ZYN_MUST_CHECK virtual CError* attrActiveButton(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* onButtonEnter(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onButtonExit(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onButtonCancelledR(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onButtonPressedR(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onButtonReleased(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onButtonReleasedR(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onButtonXbutton(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onRebuildButtons();

    // Re-applies the selection at the end of every build.
    ZYN_MUST_CHECK virtual CError* refreshActiveButton();
    // Selection by index; every implementation calls setActiveButton first.
    ZYN_MUST_CHECK virtual CError* selectButton(int32_t index, bool isUserAction) = 0;

    // Releases the row (the old buttons go when their posted releases are
    // handled) and builds it anew.
    ZYN_MUST_CHECK CError* buildButtons();
    // Makes button index the active one and every other inactive; the
    // current index again changes nothing.
    ZYN_MUST_CHECK CError* setActiveButton(int32_t index);

    int32_t activeIndex() const { return m_activeIndex; }
    int32_t buttonCount() const { return m_buttons.count(); }
    CView* button(int32_t index) const { return m_buttons[index]; }
    const CString& separator() const { return m_separator; }

    // The event field "index" of a button event: -1 when absent or no number.
    static int32_t eventIndex(CAttrMap& attrs);

    // The handlers every row registers after CView's.
    static void registerHandlers(CClassInfo& info);

protected:
    // Called when a build has made its buttons, before the selection is
    // applied to them.
    ZYN_MUST_CHECK virtual CError* onButtonsBuilt();

private:
    ZYN_MUST_CHECK CError* createButton(int32_t index, CAttrMap& attrs);

    int32_t m_activeIndex = -2;
    CArray<CView*> m_buttons;
    CTarget<CValueList*> m_titleList;
    CString m_separator;
};

} // namespace zyn
