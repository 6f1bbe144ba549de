/*
 * Turns a view's textual attributes into settings of its layout area, and keeps the z-index,
 * opacity and dirty rectangles that belong to the view. init creates the area and links the view
 * to its parent and root view, so a parent has to be initialised before its children. After that
 * the size, border and alignment handlers convert their value and pass it to the area, if there is
 * one. Opacity is held twice, as the view's own value and as the product up the parent chain, and
 * a change is carried down to the child views. Repaint requests go to the graph of the area.
 */
#include "UI/CViewBasePlacement.h"

#include "Core/CClassInfo.h"
#include "Core/CTrace.h"
#include "Core/LibraryStartup.h"
#include "Core/Rounding.h"
#include "UI/CSectorMap.h"
#include "UI/CValueGraph.h"
#include "UI/CViewArea.h"
#include "UI/CViewBaseState.h"

#include <cmath>
#include <cstdint>

namespace zyn {

namespace {

// Values no further apart than this count as equal, so setting an unchanged opacity causes no
// repaint. The inner border handler uses the same tolerance.
constexpr double kSameOpacity = 2.220446049250313e-16;

// Numbers of the placement attributes saturate here: far beyond any window,
// and still exact as whole numbers.
constexpr double kPlacementLimit = 1e15;

// A NaN fails both comparisons and comes back unchanged, which is why doubleOf tests for it first.
double saturatePlacement(double value)
{
    return value > kPlacementLimit ? kPlacementLimit : (value < -kPlacementLimit ? -kPlacementLimit : value);
}

// Limited to 0..1.
double clampPlacementFraction(double value)
{
    // A NaN fails the first comparison and ends as 0. Otherwise 1.5 gives 1 and -0.2 gives 0.
    return value > 0.0 ? (value > 1.0 ? 1.0 : value) : 0.0;
}

// A placement number: optional leading '-', digits, one '.' or ','; the empty
// text and a lone '-' are 0. Any number of digits is read without overflow;
// the value saturates.
double placementNumber(const CString& text, double fallback)
{
    double value = 0.0;
    // The fallback is returned as given; only a parsed number is saturated.
    return CAttrValue::parseDouble(text, value) ? saturatePlacement(value) : fallback;
}

bool endsWithPercent(const CString& text)
{
    // The length is tested first, because the empty text has no last character to look at.
    return text.length() > 0 && text.at(text.length() - 1) == '%';
}

// Expects a text that passed endsWithPercent, since the last character is cut off without a look.
// "50%" gives 0.5, a lone "%" gives 0, and "150%" gives 1.5, as nothing is limited to 1 here.
double percentFraction(const CString& text)
{
    return placementNumber(text.mid(0, text.length() - 1), 0.0) / 100.0;
}

// -1, 0 or 1 for the three keywords, or false.
bool alignmentKeyword(const CString& text, const char* first, const char* second, const char* third,
                      int32_t& alignment)
{
    // The keywords count in the order the caller passes them, left or top first. Without a match
    // the caller's alignment stays untouched.
    if (text == first)
        alignment = -1;
    else if (text == second)
        alignment = 0;
    else if (text == third)
        alignment = 1;
    else
        return false;
    return true;
}

bool boolOf(CAttrValue& value)
{
    return value.toBool();
}

// The attribute's own conversion; a value that does not convert, or is not a
// number (a NaN set from code), gives the fallback.
double doubleOf(CAttrValue& value, double fallback)
{
    if (!value.ensureForm(CAttrValue::kDouble))
        return fallback;
    const double number = value.toDouble();
    // Only a NaN differs from itself.
    return number == number ? saturatePlacement(number) : fallback;
}

// Takes 64 bits because the sums in computeZIndex can leave the 32-bit range; a sum beyond it
// becomes the nearest limit instead of wrapping round.
int32_t saturateZIndex(int64_t z)
{
    return int32_t(z < INT32_MIN ? INT32_MIN : (z > INT32_MAX ? INT32_MAX : z));
}

// The own value of a view times those of its parent views.
template <class Get>
double productUp(const CViewBasePlacement* view, Get own)
{
    // A view without a parent view yields just its own value. An own value of 0.5 below a parent
    // of 0.8 gives 0.4.
    double product = 1.0;
    for (const CViewBasePlacement* v = view; v; v = v->parentView())
        product *= own(v);
    return product;
}

} // namespace

// The area and the sector map are created in init and owned by the view. Deleting a null pointer
// does nothing, so a view without a sector map needs no special case.
CViewBasePlacement::~CViewBasePlacement()
{
    delete m_area;
    m_area = nullptr;
    m_dirtyRects.clear();
    delete m_sectorMap;
    m_sectorMap = nullptr;
}

CError* CViewBasePlacement::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    // Own and effective values start at 1. The two updates at the end of init bring in the values
    // of the parents, which are not linked yet at this point.
    m_opacity = m_effectiveOpacity = 1.0;
    m_drawOpacity = m_effectiveDrawOpacity = 1.0;
    setAreaDebug(getAttrBool("debug"));
    setHandlerName(getFullName());

    if (getAttrBool("is-root-view")) {
        // Here and in the other branch the new area is built before the old one is deleted, so
        // init can also run on a view that already has an area.
        CViewArea* area = new CViewArea(this, nullptr, false);
        delete m_area;
        m_area = area;
        // The root view is its own root, which lets a child at any depth copy the pointer from its
        // parent.
        m_rootView = this;
        m_parentView = nullptr;
        m_isDecorative = getAttrBool("is-decorative");
        m_isDynamic = false;
        m_zIndex = 0;
        delete m_sectorMap;
        m_sectorMap = new CSectorMap();
    } else {
        // Null both when there is no parent and when the parent is not a view; either way init
        // fails.
        m_parentView = dynamic_cast<CViewBasePlacement*>(getParent());
        if (!m_parentView)
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CViewBasePlacement_init_NoParentView Unable to locate parent view.");
        m_rootView = m_parentView->m_rootView;
        // Refuses a parent that has no root view or area yet, since the new area below is built on
        // the parent's area.
        if (!m_rootView || !m_parentView->m_area)
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CViewBasePlacement_init_NoRootView Unable to locate root view.");
        m_isScrollable = getAttrBool("is-scrollable");
        CViewArea* area = new CViewArea(this, m_parentView->m_area, m_isScrollable);
        delete m_area;
        m_area = area;
        // An own level other than 0 wins. Otherwise a positive parent level is raised by one, so 2
        // becomes 3, and stops at the largest integer; a negative one is taken over unchanged, and
        // with 0 the area keeps its initial level.
        const int32_t unclip = getAttrInt("unclip-level");
        const int32_t parentLevel = m_parentView->m_area->unclipLevel();
        if (unclip != 0)
            m_area->setUnclipLevel(unclip);
        else if (parentLevel > 0)
            m_area->setUnclipLevel(parentLevel < INT32_MAX ? parentLevel + 1 : parentLevel);
        else if (parentLevel < 0)
            m_area->setUnclipLevel(parentLevel);
        m_isDecorative = getAttrBool("is-decorative");
        // A dynamic parent makes its child views dynamic too. "is-force-non-dynamic" is tested
        // last and so overrides both the parent and the view's own "is-dynamic".
        m_isDynamic = m_parentView->m_isDynamic || getAttrBool("is-dynamic");
        if (getAttrBool("is-force-non-dynamic"))
            m_isDynamic = false;
        // Has to follow the choice of m_isDynamic, which decides both the attribute and the
        // constant used for the z-index.
        computeZIndex();
    }
    // Both walk up m_parentView, so they can only run once the view is linked.
    updateOpacity();
    updateDrawOpacity();
    return nullptr;
}

// The attribute "z-index" is either a plain offset or an offset, a blank and the path of another
// view. In the second form the result is that view's z-index plus the offset: "10 some/path" with
// a target at 2000 gives 2010. In all other cases the value is built from the parent view and its
// number of children.
void CViewBasePlacement::computeZIndex()
{
    const CString text = getAttrString("z-index");
    const int32_t blank = text.find(' ');
    if (blank >= 0) {
        // -1 stands for "not settled". It stays when the target is missing, and a target sum of
        // exactly -1 is treated the same way; both go on to the calculation from the parent.
        m_zIndex = -1;
        const CString path = text.mid(blank + 1);
        if (auto* target = dynamic_cast<CViewBasePlacement*>(findObject(path))) {
            bool ok = false;
            // A first part that is not a number counts as offset 0, and the target is still used.
            const int32_t offset = text.mid(0, blank).toInt(0, &ok);
            m_zIndex = saturateZIndex(int64_t(target->m_zIndex) + (ok ? offset : 0));
            if (m_zIndex != -1)
                return;
        } else {
            // A narrowed copy is made because the trace format takes plain characters; the path
            // itself stays as it was.
            CString narrowPath = path;
            narrowPath.narrow();
            CTrace::write(getFullName(), "Z-index target not found: %s", narrowPath.chars());
        }
    }
    // The parent can set separate bases for its dynamic and static children. 0 means not set, and
    // the parent's own z-index is used instead.
    int32_t base = m_parentView->getAttrInt(m_isDynamic ? "z-index-dynamic-childs" : "z-index-static-childs");
    if (base == 0)
        base = m_parentView->m_zIndex;
    const int64_t n = getParent()->getChildCount();
    // With equal bases a dynamic view lies 500 above a static one for the same child count. The
    // child count orders siblings: a view initialised when its parent has more children gets a
    // higher value.
    int64_t z = int64_t(base) + n + (m_isDynamic ? 1500 : 1000);
    // Spreads the direct children of the root view 100000 apart, leaving room for their
    // descendants between them. A static child with base 0 and a count of 3 gets 3 + 1000 + 300000
    // = 301003.
    if (m_parentView == m_rootView)
        z += n * 100000;
    bool ok = false;
    // The offset applies to the plain form only. When a path was given but did not settle the
    // value, its offset is dropped.
    const int32_t offset = text.isEmpty() || blank >= 0 ? 0 : text.toInt(0, &ok);
    if (ok)
        z += offset;
    m_zIndex = saturateZIndex(z);
}

// Asks the area for its visibility; attrIsHidden uses isVisibleSelf instead, which is the question
// for this view alone.
bool CViewBasePlacement::isShown() const
{
    return m_area && m_area->isVisible();
}

// --- repainting ---

void CViewBasePlacement::invalidate()
{
    m_lastFrameAsked = 0;
    // Marks the whole view without adding a rectangle to the list.
    m_isWholeDirty = true;
    if (m_area)
        m_area->graph()->addAreaToRepaint(m_area);
}

// Takes a rectangle relative to the corner of the view's area. An empty one is ignored and causes
// no repaint.
void CViewBasePlacement::invalidateRect(const CViewRect& rect)
{
    if (rect.isEmpty())
        return;
    if (m_isWholeDirty && !m_dirtyRects.isEmpty())
        return;
    m_lastFrameAsked = 0;
    if (!m_area)
        return;
    const CViewRect& total = m_area->totalRect();
    // Stored in the coordinates of the total rectangle: with the area at 100, 50 a rectangle at
    // 10, 5 is kept at 110, 55. It is not moved along if the area changes its place afterwards.
    m_dirtyRects.add(new CViewRect{total.x + rect.x, total.y + rect.y, rect.width, rect.height});
    m_area->graph()->addAreaToRepaint(m_area);
}

// Covers the views below this one but not the view itself. A child that is not a view is skipped
// together with everything under it.
void CViewBasePlacement::invalidateDescendants()
{
    for (int32_t i = 0; i < getChildCount(); ++i) {
        if (auto* child = dynamic_cast<CViewBasePlacement*>(getChild(i))) {
            child->invalidate();
            child->invalidateDescendants();
        }
    }
}

// Resets the list and the flag together, since invalidateRect looks at both to decide whether to
// add a rectangle.
void CViewBasePlacement::clearDirty()
{
    m_dirtyRects.clear();
    m_isWholeDirty = false;
}

void CViewBasePlacement::setOpacity(double opacity)
{
    if (std::fabs(opacity - m_opacity) <= kSameOpacity)
        return;
    m_opacity = opacity;
    // The effective value is brought up to date before the repaint is requested.
    updateOpacity();
    invalidate();
}

void CViewBasePlacement::setDrawOpacity(double opacity)
{
    if (std::fabs(opacity - m_drawOpacity) <= kSameOpacity)
        return;
    m_drawOpacity = opacity;
    updateDrawOpacity();
    invalidate();
}

// Recomputes the product from this view up to the root and stores it. Each child that is a view
// then does the same, so a new value reaches the whole branch.
void CViewBasePlacement::updateOpacity()
{
    const double effective = productUp(this, [](const CViewBasePlacement* v) { return v->m_opacity; });
    // With an unchanged product nothing below can change either, so the branch is left alone.
    if (std::fabs(effective - m_effectiveOpacity) <= kSameOpacity)
        return;
    m_effectiveOpacity = effective;
    for (int32_t i = 0; i < getChildCount(); ++i)
        if (auto* child = dynamic_cast<CViewBasePlacement*>(getChild(i)))
            child->updateOpacity();
}

// Works like updateOpacity on the separate draw opacity; the two products never mix.
void CViewBasePlacement::updateDrawOpacity()
{
    const double effective = productUp(this, [](const CViewBasePlacement* v) { return v->m_drawOpacity; });
    if (std::fabs(effective - m_effectiveDrawOpacity) <= kSameOpacity)
        return;
    m_effectiveDrawOpacity = effective;
    for (int32_t i = 0; i < getChildCount(); ++i)
        if (auto* child = dynamic_cast<CViewBasePlacement*>(getChild(i)))
            child->updateDrawOpacity();
}

// Sets the flag on this view only; the views below are repainted but keep their own flags.
CError* CViewBasePlacement::changeDisabled(bool disabled)
{
    if (disabled == m_isDisabled)
        return nullptr;
    // Set before the event runs, so a command bound to "mouse-exit" already sees the new state. If
    // the event fails, the flag stays changed and the repaint is left out.
    m_isDisabled = disabled;
    if (CError* error = runEvent("mouse-exit"))
        return CError::add(error, ZYN_HERE, getFullName());
    invalidate();
    for (int32_t i = 0; i < getChildCount(); ++i) {
        if (auto* child = dynamic_cast<CViewBasePlacement*>(getChild(i))) {
            child->invalidate();
            child->invalidateDescendants();
        }
    }
    return nullptr;
}

// --- border syntax ---

void CViewBasePlacement::parseBorder(CAttrValue& value, double& left, double& top, double& right, double& bottom,
                                     bool rounding, bool scaling) const
{
    // Sides that no part of the text names stay 0. The text is a list of parts separated by blanks
    // and applied from left to right, so "4 L8" gives 8 on the left and 4 elsewhere.
    left = top = right = bottom = 0.0;
    const CString text = value.toText();
    const int32_t n = text.length();
    int32_t i = 0;
    while (i < n) {
        while (i < n && text.at(i) == ' ')
            ++i;
        const int32_t start = i;
        while (i < n && text.at(i) != ' ')
            ++i;
        // Reached when only blanks were left at the end of the text.
        if (i == start)
            break;
        bool add = false, l = false, t = false, r = false, b = false;
        int32_t k = start;
        // Reads the letters before the number, in any order and either case. They name the sides,
        // and '*' makes the number add to a side instead of replacing it: "4 *L8" gives 12 on the
        // left.
        for (; k < i; ++k) {
            const uint16_t c = text.at(k);
            if (c == '*')
                add = true;
            else if (c == 'L' || c == 'l')
                l = true;
            else if (c == 'T' || c == 't')
                t = true;
            else if (c == 'R' || c == 'r')
                r = true;
            else if (c == 'B' || c == 'b')
                b = true;
            else
                break;
        }
        // A part without a number, such as "LT", is skipped.
        if (k == i)
            continue;
        if (text.at(k) == '+')
            ++k;
        bool valid = true;
        for (int32_t j = k; j < i; ++j) {
            const uint16_t c = text.at(j);
            // A comma is refused here, although placementNumber would read it as a decimal sign.
            valid = valid && (c == '-' || c == '.' || (c >= '0' && c <= '9'));
        }
        // A bad part ends the parsing, but the sides set by earlier parts keep their values.
        if (!valid) {
            CString narrowText = text;
            narrowText.narrow();
            CTrace::write(getFullName(), "Invalid border syntax: '%s' (2)", narrowText.chars());
            return;
        }
        // Scaled first and rounded after, so that the stored border is a whole number: 3 at scale
        // 1.5 is 4.5 and becomes 5. Each part is rounded by itself, so "3 *L3" gives 10 on the
        // left, not 9.
        double number = placementNumber(text.mid(k, i - k), 0.0);
        if (scaling)
            number *= uiScale();
        if (rounding)
            number = roundHalfAway(number);
        // A number without side letters applies to all four sides.
        if (!l && !t && !r && !b)
            l = t = r = b = true;
        for (auto [on, side] : {std::pair{l, &left}, std::pair{t, &top}, std::pair{r, &right}, std::pair{b, &bottom}})
            if (on)
                *side = add ? *side + number : number;
    }
}

// --- handlers ---

CError* CViewBasePlacement::attrAlignmentH(CAttrValue& value)
{
    int32_t alignment = 0;
    // Checked before the area, so a wrong keyword is an error even for a view without one. The
    // other three alignment handlers do the same.
    if (!alignmentKeyword(value.toText(), "left", "center", "right", alignment))
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CViewBasePlacement_attrAlignmentH_InvalidAlignmentH Invalid alignment-h '%1'.",
                           value.toText());
    if (m_area)
        m_area->setAlignmentH(alignment);
    return nullptr;
}

CError* CViewBasePlacement::attrAlignmentV(CAttrValue& value)
{
    int32_t alignment = 0;
    if (!alignmentKeyword(value.toText(), "top", "center", "bottom", alignment))
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CViewBasePlacement_attrAlignmentV_InvalidAlignmentV Invalid alignment-v '%1'.",
                           value.toText());
    if (m_area)
        m_area->setAlignmentV(alignment);
    return nullptr;
}

CError* CViewBasePlacement::attrInlineAlignmentH(CAttrValue& value)
{
    int32_t alignment = 0;
    if (!alignmentKeyword(value.toText(), "left", "center", "right", alignment))
        return CError::add(
            nullptr, ZYN_HERE, getFullName(),
            "@zynstr_CViewBasePlacement_attrInlineAlignmentH_InvalidAlignment Invalid inline-alignment-h '%1'.",
            value.toText());
    if (m_area)
        m_area->setInlineAlignmentH(alignment);
    return nullptr;
}

CError* CViewBasePlacement::attrInlineAlignmentV(CAttrValue& value)
{
    int32_t alignment = 0;
    if (!alignmentKeyword(value.toText(), "top", "center", "bottom", alignment))
        return CError::add(
            nullptr, ZYN_HERE, getFullName(),
            "@zynstr_CViewBasePlacement_attrInlineAlignmentV_InvalidAlignment Invalid inline-alignment-v '%1'.",
            value.toText());
    if (m_area)
        m_area->setInlineAlignmentV(alignment);
    return nullptr;
}

CError* CViewBasePlacement::attrCompactWidth(CAttrValue& value)
{
    const CString& text = value.toText();
    // "auto" leaves the area's compact width as it is. A number is multiplied by the interface
    // scale: 100 at 1.5 gives 150.
    if (m_area && !(text == "auto"))
        m_area->setCompactWidth(placementNumber(text, 0.0) * uiScale());
    return nullptr;
}

CError* CViewBasePlacement::attrCompactHeight(CAttrValue& value)
{
    const CString& text = value.toText();
    if (m_area && !(text == "auto"))
        m_area->setCompactHeight(placementNumber(text, 0.0) * uiScale());
    return nullptr;
}

CError* CViewBasePlacement::attrDrawOpacity(CAttrValue& value)
{
    // A text that is not a number gives 1, while attrOpacity below gives 0 for it.
    setDrawOpacity(clampPlacementFraction(placementNumber(value.toText(), 1.0)));
    return nullptr;
}

CError* CViewBasePlacement::attrOpacity(CAttrValue& value)
{
    const CString& text = value.toText();
    // Accepts both forms, so "50%" and "0.5" mean the same; the result is limited to 0..1
    // afterwards.
    const double opacity = endsWithPercent(text) ? percentFraction(text) : placementNumber(text, 0.0);
    setOpacity(clampPlacementFraction(opacity));
    return nullptr;
}

CError* CViewBasePlacement::attrHint(CAttrValue& value)
{
    m_hint = value.toText();
    return nullptr;
}

CError* CViewBasePlacement::attrInnerBorder(CAttrValue& value)
{
    double left = 0, top = 0, right = 0, bottom = 0;
    parseBorder(value, left, top, right, bottom, true, true);
    if (!m_area)
        return nullptr;
    const double oldRight = m_area->value(CViewArea::kInnerRight);
    const double oldBottom = m_area->value(CViewArea::kInnerBottom);
    // The order of the two setters depends on the right border: if it grows or stays, say from 4
    // to 10, the left one is set first; if it shrinks, from 10 to 4, the right one is. Top and
    // bottom follow the same rule.
    if (right > oldRight || std::fabs(right - oldRight) <= kSameOpacity) {
        m_area->setInnerBorderLeft(left);
        m_area->setInnerBorderRight(right);
    } else {
        m_area->setInnerBorderRight(right);
        m_area->setInnerBorderLeft(left);
    }
    if (bottom > oldBottom || std::fabs(bottom - oldBottom) <= kSameOpacity) {
        m_area->setInnerBorderTop(top);
        m_area->setInnerBorderBottom(bottom);
    } else {
        m_area->setInnerBorderBottom(bottom);
        m_area->setInnerBorderTop(top);
    }
    return nullptr;
}

CError* CViewBasePlacement::attrOuterBorder(CAttrValue& value)
{
    double left = 0, top = 0, right = 0, bottom = 0;
    parseBorder(value, left, top, right, bottom, true, true);
    if (!m_area)
        return nullptr;
    m_area->setOuterBorderRight(right);
    m_area->setOuterBorderBottom(bottom);
    m_area->setOuterBorderLeft(left);
    m_area->setOuterBorderTop(top);
    return nullptr;
}

CError* CViewBasePlacement::attrSpread(CAttrValue& value)
{
    double left = 0, top = 0, right = 0, bottom = 0;
    // Unlike the borders, the spread is not rounded: 3 at scale 1.5 stays 4.5.
    parseBorder(value, left, top, right, bottom, false, true);
    if (!m_area)
        return nullptr;
    m_area->setSpreadLeft(left);
    m_area->setSpreadRight(right);
    m_area->setSpreadTop(top);
    m_area->setSpreadBottom(bottom);
    return nullptr;
}

CError* CViewBasePlacement::attrIsDisabled(CAttrValue& value)
{
    if (CError* error = changeDisabled(boolOf(value)))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CViewBasePlacement::attrIsHidden(CAttrValue& value)
{
    const bool hidden = boolOf(value);
    // Setting the state the area already has causes no new layout.
    if (!m_area || hidden == !m_area->isVisibleSelf())
        return nullptr;
    // Done while the area is still visible, with the rectangle it is about to give up. Dynamic
    // views are left out, and so is showing a view.
    if (hidden && !m_isDynamic && m_rootView && m_rootView->m_sectorMap)
        m_rootView->m_sectorMap->invalidateRect(m_area->totalRect());
    m_area->setVisible(!hidden);
    // performLayout belongs to a class further down the view chain, hence the cast.
    if (auto* state = dynamic_cast<CViewBaseState*>(this))
        if (CError* error = state->performLayout())
            return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CViewBasePlacement::attrIsInlineVertical(CAttrValue& value)
{
    if (m_area)
        m_area->setInlineVertical(boolOf(value));
    return nullptr;
}

CError* CViewBasePlacement::attrIsNewInlineRow(CAttrValue& value)
{
    if (m_area)
        m_area->setNewInlineRow(boolOf(value));
    return nullptr;
}

CError* CViewBasePlacement::attrIsVisible(CAttrValue& value)
{
    // Writes the opposite value to "is-hidden" and leaves the area alone, so that hiding has a
    // single handler: true is stored as 0, false as 1.
    if (CError* error = setAttrInt("is-hidden", boolOf(value) ? 0 : 1, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CViewBasePlacement::attrMaxWidth(CAttrValue& value)
{
    const CString& text = value.toText();
    if (!m_area)
        return nullptr;
    // A percentage is stored as a ratio and not scaled, so "80%" gives 0.8. A plain number is
    // scaled: 200 at 1.5 gives 300.
    if (endsWithPercent(text))
        m_area->setMaxWidthRatio(percentFraction(text));
    else
        m_area->setMaxWidth(placementNumber(text, 0.0) * uiScale());
    return nullptr;
}

CError* CViewBasePlacement::attrMaxHeight(CAttrValue& value)
{
    const CString& text = value.toText();
    if (!m_area)
        return nullptr;
    if (endsWithPercent(text))
        m_area->setMaxHeightRatio(percentFraction(text));
    else
        m_area->setMaxHeight(placementNumber(text, 0.0) * uiScale());
    return nullptr;
}

CError* CViewBasePlacement::attrMinWidth(CAttrValue& value)
{
    const CString& text = value.toText();
    if (!m_area)
        return nullptr;
    // The keywords have to be tested before the number, because an unreadable number silently
    // becomes 0.
    if (text == "balanced")
        m_area->setMinWidthBalanced();
    else if (text == "compact")
        m_area->setMinWidthCompact();
    else if (endsWithPercent(text))
        m_area->setMinWidthRatio(percentFraction(text));
    else
        m_area->setMinWidth(placementNumber(text, 0.0) * uiScale());
    return nullptr;
}

CError* CViewBasePlacement::attrMinHeight(CAttrValue& value)
{
    const CString& text = value.toText();
    if (!m_area)
        return nullptr;
    if (text == "balanced")
        m_area->setMinHeightBalanced();
    else if (text == "compact")
        m_area->setMinHeightCompact();
    else if (endsWithPercent(text))
        m_area->setMinHeightRatio(percentFraction(text));
    else
        m_area->setMinHeight(placementNumber(text, 0.0) * uiScale());
    return nullptr;
}

CError* CViewBasePlacement::attrMinRatioX(CAttrValue& value)
{
    if (m_area)
        m_area->setMinRatioX(doubleOf(value, 1e-4));
    return nullptr;
}

CError* CViewBasePlacement::attrMinRatioY(CAttrValue& value)
{
    if (m_area)
        m_area->setMinRatioY(doubleOf(value, 1e-4));
    return nullptr;
}

CError* CViewBasePlacement::attrOffsetX(CAttrValue& value)
{
    if (m_area)
        m_area->setOffsetX(doubleOf(value, 0.0));
    return nullptr;
}

CError* CViewBasePlacement::attrOffsetY(CAttrValue& value)
{
    if (m_area)
        m_area->setOffsetY(doubleOf(value, 0.0));
    return nullptr;
}

CError* CViewBasePlacement::attrRatioX(CAttrValue& value)
{
    if (m_area)
        m_area->setRatioX(placementNumber(value.toText(), 1.0));
    return nullptr;
}

CError* CViewBasePlacement::attrRatioY(CAttrValue& value)
{
    if (m_area)
        m_area->setRatioY(placementNumber(value.toText(), 1.0));
    return nullptr;
}

CError* CViewBasePlacement::attrScrollerWidth(CAttrValue& value)
{
    if (m_area)
        m_area->setScrollerWidth(doubleOf(value, 0.0) * uiScale());
    return nullptr;
}

CError* CViewBasePlacement::attrScrollerHeight(CAttrValue& value)
{
    if (m_area)
        m_area->setScrollerHeight(doubleOf(value, 0.0) * uiScale());
    return nullptr;
}

CError* CViewBasePlacement::attrPlacement(CAttrValue& value)
{
    // A root view has no parent to be placed in, so its placement is ignored.
    if (!m_parentView || !m_area)
        return nullptr;
    static const char* const kKeywords[] = {"inline",  "full",    "top",            "bottom", "left",      "right",
                                            "overlay", "window-overlay", "match", "scroller-h", "scroller-v",
                                            "scroller-p"};
    const CString& text = value.toText();
    int32_t kind = 0;
    for (int32_t i = 0; i < 12; ++i)
        if (text == kKeywords[i])
            kind = i + 1;
    if (kind == 0)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CViewBasePlacement_attrPlacement_InvalidPlacement Invalid placement '%1'.", text);
    if (kind == CViewArea::kMatch) {
        // "placement-match" is read at this moment, so it has to be set before "placement". On a
        // missing target the area keeps its old placement.
        const CString path = getAttrString("placement-match");
        auto* matched = path.isEmpty() ? nullptr : dynamic_cast<CViewBasePlacement*>(findObject(path));
        if (!matched || !matched->m_area)
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CViewBasePlacement_attrPlacement_InvalidMatch Invalid match '%1'.", path);
        // The target area is set before the placement kind that refers to it.
        m_area->setMatchedArea(matched->m_area);
    }
    m_area->setPlacement(kind);
    return nullptr;
}

CError* CViewBasePlacement::attrWidth(CAttrValue& value)
{
    // A matched area takes its size from elsewhere, so a width given then is ignored; attrHeight
    // does the same.
    if (!m_area || m_area->placement() == CViewArea::kMatch)
        return nullptr;
    const CString& text = value.toText();
    if (text == "full") {
        m_area->setPercentWidth(1.0);
    } else if (text == "balanced") {
        m_area->setBalancedWidth();
    } else if (text == "compact") {
        m_area->setCompactSizedWidth();
    } else if (text == "full-compact") {
        // An inline view is moved to the placement "top" first; attrHeight uses "left" for the
        // same case. If that fails, the width stays unchanged.
        if (getAttrString("placement") == "inline")
            if (CError* error = storeAttr("placement", "top", true))
                return CError::add(error, ZYN_HERE, getFullName());
        m_area->setFullCompactWidth();
    } else if (endsWithPercent(text)) {
        m_area->setPercentWidth(percentFraction(text));
    } else {
        m_area->setFixedWidth(placementNumber(text, 0.0) * uiScale());
    }
    return nullptr;
}

CError* CViewBasePlacement::attrHeight(CAttrValue& value)
{
    if (!m_area || m_area->placement() == CViewArea::kMatch)
        return nullptr;
    const CString& text = value.toText();
    if (text == "full") {
        m_area->setPercentHeight(1.0);
    } else if (text == "balanced") {
        m_area->setBalancedHeight();
    } else if (text == "compact") {
        m_area->setCompactSizedHeight();
    } else if (text == "full-compact") {
        if (getAttrString("placement") == "inline")
            if (CError* error = storeAttr("placement", "left", true))
                return CError::add(error, ZYN_HERE, getFullName());
        m_area->setFullCompactHeight();
    } else if (endsWithPercent(text)) {
        m_area->setPercentHeight(percentFraction(text));
    } else {
        m_area->setFixedHeight(placementNumber(text, 0.0) * uiScale());
    }
    return nullptr;
}

// Adds the handlers of this class to those of CObject. "is-root-view", "is-scrollable",
// "unclip-level" and "z-index" get none here, since init reads them.
void CViewBasePlacement::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setAttrHandler("alignment-h", ZYN_ATTR_THUNK(CViewBasePlacement, attrAlignmentH));
    info.setAttrHandler("alignment-v", ZYN_ATTR_THUNK(CViewBasePlacement, attrAlignmentV));
    info.setAttrHandler("compact-width", ZYN_ATTR_THUNK(CViewBasePlacement, attrCompactWidth));
    info.setAttrHandler("compact-height", ZYN_ATTR_THUNK(CViewBasePlacement, attrCompactHeight));
    info.setAttrHandler("draw-opacity", ZYN_ATTR_THUNK(CViewBasePlacement, attrDrawOpacity));
    info.setAttrHandler("hint", ZYN_ATTR_THUNK(CViewBasePlacement, attrHint));
    info.setAttrHandler("inline-alignment-h", ZYN_ATTR_THUNK(CViewBasePlacement, attrInlineAlignmentH));
    info.setAttrHandler("inline-alignment-v", ZYN_ATTR_THUNK(CViewBasePlacement, attrInlineAlignmentV));
    info.setAttrHandler("inner-border", ZYN_ATTR_THUNK(CViewBasePlacement, attrInnerBorder));
    info.setAttrHandler("is-disabled", ZYN_ATTR_THUNK(CViewBasePlacement, attrIsDisabled));
    info.setAttrHandler("is-hidden", ZYN_ATTR_THUNK(CViewBasePlacement, attrIsHidden));
    info.setAttrHandler("is-inline-vertical", ZYN_ATTR_THUNK(CViewBasePlacement, attrIsInlineVertical));
    info.setAttrHandler("is-new-inline-row", ZYN_ATTR_THUNK(CViewBasePlacement, attrIsNewInlineRow));
    info.setAttrHandler("is-visible", ZYN_ATTR_THUNK(CViewBasePlacement, attrIsVisible));
    info.setAttrHandler("max-width", ZYN_ATTR_THUNK(CViewBasePlacement, attrMaxWidth));
    info.setAttrHandler("max-height", ZYN_ATTR_THUNK(CViewBasePlacement, attrMaxHeight));
    info.setAttrHandler("min-ratio-x", ZYN_ATTR_THUNK(CViewBasePlacement, attrMinRatioX));
    info.setAttrHandler("min-ratio-y", ZYN_ATTR_THUNK(CViewBasePlacement, attrMinRatioY));
    info.setAttrHandler("min-width", ZYN_ATTR_THUNK(CViewBasePlacement, attrMinWidth));
    info.setAttrHandler("min-height", ZYN_ATTR_THUNK(CViewBasePlacement, attrMinHeight));
    info.setAttrHandler("offset-x", ZYN_ATTR_THUNK(CViewBasePlacement, attrOffsetX));
    info.setAttrHandler("offset-y", ZYN_ATTR_THUNK(CViewBasePlacement, attrOffsetY));
    info.setAttrHandler("opacity", ZYN_ATTR_THUNK(CViewBasePlacement, attrOpacity));
    info.setAttrHandler("outer-border", ZYN_ATTR_THUNK(CViewBasePlacement, attrOuterBorder));
    info.setAttrHandler("placement", ZYN_ATTR_THUNK(CViewBasePlacement, attrPlacement));
    info.setAttrHandler("ratio-x", ZYN_ATTR_THUNK(CViewBasePlacement, attrRatioX));
    info.setAttrHandler("ratio-y", ZYN_ATTR_THUNK(CViewBasePlacement, attrRatioY));
    info.setAttrHandler("scroller-width", ZYN_ATTR_THUNK(CViewBasePlacement, attrScrollerWidth));
    info.setAttrHandler("scroller-height", ZYN_ATTR_THUNK(CViewBasePlacement, attrScrollerHeight));
    info.setAttrHandler("spread", ZYN_ATTR_THUNK(CViewBasePlacement, attrSpread));
    info.setAttrHandler("width", ZYN_ATTR_THUNK(CViewBasePlacement, attrWidth));
    info.setAttrHandler("height", ZYN_ATTR_THUNK(CViewBasePlacement, attrHeight));
}

} // namespace zyn
