/*
 * Works out where ticks and labels go along one axis and what the labels read, without touching
 * views or windows. For a usable range, recompute takes one of three ways: an even grid,
 * subdivided while too few lines are visible; the titles spread evenly; or edge ticks followed by
 * major and minor steps. Positions are in the coordinates of the caller's start, where the maximum
 * lies, and end. In the step way m_labels and m_labelValues grow together, so one index means the
 * same label in both, and the major pass must run before the minor one, which keeps clear of what
 * is already there.
 */
#include "UI/Controls/CRulerScale.h"

#include "Core/CBoundedFormat.h"
#include "Core/Rounding.h"
#include "UI/CParamBridge.h"
#include "UI/CUIParam.h"
#include "UI/CValueList.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace zyn {

namespace {

// Doubles this close count as equal.
constexpr double kScaleEpsilon = 2.220446049250313e-16;
// A step pass tests about one value per step across the range; a step that
// would test more than this many values is too fine to draw and is skipped.
constexpr double kMaxStepCandidates = 20000.0;

bool isScaleDigit(uint16_t c)
{
    return c >= '0' && c <= '9';
}

bool nearlyEqual(double a, double b)
{
    // The tolerance is absolute. Between values of 2 and more, neighbouring doubles lie further
    // apart than this, so there the test amounts to exact equality.
    return std::fabs(a - b) <= kScaleEpsilon;
}

// The candidates of a logarithmic pass, from the largest down: n × d for n
// from first down to last.
struct LogDecade
{
    int32_t first;
    int32_t last;
    double factor;
};
// The values fall steadily: 1000000 to 10000 in steps of 10000, then 9000 to 1000, 900 to 100, 90
// to 10 and 9 to 2. addStepTicks relies on this order to find the first value below the maximum.
constexpr LogDecade kLogDecades[] = {
    {100, 1, 10000.0}, {9, 1, 1000.0}, {9, 1, 100.0}, {9, 1, 10.0}, {9, 2, 1.0},
};

} // namespace

CRulerScale::CRulerScale() = default;
CRulerScale::~CRulerScale() = default;

const CArray<double>* CRulerScale::ticksOf(int32_t kind) const
{
    // The pointer leads into m_ticks, which the next recompute clears, so it must not be kept
    // across one.
    const auto* node = m_ticks.find(kind);
    return node ? &node->value : nullptr;
}

// --- parsing -----------------------------------------------------------------

bool CRulerScale::parseDecimal(const CString& text, double& value)
{
    // Set first, so that a text that fails leaves 0 and not an old value; parseStepping depends on
    // this.
    value = 0.0;
    // Takes a point or a comma, but no exponent, plus sign or blanks: "-2,25" gives whole 2,
    // fraction 25 and scale 100, hence -2.25. An empty text reads as 0 and succeeds.
    const int32_t n = text.length();
    int32_t i = 0;
    const bool negative = n > 0 && text.at(0) == '-';
    if (negative)
        ++i;
    double whole = 0.0;
    for (; i < n && isScaleDigit(text.at(i)); ++i)
        whole = whole * 10.0 + (text.at(i) - '0');
    double fraction = 0.0, scale = 1.0;
    if (i < n && (text.at(i) == '.' || text.at(i) == ',')) {
        for (++i; i < n && isScaleDigit(text.at(i)); ++i) {
            // Digits beyond the eighteenth change nothing a double holds.
            if (scale < 1e18) {
                fraction = fraction * 10.0 + (text.at(i) - '0');
                scale *= 10.0;
            }
        }
    }
    const double result = whole + fraction / scale;
    // Characters left over after the number make it fail, as in "1.5k", and so does a run of
    // digits too large for a double, which ends in infinity.
    if (i != n || !std::isfinite(result))
        return false;
    value = negative ? -result : result;
    return true;
}

bool CRulerScale::parseStepping(const CString& text)
{
    m_stepping.clear();
    CPtrArray<CString> items;
    text.split(items, u' ', true);
    // Pairs keep the order of the text, which matters because chooseStepping takes the first that
    // fits: "1/5 2/10" gives minor 1 with major 5, then minor 2 with major 10.
    for (const CString* item : items) {
        CPtrArray<CString> parts;
        item->split(parts, u'/', true);
        if (parts.count() != 2)
            return false;
        auto* step = new CRulerStep;
        // A number that does not read counts as 0, which leaves that pass out.
        parseDecimal(*parts[0], step->minor);
        parseDecimal(*parts[1], step->major);
        m_stepping.add(step);
    }
    return true;
}

// --- axis mapping --------------------------------------------------------------

bool CRulerScale::isLogAxis() const
{
    // The logarithm of an end at or below zero is no position: such a range
    // is drawn linear.
    return m_isLog && m_minValue > 0.0 && m_maxValue > 0.0;
}

double CRulerScale::relative(double value) const
{
    // t is 0 at the minimum and 1 at the maximum. A range without width leaves it at 0 instead of
    // dividing by zero.
    double t = 0.0;
    if (isLogAxis()) {
        const double logSpan = std::log(m_maxValue / m_minValue);
        if (std::fabs(logSpan) > kScaleEpsilon)
            t = (std::log(value) - std::log(m_minValue)) / logSpan;
    } else {
        const double valueSpan = m_maxValue - m_minValue;
        if (std::fabs(valueSpan) > kScaleEpsilon)
            t = (value - m_minValue) / valueSpan;
    }
    // A negative t comes from a value beyond the minimum. It becomes 0 first, because pow of a
    // negative base with a fractional exponent is not a number.
    if (std::fabs(m_scalePower - 1.0) > kScaleEpsilon)
        t = t < 0.0 ? 0.0 : std::pow(t, m_scalePower);
    // The result is an offset from m_minPixel, not a position. On a linear range of 0 to 10 with
    // power 1 and ends 0 and 99, value 10 gives 0, 5 gives 49.5 and 0 gives 99. With ends 199 and
    // 0, k is -199, so 10 gives 199 and 0 gives 0. A waveform has half the length for its range,
    // since the other half mirrors it.
    const double k = (m_end - m_start) * (m_isWaveform ? 0.5 : 1.0);
    return m_end > m_start ? (1.0 - t) * k : -t * k;
}

// --- labels --------------------------------------------------------------------

CString CRulerScale::formatRulerLabel(double value, bool isLog, const CString& format, const CValueList* titles,
                                      double minValue, double maxValue)
{
    // With titles the value only selects an item: of 5 items over a range of 0 to 10, value 5
    // gives t = 0.5 and item 2. The negated test below also turns a t that is not a number into 0.
    if (titles) {
        const int32_t n = titles->count();
        const double valueSpan = maxValue - minValue;
        double t = std::fabs(valueSpan) <= kScaleEpsilon ? 0.0 : (value - minValue) / valueSpan;
        if (!(t > 0.0))
            t = 0.0;
        else if (t > 1.0)
            t = 1.0;
        const double index = roundHalfAway(double(n - 1) * t);
        // For an empty list n - 1 is -1, so no index gets past this test and the text is empty.
        if (index < 0.0 || index > double(n - 1))
            return CString();
        return titles->item(int32_t(index));
    }
    CString suffix;
    // A value of 2000 is formatted as 2 and gets a k. The bound lies just under 1000, so that
    // 999.95 without decimals reads 1k and not 1000.
    if (isLog && value > 999.9) {
        value /= 1000.0;
        suffix = "k";
    }
    CString text;
    if (!CBoundedFormat::formatReal(text, format, value))
        return CString();
    // A small negative value such as -0.3 formatted without decimals reads -0.
    if (text == "-0")
        text = "0";
    text.append(suffix);
    return text;
}

CString CRulerScale::labelText(double value) const
{
    // isLogAxis() rather than m_isLog decides about the k, so a logarithmic range that has to be
    // drawn linear is labelled as linear too.
    return formatRulerLabel(value, isLogAxis(), m_labelFormat, const_cast<CTarget<CValueList*>&>(m_titles).get(),
                            m_minValue, m_maxValue);
}

void CRulerScale::addTick(int32_t kind, double position)
{
    m_ticks.findOrInsert(kind)->value.add(position);
}

void CRulerScale::addLabel(double position, const CString& text)
{
    auto* label = new CRulerLabel;
    label->position = position;
    label->text = text;
    m_labels.add(label);
}

// --- the passes ------------------------------------------------------------------

void CRulerScale::recompute(bool isVertical)
{
    m_ticks.clear();
    m_labels.clear();
    m_labelValues.clear();
    // m_minPixel is the smaller end, whichever way the axis runs. m_span keeps its sign and leads
    // from the maximum to the minimum, which for a waveform lies in the middle.
    m_minPixel = m_start + std::min(m_end - m_start, 0.0);
    m_span = (m_end - m_start) * (m_isWaveform ? 0.5 : 1.0);

    // Nothing sensible can be drawn from ends that are not numbers.
    for (double v : {m_minValue, m_maxValue, m_start, m_end, m_scalePower})
        if (!std::isfinite(v))
            return;
    if (std::fabs(m_minValue) <= kScaleEpsilon && std::fabs(m_maxValue) <= kScaleEpsilon)
        return;
    // An axis without length has room for one label, so the maximum's stands alone.
    if (std::fabs(m_span) <= kScaleEpsilon) {
        addLabel(m_start, labelText(m_maxValue));
        return;
    }
    // The grid goes before linear titles, and both go before steps. A line count of 5 starts with
    // a step of 1 / 4, that is with lines at 0, 0.25, 0.5, 0.75 and 1.
    if (m_lineCount > 1) {
        addLineTicks(0.0, 1.0 / double(m_lineCount - 1), true);
        return;
    }
    if (m_isLabelsLinear) {
        addTitleLabels();
        return;
    }

    addEdgeTicks();
    // Marks where the edge labels end. Merging and mirroring below treat the labels before this
    // index differently, so the edges must be added first.
    const int32_t edgeCount = m_labelValues.count();
    if (m_stepping.isEmpty()) {
        if (std::fabs(m_stepMinor) <= kScaleEpsilon)
            return;
        addStepTicks(true, isVertical);
        addStepTicks(false, isVertical);
    } else {
        // chooseStepping overwrites both steps for this run. They are put back afterwards, so that
        // the values set from outside survive.
        const double minor = m_stepMinor, major = m_stepMajor;
        chooseStepping();
        addStepTicks(true, isVertical);
        addStepTicks(false, isVertical);
        m_stepMinor = minor;
        m_stepMajor = major;
    }

    // Whole-number formats make neighbouring values read alike: keep one of
    // each text.
    if (!m_labelFormat.matchWildcard(CString("*.*")) || m_labelFormat.matchWildcard(CString("*.0f")))
        mergeDuplicateLabels(edgeCount);

    // Repeats the step labels across the middle: with ends 0 and 99 a label at 20 gets a twin at
    // 79. The maximum needs none, as addEdgeTicks labels both outer ends. This has to follow the
    // merging, which would drop the twins as equal texts. count is taken before the loop because
    // addLabel lengthens the list.
    if (m_isWaveform) {
        const int32_t count = m_labels.count();
        for (int32_t i = edgeCount; i < count; ++i) {
            const CRulerLabel* label = m_labels[i];
            addLabel(m_end - label->position + m_start, label->text);
        }
    }
}

void CRulerScale::addTitleLabels()
{
    CValueList* list = m_titles.get();
    if (!list)
        return;
    const int32_t n = list->count();
    // A single title goes to the middle; four titles on a span of 99 land 0, 33, 66 and 99 pixels
    // from the start. No ticks are made, so CRuler has none to move these labels to.
    for (int32_t i = 0; i < n; ++i) {
        const double t = n == 1 ? 0.5 : double(i) / double(n - 1);
        // Item i is the text of the value at t: taken directly, it stays
        // right when the range has no width.
        addLabel(m_start + m_span * t, list->item(i));
    }
}

void CRulerScale::addEdgeTicks()
{
    const int32_t kind = isLogAxis() ? kMinor : kEdge;
    addTick(kind, m_start);
    m_labelValues.add(m_maxValue);
    addLabel(m_start, labelText(m_maxValue));
    if (m_isWaveform) {
        addTick(kind, m_end);
        m_labelValues.add(m_maxValue);
        addLabel(m_end, labelText(m_maxValue));
    }
    // For a waveform both ends carry the maximum and this is the middle: ends 0 and 99 put the
    // minimum at 49.5.
    const double far = m_start + m_span;
    addTick(kind, far);
    m_labelValues.add(m_minValue);
    addLabel(far, labelText(m_minValue));
    if (!isLogAxis()) {
        const double zero = m_minPixel + relative(0.0);
        // Zero gets its own mark only strictly between the ends; on an end it would double the
        // label there.
        if (zero > std::min(m_start, far) && zero < std::max(m_start, far)) {
            addTick(kEdge, zero);
            m_labelValues.add(0.0);
            addLabel(zero, labelText(0.0));
            if (m_isWaveform)
                addTick(kEdge, m_end + m_start - zero);
        }
    }
}

void CRulerScale::chooseStepping()
{
    const double zero = relative(0.0);
    // The last pair is the fallback when none is wide enough, so the list has to run from fine to
    // coarse, and it must not be empty. For 0 to 10 on 99 pixels, power 1 and a spacing of 12, a
    // minor step of 1 gives 9.9 pixels and is passed over, while 2 gives 19.8 and is taken.
    const CRulerStep* chosen = m_stepping[m_stepping.count() - 1];
    for (const CRulerStep* step : m_stepping) {
        if (std::fabs(zero - relative(step->minor)) > m_minStepSpacing) {
            chosen = step;
            break;
        }
    }
    m_stepMinor = chosen->minor;
    m_stepMajor = chosen->major;
}

void CRulerScale::addStepTicks(bool isMajor, bool isVertical)
{
    Pass pass;
    pass.isMajor = isMajor;
    pass.isVertical = isVertical;
    // Twice the span lies off the axis, so the first candidate is not held back by a tick or label
    // that does not exist yet.
    pass.lastHairline = 2.0 * m_span;
    pass.lastLabel = 2.0 * m_span;
    // On a logarithmic axis with a power of 1 this is infinite, so the distance tests against zero
    // hold nothing back there.
    pass.pZero = relative(0.0);
    pass.pMin = relative(m_minValue);
    pass.pMax = relative(m_maxValue);
    if (!isMajor)
        m_ticks.findOrInsert(kMajor);

    if (isLogAxis()) {
        bool isBelowMaxSeen = false;
        bool hasPrevious = false;
        double previous = 0.0;
        for (const LogDecade& decade : kLogDecades) {
            for (int32_t n = decade.first; n >= decade.last; --n) {
                const double candidate = double(n) * decade.factor;
                // True once at most, on the step that crosses the maximum: with a maximum of 950
                // the walk goes from 1000 to 900. If 900 lies within one label size of the maximum
                // it gets neither tick nor label; otherwise it is tested like the rest.
                if (!isBelowMaxSeen && hasPrevious && previous > m_maxValue && m_maxValue > candidate) {
                    isBelowMaxSeen = true;
                    // A tick just under the maximum would crowd its label.
                    if (std::fabs(relative(m_maxValue) - relative(candidate)) <= m_labelSize) {
                        previous = candidate;
                        continue;
                    }
                }
                previous = candidate;
                hasPrevious = true;
                testStepValue(pass, candidate);
            }
        }
        return;
    }

    const double step = isMajor ? m_stepMajor : m_stepMinor;
    if (!(step > 0.0) || !std::isfinite(step))
        return;
    const double candidates = std::fabs(m_maxValue - m_minValue) / step;
    // Besides sparing work, the limit keeps the cast to int32_t below in range, and the negated
    // form refuses NaN.
    if (!(candidates <= kMaxStepCandidates))
        return;
    const bool isDescending = m_maxValue < m_minValue;
    const double signedStep = isDescending ? -step : step;
    // The walk starts two steps beyond the maximum; the bound ends it even
    // where subtracting the step no longer changes a huge value.
    const int32_t limit = int32_t(candidates) + 8;
    // Starts on a multiple of the step, so ticks fall on round values instead of distances from
    // the minimum. For 0 to 10 and step 2 this is (5 + 2) * 2 = 14; the loop lowers it to 12,
    // skips that, then tests 10, 8, 6, 4, 2 and 0. A descending range has a negative step and
    // walks upwards.
    double value = (roundHalfAway(m_maxValue / signedStep) + 2.0) * signedStep;
    for (int32_t i = 0; i < limit; ++i) {
        if (isDescending ? value >= m_minValue - kScaleEpsilon : value <= m_minValue + kScaleEpsilon)
            break;
        value -= signedStep;
        if (isDescending ? value < m_maxValue : value > m_maxValue)
            continue;
        testStepValue(pass, value);
    }
}

void CRulerScale::testStepValue(Pass& pass, double value)
{
    // addEdgeTicks has dealt with the two ends and with zero; a second mark would lie on top of
    // theirs.
    if (nearlyEqual(value, m_minValue) || nearlyEqual(value, m_maxValue) || std::fabs(value) <= kScaleEpsilon)
        return;
    const double q = relative(value);
    const double pixel = q + m_minPixel;

    // Tick and label are judged separately, each against the last one of its own sort, so a value
    // can get a tick without a label.
    bool isHairline = std::fabs(pass.lastHairline - q) > 2.0 && std::fabs(pass.pZero - q) > 3.0 &&
                      std::fabs(pass.pMin - q) > 3.0 && std::fabs(pass.pMax - q) > 3.0;
    // A minor tick gives way to a major one close by: a major at 40 blocks the pixels above 39 and
    // below 43.
    if (isHairline && !pass.isMajor) {
        if (const CArray<double>* majors = ticksOf(kMajor))
            for (double major : *majors)
                if (std::fabs(major + 1.0 - pixel) < 2.0)
                    isHairline = false;
    }
    // The linear walk can test one value past the minimum: for 3 to 10 with step 2, power 1 and
    // ends 0 and 99 it reaches 2, which would lie near pixel 113.
    if (isHairline && pass.isVertical && pixel > m_start + m_span)
        isHairline = false;
    if (isHairline) {
        pass.lastHairline = q;
        const int32_t kind = isLogAxis() ? kMinor : (pass.isMajor ? kMajor : kMinor);
        addTick(kind, pixel);
        if (m_isWaveform)
            addTick(kind, m_end - m_minPixel + m_start - q);
    }

    const double size = m_labelSize;
    bool isLabel = std::fabs(pass.lastLabel - q) > size && std::fabs(pass.pMin - q) > size &&
                   std::fabs(pass.pMax - q) > size && std::fabs(pass.pZero - q) > size;
    // Within one pass the distance to the last label is enough, as values come in order. Minor
    // labels fall between existing ones and have to be compared with all of them.
    if (isLabel && !pass.isMajor) {
        for (const CRulerLabel* label : m_labels)
            if (std::fabs(label->position - pixel) < size)
                isLabel = false;
    }
    const bool isDescending = m_maxValue < m_minValue;
    if (isDescending ? (value > m_minValue || value < m_maxValue) : (value < m_minValue || value > m_maxValue))
        isLabel = false;
    if (isLabel) {
        pass.lastLabel = q;
        // Must be added together with the label, because mergeDuplicateLabels looks up a label's
        // number under the same index.
        m_labelValues.add(value);
        addLabel(pixel, labelText(value));
    }
}

void CRulerScale::addLineTicks(double from, double step, bool isFirst)
{
    // A grid whose new lines lie less than a pixel from the existing ones
    // adds nothing that can be seen; this also ends the subdivision.
    const double spacing = isFirst ? step : from;
    if (!(step > 0.0) || !(spacing * std::fabs(m_span) >= 1.0))
        return;

    CPtrArray<CRulerLabel> pending;
    const int32_t existing = m_labels.count();
    CUIParam* param = m_lineCountParam;
    CParamBridge* bridge = param ? param->bridge() : nullptr;
    const int32_t component = bridge && param->getComponentCount() == 2 ? 1 : 0;
    // The bound slightly above 1 lets the last line in even when adding up a step such as 1 / 3
    // overshoots a little.
    for (double h = from; h < 1.0001; h += step) {
        const double position = (1.0 - h) * m_span + m_start;
        if (position < m_visibleFrom - 0.1 || position > m_visibleTo + 0.1)
            continue;
        auto* label = new CRulerLabel;
        label->position = position;
        if (bridge)
            bridge->formatNormalizedValue(label->text, h, component, 0);
        else
            label->text = "?";
        pending.add(label);
        // A round that would exceed the line count is dropped whole, so a subdivision is shown for
        // the entire visible part or not at all.
        if (pending.count() + existing > m_lineCount)
            return;
    }
    for (int32_t i = 0; i < pending.count(); ++i) {
        addTick(isFirst ? kMajor : kMinor, pending[i]->position);
        m_labels.add(pending[i]);
    }
    // m_labels holds the same objects now, so pending has to let go of the pointers without
    // deleting the labels.
    pending.setCount(0);

    // When part of the axis is out of view, fewer lines than wanted may remain. The next round
    // then fills the gaps halfway: after a step of 0.25 come 0.125, 0.375 and so on, after those
    // 0.0625, 0.1875 and so on.
    if (m_labels.count() < m_lineCount) {
        if (isFirst)
            addLineTicks(step / 2.0, step, false);
        else
            addLineTicks(from / 2.0, step / 2.0, false);
    }
}

void CRulerScale::mergeDuplicateLabels(int32_t edgeCount)
{
    const int32_t count = m_labels.count();
    CPtrArray<CRulerLabel> merged;
    // Edge labels are copied unchanged and keep their indexes, because recompute mirrors from
    // edgeCount on after the merge.
    for (int32_t i = 0; i < count && i < edgeCount; ++i)
        merged.add(new CRulerLabel(*m_labels[i]));
    for (int32_t f = edgeCount; f < count; ++f) {
        // A copy is needed: the last inner loop blanks the texts it has dealt with, this label's
        // included, and a reference would go blank with it and stop matching the later ones.
        const CString text = m_labels[f]->text;
        if (text.isEmpty())
            continue;
        bool isEdgeText = false;
        for (int32_t i = 0; i < edgeCount && i < count; ++i)
            if (m_labels[i]->text == text)
                isEdgeText = true;
        if (isEdgeText)
            continue;
        double wanted = 0.0;
        // A text such as "2k" does not read as a number. Against -999 a value of 2000 is 2999
        // away, more than the starting distance of 999, so the first label with that text is kept.
        if (!parseDecimal(text, wanted))
            wanted = -999.0;
        int32_t best = f;
        double bestDistance = 999.0;
        // Of equal texts the one whose value is nearest to the number shown wins: 2.25, 2 and 1.75
        // all read 2 without decimals, and the label at 2 stays.
        for (int32_t j = f; j < count; ++j) {
            if (!(m_labels[j]->text == text) || j >= m_labelValues.count())
                continue;
            const double distance = std::fabs(m_labelValues[j] - wanted);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = j;
            }
        }
        auto* kept = new CRulerLabel(*m_labels[best]);
        kept->text = text;
        merged.add(kept);
        for (int32_t j = f; j < count; ++j)
            if (m_labels[j]->text == text)
                m_labels[j]->text = CString();
    }
    // From here on m_labelValues no longer matches m_labels by index; the next recompute clears
    // both before they are filled again.
    m_labels.clear();
    for (CRulerLabel* label : merged)
        m_labels.add(label);
    merged.setCount(0);
}

} // namespace zyn
