#pragma once

#include "Core/MustCheck.h"
#include "UI/CTextView.h"

#include <cstdint>

namespace zyn {

// A text view whose one line may be wider than the view: while the pointer
// is over it, the text slides sideways after the pointer (its start shown at
// the view's left edge, its end at the right edge), smoothed by a child
// timer that ticks 50 times a second and lives from the pointer's entry
// until the text has glided back after it left. The children
// "auto-scroll-arrow-left" and "auto-scroll-arrow-right" take the state
// "show" while text is hidden on their side, and the text is clipped so
// that it never runs under a shown arrow. A base of element classes; no tag
// of its own.
class CTextViewAutoScroll : public CTextView
{
public:
    // The text view's children, then the two arrows, which must be views.
    ZYN_MUST_CHECK CError* initChilds() override;
    // A child that goes (an arrow, the timer) is forgotten.
    void onChildRemoved(CObject* child) override;

    ZYN_MUST_CHECK CError* onMouseEnter() override;
    ZYN_MUST_CHECK CError* onMouseExit() override;
    ZYN_MUST_CHECK CError* onMouseMove(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip) override;
    // The text view's measuring, then the range: a new text scrolls at once.
    ZYN_MUST_CHECK CError* updateContentSize() override;

    // --- command "auto-scroll-timer", the timer's "tick" ---
    ZYN_MUST_CHECK virtual CError* onAutoScrollTimer();

    // One step of the smoothing, the offset and the arrows.
    ZYN_MUST_CHECK CError* updateScroll();
    // The range from the content and view widths; a text that fits stops
    // scrolling at once.
    ZYN_MUST_CHECK CError* updateScrollRange();

    double scrollRange() const { return m_scrollRange; }
    double scrollPosition() const { return m_scrollPosition; }
    double scrollTarget() const { return m_scrollTarget; }
    bool isLeaving() const { return m_isLeaving; }
    bool isLeftArrowShown() const { return m_isLeftArrowShown; }
    bool isRightArrowShown() const { return m_isRightArrowShown; }
    CObject* scrollTimer() const { return m_scrollTimer; }

    static void registerHandlers(CClassInfo& info);

private:
    double viewWidth() const;
    double viewHeight() const;
    // Shows or hides an arrow when its flag changes; tells whether it did.
    ZYN_MUST_CHECK CError* showArrow(CView* arrow, bool& isShown, bool show, bool& changed);
    // The text's colour slot, clipped to leave the shown arrows free.
    void setTextRect();

    CView* m_leftArrow = nullptr;
    CView* m_rightArrow = nullptr;
    bool m_isLeftArrowShown = false;
    bool m_isRightArrowShown = false;
    bool m_isLeaving = false;
    double m_scrollRange = 0.0;
    double m_scrollPosition = 0.0;
    double m_scrollTarget = 0.0;
    CObject* m_scrollTimer = nullptr;
};

} // namespace zyn
