#pragma once

#include "Core/CArray.h"
#include "Core/CIntMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/Controls/CRulerLabel.h"
#include "UI/Controls/CRulerStep.h"

#include <cstdint>

namespace zyn {

class CUIParam;
class CValueList;

// The computing half of a ruler: turns an axis range (minimum, maximum,
// logarithmic or not, shaped by an exponent) laid between two pixel
// positions into hairline ticks by kind and into labels.
//
// Three ways to label an axis: steps (the edges and the value 0, then
// multiples of a major and a minor step picked from the stepping list so
// that labels keep apart), a titles list spread evenly along the axis, or a
// fixed number of lines subdivided until the visible part holds that many.
//
// Degenerate input never hangs or divides by zero: a range that is not a
// number gives nothing, a step pass runs only with a positive step that
// gives a bounded number of candidates, a logarithmic range with an end at
// or below zero is drawn linear, and line grids finer than a pixel stop the
// subdivision.
class CRulerScale
{
public:
    enum TickKind : int32_t { kMinor = 0, kMajor = 1, kEdge = 2 };
    using Ticks = CIntMap<CArray<double>>;

    CRulerScale();
    ~CRulerScale();
    CRulerScale(const CRulerScale&) = delete;
    CRulerScale& operator=(const CRulerScale&) = delete;

    // Rebuilds ticks, labels and label values from the inputs.
    void recompute(bool isVertical);

    // The text of a value: the nearest item of a titles list by the value's
    // linear place in the range, else the format applied to the value (on a
    // logarithmic axis thousands get a "k"). A format that is refused gives
    // an empty text.
    static CString formatRulerLabel(double value, bool isLog, const CString& format, const CValueList* titles,
                                    double minValue, double maxValue);
    // A number by the ruler's decimal rule: optional leading '-', digits,
    // optionally '.' or ',' and digits; an empty text is 0. False (and 0)
    // for any other text.
    static bool parseDecimal(const CString& text, double& value);
    // Reads "a/b a/b ..." into the stepping list (emptied first). False at
    // the first item that is not two numbers; the items before it stay.
    bool parseStepping(const CString& text);

    // --- inputs ---
    void setEnds(double start, double end)
    {
        m_start = start;
        m_end = end;
    }
    void setVisible(double from, double to)
    {
        m_visibleFrom = from;
        m_visibleTo = to;
    }
    void setRange(double minValue, double maxValue, bool isLog, double scalePower)
    {
        m_minValue = minValue;
        m_maxValue = maxValue;
        m_isLog = isLog;
        m_scalePower = scalePower;
    }
    void setLabelsLinear(bool linear) { m_isLabelsLinear = linear; }
    void setWaveform(bool waveform) { m_isWaveform = waveform; }
    void setLabelFormat(const CString& format) { m_labelFormat = format; }
    void setLabelSize(double size) { m_labelSize = size; }
    void setMinStepSpacing(double spacing) { m_minStepSpacing = spacing; }
    void setLineCount(int32_t count) { m_lineCount = count; }
    void setLineCountParam(CUIParam* param) { m_lineCountParam = param; }
    void setStepMinor(double step) { m_stepMinor = step; }
    void setStepMajor(double step) { m_stepMajor = step; }
    CTarget<CValueList*>& titles() { return m_titles; }

    double start() const { return m_start; }
    double end() const { return m_end; }
    double minValue() const { return m_minValue; }
    double maxValue() const { return m_maxValue; }
    bool isLog() const { return m_isLog; }
    double scalePower() const { return m_scalePower; }
    const CString& labelFormat() const { return m_labelFormat; }
    double labelSize() const { return m_labelSize; }
    double minStepSpacing() const { return m_minStepSpacing; }
    int32_t lineCount() const { return m_lineCount; }
    CUIParam* lineCountParam() const { return m_lineCountParam; }
    double stepMinor() const { return m_stepMinor; }
    double stepMajor() const { return m_stepMajor; }
    const CPtrArray<CRulerStep>& stepping() const { return m_stepping; }

    // --- outputs ---
    const Ticks& ticks() const { return m_ticks; }
    // The positions of one kind; null when the kind has none listed.
    const CArray<double>* ticksOf(int32_t kind) const;
    const CPtrArray<CRulerLabel>& labels() const { return m_labels; }
    const CArray<double>& labelValues() const { return m_labelValues; }
    double minPixel() const { return m_minPixel; }
    double span() const { return m_span; }
    // Forgets the labels (a ruler that shows none).
    void clearLabels() { m_labels.clear(); }

private:
    // Whether the range is drawn logarithmically: only with both ends above 0.
    bool isLogAxis() const;
    // Position of a value relative to minPixel; infinite or not a number
    // only for values a logarithmic axis cannot show.
    double relative(double value) const;
    CString labelText(double value) const;
    void addTick(int32_t kind, double position);
    void addLabel(double position, const CString& text);
    void addEdgeTicks();
    void addStepTicks(bool isMajor, bool isVertical);
    void addLineTicks(double from, double step, bool isFirst);
    void mergeDuplicateLabels(int32_t edgeCount);
    void chooseStepping();
    void addTitleLabels();

    // State of one step pass.
    struct Pass
    {
        bool isMajor = false;
        bool isVertical = false;
        double lastHairline = 0.0;
        double lastLabel = 0.0;
        double pZero = 0.0;
        double pMin = 0.0;
        double pMax = 0.0;
    };
    void testStepValue(Pass& pass, double value);

    double m_start = 0.0;
    double m_end = 0.0;
    Ticks m_ticks;
    bool m_isLabelsLinear = false;
    bool m_isLog = false;
    bool m_isWaveform = false;
    CString m_labelFormat;
    double m_labelSize = 0.0;
    CPtrArray<CRulerLabel> m_labels;
    int32_t m_lineCount = 0;
    CUIParam* m_lineCountParam = nullptr;
    CPtrArray<CRulerStep> m_stepping;
    double m_minStepSpacing = 0.0;
    double m_scalePower = 1.0;
    double m_stepMinor = 0.0;
    double m_stepMajor = 0.0;
    CTarget<CValueList*> m_titles;
    double m_minValue = 0.0;
    double m_maxValue = 1.0;
    double m_visibleFrom = 0.0;
    double m_visibleTo = 0.0;
    double m_minPixel = 0.0;
    CArray<double> m_labelValues;
    double m_span = 0.0;
};

} // namespace zyn
