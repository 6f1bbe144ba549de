// The clipboard and the undo history of the text engine.
#include "UI/CTextWrapper.h"

#include "UI/CTextView.h"

#include <algorithm>

namespace zyn {

namespace {

// The text with every line feed written as the mark-up "[BR]" and the other
// way round.
CString lineFeedsAsMarkup(const CString& text)
{
    CString result;
    int32_t start = 0;
    for (int32_t i = 0; i < text.length(); ++i) {
        if (text.at(i) != 10)
            continue;
        result.append(text.mid(start, i - start));
        result.append("[BR]");
        start = i + 1;
    }
    result.append(text.mid(start));
    return result;
}

CString markupAsLineFeeds(const CString& text)
{
    CString result;
    int32_t start = 0;
    for (int32_t i = 0; i + 3 < text.length(); ++i) {
        if (text.at(i) != '[' || text.at(i + 1) != 'B' || text.at(i + 2) != 'R' || text.at(i + 3) != ']')
            continue;
        result.append(text.mid(start, i - start));
        result.append("\n");
        start = i + 4;
        i += 3;
    }
    result.append(text.mid(start));
    return result;
}

// The text as the filter enters it: each character as the one the filter
// gives for it, or left out where it gives -1.
template <class TFilter>
CString enteredCharacters(const CString& text, TFilter enter)
{
    CString result = text;
    int32_t kept = 0;
    for (int32_t i = 0; i < text.length(); ++i) {
        const int32_t unit = enter(text.at(i));
        if (unit < 0)
            continue;
        if (result.isWide())
            result.wchars()[kept] = char16_t(unit);
        else
            result.chars()[kept] = char(uint8_t(unit));
        ++kept;
    }
    result.resize(kept, true);
    return result;
}

} // namespace

void CTextWrapper::copy()
{
    const CTextLine* anchorLine = findLineAtY(m_selectionAnchor.y, false);
    const CTextLine* endLine = findLineAtY(m_selectionEnd.y, false);
    if (!anchorLine || !endLine || isSelectionEmpty())
        return;
    int32_t p1 = anchorLine->paragraphIndex, i1 = m_selectionAnchor.index;
    int32_t p2 = endLine->paragraphIndex, i2 = m_selectionEnd.index;
    normalise(p1, i1);
    normalise(p2, i2);
    if (p2 < p1 || (p2 == p1 && i2 < i1)) {
        std::swap(p1, p2);
        std::swap(i1, i2);
    }
    clipboardText(p1, i1, p2, i2).copyToClipboard();
}

void CTextWrapper::copyAll()
{
    updateLayout();
    if (m_paragraphs.isEmpty() || (m_paragraphs.count() == 1 && m_paragraphs[0]->text.isEmpty()))
        return;
    const int32_t last = m_paragraphs.count() - 1;
    clipboardText(0, 0, last, m_paragraphs[last]->text.length()).copyToClipboard();
}

CString CTextWrapper::clipboardText(int32_t p1, int32_t i1, int32_t p2, int32_t i2) const
{
    // Within one paragraph a line feed is the paragraph's own; "[BR]" only
    // keeps it apart from the breaks that join paragraphs.
    if (p1 == p2) {
        const CString& text = m_paragraphs[p1]->text;
        const int32_t from = std::min(i1, text.length());
        return text.mid(from, std::min(i2, text.length()) - from);
    }
    CString result;
    for (int32_t p = p1; p <= p2; ++p) {
        if (p > p1)
            result.append("\r\n");
        const CString& text = m_paragraphs[p]->text;
        const int32_t from = p == p1 ? std::min(i1, text.length()) : 0;
        const int32_t to = p == p2 ? std::min(i2, text.length()) : text.length();
        result.append(lineFeedsAsMarkup(text.mid(from, to - from)));
    }
    return result;
}

void CTextWrapper::clearText()
{
    repaintSelection();
    removeAllParagraphs();
    addParagraph(CString());
    setCaretIndex(0, 0);
}

void CTextWrapper::paste()
{
    CString text;
    text.pasteFromClipboard();
    // One paste brings in a bounded amount: a clipboard of megabytes would
    // otherwise be copied into every undo step after it.
    if (text.length() > kMaxPasteLength)
        text = text.mid(0, cutLength(text, kMaxPasteLength));
    if (!m_acceptTable.isEmpty())
        text = enteredCharacters(text, [this](uint16_t unit) { return enteredCode(unit); });
    CPtrArray<CString> pieces;
    text.split(pieces, u'\n', true);
    for (int32_t i = 0; i < pieces.count(); ++i) {
        const CString piece =
            markupAsLineFeeds(enteredCharacters(*pieces[i], [](uint16_t unit) { return unit != 13 ? unit : -1; }));
        insertText(piece, true);
        if (i + 1 < pieces.count())
            insertParagraphBreak();
    }
    collapseSelection(true);
}

// --- undo history -------------------------------------------------------------

void CTextWrapper::pushUndoSnapshot()
{
    auto* snapshot = new CTextUndoSnapshot();
    snapshot->caret = m_caret;
    if (const CTextLine* line = findLineAtY(m_caret.y, false)) {
        snapshot->lineNumber = 0;
        for (const CTextLine* before = line->prev; before; before = before->prev)
            ++snapshot->lineNumber;
    }
    for (const CTextParagraph* paragraph : m_paragraphs)
        snapshot->texts.add(new CString(paragraph->text));
    ++m_undoIndex;
    while (m_undoSnapshots.count() > m_undoIndex)
        m_undoSnapshots.removeAt(m_undoSnapshots.count() - 1);
    m_undoSnapshots.add(snapshot);
    while (m_undoSnapshots.count() > kMaxUndoSnapshots) {
        m_undoSnapshots.removeAt(0);
        --m_undoIndex;
    }
    m_isChangedSinceSnapshot = 0;
}

void CTextWrapper::restoreSnapshot(int32_t index)
{
    const CTextUndoSnapshot& snapshot = *m_undoSnapshots[index];
    removeAllParagraphs();
    for (const CString* text : snapshot.texts)
        addParagraph(*text);
    updateLayout();
    m_caret.index = snapshot.caret.index;
    m_caret.x = snapshot.caret.x;
    m_caret.preferredX = snapshot.caret.preferredX;
    const CTextLine* line = firstLine();
    for (int32_t n = 0; n < snapshot.lineNumber && line; ++n)
        line = line->next;
    m_caret.y = line ? line->y : -1.0;
    setSelectionToCaret();
    repaintSelection();
    if (m_ownerView)
        m_ownerView->invalidate();
    m_isChangedSinceSnapshot = 0;
}

void CTextWrapper::undo()
{
    if (m_undoIndex < 0)
        return;
    if (m_isChangedSinceSnapshot) {
        // The text as it stands is in no snapshot yet: keep it, so that Redo
        // brings it back. Steps undone before this edit are gone.
        const int32_t index = m_undoIndex;
        pushUndoSnapshot();
        m_undoIndex = std::min(index, m_undoSnapshots.count() - 2);
    }
    restoreSnapshot(m_undoIndex);
    --m_undoIndex;
}

void CTextWrapper::redo()
{
    if (m_isChangedSinceSnapshot || m_undoIndex + 2 >= m_undoSnapshots.count())
        return;
    restoreSnapshot(m_undoIndex + 2);
    ++m_undoIndex;
}

} // namespace zyn
