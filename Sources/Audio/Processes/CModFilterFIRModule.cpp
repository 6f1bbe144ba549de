/*
 * Designs an FIR filter from the definition's parameters and runs it on the first channel.
 * setupInputs registers the parameters and gives each a name and a value index for the generators.
 * update then calls design, which runs the generators, copies the first usable FIR's taps into a
 * buffer the module keeps, and loads them into the present convolver or hands a new one to the
 * holder. processBlock takes up what the holder has and runs it. If a design fails at any step,
 * update drops the filter and the input passes through.
 */
#include "Audio/Processes/CModFilterFIRModule.h"

#include "Audio/CAudioProcessDefBase.h"
#include "Audio/CAudioParamAllocDef.h"
#include "Audio/CAudioProcessParam.h"
#include "Audio/CAudioProcessTerminalBase.h"
#include "Audio/CAudioRound.h"
#include "Audio/COrvikContext.h"
#include "Audio/Filters/CAudioFilterGen.h"
#include "Audio/Filters/CAudioFilterGenArray.h"
#include "Audio/Filters/CAudioFilterGenOutput.h"
#include "Audio/Filters/CPartitionedConvolver.h"
#include "Audio/OrvikPrimitives.h"
#include "Audio/Processes/CConvolverHolder.h"
#include "Core/CError.h"
#include "Core/CTrace.h"

#include <cstring>
#include <new>

namespace zyn {

namespace {

// Parameters read by the module itself through its slots; setupInputs leaves them out of the
// generators' inputs.
const char* const kControlNames[] = {"count", "index", "latency", "fixsr"};
const char* const kPointsNames[] = {"points", "points2", "points3"};
// Entry 0 stands for the values per point, entries 1 to 3 for the point counts of the three lists
// in kPointsNames. gatherPoints depends on this shift by one.
const char* const kDerivedNames[] = {"element-size", "element-count", "element-count2", "element-count3"};

bool isControlName(const CString& name)
{
    for (const char* control : kControlNames)
        if (name == control)
            return true;
    return false;
}

// Adds in 64 bits and clamps, so that a large latency cannot wrap to a negative one: 2147483647
// plus 256 stays 2147483647.
int32_t saturatedSum(int64_t a, int64_t b)
{
    const int64_t sum = a + b;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : int32_t(sum);
}

} // namespace

CModFilterFIRModule::CModFilterFIRModule() = default;

CModFilterFIRModule::~CModFilterFIRModule() = default;

void CModFilterFIRModule::bindParams()
{
    // The keys from kCount to kFixSampleRate must stay consecutive, as each one also indexes
    // m_slots.
    for (int32_t key = kCount; key <= kFixSampleRate; ++key)
        bindSlot(key, &m_slots[key].param, &m_slots[key].changed);
}

void CModFilterFIRModule::setupInputs()
{
    if (!m_setupPending)
        return;
    m_setupPending = 0;
    // If this allocation fails the holder stays null, which update treats as having no filter.
    m_holder.reset(new (std::nothrow) CConvolverHolder());

    // The lookup only reads the definition.
    auto* definition = const_cast<CAudioProcessDefBase*>(m_definition);
    CAudioFilterGenArray* array = nullptr;
    if (definition)
        CError::logAndDelete(definition->findObjectByAttr(array, CString("gen-array"), false));
    m_genArray = array;
    if (!array) {
        CString path = definition ? definition->getAttrString(CString("gen-array")) : CString();
        CString process = m_processName ? *m_processName : CString();
        path.narrow();
        process.narrow();
        CTrace::write(CString(), "The 'gen-array' '%s' not found in '%s'.", path.chars(), process.chars());
    }

    if (!definition)
        return;
    const CIntMap<CAudioParamAllocDef*>& reservations = definition->reservations();
    for (auto* node = reservations.begin(); node; node = reservations.next(node)) {
        const CAudioParamAllocDef* alloc = node->value;
        if (!alloc || isControlName(alloc->paramName()))
            continue;
        // A parameter's place in m_inputParams is also its place in m_values, and m_names maps the
        // name to it. The order of registration therefore must not change afterwards.
        const int32_t index = m_inputParams.count();
        for (int32_t list = 0; list < 3; ++list)
            if (alloc->paramName() == kPointsNames[list])
                m_pointsInputs[list] = index;
        m_names.findOrInsert(alloc->paramName())->value = index;
        CAudioProcessParam* param = nullptr;
        // A key outside 0 to kMaxKeys - 1 gets no change mark, but its parameter is still
        // registered and listed.
        if (node->key >= 0 && node->key < kMaxKeys)
            m_changed[node->key] = &m_inputChanged;
        if (m_owner)
            m_owner->regModuleParam(uint32_t(node->key), &param);
        // Added even when null: skipping it would shift the later parameters away from the indexes
        // already stored in m_names.
        m_inputParams.add(param);
    }
    if (m_pointsInputs[0] >= 0) {
        for (int32_t d = 0; d < 4; ++d) {
            // A count is offered only for a list that exists: d = 2 checks points2 and d = 3
            // checks points3, while 0 and 1 belong to points, which was checked above.
            if (d >= 2 && m_pointsInputs[d - 1] < 0)
                continue;
            const CString name(kDerivedNames[d]);
            if (m_names.find(name))
                continue; // a parameter of the definition stands in for it
            // Derived values lie behind all parameters: with 5 parameters the first derived name
            // gets index 5 and the next one 6.
            m_derivedIndex[d] = m_inputParams.count() + m_derivedCount;
            m_names.findOrInsert(name)->value = m_derivedIndex[d];
            ++m_derivedCount;
        }
    }
    m_values.setCount(m_inputParams.count() + m_derivedCount);
}

// Run r reads the element r places after the module's own, so a control with several elements can
// give each run its own value.
double CModFilterFIRModule::control(int32_t key, int32_t run, double fallback) const
{
    return readParam(m_slots[key].param, m_group, m_element + run, fallback);
}

// Returns the point lists as one block and sets valueCount to its length in doubles, not points: 3
// points of 2 values followed by 4 of 2 give 6 + 8 = 14. If only the first list has elements, the
// result points straight into the parameter's storage; otherwise it is m_points. Either way it is
// borrowed and holds only until that memory changes. It is null when the lists are empty.
const double* CModFilterFIRModule::gatherPoints(int64_t& valueCount)
{
    const double* block = nullptr;
    valueCount = 0;
    for (int32_t list = 0; list < 3; ++list) {
        const int32_t input = m_pointsInputs[list];
        if (input < 0)
            continue;
        const CAudioProcessParam* param = m_inputParams[input];
        const CAudioParamStorage& storage = param->storage;
        const CAudioParamLayout& layout = storage.layout();
        const int64_t size = layout.isTyped() || layout.elementSize < 1 ? 1 : layout.elementSize;
        const int32_t group = isSingleGroup(param) ? 0 : m_group;
        const int64_t count = group >= 0 && group < storage.groupCount() ? storage.elementCount(group) : 0;
        if (list == 0) {
            block = count > 0 ? storage.values(group) : nullptr;
            valueCount = count * size;
            if (m_derivedIndex[0] >= 0)
                m_values[m_derivedIndex[0]] = double(size);
        } else if (count > 0) {
            // Earlier lists first, then this one, in one block of the module.
            const int64_t total = valueCount + count * size;
            // The first join has to copy what was gathered so far, since it still lies in
            // parameter storage or is empty. After that the earlier values are already in m_points
            // and must survive setCount.
            if (block != m_points.data()) {
                m_points.setCount(int32_t(total));
                if (valueCount > 0)
                    std::memcpy(m_points.data(), block, size_t(valueCount) * sizeof(double));
            } else {
                m_points.setCount(int32_t(total));
            }
            std::memcpy(m_points.data() + valueCount, storage.values(group), size_t(count * size) * sizeof(double));
            block = m_points.data();
            valueCount = total;
        }
        if (m_derivedIndex[list + 1] >= 0)
            m_values[m_derivedIndex[list + 1]] = double(count);
    }
    return block;
}

// Returns false only when some input holds no values, before any generator has run. True does not
// promise a filter: design still has to look for one among the records.
bool CModFilterFIRModule::runGenerators(CAudioFilterGenOutput& output)
{
    for (const CAudioProcessParam* param : m_inputParams)
        if (!holdsValues(param))
            return false;
    int64_t pointValues = 0;
    const double* points = gatherPoints(pointValues);
    const int32_t pointCount = pointValues > INT32_MAX ? INT32_MAX : int32_t(pointValues);
    const int32_t inputs = m_inputParams.count();
    int32_t runs = CAudioRound::toInt32(control(kCount, 0, 1.0));
    // Limited only from above: a count of zero or less skips the loop, so no records are made and
    // design finds no filter.
    runs = runs < kMaxRuns ? runs : kMaxRuns;
    int32_t firs = 0;
    for (int32_t run = 0; run < runs; ++run) {
        CAudioFilterGen* generator =
            m_genArray->getItemGenerator(CAudioRound::toInt32(control(kIndex, run, 0.0)));
        if (!generator)
            continue;
        // Refills only the parameters' part of m_values for this run; the derived values behind it
        // were set by gatherPoints and hold for all runs.
        for (int32_t i = 0; i < inputs; ++i)
            m_values[i] = readParam(m_inputParams[i], m_group, m_element + run, 0.0);
        const double rate = control(kFixSampleRate, run, 0.0) >= 0.5 ? kFixedSampleRate : m_buildRate;
        generator->generate(output, rate, m_values.data(), m_values.count(), m_names, m_context, points,
                            pointCount);
        // Only the first FIR is used: a second one is all the rest can add.
        firs = 0;
        // Counted from zero after each run, because the loop walks all records in the output and
        // not just those the last run added.
        for (const CAudioFilterRecord* record : output.records())
            if (record->isFir())
                ++firs;
        if (firs > 1)
            break;
    }
    return true;
}

void CModFilterFIRModule::dropFilter()
{
    m_filterActive = 0;
    m_firstBlock = 0;
    if (m_holder)
        m_holder->clear();
}

void CModFilterFIRModule::update()
{
    // Starting each update from the base latency means a dropped filter leaves none of its own
    // behind; design raises the first output's value only when it succeeds.
    for (int32_t c = 0; c < m_outputCount; ++c)
        m_outputs[c].latency = m_baseLatency;
    bool made = false;
    if (m_holder && m_genArray) {
        try {
            made = design();
        } catch (const std::bad_alloc&) {
            // No memory for this design: no filter rather than a crash.
            made = false;
        }
    }
    // The records wait for the next design; their buffers go back now.
    m_output.clear();
    if (!made)
        dropFilter();
}

// Returns true once a convolver holds the new taps. On false, part of the work may be done
// already, such as new taps in m_taps, and the caller has to drop the filter.
bool CModFilterFIRModule::design()
{
    if (!runGenerators(m_output))
        return false;
    CAudioFilterRecord* fir = nullptr;
    int32_t firs = 0;
    // An FIR without coefficients counts as absent, so a later one with taps can still be chosen.
    for (CAudioFilterRecord* record : m_output.records()) {
        if (!record->isFir() || record->coefs().isEmpty())
            continue;
        if (!fir)
            fir = record;
        ++firs;
    }
    if (!fir)
        return false;
    if (firs > 1 && !m_combineTraced) {
        // Several filters of one design are not combined: the first one
        // plays, with its own latency.
        m_combineTraced = 1;
        CTrace::write(CString(), "FIR filter combining was not implemented yet!");
    }
    const int32_t taps = fir->coefs().count();
    // The taps' buffer stays with the module: a design of no more taps than
    // the last one takes nothing from the context.
    if (m_context->capacity(m_taps.ref()) < int64_t(taps) * 8)
        m_taps.set(m_context, m_context->allocDoubles(taps));
    double* data = m_taps.data();
    if (!data)
        return false;
    // The taps need a copy of their own, as update clears m_output as soon as design is done.
    std::memcpy(data, fir->coefs().data(), size_t(taps) * sizeof(double));
    fir->setLength(taps);

    const int32_t exponent = CAudioRound::toInt32(control(kLatency, 0, double(kDefaultLatencyExponent)));
    const int32_t firstBlock = CPartitionedConvolver::firstBlockSize(exponent);
    const ConvolverSegment segment{m_taps.ref(), taps, nullptr};
    const ConvolverSegmentList segments{taps, &segment};
    // A convolver of this layout (the module's last, or the one it had
    // before it was retired) takes the new taps without allocating; it
    // restarts at the next block as a new one would.
    CPartitionedConvolver* latest = m_holder->latest();
    // The order of the tests matters: reload is tried only on an existing convolver whose first
    // block size matches. If it refuses the segments, a new convolver is planned.
    if (!latest || latest->latency() != firstBlock || !latest->reload(segments)) {
        CPartitionedConvolver* convolver = nullptr;
        // A failed plan ends the design, and update then also drops the convolver that was running
        // until now.
        if (CError* error = CPartitionedConvolver::plan(convolver, m_context, firstBlock, 1, segments)) {
            CError::logAndDelete(error);
            return false;
        }
        m_holder->replace(std::unique_ptr<CPartitionedConvolver>(convolver));
    }
    // Nothing from here on returns false, so the active flag, the first block size and the latency
    // change together.
    m_filterActive = 1;
    m_firstBlock = firstBlock;
    // The reported latency adds the filter's own delay and the convolver's first block: a base of
    // 100, a filter latency of 64 and a first block of 128 give 292.
    if (m_outputCount > 0)
        m_outputs[0].latency = saturatedSum(int64_t(m_baseLatency) + fir->latency(), firstBlock);
    // Kept listed, so that the next design of this length, rate and range
    // finds its plan.
    m_plan = std::move(fir->designPlan());
    return true;
}

void CModFilterFIRModule::processBlock()
{
    const int32_t n = m_blockLength;
    // Whole mode filters the first channel; the others pass at base latency.
    for (int32_t c = m_filterActive ? 1 : 0; c < m_outputCount; ++c) {
        const OrvikBufferRef input = inputBuffer(c);
        if (input != kOrvikNoBuffer)
            m_context->addRef(input);
        m_outputs[c].buffer = input;
    }
    // Without a filter the loop above has already served channel 0 as well, so nothing is left to
    // do.
    if (!m_filterActive || m_outputCount < 1)
        return;
    const OrvikBufferRef out = m_context->allocDoubles(n);
    // Taking the convolver here, before any samples are run, makes a new design start exactly at a
    // block boundary.
    CPartitionedConvolver* convolver = m_holder->take();
    if (convolver && n >= 1)
        convolver->run(inputBuffer(0), out, n);
    else
        m_context->submit(Orvik_fill0, n, 0.0, out);
    m_outputs[0].buffer = out;
}

// Reaches only the running convolver; one still waiting in the holder is left as it is.
void CModFilterFIRModule::restartStages()
{
    if (m_holder && m_holder->current())
        m_holder->current()->restart();
}

} // namespace zyn
