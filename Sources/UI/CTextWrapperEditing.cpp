// The editing half of the text engine: caret, selection, hover and selected
// paragraphs, and the keys.
#include "UI/CTextWrapper.h"

#include "UI/CKeyCode.h"
#include "UI/CTextView.h"

#include <algorithm>
#include <cmath>

namespace zyn {

namespace {

// The tolerance is so small that two coordinates of 2 or more pass only when they are exactly
// equal.
constexpr double kPositionEpsilon = 2.220446049250313e-16;

// The test leaves preferredX out, so two places that differ only in the column remembered for
// vertical moves count as the same.
bool samePlace(const CTextPosition& a, const CTextPosition& b)
{
    return a.index == b.index && std::fabs(a.y - b.y) <= kPositionEpsilon && std::fabs(a.x - b.x) <= kPositionEpsilon;
}

// A text of the one character code.
CString characterText(int32_t code)
{
    CString text;
    text.resize(1, false);
    if (code > 255) {
        text.widen();
        text.wchars()[0] = char16_t(code);
    } else {
        text.chars()[0] = char(uint8_t(code));
    }
    return text;
}

} // namespace

// --- helpers --------------------------------------------------------------

CTextParagraph* CTextWrapper::paragraphAt(int32_t index) const
{
    // The null for an index out of range matters, because caretParagraph() hands out -1 when the
    // caret is on no usable line and the editing methods pass that straight in.
    return index >= 0 && index < m_paragraphs.count() ? m_paragraphs[index] : nullptr;
}

int32_t CTextWrapper::paragraphLength(int32_t index) const
{
    const CTextParagraph* paragraph = paragraphAt(index);
    return paragraph ? paragraph->text.length() : 0;
}

// Carries an index that runs off its paragraph into the neighbours, counting each paragraph break
// as one position. With paragraphs of 3 and 5 characters, (0, 4) becomes (1, 0) because 4 - (3 +
// 1) = 0, and (1, -1) becomes (0, 3) because -1 + (3 + 1) = 3. Past either end of the text it
// stops at the first or last position. Cursor moves and deletions rely on this to cross
// paragraphs.
void CTextWrapper::normalise(int32_t& paragraph, int32_t& index)
{
    updateLayout();
    const int32_t last = m_paragraphs.count() - 1;
    // With no paragraphs last is -1, and std::clamp needs an upper bound that is not below the
    // lower one, hence the max.
    paragraph = std::clamp(paragraph, 0, std::max(last, 0));
    while (index < 0) {
        if (paragraph <= 0) {
            paragraph = 0;
            index = 0;
            return;
        }
        --paragraph;
        index += paragraphLength(paragraph) + 1;
    }
    while (index > paragraphLength(paragraph)) {
        if (paragraph >= last) {
            index = paragraphLength(paragraph);
            return;
        }
        index -= paragraphLength(paragraph) + 1;
        ++paragraph;
    }
}

// A position stores an index and a y but no paragraph, so the paragraph is recovered from the line
// at the caret's y. A caret whose y is stale therefore gives the wrong paragraph or -1.
int32_t CTextWrapper::caretParagraph()
{
    const CTextLine* line = findLineAtY(m_caret.y, false);
    return line ? line->paragraphIndex : -1;
}

void CTextWrapper::repaint(const CViewRect& rect)
{
    if (!m_ownerView)
        return;
    m_ownerView->updateHighlightRects();
    m_ownerView->invalidateRect(rect);
}

CViewRect CTextWrapper::caretRect()
{
    const CTextLine* line = findLineAtY(m_caret.y, true);
    if (!line)
        return CViewRect{};
    return CViewRect{m_caret.x, line->y, 2.0, line->height};
}

void CTextWrapper::repaintCaret()
{
    if (m_ownerView && findLineAtY(m_caret.y, true))
        repaint(caretRect());
}

// Paints whatever m_selectionRects holds now. Code that changes the selection calls it before the
// rectangles are recomputed, to clear the old highlight, and again afterwards, to draw the new
// one.
void CTextWrapper::repaintSelection()
{
    for (const CViewRect& rect : m_selectionRects)
        repaint(rect);
}

// The area reaches 4 units past both sides and one below: a view 400 wide gives a span from -4 to
// 404.
CViewRect CTextWrapper::paragraphRect(int32_t index)
{
    const CTextParagraph& paragraph = getParagraph(index);
    return CViewRect{-4.0, paragraph.y, m_viewWidth + 8.0, paragraph.height + 1.0};
}

CViewRect CTextWrapper::highlightRect(int32_t index, double areaWidth)
{
    const CTextParagraph& paragraph = getParagraph(index);
    return CViewRect{0.0, paragraph.y, areaWidth, paragraph.height};
}

void CTextWrapper::repaintParagraph(int32_t index)
{
    if (m_ownerView)
        repaint(paragraphRect(index));
}

// Does no painting, so the old rectangles are lost here; callers repaint them first.
void CTextWrapper::setSelectionToCaret()
{
    m_selectionAnchor = m_caret;
    m_selectionEnd = m_caret;
    updateSelectionRects();
}

void CTextWrapper::collapseSelection(bool repaintFirst)
{
    if (repaintFirst)
        repaintSelection();
    setSelectionToCaret();
    repaintSelection();
}

// Expects m_caret to have moved already. With shift the anchor stays and only the end follows the
// caret; without it both ends drop onto the caret.
void CTextWrapper::extendOrCollapse(bool isShift)
{
    if (!isShift) {
        collapseSelection(true);
        return;
    }
    repaintSelection();
    m_selectionEnd = m_caret;
    updateSelectionRects();
    repaintSelection();
}

// Compares whole places rather than indices, since index 3 in one paragraph and index 3 in another
// are different positions.
bool CTextWrapper::isSelectionEmpty() const
{
    return samePlace(m_selectionAnchor, m_selectionEnd);
}

// Moves an index that falls between the two halves of a surrogate pair out of it. For a pair at 4
// and 5, index 5 becomes 6 going forward and 4 going backward. An index at either end of the text
// cannot split a pair and is left alone.
void CTextWrapper::keepSurrogatePair(int32_t paragraph, int32_t& index, bool forward) const
{
    const CTextParagraph* p = paragraphAt(paragraph);
    if (!p || index <= 0 || index >= p->text.length())
        return;
    if (isHighSurrogate(p->text.at(index - 1)) && isLowSurrogate(p->text.at(index)))
        index += forward ? 1 : -1;
}

// --- lines and positions -------------------------------------------------

CTextLine* CTextWrapper::findLineAtY(double y, bool includeRules)
{
    updateLayout();
    // A lone line answers for every y, even -1, and is returned without the rule test below.
    if (m_lineMap.count() == 1)
        return m_lineMap[0].line;
    // Written as a negated comparison so that a NaN is refused as well. The y of -1 that the
    // position setters store for "no line" also ends here.
    if (!(y >= 0.0))
        return nullptr;
    // The lines' own tops rise with the keys; a rounded or centred top can
    // differ from its key, so the candidates are checked by their spans.
    int32_t low = 0, high = m_lineMap.count() - 1, last = -1;
    // Binary search for the last entry whose line starts at or above y.
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        if (m_lineMap[mid].line->y <= y) {
            last = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    CTextLine* found = nullptr;
    // Looks at that entry and at most two before it. If no span holds y, as in a gap between
    // lines, the result is null.
    for (int32_t i = last; i >= 0 && i >= last - 2; --i) {
        CTextLine* line = m_lineMap[i].line;
        if (y >= line->y && y < line->y + line->height) {
            found = line;
            break;
        }
    }
    // Lines of rule paragraphs are hidden from callers that need a place for text, while painting
    // asks for them with includeRules.
    if (found && !includeRules && isRuleText(m_paragraphs[found->paragraphIndex]->text))
        return nullptr;
    return found;
}

// Turns an x on a line into the nearest gap between runs. With two runs 10 wide starting at 0, x =
// 4 lands before the first, x = 7 lands between them at 10, and x = 17 passes the last one's
// middle at 15 and lands after it at 20.
void CTextWrapper::setPositionOnLine(double x, const CTextLine* line, CTextPosition& pos, bool repaint,
                                     bool setPreferredX)
{
    // The old caret strip has to be invalidated before pos changes, because its area is worked out
    // from pos.
    if (repaint && m_ownerView)
        if (const CTextLine* old = findLineAtY(pos.y, true))
            this->repaint(CViewRect{pos.x, old->y, 2.0, old->height});
    // Without a line only y is set to the "no line" mark; index and x keep their former values.
    if (!line) {
        pos.y = -1.0;
    } else {
        pos.y = line->y;
        double left = line->x;
        int32_t stopBefore = -1;
        const int32_t count = line->runs.count();
        for (int32_t r = 0; r < count; ++r) {
            const CTextRun& run = line->runs[r];
            if (x < left + run.advance * 0.5) {
                stopBefore = r;
                break;
            }
            left += run.advance;
            // The point is in the right half of this run, so the caret goes before the next one;
            // -1 means there is no next run and the caret goes after the last.
            if (x < left) {
                stopBefore = r + 1 < count ? r + 1 : -1;
                break;
            }
            // The justification gap belongs after the space, so an x inside the gap resolves to
            // the start of the following run.
            if (run.isSpace)
                left += line->justifyGap;
        }
        if (stopBefore >= 0)
            pos.index = line->runs[stopBefore].charIndex;
        else if (count > 0)
            pos.index = line->runs[count - 1].charIndex + 1;
        else
            pos.index = line->firstChar;
        pos.x = std::max(0.0, left);
    }
    if (setPreferredX)
        pos.preferredX = pos.x;
    if (repaint && m_ownerView)
        if (const CTextLine* now = findLineAtY(pos.y, true))
            this->repaint(CViewRect{pos.x, now->y, 2.0, now->height});
}

// Finds the x and y for an index by walking the paragraph's lines and runs. When the index falls
// inside a run, snapBackward picks the run that covers it and otherwise the next run wins: with
// runs starting at 0 and 2, index 1 becomes 0 backward and 2 forward. The paragraph itself is not
// stored in pos; it can only be found again through y.
void CTextWrapper::setPositionByIndex(int32_t paragraph, int32_t index, CTextPosition& pos, bool repaint,
                                      bool setPreferredX, bool snapBackward)
{
    if (repaint && m_ownerView)
        if (const CTextLine* old = findLineAtY(pos.y, true))
            this->repaint(CViewRect{pos.x, old->y, 2.0, old->height});
    normalise(paragraph, index);
    double x = 0.0;
    double y = -1.0;
    const CTextParagraph* p = paragraphAt(paragraph);
    if (p && !p->lines.isEmpty()) {
        bool matched = false;
        const int32_t lineCount = p->lines.count();
        for (int32_t li = 0; li < lineCount && !matched; ++li) {
            const CTextLine* line = p->lines[li];
            // An index lying between the end of one line and the first character of the next stays
            // on the earlier line, whose y and end x are already recorded.
            if (index < line->firstChar)
                break;
            y = line->y;
            // True on the line that contains the index, meaning the next line starts beyond it or
            // there is none. Without it a backward search would stop at the last run of an earlier
            // line.
            const bool holds = li + 1 >= lineCount || p->lines[li + 1]->firstChar > index;
            double rx = line->x;
            const int32_t count = line->runs.count();
            for (int32_t r = 0; r < count; ++r) {
                const CTextRun& run = line->runs[r];
                const bool match = snapBackward ? holds && (r + 1 == count || line->runs[r + 1].charIndex > index)
                                                : run.charIndex >= index;
                if (match) {
                    index = run.charIndex;
                    x = rx;
                    matched = true;
                    break;
                }
                rx += run.advance;
                if (run.isSpace)
                    rx += line->justifyGap;
            }
            // No run matched so far, so x is left at this line's end; for an index at the end of
            // the text that is the final answer.
            if (!matched)
                x = rx;
        }
    }
    keepSurrogatePair(paragraph, index, !snapBackward);
    pos.index = index;
    pos.x = x;
    pos.y = y;
    if (setPreferredX)
        pos.preferredX = x;
    if (repaint && m_ownerView)
        if (const CTextLine* now = findLineAtY(pos.y, true))
            this->repaint(CViewRect{pos.x, now->y, 2.0, now->height});
}

// Describes the selection with three rectangles: the first line from its start, the full-width
// block between, and the last line up to its end.
void CTextWrapper::updateSelectionRects()
{
    // Cleared up front so that the early returns leave no highlight behind.
    for (CViewRect& rect : m_selectionRects)
        rect = CViewRect{};
    if (m_isReadOnly || isSelectionEmpty())
        return;
    const CTextLine* anchorLine = findLineAtY(m_selectionAnchor.y, false);
    const CTextLine* endLine = findLineAtY(m_selectionEnd.y, false);
    if (!anchorLine || !endLine)
        return;
    // The anchor may come after the end when the selection was made backwards, so the two are put
    // in text order by paragraph and then by index.
    const bool endFirst =
        endLine->paragraphIndex < anchorLine->paragraphIndex ||
        (endLine->paragraphIndex == anchorLine->paragraphIndex && m_selectionEnd.index < m_selectionAnchor.index);
    const CTextLine* a = endFirst ? endLine : anchorLine;
    const CTextLine* b = endFirst ? anchorLine : endLine;
    const double xa = endFirst ? m_selectionEnd.x : m_selectionAnchor.x;
    const double xb = endFirst ? m_selectionAnchor.x : m_selectionEnd.x;
    // On one line a single rectangle is enough, one unit wider than the distance: from 30 to 80 it
    // is 51 wide.
    if (a == b) {
        m_selectionRects[0] = CViewRect{xa, a->y, xb - xa + 1.0, a->height};
        return;
    }
    m_selectionRects[0] = CViewRect{xa, a->y, m_viewWidth - xa, a->height};
    m_selectionRects[2] = CViewRect{0.0, b->y, xb + 1.0, b->height};
    // A first line at 0 with height 20 and a last line at 60 leave a block of 40. Directly
    // adjacent lines give 0, and overlapping ones a negative height, for which no block is set.
    const double middle = b->y - (a->y + a->height);
    if (middle >= 0.0)
        m_selectionRects[1] = CViewRect{0.0, a->y + a->height, m_viewWidth, middle};
}

void CTextWrapper::selectAll(bool moveCaret)
{
    if (moveCaret) {
        CTextPosition place;
        // An x of 9999 is past the runs of any line narrower than that, so the caret goes to the
        // end of the line at y 0, not to the end of the text.
        if (const CTextLine* line = findLineAtY(0.0, false))
            setPositionOnLine(9999.0, line, place, false, false);
        place.preferredX = place.x;
        if (!samePlace(place, m_caret)) {
            repaintCaret();
            m_caret = place;
            repaintCaret();
            collapseSelection(true);
        }
    }
    repaintSelection();
    setPositionByIndex(0, 0, m_selectionAnchor, false, false, false);
    const int32_t last = std::max(m_paragraphs.count() - 1, 0);
    setPositionByIndex(last, paragraphLength(last), m_selectionEnd, false, false, false);
    updateSelectionRects();
    repaintSelection();
}

// --- keys -------------------------------------------------------------------

bool CTextWrapper::isAccepted(int32_t code) const
{
    // An empty table means that no filter is set and every code passes; with a filter, codes
    // beyond the table are refused.
    if (m_acceptTable.isEmpty())
        return true;
    return code >= 0 && code < m_acceptTable.count() && m_acceptTable[code] == 1;
}

// Gives the code to insert, or -1 when the key must be dropped.
int32_t CTextWrapper::enteredCode(int32_t code) const
{
    if (isAccepted(code))
        return code;
    // Documents and web pages write a negative number with the minus sign;
    // dropping it would enter the number's opposite.
    if (code == kMinusSign && m_isNumberField)
        return '-';
    return -1;
}

void CTextWrapper::setAcceptChars(const CString& text)
{
    m_acceptTable.clear();
    m_isNumberField = 0;
    if (text.isEmpty())
        return;
    int32_t largest = 0;
    for (int32_t i = 0; i < text.length(); ++i)
        largest = std::max<int32_t>(largest, text.at(i));
    // Sized by the largest code so that every character of the text has an entry: for
    // "0123456789-" the largest is '9', code 57, and the table gets 58 entries.
    m_acceptTable.setCount(largest + 1);
    for (uint8_t& entry : m_acceptTable)
        entry = 0;
    for (int32_t i = 0; i < text.length(); ++i)
        m_acceptTable[text.at(i)] = 1;
    // A number field accepts the hyphen and all ten digits but no letter from A to Z in either
    // case. "0123456789-." qualifies, "0123456789-e" does not.
    bool takesNumbers = isAccepted('-');
    for (int32_t code = '0'; code <= '9'; ++code)
        takesNumbers = takesNumbers && isAccepted(code);
    for (int32_t code = 'A'; code <= 'Z'; ++code)
        takesNumbers = takesNumbers && !isAccepted(code) && !isAccepted(code + ('a' - 'A'));
    m_isNumberField = takesNumbers ? 1 : 0;
}

// The result counts from the caret's paragraph and may be negative or past its end; callers pass
// it on to code that normalises it. In "ab cd" going left from 5 gives 3, the start of "cd", and
// going right from 0 gives 2, just before the space.
int32_t CTextWrapper::wordTarget(bool leftward)
{
    const int32_t caretP = caretParagraph();
    if (caretP < 0)
        return m_caret.index;
    const int32_t c = m_caret.index;
    // Each probe moves one position; at the text's ends normalising stops
    // and the position test ends the scan.
    for (int32_t step = leftward ? 2 : 1;; ++step) {
        const int32_t q = leftward ? c - step : c + step;
        int32_t p = caretP, i = q;
        normalise(p, i);
        const CTextParagraph* paragraph = paragraphAt(p);
        const int32_t length = paragraph ? paragraph->text.length() : 0;
        const int32_t ch = paragraph ? paragraph->text.at(i) : 0;
        if (leftward) {
            // Also reached at the very start of the text, where q may still be negative, for
            // example -2 from index 0; normalising later brings it to 0.
            if (i == 0)
                return q;
            if (ch == ' ')
                return q + 1;
        } else {
            if (i >= length - 1)
                return q + 1;
            if (ch == ' ')
                return q;
        }
    }
}

void CTextWrapper::moveVertically(int32_t lines, bool up)
{
    CTextLine* line = findLineAtY(m_caret.y, false);
    if (!line)
        return;
    CTextLine* neighbour = up ? line->prev : line->next;
    // On the top line, up goes to the line's start, and on the bottom line, down goes to its end.
    // This also resets the preferred column.
    if (!neighbour) {
        setPositionOnLine(up ? 0.0 : m_viewWidth, line, m_caret, true, true);
        return;
    }
    CTextLine* target = line;
    // Stops early at the edge of the text, so a page move of 10 with 3 lines left lands on the
    // last of them.
    for (int32_t n = 0; n < lines; ++n) {
        CTextLine* step = up ? target->prev : target->next;
        if (!step)
            break;
        target = step;
    }
    // Aims at the remembered column without changing it. From 120 through a line only 50 wide the
    // caret shows at 50, then returns to 120 on the next long line.
    setPositionOnLine(m_caret.preferredX, target, m_caret, true, false);
}

// Codes below 0x7F00 are characters and pass the accept filter; the rest are commands and skip it.
// Characters and commands alike need a line under the caret that is not a rule.
void CTextWrapper::handleKey(int32_t keyCode, bool isCtrl, bool isShift, bool& isEscape)
{
    m_isCaretVisible = 1;
    m_isCaretBlinkHeld = 1;
    isEscape = false;
    if (m_isReadOnly)
        return;
    // A negative code is no key (a keyboard button that found no target
    // sends one); it must not index the accept table.
    if (keyCode < 0)
        return;
    if (keyCode < 0x7F00) {
        keyCode = enteredCode(keyCode);
        if (keyCode < 0)
            return;
    }
    const CTextLine* line = findLineAtY(m_caret.y, false);
    if (!line)
        return;
    if (keyCode == CKeyCode::kRedo) {
        redo();
        return;
    }
    if (keyCode == CKeyCode::kUndo) {
        undo();
        return;
    }
    // An empty selection can lag behind the caret, since refreshCaret() moves only the caret. It
    // is brought along here so that a shift move extends from the right place.
    if (isSelectionEmpty()) {
        repaintSelection();
        setSelectionToCaret();
        repaintSelection();
    }
    const int32_t c = m_caret.index;
    const int32_t caretP = line->paragraphIndex;

    if (keyCode < 0x7F00) {
        // Other typed characters take no snapshot, so undo steps back roughly a word at a time.
        if (keyCode == ' ')
            pushUndoSnapshot();
        deleteSelection(false);
        insertChar(keyCode, true);
        collapseSelection(true);
        return;
    }
    switch (keyCode) {
    case CKeyCode::kEscape:
        m_isEditCancelled = 1;
        isEscape = true;
        collapseSelection(true);
        break;
    case CKeyCode::kDelete:
    case CKeyCode::kBackspace: {
        // Taken once here, which is why deleteSelection() is told not to record another.
        pushUndoSnapshot();
        if (!isSelectionEmpty()) {
            deleteSelection(false);
            break;
        }
        const bool forward = keyCode == CKeyCode::kDelete;
        int32_t target = 0;
        if (isCtrl) {
            target = wordTarget(!forward);
        } else {
            // A surrogate pair goes as one character.
            const CTextParagraph* p = paragraphAt(caretP);
            const CString& text = p ? p->text : m_emptyParagraph.text;
            // The target may be -1 or one past the end; deleteRange() normalises it into the
            // neighbouring paragraph, so Backspace at a paragraph's start joins it to the previous
            // one.
            target = forward ? c + 1 : c - 1;
            if (forward && c + 1 < text.length() && isHighSurrogate(text.at(c)) && isLowSurrogate(text.at(c + 1)))
                target = c + 2;
            else if (!forward && c >= 2 && isLowSurrogate(text.at(c - 1)) && isHighSurrogate(text.at(c - 2)))
                target = c - 2;
        }
        int32_t outP = 0, outI = 0;
        deleteRange(caretP, c, caretP, target, outP, outI);
        setPositionByIndex(outP, outI, m_caret, true, true, false);
        collapseSelection(true);
        break;
    }
    case CKeyCode::kTab:
        deleteSelection(true);
        insertText("    ", true);
        collapseSelection(true);
        break;
    case CKeyCode::kEnter:
        deleteSelection(true);
        // Ctrl+Enter puts a line feed inside the paragraph, while plain Enter splits it in two.
        if (isCtrl)
            insertChar(10, true);
        else
            insertParagraphBreak();
        collapseSelection(true);
        break;
    case CKeyCode::kHome:
    case CKeyCode::kEnd: {
        CTextLine* target = findLineAtY(m_caret.y, false);
        if (isCtrl)
            while (target && (keyCode == CKeyCode::kHome ? target->prev : target->next))
                target = keyCode == CKeyCode::kHome ? target->prev : target->next;
        setPositionOnLine(keyCode == CKeyCode::kHome ? 0.0 : m_viewWidth, target, m_caret, true, true);
        extendOrCollapse(isShift);
        break;
    }
    case CKeyCode::kUp:
    case CKeyCode::kPageUp:
        moveVertically(keyCode == CKeyCode::kUp ? 1 : 10, true);
        extendOrCollapse(isShift);
        break;
    case CKeyCode::kDown:
    case CKeyCode::kPageDown:
        moveVertically(keyCode == CKeyCode::kDown ? 1 : 10, false);
        extendOrCollapse(isShift);
        break;
    case CKeyCode::kLeft:
    case CKeyCode::kRight: {
        const bool left = keyCode == CKeyCode::kLeft;
        const int32_t target = isCtrl ? wordTarget(left) : (left ? c - 1 : c + 1);
        setPositionByIndex(caretP, target, m_caret, true, true, left);
        extendOrCollapse(isShift);
        break;
    }
    case CKeyCode::kSelectAll: selectAll(true); break;
    case CKeyCode::kCut:
        copy();
        deleteSelection(true);
        break;
    case CKeyCode::kCopy: copy(); break;
    case CKeyCode::kPaste:
        // The snapshot is taken even with nothing selected, so the state before the paste is
        // recorded either way.
        deleteSelection(true);
        paste();
        if (m_ownerView)
            m_ownerView->invalidate();
        break;
    default: break;
    }
}

// --- editing ------------------------------------------------------------------

void CTextWrapper::insertChar(int32_t code, bool advance)
{
    const int32_t caretP = caretParagraph();
    const CTextParagraph* p = paragraphAt(caretP);
    if (!p)
        return;
    const int32_t length = p->text.length();
    // A limit of 0 or less means unlimited.
    if (m_maxParagraphLength > 0 && length >= m_maxParagraphLength)
        return;
    // The first half of a pair without room for the second would stay alone.
    if (m_maxParagraphLength > 0 && isHighSurrogate(code) && length + 2 > m_maxParagraphLength)
        return;
    const int32_t at = std::clamp(m_caret.index, 0, length);
    CString text = p->text.mid(0, at);
    text.append(characterText(code));
    text.append(p->text.mid(at));
    markEdited();
    // Repainted before and after the change, because the paragraph's area may differ once its text
    // does.
    repaintParagraph(caretP);
    updateParagraphText(caretP, text);
    repaintParagraph(caretP);
    setPositionByIndex(caretP, at + (advance ? 1 : 0), m_caret, true, true, false);
}

void CTextWrapper::insertText(const CString& text, bool advance)
{
    const int32_t caretP = caretParagraph();
    const CTextParagraph* p = paragraphAt(caretP);
    if (!p)
        return;
    const int32_t length = p->text.length();
    // A limit of 10 with 8 characters present leaves room for 2; the large constant stands for no
    // limit.
    const int32_t room = (m_maxParagraphLength > 0 ? m_maxParagraphLength : 999999999) - length;
    if (room <= 0)
        return;
    const int32_t count = text.length() > room ? cutLength(text, room) : text.length();
    const int32_t at = std::clamp(m_caret.index, 0, length);
    CString joined = p->text.mid(0, at);
    joined.append(text.mid(0, count));
    joined.append(p->text.mid(at));
    markEdited();
    repaintParagraph(caretP);
    updateParagraphText(caretP, joined);
    repaintParagraph(caretP);
    setPositionByIndex(caretP, at + (advance ? count : 0), m_caret, true, true, false);
}

void CTextWrapper::insertParagraphBreak()
{
    const int32_t caretP = caretParagraph();
    const CTextParagraph* p = paragraphAt(caretP);
    if (!p)
        return;
    const int32_t c = std::clamp(m_caret.index, 0, p->text.length());
    // Both halves are taken before insertParagraph() changes the list, and p is not used after it.
    // With the caret at 2, "hello" becomes "he" and "llo".
    const CString head = p->text.mid(0, c);
    const CString tail = p->text.mid(c);
    markEdited();
    repaintParagraph(caretP);
    insertParagraph(caretP, CString());
    updateParagraphText(caretP, head);
    updateParagraphText(caretP + 1, tail);
    repaintParagraph(caretP);
    repaintParagraph(caretP + 1);
    setPositionByIndex(caretP + 1, 0, m_caret, true, true, false);
}

// Removes the text between two positions given in either order and reports the earlier one, where
// the caret belongs. Caret and selection are left untouched, so the caller must set them.
void CTextWrapper::deleteRange(int32_t paragraph1, int32_t index1, int32_t paragraph2, int32_t index2,
                               int32_t& outParagraph, int32_t& outIndex)
{
    normalise(paragraph1, index1);
    normalise(paragraph2, index2);
    if (paragraph2 < paragraph1 || (paragraph2 == paragraph1 && index2 < index1)) {
        std::swap(paragraph1, paragraph2);
        std::swap(index1, index2);
    }
    outParagraph = paragraph1;
    outIndex = index1;
    const CTextParagraph* first = paragraphAt(paragraph1);
    const CTextParagraph* last = paragraphAt(paragraph2);
    if (!first || !last)
        return;
    // Built before any paragraph is removed, since it reads from the last one.
    CString joined = first->text.mid(0, index1);
    joined.append(last->text.mid(index2));
    markEdited();
    repaintCaret();
    repaintParagraph(paragraph1);
    // Runs from the last paragraph down so that the indices still to be removed stay valid.
    for (int32_t p = paragraph2; p > paragraph1; --p) {
        repaintParagraph(p);
        removeParagraph(p);
    }
    updateParagraphText(paragraph1, joined);
    repaintParagraph(paragraph1);
}

// Leaves the selection collapsed on the caret even when there was nothing to delete. recordUndo is
// false where the caller handles snapshots itself.
void CTextWrapper::deleteSelection(bool recordUndo)
{
    if (recordUndo)
        pushUndoSnapshot();
    repaintSelection();
    const CTextLine* anchorLine = findLineAtY(m_selectionAnchor.y, false);
    const CTextLine* endLine = findLineAtY(m_selectionEnd.y, false);
    if (anchorLine && endLine && !isSelectionEmpty()) {
        const int32_t anchorP = anchorLine->paragraphIndex;
        const int32_t endP = endLine->paragraphIndex;
        int32_t outP = 0, outI = 0;
        deleteRange(anchorP, m_selectionAnchor.index, endP, m_selectionEnd.index, outP, outI);
        setPositionByIndex(outP, outI, m_caret, true, true, false);
    }
    setSelectionToCaret();
    repaintSelection();
}

// --- focus and pointer ----------------------------------------------------------

void CTextWrapper::onFocus(bool selectAll, bool keepSelectAll)
{
    m_isCaretVisible = 1;
    m_isCaretBlinkHeld = 1;
    m_isEditCancelled = 0;
    repaintCaret();
    if (selectAll && !m_isReadOnly) {
        // While this flag is set, hoverAt() does not extend the selection and placeCaretAt()
        // selects everything again, so a click does not undo the select-all. selectParagraphAt()
        // clears it.
        m_isSelectAllPending = keepSelectAll ? 1 : 0;
        this->selectAll(true);
    }
}

void CTextWrapper::onBlur()
{
    m_isCaretVisible = 0;
    m_isCaretBlinkHeld = 0;
    // Must come before the caret is reset, as the strip to repaint is found from its position.
    repaintCaret();
    m_caret = CTextPosition{};
    collapseSelection(true);
}

void CTextWrapper::onCursorTimer()
{
    // A key or a new focus sets the hold, which uses up one tick and so keeps the caret visible a
    // little longer.
    if (m_isCaretBlinkHeld) {
        m_isCaretBlinkHeld = 0;
        return;
    }
    m_isCaretVisible = m_isCaretVisible ? 0 : 1;
    repaintCaret();
}

// Recomputes the caret's x and y from its index, provided its old y still falls on a text line.
void CTextWrapper::refreshCaret()
{
    const CTextLine* line = findLineAtY(m_caret.y, false);
    if (line)
        setPositionByIndex(line->paragraphIndex, m_caret.index, m_caret, true, true, false);
}

void CTextWrapper::setCaretIndex(int32_t paragraph, int32_t index)
{
    setPositionByIndex(paragraph, index, m_caret, true, true, false);
    collapseSelection(true);
}

void CTextWrapper::hoverAt(double x, double y, bool extendSelection)
{
    const CTextLine* line = findLineAtY(y, false);
    if (x < 0.0 || x > m_viewWidth)
        line = nullptr;
    if (m_isParagraphHoverable) {
        int32_t hovered = -1;
        if (line && !m_paragraphs[line->paragraphIndex]->isDisabled)
            hovered = line->paragraphIndex;
        if (hovered != m_hoverParagraph) {
            repaintParagraph(m_hoverParagraph);
            m_hoverParagraph = hovered;
            repaintParagraph(hovered);
        }
    }
    if (!extendSelection || m_isSelectAllPending)
        return;
    // Looked up again without the width check above, so a drag can go on extending the selection
    // when x is outside the view.
    const CTextLine* under = findLineAtY(y, false);
    if (!under)
        return;
    repaintSelection();
    CTextPosition end;
    setPositionOnLine(x, under, end, false, false);
    end.preferredX = 0.0;
    m_selectionEnd = end;
    updateSelectionRects();
    repaintSelection();
}

bool CTextWrapper::isBlankAt(double, double y)
{
    // Rule lines and disabled paragraphs count as blank along with empty space; x plays no part.
    const CTextLine* line = findLineAtY(y, false);
    return !line || m_paragraphs[line->paragraphIndex]->isDisabled;
}

void CTextWrapper::placeCaretAt(double x, double y, bool selectAll)
{
    if (isBlankAt(x, y))
        return;
    if (!m_isReadOnly) {
        if (selectAll) {
            this->selectAll(true);
        } else {
            setPositionOnLine(x, findLineAtY(y, false), m_caret, true, true);
            collapseSelection(true);
        }
    }
    if (m_isSelectAllPending)
        this->selectAll(true);
}

void CTextWrapper::selectParagraphAt(double x, double y)
{
    if (isBlankAt(x, y))
        return;
    int32_t index = findLineAtY(y, false)->paragraphIndex;
    if (getParagraph(index).isDisabled)
        index = getParagraph(m_selectedParagraph).isDisabled ? -1 : m_selectedParagraph;
    if (m_isParagraphSelectable && index != m_selectedParagraph) {
        repaintParagraph(m_selectedParagraph);
        m_selectedParagraph = index;
        repaintParagraph(index);
    }
    if (m_isSelectAllPending) {
        m_isSelectAllPending = 0;
        selectAll(true);
    }
}

bool CTextWrapper::setSelectedParagraph(int32_t index)
{
    // A disabled paragraph cannot be chosen: the current one is kept, or -1 is used if that is
    // disabled too.
    if (getParagraph(index).isDisabled)
        index = getParagraph(m_selectedParagraph).isDisabled ? -1 : m_selectedParagraph;
    if (!m_isParagraphSelectable || index == m_selectedParagraph)
        return false;
    repaintParagraph(m_selectedParagraph);
    m_selectedParagraph = index;
    repaintParagraph(index);
    return true;
}

} // namespace zyn
