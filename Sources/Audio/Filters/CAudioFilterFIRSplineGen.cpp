#include "Audio/Filters/CAudioFilterFIRSplineGen.h"

#include "Audio/Filters/CAudioFilterGenOutput.h"
#include "Audio/Filters/CAudioFilterGenWorkspace.h"
#include "Audio/Filters/FirDesign.h"
#include "Core/CError.h"

#include <cmath>
#include <initializer_list>
#include <new>
#include <utility>

namespace zyn {

namespace {

constexpr double kDecibelsPerNeper = 8.685889638065037;   // 20 / ln 10
constexpr double kNepersPerDecibel = 0.11512925464970228; // ln 10 / 20
// The curve's fine grid has this many samples per design frequency; its box
// average brings it back to one sample per design frequency.
constexpr int32_t kOversampling = 5;

// Rounded halves away from zero into [low, high]; false when the value is not
// finite or outside.
bool roundedIn(double value, int32_t low, int32_t high, int32_t& result)
{
    if (!std::isfinite(value))
        return false;
    const double r = std::round(value);
    if (r < low || r > high)
        return false;
    result = int32_t(r);
    return true;
}

double decibelsOf(double gain)
{
    constexpr double kFloor = CAudioFilterFIRSplineGen::kMinGain;
    return kDecibelsPerNeper * std::log(gain > kFloor ? gain : kFloor);
}

// A record taken from the output, given back unless it was appended.
struct SplineRecordLoan
{
    CAudioFilterGenOutput& output;
    CAudioFilterRecord* record;
    ~SplineRecordLoan() { output.giveBack(record); }
};

// One list of points: its size on the curve and the points it has in the
// block (fewer when size-1 points are spread over more positions).
struct PointList
{
    int32_t size = 0;
    int32_t inBlock = 0;
};

} // namespace

CError* CAudioFilterFIRSplineGen::init()
{
    if (CError* error = CAudioFilterGen::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_splineType = getAttrInt("type");
    if (m_splineType < 0 || m_splineType > 2)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioFilterFIRSplineGen_init_InvalidType Invalid spline type '%1' specified.",
                           getAttrString("type"));
    return nullptr;
}

void CAudioFilterFIRSplineGen::generate(CAudioFilterGenOutput& output, double sampleRate, const double* values,
                                        int32_t valueCount, const CStringMap<int32_t>& names, COrvikContext* context,
                                        const double* points, int32_t pointValueCount)
{
    auto find = [&](const char* name, double& value) {
        return findNamedInput(name, names, values, valueCount, value);
    };
    double length = 0, minPhase = 0, minFreq = 0, maxFreq = 0, precision = 0, elementSize = 0, elementCount = 0;
    if (!find("length", length) || !find("minphase", minPhase) || !find("minfreq", minFreq) ||
        !find("maxfreq", maxFreq))
        return;
    if (!find("precision", precision) || !find("element-size", elementSize) || !find("element-count", elementCount))
        return;
    double pointCount = -1.0, count2 = 0.0, count3 = 0.0;
    find("point-count", pointCount);
    const bool hasList2 = find("element-count2", count2);
    const bool hasList3 = find("element-count3", count3);
    if (!std::isfinite(length) || !std::isfinite(minPhase) || !std::isfinite(minFreq) || !std::isfinite(maxFreq) ||
        !std::isfinite(sampleRate) || !std::isfinite(pointCount) || !(sampleRate > 0.0))
        return;

    int32_t size = 0, designPoints = 0, first = 0;
    if (!roundedIn(elementSize, 1, 2, size) || !roundedIn(precision, 2, CFirDesignPlan::kMaxPointCount, designPoints) ||
        !roundedIn(elementCount, 0, kMaxListPoints, first))
        return;
    const double spread = std::round(pointCount);
    if (spread > kMaxListPoints)
        return;
    PointList lists[3];
    int32_t listCount = 0;
    lists[listCount++] = {size == 1 && spread > 1.0 ? int32_t(spread) : first, first};
    for (const auto& [present, count] : {std::pair{hasList2, count2}, std::pair{hasList3, count3}}) {
        int32_t n = 0;
        if (present && !roundedIn(count, 0, kMaxListPoints, n))
            return;
        if (present)
            lists[listCount++] = {n, n};
    }
    // Every list reads its own points, all of them inside the block.
    int64_t needed = 0;
    int32_t largest = 0;
    for (int32_t i = 0; i < listCount; ++i) {
        needed += int64_t(lists[i].inBlock) * size;
        largest = lists[i].size > largest ? lists[i].size : largest;
    }
    if (needed > 0 && (!points || pointValueCount < needed))
        return;

    // 0 < low < high <= Nyquist, or there is no frequency axis to design on.
    const double low = minFreq > kMinFrequency ? minFreq : kMinFrequency;
    const double high = maxFreq < sampleRate * 0.5 ? maxFreq : sampleRate * 0.5;
    if (!(low < high))
        return;

    try {
        CAudioFilterGenWorkspace local;
        CAudioFilterGenWorkspace* work = CAudioFilterGenWorkspace::get(context);
        if (!work)
            work = &local;
        const int32_t fineCount = kOversampling * designPoints - (kOversampling - 1);
        if (!work->reserve(designPoints, fineCount, largest))
            return;
        CSplineCurve& curve = work->curve();
        if (curve.steps() != designPoints && !curve.setup(designPoints, 0.5, false))
            return;

        const double logRange = std::log(high / low);
        double* xs = work->xs();
        double* ys = work->ys();
        double* total = work->total();
        int64_t used = 0;
        for (int32_t i = 0; i < listCount; ++i) {
            const PointList& list = lists[i];
            for (int32_t j = 0; j < list.size; ++j) {
                if (size == 2) {
                    const double f = points[2 * (used + j)], g = points[2 * (used + j) + 1];
                    if (!std::isfinite(f) || !std::isfinite(g))
                        return;
                    xs[j] = std::log((f > kMinFrequency ? f : kMinFrequency) / low) / logRange;
                    ys[j] = decibelsOf(g);
                } else {
                    xs[j] = list.size > 1 ? double(j) / double(list.size - 1) : 0.0;
                    ys[j] = 0.0; // positions beyond the list's own points are 0 dB
                    if (j < list.inBlock) {
                        if (!std::isfinite(points[used + j]))
                            return;
                        ys[j] = decibelsOf(points[used + j]);
                    }
                }
            }
            // The decibel curves of further lists add to the first.
            double* target = i == 0 ? total : work->fine();
            curve.render(xs, ys, list.size, target, fineCount, 0.0, kOversampling);
            if (i > 0) {
                for (int32_t k = 0; k < designPoints; ++k)
                    total[k] += target[k];
            }
            used += list.inBlock;
        }

        CFirDesignPlanRef plan = getFirDesignPlan(sampleRate, length * sampleRate, designPoints, low, high);
        if (!plan)
            return;
        // Made ready whether or not this design is cached: the instance's
        // first design of a size is at resume, its later misses on its audio
        // thread. Without a workspace of its own the plan's serves.
        CFirDesignScratch* scratch = work == &local ? nullptr : work->designScratch(*plan);
        double* magnitudes = work->magnitudes();
        for (int32_t k = 0; k < designPoints; ++k)
            magnitudes[k] = std::exp(kNepersPerDecibel * total[k]);
        SplineRecordLoan loan{output, output.takeRecord()};
        CAudioFilterRecord* record = loan.record;
        if (!record)
            return;
        record->coefs().setCount(plan->tapCount());
        const bool minimumPhase = minPhase >= 0.5;
        if (!plan->design(magnitudes, record->coefs().data(), minimumPhase, 0, scratch))
            return;
        // A linear-phase filter delays by its centre tap.
        const int32_t latency = minimumPhase ? 0 : plan->halfLength() - 1;
        record->setLatency(latency);
        record->designPlan() = std::move(plan);
        output.records().add(record);
        loan.record = nullptr;
        output.addLatency(latency);
    } catch (const std::bad_alloc&) {
        // No memory: no filter, the caller passes audio through.
    }
}

} // namespace zyn
