/*
 * Runs a process as several frequency bands, each an inner instance of the same definition with
 * filters in front of it. update applies due parameter changes and calls rebuild, which works out
 * the band count, brings the ports of the existing bands up to date, adds or removes bands and
 * lists the inner processes in running order. process then walks that list for each block. With a
 * high-pass definition the bands form a cascade, each fed by the high-pass before it; without one,
 * each band's low-pass reads the container's port directly.
 */
#include "Audio/CAudioProcessMB.h"

#include "Audio/CAudioParamEvent.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/CAudioRound.h"
#include "Core/CError.h"

namespace zyn {

namespace {

// An empty attribute, a path that finds nothing and an object of another type all give null, so
// the caller sees each of them as "not defined".
const CAudioProcessDefBase* optionalDef(const CAudioProcessDefBase* owner, const char* attr)
{
    const CString path = owner->getAttrString(attr);
    return path.isEmpty() ? nullptr : dynamic_cast<const CAudioProcessDefBase*>(owner->findObject(path));
}

CString suffixed(const CString& name, const char* suffix)
{
    CString out = name;
    out.append(suffix);
    return out;
}

bool contains(const CArray<int32_t>& ids, int32_t id)
{
    for (int32_t x : ids)
        if (x == id)
            return true;
    return false;
}

} // namespace

// By hand, as the order matters: the processes give their context buffers
// back to the free list in this order, which fixes the slots reused next.
CAudioProcessMB::Band::~Band()
{
    // The band's process goes before the filters that feed it, and each kind of filter from the
    // last port to the first.
    delete process;
    process = nullptr;
    for (int32_t i = stages.count() - 1; i >= 0; --i)
        delete stages[i].highPass;
    for (int32_t i = stages.count() - 1; i >= 0; --i)
        delete stages[i].lowPass;
    for (int32_t i = stages.count() - 1; i >= 0; --i)
        delete stages[i].pre;
}

// The result points into the stages array, so it must not be kept once a stage is added or
// removed.
CAudioProcessMB::PortStage* CAudioProcessMB::Band::findStage(int32_t port)
{
    for (PortStage& stage : stages)
        if (stage.port == port)
            return &stage;
    return nullptr;
}

// The bands go next, last first, then the run list and the bindings.
CAudioProcessMB::~CAudioProcessMB()
{
    detachBindings();
}

CError* CAudioProcessMB::init()
{
    const CAudioProcessDefBase* def = definition();
    if (!def)
        return CError::add(nullptr, ZYN_HERE, name(),
                           "@zynstr_CAudioProcessMB_init_NoDefinition Audio process '%1' has no definition.", name());
    if (def->multibandFreqParam().isEmpty())
        return CError::add(nullptr, ZYN_HERE, name(),
                           "@zynstr_CAudioProcessMB_init_NoMBFreqParamDefined No 'multiband-freq-param' attribute "
                           "defined.");
    if (def->multibandCountParam().isEmpty())
        return CError::add(nullptr, ZYN_HERE, name(),
                           "@zynstr_CAudioProcessMB_init_NoMBCountParamDefined No 'multiband-count-param' attribute "
                           "defined.");
    CString full;
    bindNamedParam(resolveParamName(full, def->multibandFreqParam(), name()), m_freqBinding, false, false);
    bindNamedParam(resolveParamName(full, def->multibandCountParam(), name()), m_countBinding, false, false);
    m_runList.clear();
    m_preDef = optionalDef(def, "multiband-pre");
    CAudioProcessDefBase* lowPass = nullptr;
    // The definition is read-only here; the lookup only reads it too.
    if (CError* error = const_cast<CAudioProcessDefBase*>(def)->findObjectByAttr(lowPass, "multiband-lp", true))
        return CError::add(error, ZYN_HERE, name());
    m_lowPassDef = lowPass;
    m_highPassDef = optionalDef(def, "multiband-hp");
    // The bands share these names, so for a process called "x" each low-pass is "x.lp"; the band
    // index handed to createInner tells them apart.
    m_lowPassName = suffixed(name(), ".lp");
    m_highPassName = suffixed(name(), ".hp");
    m_preName = suffixed(name(), ".pre");
    m_bandName = suffixed(name(), ".mod");
    return nullptr;
}

void CAudioProcessMB::reset()
{
    CAudioProcessBase::reset();
    for (CAudioProcessBase* inner : m_runList)
        inner->reset();
}

void CAudioProcessMB::disconnect()
{
    for (CAudioProcessBase* inner : m_runList)
        inner->disconnect();
    CAudioProcessBase::disconnect();
}

void CAudioProcessMB::update()
{
    bool changed = false;
    params().takeDue([this, &changed](CAudioParamEvent& event) {
        const CAudioParam* param = event.parameter();
        if (!param)
            return;
        // One parameter may serve both bindings.
        if (param == m_freqBinding.param) {
            m_freqBinding.storage.applyChange(event.change());
            changed = true;
        }
        if (param == m_countBinding.param) {
            m_countBinding.storage.applyChange(event.change());
            changed = true;
        }
    });
    // One rebuild serves all events taken above. A new format needs one too, because the sample
    // rate limits which frequencies can split bands.
    if (changed || formatChanged())
        rebuild();
}

// A split into k bands needs k - 1 usable frequencies, each below half the sample rate and not
// below the one before. With a count of 4 and frequencies 200, 2000 and 1000 at 48000 Hz, the
// first two pass and 1000 ends the list, which gives 3 bands. The result is at least 1 and at most
// kMaxBands.
int32_t CAudioProcessMB::bandCount(double count, const double* frequencies, int32_t frequencyCount,
                                   double sampleRate)
{
    // A count that is not a number is refused: one band.
    const int32_t wanted = count == count ? CAudioRound::toInt32(count) : 1;
    const double half = sampleRate / 2.0;
    for (int32_t k = 1;; ++k) {
        if (k >= wanted || k >= kMaxBands || k - 1 >= frequencyCount)
            return k;
        const double f = frequencies[k - 1];
        const double before = k == 1 ? 0.0 : frequencies[k - 2];
        // Written so that a frequency that is not a number ends the list.
        if (!(f < half) || f < before)
            return k;
    }
}

void CAudioProcessMB::process()
{
    while (prepareRun()) {
        advanceTime(runnableLength() / sampleRate());
        // The result is kept until the inner processes have run, so the block that drains the
        // inputs is still processed before the loop ends.
        const bool drained = publishOutputs();
        for (CAudioProcessBase* inner : m_runList)
            inner->process();
        if (drained)
            break;
    }
}

void CAudioProcessMB::rebuild()
{
    const int32_t group = definition() && definition()->isGroup0() ? 0 : groupIndex();
    const double count = firstValue(m_countBinding, group, 1.0);

    // Only the frequencies that can split bands are looked at.
    double frequencies[kMaxBands];
    int32_t frequencyCount = 0;
    const CAudioParamStorage& storage = m_freqBinding.storage;
    // Without valid storage no frequency is collected, and bandCount then returns 1 whatever the
    // count says.
    if (storage.isValid()) {
        const CAudioParamLayout& layout = storage.layout();
        // Only the first value of each element is used: a template of 6 values with a stride of 2
        // gives 3 frequencies, from positions 0, 2 and 4.
        const int32_t stride = layout.isTyped() || layout.elementSize < 1 ? 1 : layout.elementSize;
        // A group that does not exist or holds no elements falls back to the template values.
        const bool own = group >= 0 && group < storage.groupCount() && storage.elementCount(group) >= 1;
        const double* values = own ? storage.values(group) : storage.templateValues();
        const int32_t n = own ? storage.elementCount(group) : storage.templateCount() / stride;
        for (int32_t i = 0; i < n && frequencyCount < kMaxBands; ++i)
            frequencies[frequencyCount++] = values[int64_t(i) * stride];
    }
    const int32_t bands = bandCount(count, frequencies, frequencyCount, sampleRate());

    m_portIds.clear();
    for (int32_t p = 0; p < portCount(); ++p) {
        const CAudioProcessPort* port = this->port(p);
        // Inserts each port index in ascending order: the add makes room at the end, then larger
        // indices move up by one. Ports arriving as 2, 0, 1 end as 0, 1, 2.
        int32_t i = m_portIds.count();
        m_portIds.add(port->index);
        for (; i > 0 && m_portIds[i - 1] > port->index; --i)
            m_portIds[i] = m_portIds[i - 1];
        m_portIds[i] = port->index;
    }
    // Links go downstream first when ports leave, upstream first when they
    // come: a cascade band reads the high-pass of the band before it.
    const int32_t built = m_bands.count();
    // The last band is judged by the old count here, since these bands are still wired for it;
    // setBandCount rewires what the new count changes.
    for (int32_t k = built - 1; k >= 0; --k)
        syncBandPorts(*m_bands[k], k == built - 1, m_portIds, false);
    for (int32_t k = 0; k < built; ++k)
        syncBandPorts(*m_bands[k], k == built - 1, m_portIds, true);
    setBandCount(bands);
    // Needed even when the band count stays the same, because the port passes above may have
    // deleted stages that the list still points to.
    rebuildRunList();
}

int32_t CAudioProcessMB::changeBuffers() const
{
    int32_t buffers = 0;
    for (const CAudioProcessBase* process : m_runList)
        buffers += process->changeBuffers();
    return buffers;
}

void CAudioProcessMB::rebuildRunList()
{
    // The list does not own its entries. Within a band the low-pass runs before the pre stage and
    // both before the band's process, and a band's high-pass runs before the next band that reads
    // it.
    m_runList.clear();
    auto add = [this](CAudioProcessBase* process) {
        if (process)
            m_runList.add(process);
    };
    for (const Band* band : m_bands) {
        for (const PortStage& stage : band->stages)
            add(stage.lowPass);
        for (const PortStage& stage : band->stages)
            add(stage.pre);
        for (const PortStage& stage : band->stages)
            add(stage.highPass);
        add(band->process);
    }
}

void CAudioProcessMB::setBandCount(int32_t count)
{
    const int32_t current = m_bands.count();
    if (count == current)
        return;
    // Bands whose wiring depends on being last or alone are removed and built again. A cascade
    // going from 4 bands to 2 keeps only band 0 and appends a new last band; going from 2 to 4 it
    // replaces band 1 and appends two more. Without a high-pass, 4 to 2 simply drops two bands,
    // while any change from or to a single band rebuilds band 0.
    const bool cascade = m_highPassDef != nullptr;
    if (count < current) {
        // The cascade's last band has no filters, and a single band none in
        // either split: those are rebuilt.
        const int32_t keep = cascade || count < 2 ? count - 1 : count;
        while (m_bands.count() > keep)
            removeLastBand();
    } else if (current == 1 || (cascade && current > 0)) {
        removeLastBand();
    }
    while (m_bands.count() < count)
        appendBand(count);
}

void CAudioProcessMB::removeLastBand()
{
    const int32_t last = m_bands.count() - 1;
    Band* band = m_bands[last];
    const CArray<int32_t> none{};
    // Syncing against an empty port list disconnects every stage. It has to happen while the band
    // is still in m_bands, and the band's process is taken off the outputs before the band goes.
    syncBandPorts(*band, true, none, false);
    if (band->process) {
        removeOutputSource(band->process);
        band->process->disconnect();
    }
    m_bands.removeAt(last);
}

void CAudioProcessMB::appendBand(int32_t count)
{
    // The band joins m_bands before its ports are connected and takes its position as index, by
    // which connectBandPort finds the band before it.
    Band* band = m_bands.add(new Band(m_bands.count()));
    band->process = createInner(definition(), m_bandName, groupIndex(), band->index,
                                {.groupBinding = flags().groupBinding, .multibandInstance = true})
                        .release();
    syncBandPorts(*band, band->index == count - 1, m_portIds, true);
    if (band->process)
        CError::logAndDelete(addOutputSource(band->process));
}

void CAudioProcessMB::syncBandPorts(Band& band, bool last, const CArray<int32_t>& ports, bool connectNew)
{
    if (connectNew) {
        for (int32_t port : ports)
            if (!band.findStage(port))
                connectBandPort(band, port, last);
        return;
    }
    // Runs backwards because each disconnect removes an entry and moves the later ones down.
    for (int32_t i = band.stages.count() - 1; i >= 0; --i)
        if (!contains(ports, band.stages[i].port))
            disconnectBandPort(band, band.stages[i].port);
}

CAudioProcessBase* CAudioProcessMB::makeStage(const CAudioProcessDefBase* definition, const CString& name,
                                             int32_t band)
{
    return createInner(definition, name, groupIndex(), band,
                       {.groupBinding = flags().groupBinding, .multibandInstance = true})
        .release();
}

void CAudioProcessMB::dropStage(CAudioProcessBase*& stage)
{
    if (!stage)
        return;
    // The stage leaves its links before it is deleted, and the caller's pointer is nulled through
    // the reference.
    stage->disconnect();
    delete stage;
    stage = nullptr;
}

void CAudioProcessMB::connectBandPort(Band& band, int32_t port, bool last)
{
    const int32_t k = band.index;
    PortStage stage{port, nullptr, nullptr, nullptr};
    // The band before must already have its stage for this port, or there is no high-pass to link
    // to; this is why connecting goes from the first band up.
    const PortStage* before = k > 0 ? m_bands[k - 1]->findStage(port) : nullptr;
    CAudioProcessBase* previousHighPass = before ? before->highPass : nullptr;
    // The band's source: the container's port for the first band, else the
    // high-pass of the band before it.
    auto feed = [&](CAudioProcessBase* to, int32_t toPort) {
        if (!to)
            return;
        if (k == 0)
            CError::logAndDelete(addInputForward(port, to, toPort));
        else
            linkInner(previousHighPass, to, toPort);
    };
    // In a cascade of three, band 0's low-pass and high-pass read the port, band 1's pair reads
    // band 0's high-pass, and band 2's process reads band 1's high-pass with no filter of its own.
    if (m_highPassDef) {
        if (last) {
            feed(band.process, port);
        } else {
            stage.lowPass = makeStage(m_lowPassDef, m_lowPassName, k);
            stage.highPass = makeStage(m_highPassDef, m_highPassName, k);
            feed(stage.lowPass, 0);
            feed(stage.highPass, 0);
            if (m_preDef) {
                stage.pre = makeStage(m_preDef, m_preName, k);
                linkInner(stage.lowPass, stage.pre, 0);
                linkInner(stage.pre, band.process, port);
            } else {
                linkInner(stage.lowPass, band.process, port);
            }
        }
    } else if (k == 0 && last) {
        if (band.process)
            CError::logAndDelete(addInputForward(port, band.process, port));
    } else {
        // Several bands without a high-pass: each low-pass gets its own forward from the
        // container's port, whatever the band index.
        stage.lowPass = makeStage(m_lowPassDef, m_lowPassName, k);
        if (stage.lowPass)
            CError::logAndDelete(addInputForward(port, stage.lowPass, 0));
        linkInner(stage.lowPass, band.process, port);
    }
    // Keeps the stages in ascending port order, which rebuildRunList follows within each kind of
    // stage.
    int32_t i = band.stages.count();
    band.stages.add(stage);
    for (; i > 0 && band.stages[i - 1].port > port; --i)
        band.stages[i] = band.stages[i - 1];
    band.stages[i] = stage;
}

void CAudioProcessMB::disconnectBandPort(Band& band, int32_t port)
{
    PortStage* found = band.findStage(port);
    if (!found)
        return;
    // Works on a copy, so dropStage nulls the copy's pointers. The stages array must stay
    // unchanged until the end, where found still gives the position to remove.
    PortStage stage = *found;
    const int32_t k = band.index;
    // Whatever topology the stage was built with, every link that can
    // reach it goes; removing one that is not there changes nothing.
    for (CAudioProcessBase* to : {band.process, stage.lowPass, stage.highPass})
        if (to)
            removeInputForward(port, to, to == band.process ? port : 0);
    // The upstream high-pass must still exist to be unlinked, which is why ports are removed from
    // the last band down.
    const PortStage* before = k > 0 ? m_bands[k - 1]->findStage(port) : nullptr;
    if (before) {
        unlinkInner(before->highPass, band.process, port);
        unlinkInner(before->highPass, stage.lowPass, 0);
        unlinkInner(before->highPass, stage.highPass, 0);
    }
    unlinkInner(stage.lowPass, stage.pre, 0);
    unlinkInner(stage.lowPass, band.process, port);
    unlinkInner(stage.pre, band.process, port);
    // Deleted only now that the links into and out of these stages have been taken away.
    dropStage(stage.pre);
    dropStage(stage.highPass);
    dropStage(stage.lowPass);
    band.stages.removeAt(int32_t(found - band.stages.begin()));
}

void CAudioProcessMB::prepareChannels(int32_t channels)
{
    // Beyond the base, this reaches only the inner processes in m_runList, so it relies on the
    // list being current.
    CAudioProcessInnerBase::prepareChannels(channels);
    for (CAudioProcessBase* process : m_runList)
        process->prepareChannels(channels);
}

} // namespace zyn
