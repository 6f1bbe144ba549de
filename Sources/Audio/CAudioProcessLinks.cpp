#include "Audio/CAudioProcess.h"

#include "Audio/CAudioProcessDef.h"
#include "Audio/CAudioProcessLinkDef.h"

namespace zyn {

namespace {

bool isContainerName(const CString& name)
{
    return name.length() == 1 && name.at(0) == '*';
}

const CAudioProcessChildLink* firstFeed(const CAudioProcessChild* child)
{
    for (const CAudioProcessChildLink& use : child->inputs)
        if (use.destinationPort == 0 && use.active > 0)
            return &use;
    return nullptr;
}

} // namespace

void CAudioProcess::addChildLink(CAudioProcessChild* source, int32_t sourcePort, CAudioProcessChild* destination,
                                 int32_t destinationPort)
{
    CUseList& uses = usesOf(destination);
    for (CAudioProcessChildLink& use : uses)
        if (use.source == source && use.sourcePort == sourcePort && use.destinationPort == destinationPort) {
            ++use.active;
            return;
        }
    uses.add(CAudioProcessChildLink{source, sourcePort, destinationPort, 1, 0});
}

void CAudioProcess::addLinksThroughNode(CAudioProcessChild* node, CAudioProcessChild* destination,
                                        int32_t destinationPort, int32_t depth)
{
    // Nodes feeding each other in a ring would be walked for ever; no chain
    // of distinct nodes is longer than the children.
    if (depth > m_children.count())
        return;
    // Adding never touches a node's list, so the walk may hold on to it.
    for (const CAudioProcessChildLink& use : node->inputs) {
        if (use.active == 0)
            continue;
        CAudioProcessChild* source = use.source;
        if (!source) {
            if (destination)
                addChildLink(nullptr, 0, destination, destinationPort);
        } else if (!source->node) {
            addChildLink(source, 0, destination, destinationPort);
        } else {
            addLinksThroughNode(source, destination, destinationPort, depth + 1);
        }
    }
}

CAudioProcessChild* CAudioProcess::findActiveChild(const CString& name) const
{
    // No definition here switches children off, so every named child is
    // active.
    const auto* entry = m_childMap.find(name);
    return entry ? entry->value : nullptr;
}

bool CAudioProcess::isFedFromInput(CAudioProcessChild* child) const
{
    // Children whose first inputs feed each other in a ring are not fed:
    // the walk ends after visiting as many children as there are.
    for (int32_t steps = 0; child && steps <= m_children.count(); ++steps) {
        const CAudioProcessChildLink* use = firstFeed(child);
        if (!use)
            return false;
        if (!use->source)
            return true;
        child = use->source;
    }
    return false;
}

void CAudioProcess::dropUnfedInputs()
{
    for (CAudioProcessChild* child : m_children) {
        const CAudioProcessChildLink* use = firstFeed(child);
        if (use && (!use->source || isFedFromInput(use->source)))
            continue;
        for (CAudioProcessChildLink& input : child->inputs)
            input.active = 0;
    }
}

void CAudioProcess::evaluateChain()
{
    m_scratch.clear();
    for (CAudioProcessChild* child : m_children)
        if (!child->definition->isOutOfOrder())
            m_scratch.add(child);
    const int32_t n = m_scratch.count();
    if (n == 0)
        return;
    CAudioProcessChild* const* s = m_scratch.data();
    // Uses into nodes first, so that links through them find their sources.
    if (s[0]->node)
        addChildLink(nullptr, 0, s[0], 0);
    for (int32_t i = 1; i < n; ++i)
        if (s[i]->node)
            addChildLink(s[i - 1], 0, s[i], 0);
    if (!s[0]->node)
        addChildLink(nullptr, 0, s[0], 0);
    for (int32_t i = 0; i + 1 < n; ++i) {
        if (s[i + 1]->node)
            continue;
        if (!s[i]->node)
            addChildLink(s[i], 0, s[i + 1], 0);
        else
            addLinksThroughNode(s[i], s[i + 1], 0);
    }
    if (!s[n - 1]->node)
        addChildLink(s[n - 1], 0, nullptr, 0);
    else
        addLinksThroughNode(s[n - 1], nullptr, 0);
}

void CAudioProcess::evaluateStated(const CArray<CAudioProcessLinkDef*>& links, int32_t pass)
{
    for (const CAudioProcessLinkDef* link : links) {
        CAudioProcessChild* source = nullptr;
        const bool fromInput = isContainerName(link->srcProcess());
        if (!fromInput && !(source = findActiveChild(link->srcProcess())))
            continue;
        CAudioProcessChild* destination = nullptr;
        if (isContainerName(link->dstProcess())) {
            if (pass == 0 || fromInput)
                continue;
        } else if (!(destination = findActiveChild(link->dstProcess()))) {
            continue;
        }
        const bool intoNode = destination && destination->node;
        if (pass == 0) {
            if (intoNode)
                addChildLink(source, link->srcPort(), destination, link->dstPort());
        } else if (!intoNode) {
            if (source && source->node)
                addLinksThroughNode(source, destination, link->dstPort());
            else
                addChildLink(source, link->srcPort(), destination, link->dstPort());
        }
    }
}

void CAudioProcess::evaluateLinks()
{
    const CAudioProcessDef* def = containerDef();
    if (!def)
        return;
    if (def->isAutoLinks())
        evaluateChain();
    // Only the links of state -1 are active: no definition here has link
    // states that would select others.
    const auto* group = def->linksByState().find(CAudioProcessLinkDef::kDefaultState);
    if (!group)
        return;
    evaluateStated(group->value, 0);
    evaluateStated(group->value, 1);
}

} // namespace zyn
