#pragma once

#include "Core/CArray.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "UI/CTextParagraph.h"
#include "UI/CTextPosition.h"
#include "UI/CTextUndoSnapshot.h"
#include "UI/CViewRect.h"

#include <cstdint>

namespace zyn {

class CError;
class CFont;
class CFontObject;
class CImage;
class CTextView;

// The text engine of a text view: the view's text as paragraphs of marked-up
// text, laid out into lines of glyph and picture runs for the view's width
// and fonts, with a map from y to line; and the caret, the selection, the
// hover and selected paragraphs, keyboard editing, the clipboard and the undo
// history on top of it. Layout is lazy: changes mark work, every reader
// brings the layout up to date first. Lines and runs stay valid until the
// next layout of their paragraph.
//
// Mark-up, in square brackets: "B", "I", "C1", "C2", "SUP" and their "/"
// forms switch bold, italic, colour 1, colour 2 and superscript; "BR" breaks
// the line; "IMG=set#range:slot" is a picture of an image set of the shared
// tree, coloured by the palette colour slot. Anything else in brackets is
// text. A stored text starting with "[N/A]" is a disabled paragraph.
//
// The engine never draws: it asks its owner view to repaint rectangles and
// to show the caret, selection and highlight rectangles. Without an owner
// (tests of the engine alone) those requests are dropped. User-interface
// thread only.
class CTextWrapper
{
public:
    enum Alignment : int32_t { kAlignCenter = 0, kAlignLeft = 1, kAlignRight = 2, kAlignJustify = 3 };
    // A stored text that is exactly this is a horizontal rule between items.
    static constexpr const char* kRuleText = "[IMG=is.button#HR:Action]";
    static constexpr const char* kDisabledMarker = "[N/A]";
    // Bounds of what one edit may keep or bring in: undo steps kept (the
    // oldest go first), and the clipboard text one paste inserts.
    static constexpr int32_t kMaxUndoSnapshots = 100;
    static constexpr int32_t kMaxPasteLength = 65536;
    // MINUS SIGN, which documents write for '-'.
    static constexpr int32_t kMinusSign = 0x2212;

    explicit CTextWrapper(CTextView* ownerView);
    ~CTextWrapper();
    CTextWrapper(const CTextWrapper&) = delete;
    CTextWrapper& operator=(const CTextWrapper&) = delete;

    // --- texts ---
    // Appends a paragraph; returns its index.
    int32_t addParagraph(const CString& text);
    // index 0 to the count.
    void insertParagraph(int32_t index, const CString& text);
    // index of an existing paragraph.
    void setParagraphText(int32_t index, const CString& text);
    // Stores the text when the index names a paragraph whose text differs;
    // false when nothing was stored.
    bool updateParagraphText(int32_t index, const CString& text);
    // index of an existing paragraph.
    void removeParagraph(int32_t index);
    void removeAllParagraphs();
    // Brings the layout up to date; the empty paragraph for an index out of
    // range.
    const CTextParagraph& getParagraph(int32_t index);
    // The count without bringing the layout up to date (an empty text gains
    // its one paragraph only there).
    int32_t paragraphCount() const { return m_paragraphs.count(); }
    int32_t activeParagraph() const { return m_activeParagraph; }
    void setActiveParagraph(int32_t index);

    // --- layout ---
    void updateLayout();
    void getContentSize(double& width, double& height);
    // The five styles of the font object (bold, bold-italic, italic, regular,
    // superscript; a missing one is the regular font) and the line metrics
    // at the user-interface scale.
    ZYN_MUST_CHECK CError* setFontObject(const CFontObject* fontObject);
    // The lines in y order, as the last layout left them; bring the layout
    // up to date first.
    int32_t lineCount() const { return m_lineMap.count(); }
    CTextLine* lineAt(int32_t index) const { return m_lineMap[index].line; }
    // The key of a line in the map: its top before rounding and centring.
    double lineKeyAt(int32_t index) const { return m_lineMap[index].key; }
    // The index of the last line whose key is not above y, or 0 when every
    // key is; -1 without lines.
    int32_t lineIndexAtKey(double y) const;
    CTextLine* firstLine() const { return m_lineMap.isEmpty() ? nullptr : m_lineMap[0].line; }

    // --- settings ---
    void setTextWrapped(bool wrapped);
    void setLineHeightModifier(double pixels);
    void setParagraphSpacing(double pixels);
    void setTextAlignment(int32_t alignment);
    void setTextAlignmentV(int32_t topAligned);
    void setViewWidth(double width);
    void setViewHeight(double height);
    void invalidateLayout();
    // The owner's inner border; only left and right enter the layout. The
    // caller invalidates the layout after a change.
    void setInsets(double left, double right, double top, double bottom);
    void setMaxParagraphLength(int32_t length) { m_maxParagraphLength = length; }
    void setPassword(bool password) { m_isPassword = password ? 1 : 0; }
    void setAllowNoParagraphs(bool allow) { m_allowNoParagraphs = allow ? 1 : 0; }
    // Queues the active paragraph for layout again.
    void setActiveParagraphPrefix(const CString& prefix);

    double insetLeft() const { return m_insetLeft; }
    double insetRight() const { return m_insetRight; }
    double insetTop() const { return m_insetTop; }
    double insetBottom() const { return m_insetBottom; }
    int32_t maxParagraphLength() const { return m_maxParagraphLength; }
    bool isPassword() const { return m_isPassword != 0; }
    bool isTextWrapped() const { return m_isTextWrapped != 0; }
    bool allowNoParagraphs() const { return m_allowNoParagraphs != 0; }
    const CString& activeParagraphPrefix() const { return m_activeParagraphPrefix; }
    double viewWidth() const { return m_viewWidth; }
    double viewHeight() const { return m_viewHeight; }
    double lineHeightModifier() const { return m_lineHeightModifier; }
    double paragraphSpacing() const { return m_paragraphSpacing; }
    int32_t textAlignment() const { return m_textAlignment; }
    int32_t isTopAligned() const { return m_isTopAligned; }
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }
    double capHeight() const { return m_capHeight; }
    const CFont* font(int32_t slot) const { return m_fonts[slot]; }
    // A paragraph index queued for layout, in queue order.
    const CArray<int32_t>& dirtyParagraphs() const { return m_dirtyParagraphs; }

    // --- caret, selection and editing ---
    // The line whose span holds y (the only line for any y when there is
    // one); rule lines only with includeRules.
    CTextLine* findLineAtY(double y, bool includeRules);
    void setPositionOnLine(double x, const CTextLine* line, CTextPosition& pos, bool repaint, bool setPreferredX);
    void setPositionByIndex(int32_t paragraph, int32_t index, CTextPosition& pos, bool repaint, bool setPreferredX,
                            bool snapBackward);
    void updateSelectionRects();
    void collapseSelection(bool repaintFirst);
    void selectAll(bool moveCaret);
    // Keyboard editing; isEscape is set by the Escape code only.
    void handleKey(int32_t keyCode, bool isCtrl, bool isShift, bool& isEscape);
    void insertChar(int32_t code, bool advance);
    void insertText(const CString& text, bool advance);
    void insertParagraphBreak();
    void deleteRange(int32_t paragraph1, int32_t index1, int32_t paragraph2, int32_t index2, int32_t& outParagraph,
                     int32_t& outIndex);
    void deleteSelection(bool recordUndo);
    void pushUndoSnapshot();
    // Removes every paragraph, leaving one empty paragraph with the caret
    // and a collapsed selection in it. Unlike deleting a whole selection it
    // reaches lines above the view's top too, where a vertically centred
    // text taller than its view begins.
    void clearText();
    void copy();
    // The whole text onto the clipboard, whatever lines it lies on, as
    // copy() writes a selection of all of it. An empty text puts nothing
    // there.
    void copyAll();
    void paste();
    void onFocus(bool selectAll, bool keepSelectAll);
    void onBlur();
    void onCursorTimer();
    void hoverAt(double x, double y, bool extendSelection);
    void placeCaretAt(double x, double y, bool selectAll);
    void selectParagraphAt(double x, double y);
    bool isBlankAt(double x, double y);
    // False when the paragraph is not selectable or the index is the
    // selected one already.
    bool setSelectedParagraph(int32_t index);
    void setAcceptChars(const CString& text);
    bool isAccepted(int32_t code) const;
    void refreshCaret();
    // Puts the caret at a character index of a paragraph and collapses the
    // selection there.
    void setCaretIndex(int32_t paragraph, int32_t index);

    const CTextPosition& caret() const { return m_caret; }
    const CTextPosition& selectionAnchor() const { return m_selectionAnchor; }
    const CTextPosition& selectionEnd() const { return m_selectionEnd; }
    bool isSelectionEmpty() const;
    // First-line part, middle block and last-line part.
    const CViewRect* selectionRects() const { return m_selectionRects; }
    // The caret's rectangle, empty when no line lies at the caret.
    CViewRect caretRect();
    bool isCaretVisible() const { return m_isCaretVisible != 0; }
    bool isCaretBlinkHeld() const { return m_isCaretBlinkHeld != 0; }
    bool isEditCancelled() const { return m_isEditCancelled != 0; }
    bool isSelectAllPending() const { return m_isSelectAllPending != 0; }
    int32_t hoverParagraph() const { return m_hoverParagraph; }
    void setHoverParagraph(int32_t index) { m_hoverParagraph = index; }
    int32_t selectedParagraph() const { return m_selectedParagraph; }
    bool isParagraphHoverable() const { return m_isParagraphHoverable != 0; }
    bool isParagraphSelectable() const { return m_isParagraphSelectable != 0; }
    bool isReadOnly() const { return m_isReadOnly != 0; }
    void setParagraphHoverable(bool on) { m_isParagraphHoverable = on ? 1 : 0; }
    void setParagraphSelectable(bool on) { m_isParagraphSelectable = on ? 1 : 0; }
    void setReadOnly(bool on) { m_isReadOnly = on ? 1 : 0; }
    int32_t undoIndex() const { return m_undoIndex; }
    int32_t undoSnapshotCount() const { return m_undoSnapshots.count(); }
    // The rectangles that repaints and highlights use (view coordinates).
    CViewRect paragraphRect(int32_t index);
    CViewRect highlightRect(int32_t index, double areaWidth);
    // Whether the paragraph's text is the rule text.
    static bool isRuleText(const CString& text);
    static bool isHighSurrogate(int32_t unit);
    static bool isLowSurrogate(int32_t unit);

private:
    struct LineKey
    {
        double key;
        CTextLine* line;
    };
    // The five mark-up switches of the scan.
    struct Markup
    {
        bool bold = false;
        bool italic = false;
        bool color1 = false;
        bool color2 = false;
        bool superscript = false;
    };

    // Layout (CTextWrapper.cpp).
    void layoutParagraph(int32_t index);
    void runPositionPass();
    void queueParagraph(int32_t index, bool unique);
    void renumberLines(int32_t first);
    CString displayText(int32_t index) const;
    double alignedX(double width) const;
    // A tag at k ("[" ... "]") of the display text: its kind, and for a
    // picture the image, rule flag and slot name; false when it is text.
    bool readTag(const CString& text, int32_t k, int32_t& end, Markup& markup, bool& lineBreak, const CImage*& picture,
                 bool& isRule, CString& slotName) const;

    // Editing helpers (CTextWrapperEditing.cpp, CTextWrapperClipboard.cpp).
    // The text from index i1 of paragraph p1 to index i2 of p2, as the
    // clipboard takes it: within one paragraph as stored; across several,
    // paragraphs joined by CR LF and a line feed inside one written "[BR]".
    CString clipboardText(int32_t p1, int32_t i1, int32_t p2, int32_t i2) const;
    // The character a typed or pasted one enters as: itself when accepted,
    // '-' for a minus sign in a field that takes numbers, -1 when refused.
    int32_t enteredCode(int32_t code) const;
    CTextParagraph* paragraphAt(int32_t index) const;
    int32_t paragraphLength(int32_t index) const;
    void normalise(int32_t& paragraph, int32_t& index);
    int32_t caretParagraph();
    void repaint(const CViewRect& rect);
    void repaintCaret();
    void repaintSelection();
    void repaintParagraph(int32_t index);
    void setSelectionToCaret();
    void extendOrCollapse(bool isShift);
    int32_t wordTarget(bool leftward);
    void moveVertically(int32_t lines, bool up);
    void restoreSnapshot(int32_t index);
    void undo();
    void redo();
    void markEdited() { m_isChangedSinceSnapshot = 1; }
    int32_t cutLength(const CString& text, int32_t length) const;
    void keepSurrogatePair(int32_t paragraph, int32_t& index, bool forward) const;

    double m_insetLeft = 0.0;
    double m_insetRight = 0.0;
    double m_insetTop = 0.0;
    double m_insetBottom = 0.0;
    // Sorted by key; the position pass adds keys in increasing order.
    CArray<LineKey> m_lineMap;
    int32_t m_maxParagraphLength = 0;
    CTextView* m_ownerView = nullptr;
    int32_t m_activeParagraph = -1;
    CString m_activeParagraphPrefix;
    double m_viewHeight = 0.0;
    CTextParagraph m_emptyParagraph;
    const CFont* m_fonts[5] = {};
    uint8_t m_positionsDirty = 0;
    uint8_t m_allowNoParagraphs = 0;
    uint8_t m_isPassword = 0;
    uint8_t m_isTextWrapped = 0;
    double m_lineHeightModifier = 0.0;
    double m_ascent = 0.0;
    double m_descent = 0.0;
    double m_capHeight = 0.0;
    uint8_t m_allParagraphsDirty = 0;
    double m_paragraphSpacing = 0.0;
    CPtrArray<CTextParagraph> m_paragraphs;
    int32_t m_textAlignment = kAlignCenter;
    int32_t m_isTopAligned = 1;
    double m_contentHeight = 0.0;
    double m_contentWidth = 0.0;
    CArray<int32_t> m_dirtyParagraphs;
    double m_viewWidth = 0.0;

    // Editing state.
    CTextPosition m_caret;
    uint8_t m_isCaretVisible = 0;
    uint8_t m_isCaretBlinkHeld = 0;
    CPtrArray<CTextUndoSnapshot> m_undoSnapshots;
    int32_t m_undoIndex = -1;
    // The text changed since the last snapshot was taken or restored: the
    // first Undo saves it, so that Redo can bring it back.
    uint8_t m_isChangedSinceSnapshot = 0;
    int32_t m_hoverParagraph = -1;
    uint8_t m_isEditCancelled = 0;
    CArray<uint8_t> m_acceptTable;
    // The table takes the digits and '-' but no letter: the field takes
    // numbers, and a minus sign (U+2212) counts as '-' in it.
    uint8_t m_isNumberField = 0;
    uint8_t m_isSelectAllPending = 0;
    uint8_t m_isParagraphHoverable = 0;
    uint8_t m_isParagraphSelectable = 0;
    uint8_t m_isReadOnly = 0;
    CViewRect m_selectionRects[3];
    int32_t m_selectedParagraph = -1;
    CTextPosition m_selectionAnchor;
    CTextPosition m_selectionEnd;
};

} // namespace zyn
