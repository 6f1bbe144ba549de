#pragma once

#include "Core/CArray.h"
#include "Core/CIntMap.h"
#include "Core/CPtrArray.h"
#include "Core/CTarget.h"
#include "UI/CView.h"
#include "UI/Controls/CRulerPoint.h"
#include "UI/Controls/CRulerScale.h"

#include <cstdint>

namespace zyn {

class CMinMax;
class CValueList;

// Element "ui:ruler": a strip placed on one side of another view (the ruled
// view, "ruled-view") that labels that view's axis along the side. A ruler
// placed left or right is vertical, one placed on top or bottom horizontal.
// From a range object ("min-max") and its scale it draws hairline ticks as
// images of its image set and shows each label as a child view made from the
// run-time template "label-tag", placed next to the ruled view at the
// label's position. Label views are made once and reused; those not needed
// are only hidden, and a label's title is written only when its text
// changed, so a steady ruler causes no attribute traffic.
//
// The ends of the axis come from the ruled view, unless an owner that lays
// out the axis itself (the curve surface) sets them: setExplicitEnds.
// With "is-export-channels-to-hint" the texts of a value list of channel
// labels ("audio-routing-labels") replace each "%s" of the "hint".
class CRuler : public CView
{
public:
    CRuler();
    ~CRuler() override;

    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* initChilds() override;
    void deinit() override;

    void draw() override;
    bool checkDrawable(int32_t frame) override;
    // The layout pass's new rectangles: ticks, hairline points and labels.
    ZYN_MUST_CHECK CError* handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip) override;

    // --- attributes ---
    ZYN_MUST_CHECK CError* attrLabelFormat(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrLabelShift(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrLabelSize(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrMinMax(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrRulerStepping(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrStepMajor(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrStepMinor(CAttrValue& value);

    // --- commands ---
    // "update-ruler" and "titles-update".
    ZYN_MUST_CHECK CError* onUpdateRuler();
    ZYN_MUST_CHECK CError* onUpdateHint();

    // Asks the next layout pass to run the update even when the ruler's
    // rectangles stay as they are.
    void requestUpdate();
    // For an owner that places the axis itself: the pixel positions of the
    // maximum's and the minimum's end along the axis, from the ruled view's
    // total origin. From then on the ruler no longer takes them from the
    // ruled view.
    void setExplicitEnds(double start, double end);

    bool isVertical() const { return m_isVertical; }
    bool hasExplicitEnds() const { return m_hasExplicitEnds; }
    const CRulerScale& scale() const { return m_scale; }
    // The hairline points of one kind; null when the kind has none.
    const CArray<CRulerPoint>* hairlinePointsOf(int32_t kind) const;
    // The label views made so far; an entry is null where making one failed.
    const CArray<CView*>& labelViews() const { return m_labelViews; }

    static void registerHandlers(CClassInfo& info);

private:
    // The side of the ruled view the ruler is placed on, as the hairline
    // images count it: top 0, bottom 1, left 2, right 3.
    int32_t side() const;
    ZYN_MUST_CHECK CError* makeLabelViews(int32_t count);
    ZYN_MUST_CHECK CError* placeLabels(const CViewRect& anchor, const CViewRect& clip);

    CTarget<CValueList*> m_routingLabels;
    CIntMap<CArray<CRulerPoint>> m_hairlinePoints;
    CString m_hintTemplate;
    bool m_hasExplicitEnds = false;
    bool m_isExportChannelsToHint = false;
    bool m_isHairlineInward = false;
    bool m_isShowHairlines = false;
    bool m_isShowLabels = false;
    bool m_isVertical = true;
    // Set when a label view could not be made: no further attempts, since
    // each would leave another object behind.
    bool m_isLabelCreationFailed = false;
    double m_labelFontHeight = 0.0;
    CArray<CView*> m_labelViews;
    double m_labelShift = 0.0;
    CString m_labelTag;
    CPtrArray<CString> m_labelTitles;
    CTarget<CMinMax*> m_minMax;
    CTarget<CView*> m_ruledView;
    CRulerScale m_scale;
    double m_rulerSize = 0.0;
};

} // namespace zyn
