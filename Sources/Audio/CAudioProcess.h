#pragma once

#include "Audio/CAudioProcessBase.h"
#include "Audio/CAudioProcessChild.h"
#include "Audio/CAudioProcessChildLink.h"
#include "Core/CArray.h"
#include "Core/CIntMap.h"
#include "Core/CPtrArray.h"
#include "Core/CStringMap.h"

#include <cstdint>

namespace zyn {

class CAudioProcessDef;
class CAudioProcessLinkDef;

// The process of an "audio:process-def": no audio of its own, only child
// processes made from its child definitions and joined by its links (stated
// ones, or a chain in document order). Children get their processes when a
// link first needs them and lose them when their last link goes; the
// processing sequence runs every child after the children that feed it.
//
// Everything runs on the thread that runs the graph, without locks. Links
// and children change only when the resequence flag is set (after init, and
// when a link state changes); every other block runs the fixed sequence and
// neither allocates nor frees.
class CAudioProcess : public CAudioProcessBase
{
public:
    // Key of the container's output in the use map; children use their
    // creation index.
    static constexpr int32_t kOutputKey = -1;
    using CUseList = CArray<CAudioProcessChildLink, 2 * sizeof(CAudioProcessChildLink)>;

    CAudioProcess();
    ~CAudioProcess() override;

    ZYN_MUST_CHECK CError* init() override;
    void reset() override;
    void process() override;
    void disconnect() override;
    uint64_t readInputChannels(int32_t port) const override;
    int32_t changeBuffers() const override;
    void prepareChannels(int32_t channels) override;

    // Evaluates the links anew, links and unlinks what changed and orders
    // the children that have processes.
    void rebuildSequence();
    bool needsResequence() const { return m_resequence != 0; }

    int32_t childCount() const { return m_children.count(); }
    const CAudioProcessChild* child(int32_t index) const { return m_children[index]; }
    const CAudioProcessChild* findChild(const CString& name) const;
    const CUseList& outputUses() const { return m_outputUses; }
    int32_t sequenceCount() const { return m_sequence.count(); }
    CAudioProcessBase* sequenceAt(int32_t index) const { return m_sequence[index]; }
    // Entries of the use map: children with a process slot plus the output.
    int32_t processUseCount() const;

private:
    const CAudioProcessDef* containerDef() const;
    ZYN_MUST_CHECK CError* addProcess(const CString& name, const CAudioProcessDefBase* def);
    CUseList& usesOf(CAudioProcessChild* destination) { return destination ? destination->inputs : m_outputUses; }

    // Link evaluation.
    void evaluateLinks();
    void evaluateChain();
    void evaluateStated(const CArray<CAudioProcessLinkDef*>& links, int32_t pass);
    void addChildLink(CAudioProcessChild* source, int32_t sourcePort, CAudioProcessChild* destination,
                      int32_t destinationPort);
    // depth bounds the walk when nodes feed each other in a ring.
    void addLinksThroughNode(CAudioProcessChild* node, CAudioProcessChild* destination, int32_t destinationPort,
                             int32_t depth = 0);
    CAudioProcessChild* findActiveChild(const CString& name) const;
    bool isFedFromInput(CAudioProcessChild* child) const;
    void dropUnfedInputs();

    // Wiring of the evaluated uses.
    void applyChildLinks(CAudioProcessChild* destination, CUseList& uses);
    void unlinkUse(const CAudioProcessChildLink& use, CAudioProcessChild* destination);
    void linkUse(const CAudioProcessChildLink& use, CAudioProcessChild* destination);
    // Counts a use of the child (none: the output), creating its process on
    // the first one. The child's process, null when it has none.
    CAudioProcessBase* acquire(CAudioProcessChild* child);
    void release(CAudioProcessChild* child);
    void orderSequence();

    CStringMap<CAudioProcessChild*> m_childMap;
    CPtrArray<CAudioProcessChild> m_children;
    CUseList m_outputUses;
    CIntMap<int32_t> m_processUses;
    CArray<CAudioProcessBase*> m_sequence;
    CArray<CAudioProcessChild*> m_scratch;
    uint8_t m_resequence = 0;
};

} // namespace zyn
