// Where a text view's paragraphs come from: its title, a dynamic list, a
// value list or its own content children.
#include "UI/CTextView.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/LibraryStartup.h"
#include "Other/CImage.h"
#include "UI/CDynList.h"
#include "UI/CTextWrapper.h"
#include "UI/CUIClock.h"
#include "UI/CValueGraph.h"
#include "UI/CValueList.h"
#include "UI/CViewArea.h"
#include "UI/CViewColorSet.h"
#include "UI/Resources/CImageSetObject.h"

namespace zyn {

// Fills the wrapper from the first source that applies: a non-empty title, which leaves the
// paragraphs alone here, then a dynamic list, then a value list, and last the content children.
// Size limit, selection and centring follow once the paragraphs stand.
CError* CTextView::initChilds()
{
    if (CError* error = CView::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    if (!isColorShared())
        if (CViewColorSet* colors = colorSet()) {
            colors->setColorName(3, getAttrString("text-color"));
            colors->setColorName(4, getAttrString("text-color1"));
            colors->setColorName(5, getAttrString("text-color2"));
        }
    if (!m_wrapper)
        return nullptr;
    if (getAttrString("title").isEmpty()) {
        m_wrapper->removeAllParagraphs();
        m_dynList.init(this, CString(), CString(), nullptr, CString("text-source"));
        if (m_dynList.get()) {
            // Both values must be set before the first rebuild, which uses them to find the
            // sub-list to show.
            m_dynListParentId = getAttrInt("dynamic-list-parent-id");
            m_dynListParentItem = getAttrInt("dynamic-list-parent-item");
            // The two kinds of list report their changes under the same event name, so one rebuild
            // serves both.
            m_dynList.connectEvent("dynamic-list-updated", "text-source-update");
            const CImage* arrow = findImageSetImage("is.button", "DynListArrow", false);
            m_arrowImage = arrow && arrow->layerCount() > 0 ? arrow->layer(0) : nullptr;
            if (CError* error = rebuildFromTextSource())
                return CError::add(error, ZYN_HERE, getFullName());
        } else {
            m_valueList.init(this, CString(), CString(), nullptr, CString("text-source"));
            m_valueList.isReportNotFound = getAttrBool("is-text-source-forced");
            m_valueList.connectEvent("values-changed", "text-source-update");
            if (m_valueList.get()) {
                if (CError* error = rebuildFromTextSource())
                    return CError::add(error, ZYN_HERE, getFullName());
            } else {
                CPtrArray<CString> texts;
                collectTextContent(texts);
                for (const CString* text : texts)
                    m_wrapper->addParagraph(*text);
                if (CError* error = updateContentSize())
                    return CError::add(error, ZYN_HERE, getFullName());
            }
        }
    }
    const int32_t items = getAttrInt("max-item-count");
    // Zero or less sets no limit here, and "max-text-height" keeps the value it had.
    if (items > 0) {
        // The height of that many one-line paragraphs, in unscaled pixels
        // like every size given as an attribute.
        const double lines = items * (m_wrapper->ascent() + m_wrapper->descent() + m_wrapper->lineHeightModifier());
        // Spacing lies between paragraphs, hence one gap fewer than items. With 3 items, lines of
        // 16, a spacing of 2 and a scale of 2, this gives (48 + 4) / 2 = 26.
        const double height = (lines + (items - 1) * m_wrapper->paragraphSpacing()) / uiScale();
        if (CError* error = setAttrReal("max-text-height", height, true))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    m_wrapper->setSelectedParagraph(getAttrInt("selected-paragraph"));
    // The same deadline that scrollToSelection() moves, here set 1.0 ahead of the clock for the
    // view's start.
    m_centerDeadline = CUIClock::now() + 1.0;
    if (CViewArea* a = area())
        if (CValueGraph* graph = a->graph())
            graph->addAreaToUpdate(a);
    return nullptr;
}

// Searches from the end, so the last separator decides: "a|b|c" with "|" becomes "a|b". A text
// without the separator, or shorter than it, comes back whole, as it does when no separator is
// set.
CString CTextView::cutAtSeparator(const CString& text) const
{
    const int32_t n = m_separatorChar.length();
    if (n == 0)
        return text;
    for (int32_t start = text.length() - n; start >= 0; --start) {
        bool found = true;
        for (int32_t i = 0; i < n && found; ++i)
            found = text.at(start + i) == m_separatorChar.at(i);
        if (found)
            return text.mid(0, start);
    }
    return text;
}

// Replaces the paragraphs by the current items. m_itemTexts keeps the uncut texts in the same
// order, so that an index means the same in the list, in m_itemTexts and among the paragraphs;
// deliverPick relies on this.
CError* CTextView::rebuildFromTextSource()
{
    if (!m_wrapper)
        return nullptr;
    m_isNoItemsTitleShown = false;
    m_wrapper->removeAllParagraphs();
    if (m_dynList.get()) {
        CDynList* list = m_dynList.getChecked();
        m_listId = list->getSubListId(m_dynListParentId, m_dynListParentItem);
        list->fetchItems(m_listId, m_itemTexts, 0);
        for (int32_t j = 0; j < m_itemTexts.count(); ++j) {
            CString text = cutAtSeparator(*m_itemTexts[j]);
            if (list->isItemDisabled(m_listId, j))
                text = stripNotAvailableMarker(text, false);
            m_wrapper->addParagraph(text);
        }
        // Set after the loop, when the paragraph it refers to has been added.
        m_wrapper->setActiveParagraph(list->getActiveIndex(m_listId));
    } else if (CValueList* list = m_valueList.get()) {
        const CPtrArray<CString>& values = list->values();
        // A negative index shows all the values. An index past the end still gives one empty
        // paragraph, so the view then counts as having an item and does not show its
        // "no-items-title".
        const int32_t single = getAttrInt("text-source-single-value");
        if (single < 0) {
            m_itemTexts.assign(values);
            for (const CString* value : values)
                m_wrapper->addParagraph(cutAtSeparator(*value));
        } else {
            // The one value shown is the one item, so that a pick reads the
            // text of the paragraph it shows.
            const CString value = single < values.count() ? *values[single] : CString();
            m_itemTexts.clear();
            m_itemTexts.add(new CString(value));
            m_wrapper->addParagraph(cutAtSeparator(value));
        }
    } else {
        m_itemTexts.clear();
    }
    // Laying out an empty wrapper adds an empty paragraph unless the wrapper may hold none. The
    // count tested below is therefore zero just for a wrapper that has that permission.
    m_wrapper->updateLayout();
    if (m_wrapper->paragraphCount() > 0) {
        if (CError* error = setAttrInt("is-disabled", 0, true))
            return CError::add(error, ZYN_HERE, getFullName());
    } else {
        if (CError* error = setAttrInt("is-disabled", 1, true))
            return CError::add(error, ZYN_HERE, getFullName());
        m_wrapper->addParagraph(getAttrString("no-items-title"));
        // Marks that the paragraph on show is a notice and not an item of the source; the next
        // rebuild takes the mark back first.
        m_isNoItemsTitleShown = true;
    }
    if (CError* error = updateContentSize())
        return CError::add(error, ZYN_HERE, getFullName());
    // Comes after the size update, as the rectangles depend on where the paragraphs lie.
    updateHighlightRects();
    invalidate();
    return nullptr;
}

// Does not scroll by itself. It moves the deadline to the given time from now and asks for an area
// update; a later call replaces the earlier deadline, even by a nearer one.
void CTextView::scrollToSelection(double seconds)
{
    m_centerDeadline = CUIClock::now() + seconds;
    requestAreaUpdate();
}

CError* CTextView::onTextSourceUpdate(CAttrMap&)
{
    if (CError* error = rebuildFromTextSource())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CTextView::detach()
{
    // Leaves the group while the view is still attached, before the base class takes it out of the
    // tree.
    leaveTabGroup();
    CView::detach();
}

} // namespace zyn
