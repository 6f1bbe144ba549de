// The layout half of the text engine: paragraphs, mark-up, lines and the
// line map.
#include "UI/CTextWrapper.h"

#include "Core/CError.h"
#include "Core/LibraryStartup.h"
#include "Core/Rounding.h"
#include "Other/CFont.h"
#include "Other/CImage.h"
#include "Other/CImageLayer.h"
#include "UI/CTextView.h"
#include "UI/CValueGraph.h"
#include "UI/CViewArea.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"

#include <algorithm>
#include <cmath>

namespace zyn {

namespace {

// Changes of a setting at most this large are none.
constexpr double kSettingEpsilon = 2.220446049250313e-16;

// Keeps a setting that is assigned again unchanged from costing a new layout. A NaN on either side
// counts as no change, since the comparison is then false.
bool differsBy(double a, double b)
{
    return std::fabs(a - b) > kSettingEpsilon;
}

// Whether the characters of text from start on begin with the 8-bit word.
bool textHasAt(const CString& text, int32_t start, const char* word)
{
    // The cast makes a byte above 127 compare as 128 to 255 and not as a negative number. A text
    // that ends inside the word does not match.
    for (int32_t i = 0; word[i]; ++i)
        if (start + i >= text.length() || text.at(start + i) != uint8_t(word[i]))
            return false;
    return true;
}

// Whether text[start, start + count) is exactly the word.
bool textIs(const CString& text, int32_t start, int32_t count, const char* word)
{
    int32_t i = 0;
    for (; word[i]; ++i)
        if (i >= count || text.at(start + i) != uint8_t(word[i]))
            return false;
    // The word has ended, and the range must end with it: "B" does not match the two characters
    // "BR", as i is 1 and count is 2.
    return i == count;
}

} // namespace

// The first half of a UTF-16 pair. cutLength() tests it together with the second half before it
// shortens a text.
bool CTextWrapper::isHighSurrogate(int32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool CTextWrapper::isLowSurrogate(int32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

CTextWrapper::CTextWrapper(CTextView* ownerView) : m_ownerView(ownerView) {}

CTextWrapper::~CTextWrapper()
{
    // The snapshots and the paragraphs go from the last to the first with
    // their arrays; the line map only points into the paragraphs.
    m_lineMap.clear();
}

bool CTextWrapper::isRuleText(const CString& text)
{
    return text == kRuleText;
}

// --- texts --------------------------------------------------------------

int32_t CTextWrapper::addParagraph(const CString& text)
{
    // The paragraph has to be in the array before setParagraphText(), which finds it by index.
    m_paragraphs.add(new CTextParagraph());
    const int32_t index = m_paragraphs.count() - 1;
    setParagraphText(index, text);
    return index;
}

// Makes room from the end backwards: inserting at 1 into A, B, C moves C, then B, and puts the new
// paragraph in slot 1. Lines carry the index of their paragraph, so those behind the insertion are
// renumbered. The index may equal the count, which appends.
void CTextWrapper::insertParagraph(int32_t index, const CString& text)
{
    m_paragraphs.add(nullptr);
    for (int32_t i = m_paragraphs.count() - 1; i > index; --i)
        m_paragraphs[i] = m_paragraphs[i - 1];
    m_paragraphs[index] = new CTextParagraph();
    // Queued indexes follow their paragraphs, so that a text stored before
    // the insertion is still laid out.
    for (int32_t& queued : m_dirtyParagraphs)
        if (queued >= index)
            ++queued;
    setParagraphText(index, text);
    renumberLines(index + 1);
    m_positionsDirty = 1;
}

void CTextWrapper::setParagraphText(int32_t index, const CString& text)
{
    CTextParagraph& paragraph = *m_paragraphs[index];
    paragraph.isDisabled = 0;
    paragraph.text = text;
    // The marker is taken off before the length limit is applied, so it does not use up allowed
    // characters. The 5 has to match the length of kDisabledMarker.
    if (textHasAt(paragraph.text, 0, kDisabledMarker)) {
        paragraph.isDisabled = 1;
        paragraph.text = paragraph.text.mid(5);
    }
    // A limit of zero or less means none. cutLength() may give one less than the limit to keep a
    // surrogate pair whole.
    if (m_maxParagraphLength > 0 && paragraph.text.length() > m_maxParagraphLength)
        paragraph.text = paragraph.text.mid(0, cutLength(paragraph.text, m_maxParagraphLength));
    // The lines are not rebuilt here, just at the next updateLayout(). An index queued twice is
    // laid out twice, which costs time but gives the same lines.
    m_dirtyParagraphs.add(index);
}

// Returns false for an index out of range and for an equal text. The comparison is with the stored
// text, so a text that carries the disabled marker or exceeds the limit differs from its own
// stored form and is set again.
bool CTextWrapper::updateParagraphText(int32_t index, const CString& text)
{
    if (index < 0 || index >= m_paragraphs.count() || m_paragraphs[index]->text == text)
        return false;
    setParagraphText(index, text);
    return true;
}

void CTextWrapper::removeParagraph(int32_t index)
{
    // The map points to lines owned by the paragraphs, so it has to be empty before a paragraph
    // goes.
    m_lineMap.clear();
    m_paragraphs.removeAt(index);
    // A queued index of the removed paragraph is dropped, later ones follow
    // their paragraphs.
    int32_t kept = 0;
    // Compacts the queue in place; kept never gets ahead of i. Removing paragraph 2 turns the
    // queue 1, 3, 2 into 1, 2: the 3 moves down and the 2 is dropped.
    for (int32_t i = 0; i < m_dirtyParagraphs.count(); ++i) {
        const int32_t queued = m_dirtyParagraphs[i];
        if (queued == index)
            continue;
        m_dirtyParagraphs[kept++] = queued > index ? queued - 1 : queued;
    }
    m_dirtyParagraphs.setCount(kept);
    renumberLines(index);
    m_positionsDirty = 1;
}

void CTextWrapper::removeAllParagraphs()
{
    m_lineMap.clear();
    m_paragraphs.clear();
    m_dirtyParagraphs.clear();
    m_positionsDirty = 1;
    m_allParagraphsDirty = 1;
}

// Needed after an insertion or removal, because lines that are not laid out again would keep
// naming the old index. A negative start counts as 0.
void CTextWrapper::renumberLines(int32_t first)
{
    for (int32_t i = std::max(first, 0); i < m_paragraphs.count(); ++i)
        for (CTextLine* line : m_paragraphs[i]->lines)
            line->paragraphIndex = i;
}

// Brings the layout up to date first, so reading a paragraph can do real work. An index out of
// range gives a shared empty paragraph. The reference is good until the paragraph is removed, so
// copy the text if it must last longer.
const CTextParagraph& CTextWrapper::getParagraph(int32_t index)
{
    updateLayout();
    if (index < 0 || index >= m_paragraphs.count())
        return m_emptyParagraph;
    return *m_paragraphs[index];
}

// The index may be -1 or out of date; layoutParagraph() skips such entries.
void CTextWrapper::queueParagraph(int32_t index, bool unique)
{
    if (unique)
        for (const int32_t queued : m_dirtyParagraphs)
            if (queued == index)
                return;
    m_dirtyParagraphs.add(index);
}

void CTextWrapper::setActiveParagraph(int32_t index)
{
    if (index == m_activeParagraph)
        return;
    // Old and new active paragraph are both queued, because displayText() puts the prefix on the
    // active one alone: one loses it and the other gains it.
    queueParagraph(m_activeParagraph, true);
    m_activeParagraph = index;
    queueParagraph(index, true);
    if (m_ownerView)
        if (CViewArea* area = m_ownerView->area()) {
            area->setForceUpdate(true);
            if (CValueGraph* graph = area->graph())
                graph->addAreaToPlace(area);
        }
}

void CTextWrapper::setActiveParagraphPrefix(const CString& prefix)
{
    m_activeParagraphPrefix = prefix;
    if (m_activeParagraph != -1)
        queueParagraph(m_activeParagraph, true);
}

// --- settings -----------------------------------------------------------

void CTextWrapper::setTextWrapped(bool wrapped)
{
    if ((m_isTextWrapped != 0) == wrapped)
        return;
    m_isTextWrapped = wrapped ? 1 : 0;
    m_allParagraphsDirty = 1;
}

void CTextWrapper::setLineHeightModifier(double pixels)
{
    if (!differsBy(pixels, m_lineHeightModifier))
        return;
    m_lineHeightModifier = pixels;
    // The modifier is part of the stored height of each line, so the lines have to be made anew.
    m_allParagraphsDirty = 1;
}

void CTextWrapper::setParagraphSpacing(double pixels)
{
    if (!differsBy(pixels, m_paragraphSpacing))
        return;
    m_paragraphSpacing = pixels;
    // Spacing lies between paragraphs and leaves their lines as they are, so a new position pass
    // is enough.
    m_positionsDirty = 1;
}

void CTextWrapper::setTextAlignment(int32_t alignment)
{
    if (alignment == m_textAlignment)
        return;
    m_textAlignment = alignment;
    m_allParagraphsDirty = 1;
}

void CTextWrapper::setTextAlignmentV(int32_t topAligned)
{
    if (topAligned == m_isTopAligned)
        return;
    m_isTopAligned = topAligned;
    // The vertical place is worked out in runPositionPass(). Laying out a paragraph marks the
    // positions dirty, so that pass runs as well.
    m_allParagraphsDirty = 1;
}

void CTextWrapper::setViewWidth(double width)
{
    if (!differsBy(width, m_viewWidth))
        return;
    m_viewWidth = width;
    m_allParagraphsDirty = 1;
}

void CTextWrapper::setViewHeight(double height)
{
    if (!differsBy(height, m_viewHeight))
        return;
    m_viewHeight = height;
    m_allParagraphsDirty = 1;
}

void CTextWrapper::invalidateLayout()
{
    m_allParagraphsDirty = 1;
}

// Stores the values and marks nothing dirty. Existing lines keep their place until the layout is
// marked by something else, for instance invalidateLayout().
void CTextWrapper::setInsets(double left, double right, double top, double bottom)
{
    m_insetLeft = left;
    m_insetRight = right;
    m_insetTop = top;
    m_insetBottom = bottom;
}

CError* CTextWrapper::setFontObject(const CFontObject* fontObject)
{
    // A null object is an error and leaves the fonts and metrics of before in use.
    if (!fontObject)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CTextWrapper_setFontObject_NoFontObject Font object is empty.");
    // The metrics give an empty text its height: the positions follow.
    m_positionsDirty = 1;
    m_ascent = m_descent = m_capHeight = 0.0;
    const CFont* regular = fontObject->font(CFontObject::kRegular);
    // A style without a font of its own takes the regular one. If there is no regular font either,
    // the slot stays null, and layoutParagraph() draws nothing for it.
    for (int32_t slot = 0; slot < CFontObject::kStyleCount; ++slot) {
        const CFont* font = fontObject->font(slot);
        if (!font)
            font = regular;
        if (font != m_fonts[slot]) {
            m_fonts[slot] = font;
            m_allParagraphsDirty = 1;
        }
    }
    const double scale = uiScale();
    for (const CFont* font : m_fonts) {
        if (!font)
            continue;
        // Metrics are rounded to whole pixels after scaling, and the largest of all styles counts,
        // so mixed styles share one line height. A line height of 11.6 at scale 1.5 is 17.4 and
        // gives an ascent of 17; a cap top of 4.2 gives 6, and so a capital height of 11.
        const double ascent = roundHalfAway(font->lineHeight() * scale);
        const double descent = roundHalfAway(font->lineGap() * scale);
        const double capTop = roundHalfAway(font->capTop() * scale);
        m_ascent = std::max(m_ascent, ascent);
        m_descent = std::max(m_descent, descent);
        m_capHeight = std::max(m_capHeight, ascent - capTop);
    }
    return nullptr;
}

// --- layout -------------------------------------------------------------

void CTextWrapper::updateLayout()
{
    // Gives an empty wrapper one empty paragraph, and with it a line, unless it may hold none.
    // This happens before the dirty flags are read, so the new paragraph is laid out in the same
    // call.
    if (m_paragraphs.isEmpty() && !m_allowNoParagraphs)
        addParagraph(CString());
    if (m_allParagraphsDirty) {
        m_allParagraphsDirty = 0;
        for (int32_t i = 0; i < m_paragraphs.count(); ++i)
            layoutParagraph(i);
    } else {
        for (int32_t i = 0; i < m_dirtyParagraphs.count(); ++i)
            layoutParagraph(m_dirtyParagraphs[i]);
    }
    m_dirtyParagraphs.clear();
    // Has to follow the paragraphs: laying one out sets this flag, and the positions add up the
    // heights of all lines before them.
    if (m_positionsDirty) {
        m_positionsDirty = 0;
        runPositionPass();
    }
}

void CTextWrapper::getContentSize(double& width, double& height)
{
    updateLayout();
    width = m_contentWidth;
    height = m_contentHeight;
}

// With a pair at positions 3 and 4, a length of 4 would split it, so 3 is returned. A length of 0,
// or one that reaches the end of the text, is returned unchanged.
int32_t CTextWrapper::cutLength(const CString& text, int32_t length) const
{
    // The two halves of a surrogate pair stay together: a cut between them
    // drops the pair.
    if (length > 0 && length < text.length() && isHighSurrogate(text.at(length - 1)) && isLowSurrogate(text.at(length)))
        return length - 1;
    return length;
}

CString CTextWrapper::displayText(int32_t index) const
{
    const CString& text = m_paragraphs[index]->text;
    CString shown;
    if (m_isPassword) {
        // One star for each UTF-16 unit keeps the length, so character indexes still fit the
        // stored text. It also hides mark-up, as no bracket remains to be read as a tag.
        shown.resize(text.length(), false);
        for (int32_t i = 0; i < text.length(); ++i)
            shown.chars()[i] = '*';
    } else {
        shown = text;
    }
    if (index != m_activeParagraph || m_activeParagraphPrefix.isEmpty())
        return shown;
    // The prefix is put in after the masking, so it stays readable in a password view. Character
    // indexes of the lines then count from the start of the prefix.
    CString prefixed = m_activeParagraphPrefix;
    prefixed.append(shown);
    return prefixed;
}

// For a view 200 wide, a right inset of 10 and a line of 50, right alignment gives 200 - 2 - 10 -
// 50 = 138 and centring gives 75. Centring uses the whole view width, without the insets.
// Justified lines start at the left, and their gaps are widened elsewhere.
double CTextWrapper::alignedX(double width) const
{
    switch (m_textAlignment) {
    case kAlignLeft:
    case kAlignJustify: return m_insetLeft;
    case kAlignRight: return m_viewWidth - 2.0 - m_insetRight - width;
    default: return (m_viewWidth - width) * 0.5;
    }
}

// Reads the tag whose "[" is at k. On true, end is the place of its "]" and the caller goes on
// behind it. On false, the bracket is ordinary text and is drawn as such; that covers a missing
// "]", an unknown word and a picture that cannot be found.
bool CTextWrapper::readTag(const CString& text, int32_t k, int32_t& end, Markup& markup, bool& lineBreak,
                           const CImage*& picture, bool& isRule, CString& slotName) const
{
    lineBreak = false;
    picture = nullptr;
    isRule = false;
    end = -1;
    for (int32_t i = k + 1; i < text.length(); ++i)
        if (text.at(i) == ']') {
            end = i;
            break;
        }
    if (end < 0)
        return false;
    const int32_t start = k + 1;
    const int32_t count = end - start;
    struct Switch
    {
        const char* on;
        const char* off;
        bool Markup::*flag;
    };
    static const Switch kSwitches[] = {{"B", "/B", &Markup::bold},
                                       {"I", "/I", &Markup::italic},
                                       {"C1", "/C1", &Markup::color1},
                                       {"C2", "/C2", &Markup::color2},
                                       {"SUP", "/SUP", &Markup::superscript}};
    // Tags are case-sensitive, and switches do not nest: after two "B" tags a single "/B" ends the
    // bold.
    for (const Switch& s : kSwitches) {
        if (textIs(text, start, count, s.on)) {
            markup.*s.flag = true;
            return true;
        }
        if (textIs(text, start, count, s.off)) {
            markup.*s.flag = false;
            return true;
        }
    }
    if (textIs(text, start, count, "BR")) {
        lineBreak = true;
        return true;
    }
    if (!textHasAt(text, start, "IMG=") || count < 4)
        return false;
    // "IMG=" set path, "#" range, ":" slot.
    CPtrArray<CString> parts;
    // "[IMG=is.icons#Arrow:go]" gives the set "is.icons", the range "Arrow" and the slot name
    // "go". Range and slot may be left out and are then empty.
    text.mid(start + 4, count - 4).split(parts, u':', false);
    if (parts.isEmpty())
        return false;
    CPtrArray<CString> pathParts;
    parts[0]->split(pathParts, u'#', false);
    const CString setPath = pathParts.isEmpty() ? CString() : *pathParts[0];
    const CString range = pathParts.count() > 1 ? *pathParts[1] : CString();
    picture = findImageSetImage(setPath, range, true);
    if (!picture)
        return false;
    isRule = setPath == "is.button" && range == "HR";
    slotName = parts.count() > 1 ? *parts[1] : CString();
    return true;
}

// Rebuilds the lines of one paragraph by scanning its shown text once, going back to the last
// space when a line wraps. It sets widths, heights and x; the y values and the line map are left
// to runPositionPass(), which it asks for.
void CTextWrapper::layoutParagraph(int32_t index)
{
    if (index < 0 || index >= m_paragraphs.count())
        return;
    CTextParagraph& paragraph = *m_paragraphs[index];
    // Emptied before the lines are deleted, since its entries point to them.
    m_lineMap.clear();
    paragraph.slotNames.clear();
    paragraph.lines.clear();
    m_positionsDirty = 1;
    const double avail = m_viewWidth - m_insetLeft - m_insetRight;
    // Without at least one pixel to wrap in, the paragraph keeps no lines and so has no height.
    if (m_isTextWrapped && avail < 1.0)
        return;
    const CString text = displayText(index);
    if (text.isEmpty()) {
        // An empty text still gets a line of full height, so that it takes up room like a line
        // with text.
        auto* line = new CTextLine();
        line->height = m_ascent + m_descent + m_lineHeightModifier;
        line->paragraphIndex = index;
        line->x = alignedX(0.0);
        paragraph.lines.add(line);
        return;
    }

    // The line being built, and the state at the last space, where a wrapped
    // line breaks.
    struct LineState
    {
        double u = 0.0; // pen position
        // Normally one pixel more than the pen after a run: an advance of 8 from pen 20 gives a
        // pen of 28 and an extent of 29. Tags and line ends set it back to the pen.
        double e = 0.0; // extent
        double t = 0.0; // height
        double m = 0.0; // baseline shift
        bool isRule = false;
        int32_t spaces = 0;
        int32_t start = 0;
    };
    struct BreakState
    {
        int32_t k = -1;
        double t = 0.0;
        double m = 0.0;
        double e = 0.0;
        bool isRule = false;
        // Kept because the characters behind the space are scanned a second time after a wrap, and
        // a tag among them must not already be in force.
        Markup markup;
    };
    LineState line;
    BreakState saved;
    Markup markup;
    CArray<CTextRun, 48> runs;
    const bool wrapped = m_isTextWrapped != 0;
    const int32_t length = text.length();

    // Leaves the mark-up alone, so bold or a colour runs on into the next line.
    auto startLine = [&](int32_t start) {
        runs.clear();
        line = LineState{};
        line.t = m_ascent + m_descent;
        line.start = start;
    };
    auto endLine = [&](bool isWrapped) {
        auto* made = new CTextLine();
        made->runs = runs;
        made->height = line.t + m_lineHeightModifier;
        made->firstChar = line.start;
        made->paragraphIndex = index;
        made->baselineShift = line.m;
        made->width = std::max(line.e, line.u);
        // A line holding a rule keeps the default x and is not aligned.
        if (!line.isRule) {
            made->x = alignedX(made->width);
            // Shares the spare width among the spaces: 200 available, a width of 180 and 4 spaces
            // give 5 more for each. A line ended by a break or by the end of the text is not
            // stretched.
            if (m_textAlignment == kAlignJustify && isWrapped && line.spaces > 0)
                made->justifyGap = (avail - made->width) / line.spaces;
        }
        paragraph.lines.add(made);
    };
    // Adds a run; true when the line wrapped before it and the scan goes on
    // after the saved space.
    auto addRun = [&](const CTextRun& run) {
        line.e = line.u + 1.0 + run.advance;
        line.u += run.advance;
        if (!wrapped || line.u <= avail) {
            runs.add(run);
            return false;
        }
        // A space that itself overflows is a good place to break, as the runs before it are whole
        // words. Otherwise the runs are cut back to the last space, which is dropped together with
        // everything behind it.
        bool breaks = run.isSpace && runs.count() > 0;
        if (!breaks) {
            for (int32_t j = runs.count() - 1; j >= 1; --j)
                if (runs[j].isSpace) {
                    runs.setCount(j);
                    breaks = true;
                    break;
                }
        }
        // A saved space before the start of this line belongs to an earlier one, so breaking there
        // would scan old text again. This also covers the case that no space has been seen, where
        // saved.k is -1.
        if (!breaks || saved.k < line.start) {
            // A word longer than the line stays whole and overflows.
            runs.add(run);
            return false;
        }
        // The finished line takes the measures it had before the space, so a tall picture in the
        // word that moves down does not make this line higher. The breaking space was counted but
        // is not shown, hence one space fewer for the justification.
        line.t = saved.t;
        line.m = saved.m;
        line.e = saved.e;
        line.u = line.e;
        line.isRule = saved.isRule;
        line.spaces -= 1;
        markup = saved.markup;
        endLine(true);
        startLine(saved.k + 1);
        return true;
    };

    startLine(0);
    // A paragraph made of the rule alone starts without text height, so the picture alone decides
    // how high the line is.
    if (isRuleText(text))
        line.t = 0.0;
    // Runs one step past the end, where a line feed is assumed, so the last line is closed by the
    // same code as the others. A text that ends in a line feed therefore gets an empty line after
    // it.
    for (int32_t k = 0; k <= length; ++k) {
        const int32_t code = k < length ? text.at(k) : 10;
        if (code == ' ') {
            // Saved before the space is added, so the extent leaves the space out and a wrapped
            // line ends with its last word.
            saved = BreakState{k, line.t, line.m, line.e, line.isRule, markup};
            ++line.spaces;
        }
        if (code == '[' && k + 1 < length) {
            int32_t end = 0;
            bool lineBreak = false, isRule = false;
            const CImage* picture = nullptr;
            CString slotName;
            if (readTag(text, k, end, markup, lineBreak, picture, isRule, slotName)) {
                if (lineBreak) {
                    line.e = line.u;
                    endLine(false);
                    startLine(end + 1);
                    k = end;
                    continue;
                }
                if (!picture) {
                    // A style tag has no width; the extent goes back to the pen, without the extra
                    // pixel of the last run.
                    line.e = line.u;
                    k = end;
                    continue;
                }
                if (isRule)
                    line.isRule = true;
                CTextRun run;
                run.image = picture;
                run.isGlyph = 0;
                run.charIndex = k;
                run.colorIndex = markup.color2 ? 2 : (markup.color1 ? 1 : 0);
                if (!slotName.isEmpty()) {
                    paragraph.slotNames.add(new CString(slotName));
                    run.slotIndex = paragraph.slotNames.count() - 1;
                }
                const CImageLayer* layer = picture->layerCount() > 0 ? picture->layer(0) : nullptr;
                const double h = layer ? layer->storedHeight() : 0.0;
                // Centres the picture on the capital letters. With an ascent of 12 and capitals of
                // 8, their middle is at 8; a picture 16 high gets 12 - 12 = 0 and has its middle
                // there too.
                run.baseline = m_ascent - (m_capHeight + h) * 0.5;
                // A picture higher than the line raises it and moves the baseline down. With the
                // same metrics a height of 24 gives -4, and the shift of 4 brings the picture's
                // top to the top of the line.
                if (h > line.t) {
                    line.t = h;
                    line.m = -run.baseline;
                }
                k = end;
                if (!layer) {
                    line.e = line.u;
                    continue;
                }
                // A rule takes no width, so it does not push the text beside it into a wrap.
                run.advance = line.isRule ? 0.0 : layer->width();
                // After a wrap the scan goes back to the saved space. The loop steps past it, so
                // the picture is read again as part of the new line.
                if (addRun(run))
                    k = saved.k;
                continue;
            }
        }
        if (code == 10) {
            // A line feed has no glyph: like a "BR" tag, it leaves the line
            // as wide as its advances.
            line.e = line.u;
            endLine(false);
            startLine(k + 1);
            continue;
        }
        // Superscript has a font slot of its own and wins over bold and italic, which are not
        // combined with it.
        const int32_t slot = markup.superscript ? 4 : (markup.bold ? (markup.italic ? 1 : 0) : (markup.italic ? 2 : 3));
        const CFont* font = m_fonts[slot];
        // The character code is the index into the font's images. Codes below 32 or beyond the
        // font, and characters without a picture, are left out and take no width.
        const CImage* glyph = font && code >= 32 && code < font->imageCount() ? font->image(code) : nullptr;
        if (!glyph || glyph->layerCount() == 0) {
            line.e = line.u;
            continue;
        }
        CTextRun run;
        run.image = glyph;
        run.isGlyph = 1;
        run.isSpace = code == ' ' ? 1 : 0;
        run.charIndex = k;
        run.advance = glyph->layer(0)->advance();
        // Raises the superscript by half the capital height: an ascent of 12 and capitals of 8
        // give a baseline of 8.
        run.baseline = markup.superscript ? m_ascent - m_capHeight * 0.5 : m_ascent;
        run.colorIndex = markup.color2 ? 2 : (markup.color1 ? 1 : 0);
        if (addRun(run))
            k = saved.k;
    }
}

// Stacks the lines of all paragraphs from the top, links them into one chain across paragraph
// borders and builds the map for lineIndexAtKey(). Needs every paragraph to have been laid out.
// Sums stay unrounded and just the stored positions are rounded, so rounding errors do not add up.
void CTextWrapper::runPositionPass()
{
    m_lineMap.clear();
    m_contentWidth = 0.0;
    double a = 0.0;
    bool anyLine = false;
    CTextLine* prev = nullptr;
    for (int32_t i = 0; i < m_paragraphs.count(); ++i) {
        CTextParagraph& paragraph = *m_paragraphs[i];
        // Taken before the spacing is added, so the gap belongs to the top of the later paragraph.
        // With a first line of 16 and a spacing of 4, paragraph 1 starts at 16 and its line at 20.
        // The paragraph's height does not include the gap.
        paragraph.y = roundHalfAway(a);
        paragraph.height = 0.0;
        if (i > 0)
            a += m_paragraphSpacing;
        for (CTextLine* line : paragraph.lines) {
            anyLine = true;
            line->prev = prev;
            line->next = nullptr;
            if (prev)
                prev->next = line;
            line->y = roundHalfAway(a);
            // A line of no height leaves the next one at the same key. The later line then takes
            // over the entry, so a key is not stored twice in a row.
            if (!m_lineMap.isEmpty() && m_lineMap[m_lineMap.count() - 1].key == a)
                m_lineMap[m_lineMap.count() - 1].line = line;
            else
                m_lineMap.add(LineKey{a, line});
            paragraph.height += line->height;
            m_contentWidth = std::max(m_contentWidth, line->width);
            a += line->height;
            prev = line;
        }
    }
    m_contentHeight = anyLine ? a : m_ascent + m_descent;
    if (m_isTopAligned)
        return;
    // Centres the text in the view: a view of 100 with a content of 60 shifts it down by 20.
    // Content of 140 gives -20, so it sticks out equally at top and bottom. The keys of the line
    // map are not shifted and stay relative to the top of the content.
    const double off = (m_viewHeight - m_contentHeight) * 0.5;
    for (CTextParagraph* paragraph : m_paragraphs) {
        paragraph->y += off;
        for (CTextLine* line : paragraph->lines)
            line->y = roundHalfAway(line->y + off);
    }
}

// Binary search for the last line that starts at or above y. With keys 0, 16 and 32, y = 20 gives
// 1, y = 500 gives 2, and y = -5 gives 0. Just an empty map gives -1, so a caller that needs
// "outside the text" has to test for it itself.
int32_t CTextWrapper::lineIndexAtKey(double y) const
{
    if (m_lineMap.isEmpty())
        return -1;
    int32_t low = 0, high = m_lineMap.count() - 1, found = 0;
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        if (m_lineMap[mid].key <= y) {
            found = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return found;
}

} // namespace zyn
