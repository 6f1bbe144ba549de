/*
 * Builds and maintains the graph of child processes inside a container. init records one child per
 * non-prototype definition without making its process; rebuildSequence later evaluates the links
 * again and brings the wiring in line with them. A child's process lives by its use count: wiring
 * a link takes a use of each end, unwiring gives it back, and the first and last use create and
 * destroy the process. Wiring must be finished before the sequence is ordered, because ordering
 * lists just what has a use.
 */
#include "Audio/CAudioProcess.h"

#include "Audio/CAudioCreationContext.h"
#include "Audio/CAudioProcessDef.h"
#include "Core/CError.h"
#include "Core/CTrace.h"

namespace zyn {

namespace {

// Children with this tag are marked as nodes; rebuildSequence leaves their input lists unwired.
const char kNodeTag[] = "audio:modNode";

} // namespace

CAudioProcess::CAudioProcess()
{
    setLeaf(false);
}

// Children go last first, each with its process.
CAudioProcess::~CAudioProcess() = default;

const CAudioProcessDef* CAudioProcess::containerDef() const
{
    return dynamic_cast<const CAudioProcessDef*>(definition());
}

CError* CAudioProcess::init()
{
    const CAudioProcessDef* def = containerDef();
    if (!def)
        return CError::add(nullptr, ZYN_HERE, name(),
                           "@zynstr_CAudioProcess_init_ProcessDefClassInvalid Audio process def of invalid class "
                           "supplied.");
    for (const CAudioProcessDefBase* childDef : def->childDefs()) {
        if (childDef->isPrototype())
            continue;
        if (CError* error = addProcess(childDef->getAttrString("name"), childDef))
            return CError::add(error, ZYN_HERE, name());
    }
    return nullptr;
}

CError* CAudioProcess::addProcess(const CString& name, const CAudioProcessDefBase* def)
{
    bool inserted = false;
    auto* entry = m_childMap.findOrInsert(name, &inserted);
    if (!inserted)
        return CError::add(nullptr, ZYN_HERE, this->name(),
                           "@zynstr_CAudioProcess_addProcess_DupeName Duplicate audio process name '%1'.", name);
    CString fullName = this->name();
    fullName.append(".");
    fullName.append(name);
    // The count is read before the add, so the index equals the child's position: the first child
    // gets 0. orderSequence relies on that when it looks a child up by its use key.
    entry->value = m_children.add(
        new CAudioProcessChild(fullName, def, m_children.count(), def->getTag() == CString(kNodeTag)));
    m_resequence = 1;
    return nullptr;
}

const CAudioProcessChild* CAudioProcess::findChild(const CString& name) const
{
    const auto* entry = m_childMap.find(name);
    return entry ? entry->value : nullptr;
}

int32_t CAudioProcess::processUseCount() const
{
    int32_t n = 0;
    for (const auto* entry = m_processUses.begin(); entry; entry = m_processUses.next(entry))
        ++n;
    return n;
}

CAudioProcessBase* CAudioProcess::acquire(CAudioProcessChild* child)
{
    bool inserted = false;
    // The use is counted before creation and stays when creation fails, so later links find the
    // entry and do not try again until the count has dropped to zero.
    auto* entry = m_processUses.findOrInsert(child ? child->index : kOutputKey, &inserted);
    if (!inserted) {
        ++entry->value;
        return child ? child->process.get() : nullptr;
    }
    entry->value = 1;
    if (!child)
        return nullptr;
    const CAudioCreationContext creation{env(), context(), collector()};
    // A child that cannot be made stays without a process: its links are
    // not made and it is not in the sequence.
    if (CError* error = child->definition->createProcess(child->process, child->fullName, creation, processTime(),
                                                         groupIndex(), elementIndex(),
                                                         {.groupBinding = flags().groupBinding}))
        CError::logAndDelete(CError::add(error, ZYN_HERE, name()));
    return child->process.get();
}

void CAudioProcess::release(CAudioProcessChild* child)
{
    auto* entry = m_processUses.find(child ? child->index : kOutputKey);
    if (!entry)
        return;
    if (entry->value > 1) {
        --entry->value;
        return;
    }
    m_processUses.erase(entry);
    if (child && child->process) {
        // The outgoing links and forwards have to be withdrawn from the neighbours before the
        // process is destroyed.
        child->process->disconnect();
        child->process.reset();
    }
}

// Undoes what linkUse wired, by the same three cases: input to child, child to output, child to
// child. It must run before the uses are released, since a release may destroy the process it
// needs.
void CAudioProcess::unlinkUse(const CAudioProcessChildLink& use, CAudioProcessChild* destination)
{
    CAudioProcessBase* to = destination ? destination->process.get() : nullptr;
    CAudioProcessBase* from = use.source ? use.source->process.get() : nullptr;
    if (!use.source) {
        if (to)
            removeInputForward(use.sourcePort, to, use.destinationPort);
    } else if (!destination) {
        if (from)
            removeOutputSource(from);
    } else if (from && to) {
        from->removeLink(to, use.destinationPort, use.sourcePort);
    }
}

void CAudioProcess::linkUse(const CAudioProcessChildLink& use, CAudioProcessChild* destination)
{
    // The ends are acquired even when no link can be made, so that applyChildLinks can later
    // release them without knowing how the wiring went.
    CAudioProcessBase* to = acquire(destination);
    CError* error = nullptr;
    if (!use.source) {
        if (to)
            error = addInputForward(use.sourcePort, to, use.destinationPort);
    } else {
        CAudioProcessBase* from = acquire(use.source);
        if (!destination) {
            if (from)
                error = addOutputSource(from);
        } else if (from && to) {
            error = from->addLink(to, use.destinationPort, use.sourcePort);
        }
    }
    // A full table leaves this one link out; the rest of the graph runs.
    if (error)
        CError::logAndDelete(CError::add(error, ZYN_HERE, name()));
}

void CAudioProcess::applyChildLinks(CAudioProcessChild* destination, CUseList& uses)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < uses.count(); ++i) {
        const CAudioProcessChildLink use = uses[i];
        if (use.active > 0) {
            uses[kept++] = use;
            continue;
        }
        // Inactive before and now: it was never wired and holds no uses, so the record is just
        // dropped.
        if (use.previous == 0)
            continue;
        unlinkUse(use, destination);
        if (use.source)
            release(use.source);
        release(destination);
    }
    uses.setCount(kept);
    // New links are wired after the old ones are gone, which frees their places first. A child
    // whose last use went above and gains one here is made anew.
    for (int32_t i = 0; i < uses.count(); ++i)
        if (uses[i].previous <= 0)
            linkUse(uses[i], destination);
}

void CAudioProcess::orderSequence()
{
    m_sequence.clear();
    m_scratch.clear();
    bool outputListed = false;
    bool outputPlaced = false;
    for (const auto* entry = m_processUses.begin(); entry; entry = m_processUses.next(entry)) {
        if (entry->key == kOutputKey) {
            outputListed = true;
            continue;
        }
        CAudioProcessChild* child = m_children[entry->key];
        child->placed = false;
        m_scratch.add(child);
    }
    auto ready = [](const CUseList& uses) {
        for (const CAudioProcessChildLink& use : uses)
            if (use.source && !use.source->placed)
                return false;
        return true;
    };
    int32_t placed = 0;
    // Repeats until a pass places nothing. If B is listed before A but reads from A, the first
    // pass places A, the second B, and the third ends the loop. Children in a ring are never
    // placed and so stay out of the sequence.
    for (bool progress = true; progress;) {
        progress = false;
        if (outputListed && !outputPlaced && ready(m_outputUses)) {
            outputPlaced = true;
            progress = true;
        }
        for (CAudioProcessChild* child : m_scratch) {
            if (child->placed || !ready(child->inputs))
                continue;
            child->placed = true;
            ++placed;
            progress = true;
            // A child whose process could not be made still counts as placed, or its consumers
            // would never become ready.
            if (child->process)
                m_sequence.add(child->process.get());
        }
    }
    if (placed < m_scratch.count() || (outputListed && !outputPlaced))
        CTrace::write(name(), "process seq err");
}

void CAudioProcess::rebuildSequence()
{
    // The old state moves to previous and active starts from zero; applyChildLinks then compares
    // the two to tell kept, new and gone links apart.
    for (CAudioProcessChild* child : m_children)
        for (CAudioProcessChildLink& use : child->inputs) {
            use.previous = use.active;
            use.active = 0;
        }
    for (CAudioProcessChildLink& use : m_outputUses) {
        use.previous = use.active;
        use.active = 0;
    }
    evaluateLinks();
    dropUnfedInputs();
    for (const auto* entry = m_childMap.begin(); entry; entry = m_childMap.next(entry))
        if (!entry->value->node)
            applyChildLinks(entry->value, entry->value->inputs);
    applyChildLinks(nullptr, m_outputUses);
    orderSequence();
}

} // namespace zyn
