#pragma once

#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CView.h"

#include <cstdint>
#include <memory>

namespace zyn {

class CAttrMap;
class CAttrValue;
class CClassInfo;
class CDynList;
class CGlobalSettings;
class CImageLayer;
struct CTextLine;
struct CTextParagraph;
struct CTextRun;
class CTextWrapper;
class CValueList;
class CWindowRenderer;

// Element "ui:textview": a view that shows marked-up text as paragraphs,
// laid out, edited and hit-tested by the text engine it owns. One class for
// three uses chosen by attributes: a read-only label (its "title"), an
// editable field (caret, selection, clipboard, a temporary edit box and an
// on-screen keyboard) and a list whose paragraphs are the items of a value
// list or a dynamic list (hover, selection, picks, sub-list popups). Work
// that needs the layout (measuring, opening the edit box or the keyboard)
// is requested during events and done at the next layout pass.
// User-interface thread only.
class CTextView : public CView
{
public:
    CTextView();
    ~CTextView() override;

    // --- life steps ---
    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* initChilds() override;
    void detach() override;
    bool isTextView() const override { return true; }

    // --- input events ---
    ZYN_MUST_CHECK CError* onBlur() override;
    ZYN_MUST_CHECK CError* onFocus(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onKeyPress(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseEnter() override;
    ZYN_MUST_CHECK CError* onMouseExit() override;
    ZYN_MUST_CHECK CError* onMouseTopExit() override;
    ZYN_MUST_CHECK CError* onMouseMove(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMousePress(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseRelease(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseReleaseR(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseWheel(CAttrMap& attrs) override;

    // --- drawing and layout ---
    void draw() override;
    ZYN_MUST_CHECK CError* handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip) override;
    // The layout pass's request to measure: the content size.
    ZYN_MUST_CHECK CError* updateCompactSize() override;

    // --- attribute handlers ---
    ZYN_MUST_CHECK virtual CError* attrFontName(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrIsParagraphHoverable(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrIsParagraphSelectable(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrIsTextWrapped(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrLineHeightModifier(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrMaxTextHeight(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrParagraphHoverColor(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrParagraphSelectColor(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrParagraphSelectTextColor(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrParagraphSpacing(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrTextAlignment(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrTextAlignmentV(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrTextColor(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrTextColor1(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrTextColor2(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrTitle(CAttrValue& value);

    // --- commands ---
    ZYN_MUST_CHECK virtual CError* onAutoClick(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onCopy();
    ZYN_MUST_CHECK virtual CError* onCursorTimer();
    ZYN_MUST_CHECK virtual CError* onEditboxTextChanged(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onEditboxTimer();
    ZYN_MUST_CHECK virtual CError* onPaste();
    ZYN_MUST_CHECK virtual CError* onTextSourceUpdate(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onVirtualKeyboardPress(CAttrMap& attrs);
    // The user changed the text: "text-changed".
    ZYN_MUST_CHECK virtual CError* onTextChanged();

    // --- operations of the other parts ---
    // Measures the text into "compact-width" and "compact-height", then
    // keeps the scroll state, the caret and the centring in step. Runs
    // after every change of the text; subclasses that follow the text's
    // size hook in here.
    ZYN_MUST_CHECK virtual CError* updateContentSize();
    ZYN_MUST_CHECK CError* updateScrollState();
    ZYN_MUST_CHECK CError* centerSelectedParagraph();
    // Publishes the hover, selected, selection and caret rectangles.
    void updateHighlightRects();
    // Where drawing puts a line's glyphs and pictures (the union of their
    // images, in window pixels, before any clip), and the arrow of a list
    // item that opens a sub-list: empty rectangles when nothing is drawn.
    CViewRect lineInkRect(const CTextLine& line) const;
    CViewRect subListArrowRect(const CTextLine& line);
    // Brings the selected paragraph into the paragraph list; with notify,
    // "selected-paragraph-changed" goes out first.
    ZYN_MUST_CHECK CError* clampSelectedParagraph(bool notify);
    ZYN_MUST_CHECK CError* rebuildFromTextSource();
    // Keeps the selected paragraph centred by every layout update for that
    // many seconds of the interface clock, so that it stays in view while a
    // refreshed list arrives.
    void scrollToSelection(double seconds);
    // Asks for the temporary edit box on a paragraph (negative: the
    // selected one); with permission, only asks the can-rename target.
    ZYN_MUST_CHECK CError* beginParagraphRename(int32_t index, bool withPermission);
    // The sub-list popup of a paragraph of a dynamic list; popupRequested
    // tells whether one was asked for.
    ZYN_MUST_CHECK CError* openPopup(int32_t index, bool& popupRequested);
    ZYN_MUST_CHECK CError* openEditBox();
    void closeEditBox();
    // Asks the window to move the key focus to the named view (none for an
    // empty name).
    ZYN_MUST_CHECK CError* changeKeyFocus(const CString& viewName, bool isTab);
    ZYN_MUST_CHECK CError* focusNextInTabGroup(bool backward);

    // --- state others read ---
    CTextWrapper* wrapper() const { return m_wrapper.get(); }
    int32_t textSlot() const { return m_textSlot; }
    void setTextSlot(int32_t slot) { m_textSlot = slot; }
    double textOffsetX() const { return m_textOffsetX; }
    void setTextOffsetX(double offset) { m_textOffsetX = offset; }
    int32_t caretSlot() const { return m_caretSlot; }
    int32_t hoverSlot() const { return m_hoverSlot; }
    int32_t selectedSlot() const { return m_selectedSlot; }
    int32_t selectionSlot(int32_t index) const { return m_selectionSlots[index]; }
    bool hasSelectionPaint() const { return m_hasSelectionPaint; }
    int32_t listId() const { return m_listId; }
    const CPtrArray<CString>& itemTexts() const { return m_itemTexts; }
    const CString& editBoxName() const { return m_editBoxName; }
    int32_t editedParagraph() const { return m_editedParagraph; }
    bool isEditBoxRequested() const { return m_isEditBoxRequested; }
    bool isVirtualKeyboardRequested() const { return m_isVirtualKeyboardRequested; }
    bool isNextClickIgnored() const { return m_isNextClickIgnored; }
    CObject* editBoxTimer() const { return m_editBoxTimer; }
    bool isFocused() const { return m_isFocused; }
    const CString& focusText() const { return m_focusText; }
    bool isNoItemsTitleShown() const { return m_isNoItemsTitleShown; }
    const CString& tabGroupListName() const { return m_tabGroupListName; }
    const CString& fontName() const { return m_fontName; }
    const CString& titleText() const { return m_titleText; }
    double centerDeadline() const { return m_centerDeadline; }
    double maxTextHeight() const { return m_maxTextHeight; }
    bool isEditboxOnClick() const { return m_isEditboxOnClick; }
    bool isEditboxOnDblclick() const { return m_isEditboxOnDblclick; }
    bool isEditboxOnSingleclick() const { return m_isEditboxOnSingleclick; }
    CTarget<CDynList*>& dynList() { return m_dynList; }
    CTarget<CValueList*>& valueList() { return m_valueList; }

    static void registerHandlers(CClassInfo& info);

private:
    // The text view's window renderer, or null.
    CWindowRenderer* findRenderer() const;
    // The view's area marked for an area update at the next layout pass.
    void requestAreaUpdate();
    bool isShowVirtualKeyboard();
    ZYN_MUST_CHECK CError* joinTabGroup();
    void leaveTabGroup();
    ZYN_MUST_CHECK CError* setColorName(int32_t index, CAttrValue& value);
    ZYN_MUST_CHECK CError* openVirtualKeyboard();
    ZYN_MUST_CHECK CError* deliverPick(int32_t selection);
    bool isColorDefined(int32_t index);
    // The width a compact view adds for the arrows of items that open a
    // sub-list: none when no item does.
    double subListArrowRoom();
    // The rounded place at which a run's images are drawn, for the pen
    // before it and the line's rounded top.
    static void runOrigin(const CTextLine& line, const CTextRun& run, double pen, double top, double& x, double& y);
    void drawLine(const CTextLine& line, const CTextParagraph& paragraph, bool isSelected, double areaX, double areaY,
                  double left, double right);
    CString cutAtSeparator(const CString& text) const;
    int32_t clampedHoverParagraph();

    int32_t m_textSlot = 0;
    std::unique_ptr<CTextWrapper> m_wrapper;
    double m_textOffsetX = 0.0;
    int32_t m_caretSlot = 0;
    double m_disabledParagraphOpacity = 0.0;
    CTarget<CDynList*> m_dynList;
    const CImageLayer* m_arrowImage = nullptr;
    int32_t m_listId = -1;
    int32_t m_dynListParentId = -1;
    int32_t m_dynListParentItem = 0;
    CString m_editBoxName;
    int32_t m_editBoxParagraph = -1;
    CObject* m_editBoxTimer = nullptr;
    int32_t m_editedParagraph = -1;
    // The item the open edit box was made for, as it read then: a box whose
    // item changed meanwhile applies nothing.
    CString m_editedItemText;
    CString m_fontName;
    CTarget<CGlobalSettings*> m_globalSettings;
    bool m_hasSelectionPaint = false;
    int32_t m_hoverSlot = 0;
    bool m_isAcceptEnter = false;
    bool m_isEditboxOnClick = false;
    bool m_isNextClickIgnored = false;
    bool m_isEditboxOnDblclick = false;
    bool m_isEditboxOnSingleclick = false;
    bool m_isFocused = false;
    bool m_isNoItemsTitleShown = false;
    bool m_isSelectAllOnFocus = false;
    bool m_isTextWrapped = false;
    bool m_isVirtualKeyboardAllowed = false;
    double m_lastContentHeight = 0.0;
    int32_t m_maxParagraphLength = 0;
    double m_maxTextHeight = 0.0;
    bool m_isEditBoxRequested = false;
    bool m_isVirtualKeyboardRequested = false;
    CString m_focusText;
    double m_centerDeadline = 0.0;
    int32_t m_selectedSlot = 0;
    int32_t m_selectionSlots[3] = {};
    CString m_separatorChar;
    CString m_tabGroupListName;
    CTarget<CValueList*> m_valueList;
    CPtrArray<CString> m_itemTexts;
    CString m_titleText;
};

} // namespace zyn
