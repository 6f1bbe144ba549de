#pragma once

#include "Audio/Filters/CAudioFilterGenOutput.h"
#include "Audio/Filters/CFirDesignPlanRef.h"
#include "Audio/OrvikBufferHolder.h"
#include "Audio/Processes/CAudioModule.h"
#include "Core/CArray.h"
#include "Core/CStringMap.h"

#include <cstdint>
#include <memory>

namespace zyn {

class CAudioFilterGenArray;
class CAudioProcessParam;
class CConvolverHolder;

// The FIR filter process's module for one channel. Its definition names a
// generator array ("gen-array") and, besides the four control parameters
// ("count", "index", "latency", "fixsr", keys 0 to 3), any number of
// parameters that become the generator's named inputs. Every change designs
// the whole filter anew: the generator runs on the values of the module's
// group, the first FIR it yields is put into a partitioned convolver whose
// first block is 2 to the power "latency", and the next block takes the new
// convolver up. The output latency is the base latency plus the filter's own
// and the first block's. Without a generator, without values or without a
// FIR the module passes its input through at the base latency.
//
// Designing runs in the terminal's update on the audio thread: the design
// plan stays with the module so that the next design of the same length,
// rate and range builds no plan, and the values the generator reads live in
// arrays sized when the module is set up.
class CModFilterFIRModule : public CAudioModule
{
public:
    enum Key : int32_t { kCount = 0, kIndex = 1, kLatency = 2, kFixSampleRate = 3 };
    static constexpr int32_t kDefaultLatencyExponent = 7;
    static constexpr double kFixedSampleRate = 44100.0;
    // Runs of one design beyond this are not made: only one FIR is used.
    static constexpr int32_t kMaxRuns = 64;
    // A design takes a convolver, filter records and a plan.
    static constexpr bool kDesignsAhead = true;

    CModFilterFIRModule();
    ~CModFilterFIRModule() override;

    void bindParams() override;
    // Once per module object: the generator array and the input table.
    void setupInputs();
    // The design.
    void update();
    void processBlock();
    // Every stage restarts at the next block.
    void restartStages();

    bool hasFilter() const { return m_filterActive != 0; }
    const CAudioFilterGenArray* generatorArray() const { return m_genArray; }
    const CStringMap<int32_t>& inputNames() const { return m_names; }
    int32_t inputCount() const { return m_values.count(); }
    // The values the generator read at the last design, by input index.
    const double* inputValues() const { return m_values.data(); }
    // The first block of the running or waiting convolver.
    int32_t firstBlock() const { return m_firstBlock; }
    const CConvolverHolder* holder() const { return m_holder.get(); }

private:
    struct SSlot
    {
        CAudioProcessParam* param = nullptr;
        uint8_t changed = 0;
    };

    // Pass-through from now on.
    void dropFilter();
    // The generators' runs and the convolver; true when a filter stands.
    bool design();
    // The runs of one design into output; false when an input holds no values.
    bool runGenerators(CAudioFilterGenOutput& output);
    // The points lists of the module's group into one block; its length in
    // doubles.
    const double* gatherPoints(int64_t& valueCount);
    double control(int32_t key, int32_t run, double fallback) const;

    SSlot m_slots[4];
    uint8_t m_setupPending = 1;
    uint8_t m_inputChanged = 0;
    uint8_t m_filterActive = 0;
    uint8_t m_combineTraced = 0;
    CStringMap<int32_t> m_names;
    CAudioFilterGenArray* m_genArray = nullptr;
    CArray<CAudioProcessParam*> m_inputParams;
    int32_t m_pointsInputs[3] = {-1, -1, -1};
    int32_t m_derivedCount = 0;
    // "element-size", "element-count", "element-count2", "element-count3";
    // -1 when not derived.
    int32_t m_derivedIndex[4] = {-1, -1, -1, -1};
    CArray<double> m_values;
    CArray<double> m_points;
    // Kept between designs: its records keep the room of their taps.
    CAudioFilterGenOutput m_output;
    int32_t m_firstBlock = 0;
    // The taps the convolver is loaded from.
    OrvikBufferHolder m_taps;
    std::unique_ptr<CConvolverHolder> m_holder;
    CFirDesignPlanRef m_plan;
};

} // namespace zyn
