/*
 * Keeps a chain of process copies per channel group in step with the input layout and the stack
 * parameter, and drives them block by block. update() applies due parameter events and calls
 * rebuild() when the value or the format changed. rebuild() reconciles entries, records, channels
 * and layers with what the ports now carry, then writes two flat lists. process() works from those
 * lists: m_feed pushes port buffers into first-layer queues, then m_runList runs the copies. Both
 * lists hold bare pointers, so a change to entries or layers must be followed by refilling them.
 */
#include "Audio/CAudioProcessStack.h"

#include "Audio/CAudioParamEvent.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/CAudioRound.h"
#include "Audio/COrvikContext.h"
#include "Core/CError.h"

namespace zyn {

namespace {

bool isChannel(int32_t c)
{
    return c >= 0 && c < CAudioProcessStack::kMaxChannels;
}

} // namespace

CAudioProcessStack::GroupEntry::GroupEntry(int32_t group) : group(group)
{
    for (int32_t c = 0; c < kMaxChannels; ++c) {
        channelToCopy[c] = 0;
        channelReferences[c] = 0;
        copyToChannel[c] = 0;
    }
}

int32_t CAudioProcessStack::GroupEntry::findRecord(int32_t port) const
{
    for (int32_t r = 0; r < records.count(); ++r)
        if (records[r].port == port)
            return r;
    return -1;
}

CAudioProcessStack::CAudioProcessStack()
{
    for (int32_t& position : m_positions)
        position = -1;
}

// The feed and run lists go next, then the entries, last first.
CAudioProcessStack::~CAudioProcessStack()
{
    detachBindings();
}

CError* CAudioProcessStack::init()
{
    if (definition() && !definition()->stackParam().isEmpty()) {
        CString full;
        bindNamedParam(resolveParamName(full, definition()->stackParam(), name()), m_binding, false, false);
    }
    m_runList.clear();
    m_feed.clear();
    return nullptr;
}

void CAudioProcessStack::reset()
{
    CAudioProcessBase::reset();
    for (CAudioProcessBase* copy : m_runList)
        copy->reset();
}

void CAudioProcessStack::disconnect()
{
    for (const GroupEntry* entry : m_entries)
        for (const Layer* layer : entry->layers)
            for (const CopySlot* slot : *layer)
                if (slot->process)
                    slot->process->disconnect();
    CAudioProcessBase::disconnect();
}

void CAudioProcessStack::update()
{
    bool changed = false;
    // Several due events lead to one rebuild: each is applied to the storage, and the flag alone
    // is carried out of the callback.
    params().takeDue([this, &changed](CAudioParamEvent& event) {
        if (m_binding.param && event.parameter() == m_binding.param) {
            m_binding.storage.applyChange(event.change());
            changed = true;
        }
    });
    if (changed || formatChanged())
        rebuild();
}

int32_t CAudioProcessStack::layerCount(double value)
{
    // NaN is the one value unequal to itself and must leave before the integer conversion. Other
    // values are clamped: -3 gives 0 layers, 100 gives 64.
    if (value != value)
        return 1;
    const int32_t n = CAudioRound::toInt32(value);
    return n < 0 ? 0 : n > kMaxLayers ? kMaxLayers : n;
}

void CAudioProcessStack::process()
{
    while (prepareRun()) {
        const int32_t n = runnableLength();
        for (const FeedEntry& feed : m_feed) {
            const CAudioChannelDesc* channel = *feed.slot;
            if (!channel || channel->buffer == kOrvikNoBuffer)
                continue;
            // The queue needs a use of its own, taken before the push; when the push is refused it
            // is given back here, or the buffer would never be freed.
            context()->addRef(channel->buffer);
            if (!feed.queue->push(channel->buffer, n)) {
                context()->release(channel->buffer);
                countRefusedBuffer();
            }
        }
        // The list runs layer by layer within a group, so a copy's output is there before the next
        // layer's copy runs.
        for (CAudioProcessBase* copy : m_runList)
            copy->process();
        advanceTime(n / sampleRate());
        if (publishOutputs())
            break;
    }
}

void CAudioProcessStack::rebuild()
{
    uint32_t wanted = 0;
    // Port 0 alone decides which groups get an entry. Other ports can add channels to such a group
    // but cannot bring one into being.
    if (const CAudioProcessPort* first = findPort(0))
        for (int32_t k = 0; k < first->channelCount; ++k) {
            // Groups beyond the position map get no entry: not fed.
            const int32_t group = first->channels[k].id;
            if (group >= 0 && group < kMaxGroups)
                wanted |= 1u << group;
        }
    // The index advances only past a kept entry, since a removal slides the next one into its
    // place. Kept groups clear their bit, so the bits left over need new entries. With entries for
    // groups 0 and 2 and groups 1 and 2 wanted, entry 0 goes, 2 stays, and 1 is appended after it.
    for (int32_t i = 0; i < m_entries.count();) {
        const uint32_t bit = 1u << m_entries[i]->group;
        if (wanted & bit) {
            wanted &= ~bit;
            ++i;
        } else {
            removeEntry(i);
        }
    }
    for (int32_t group = 0; group < kMaxGroups; ++group)
        if (wanted & (1u << group))
            m_entries.add(new GroupEntry(group));
    for (int32_t& position : m_positions)
        position = -1;
    for (int32_t i = 0; i < m_entries.count(); ++i)
        m_positions[m_entries[i]->group] = i;

    m_runList.clear();
    for (GroupEntry* entry : m_entries) {
        // Records are marked and swept: routePort() marks those whose port still exists, and the
        // loop after it removes the rest. As routing comes first, a channel that moved here from a
        // vanished port holds two references for a moment, and its copy survives the sweep.
        for (InputRecord& record : entry->records)
            record.used = 0;
        for (int32_t p = 0; p < portCount(); ++p)
            routePort(*entry, *port(p));
        for (int32_t r = 0; r < entry->records.count();) {
            if (entry->records[r].used) {
                ++r;
                continue;
            }
            // Its port is gone, and with it the port's channels: their
            // copies go as when the channels leave a port that stays.
            for (int32_t i = 0; i < entry->records[r].channelCount; ++i)
                dropChannel(*entry, entry->records[r].channels[i]);
            entry->records[r].channelCount = 0;
            if (!entry->layers.isEmpty())
                for (CopySlot* slot : *entry->layers[0]) {
                    if (slot->links[r].input)
                        deactivateInput(slot->process.get(), entry->records[r].port, slot->links[r].input);
                    // Links are matched to records by index, so both lists must lose the same
                    // place.
                    slot->links.removeAt(r);
                }
            entry->records.removeAt(r);
        }
        // Layers are adjusted after routing because new ones are filled from the final localCount
        // and channel counts.
        updateLayers(*entry);
        if (!entry->layers.isEmpty())
            for (CopySlot* slot : *entry->layers[0])
                for (CopyLink& link : slot->links)
                    link.prepared = 0;
        for (const Layer* layer : entry->layers)
            for (const CopySlot* slot : *layer)
                if (slot->process)
                    m_runList.add(slot->process.get());
        entry->portMap.setCount(portCount());
        for (int32_t j = 0; j < portCount(); ++j)
            entry->portMap[j] = entry->findRecord(port(j)->index);
    }
    buildFeedList();
}

void CAudioProcessStack::removeEntry(int32_t index)
{
    // Just the last layer is registered as output sources, so only its copies are withdrawn.
    GroupEntry* entry = m_entries[index];
    if (!entry->layers.isEmpty())
        for (const CopySlot* slot : *entry->layers[entry->layers.count() - 1])
            if (slot->process)
                removeOutputSource(slot->process.get());
    for (const Layer* layer : entry->layers)
        for (const CopySlot* slot : *layer)
            if (slot->process)
                slot->process->disconnect();
    m_entries.removeAt(index);
}

void CAudioProcessStack::routePort(GroupEntry& entry, CAudioProcessPort& port)
{
    int32_t r = entry.findRecord(port.index);
    // A new record gets an empty link in each first-layer slot at once, as links[r] must exist for
    // every record r.
    if (r < 0) {
        InputRecord record{};
        record.port = port.index;
        entry.records.add(record);
        r = entry.records.count() - 1;
        if (!entry.layers.isEmpty())
            for (CopySlot* slot : *entry.layers[0])
                slot->links.add(CopyLink{nullptr, 0});
    }
    entry.records[r].used = 1;

    uint32_t wanted = 0;
    for (int32_t k = 0; k < port.channelCount; ++k)
        if (port.channels[k].id == entry.group && isChannel(port.channels[k].key))
            wanted |= 1u << port.channels[k].key;
    // Compacts the record in place; what stays set in wanted is new. A record of 1, 3, 5 with 3,
    // 5, 6 wanted drops 1, moves 3 and 5 to places 0 and 1, then appends 6.
    int32_t kept = 0;
    for (int32_t i = 0; i < entry.records[r].channelCount; ++i) {
        const int32_t c = entry.records[r].channels[i];
        if (wanted & (1u << c)) {
            wanted &= ~(1u << c);
            entry.records[r].channels[kept++] = c;
        } else {
            dropChannel(entry, c);
        }
    }
    entry.records[r].channelCount = kept;
    for (int32_t c = 0; c < kMaxChannels; ++c)
        if (wanted & (1u << c)) {
            InputRecord& record = entry.records[r];
            record.channels[record.channelCount++] = c;
            addChannel(entry, c);
        }

    if (entry.layers.isEmpty())
        return;
    // A link is open while its record has channels. Copies just made by addChannel() already have
    // theirs, so this serves the copies that were kept.
    const InputRecord& record = entry.records[r];
    for (CopySlot* slot : *entry.layers[0]) {
        CopyLink& link = slot->links[r];
        if (record.channelCount == 0 && link.input) {
            deactivateInput(slot->process.get(), record.port, link.input);
            link.input = nullptr;
        } else if (record.channelCount > 0 && !link.input) {
            openCopyLink(*slot, r, record.port);
        }
    }
}

void CAudioProcessStack::dropChannel(GroupEntry& entry, int32_t channel)
{
    --entry.totalReferences;
    --entry.channelReferences[channel];
    const bool channelStack = definition() && definition()->isChannelStack();
    // In a channel stack a copy goes with the last reference to its channel, otherwise with the
    // last reference of the group. In the latter case channelToCopy is 0 for every channel, so
    // whichever channel leaves last finds the single copy.
    if (entry.channelReferences[channel] == 0 && (channelStack || entry.totalReferences == 0))
        removeCopy(entry, entry.channelToCopy[channel]);
}

void CAudioProcessStack::removeCopy(GroupEntry& entry, int32_t local)
{
    // Local indexes stay dense. With copies for channels 0, 4, 7, removing local 1 moves channel 7
    // from place 2 to 1 in both maps, and each layer then loses its slot 1.
    for (int32_t j = local + 1; j < entry.localCount; ++j) {
        const int32_t channel = entry.copyToChannel[j];
        --entry.channelToCopy[channel];
        entry.copyToChannel[j - 1] = channel;
    }
    --entry.localCount;
    const int32_t layers = entry.layers.count();
    for (int32_t i = 0; i < layers; ++i) {
        Layer& layer = *entry.layers[i];
        if (local >= layer.count())
            continue;
        CopySlot* slot = layer[local];
        if (slot->process) {
            if (i == layers - 1)
                removeOutputSource(slot->process.get());
            slot->process->disconnect();
        }
        layer.removeAt(local);
    }
}

void CAudioProcessStack::addChannel(GroupEntry& entry, int32_t channel)
{
    ++entry.totalReferences;
    ++entry.channelReferences[channel];
    const bool channelStack = definition() && definition()->isChannelStack();
    if (entry.channelReferences[channel] > 1 || (!channelStack && entry.totalReferences > 1))
        return;
    const int32_t local = entry.localCount++;
    entry.channelToCopy[channel] = local;
    entry.copyToChannel[local] = channel;
    // Layers are extended first to last, because makeCopy() links to the copy at the same place in
    // the layer before. With no layers yet, only the maps grow and updateLayers() builds the
    // copies later.
    for (int32_t i = 0; i < entry.layers.count(); ++i)
        makeCopy(entry, i, true);
}

void CAudioProcessStack::makeCopy(GroupEntry& entry, int32_t layer, bool wired)
{
    Layer& copies = *entry.layers[layer];
    CopySlot* slot = copies.add(new CopySlot);
    slot->process = createInner(definition(), name(), entry.group, layer, {.groupBinding = true});
    const int32_t local = copies.count() - 1;
    if (layer > 0) {
        const Layer& before = *entry.layers[layer - 1];
        if (local < before.count())
            linkInner(before[local]->process.get(), slot->process.get(), 0);
    } else {
        for (int32_t r = 0; r < entry.records.count(); ++r) {
            slot->links.add(CopyLink{nullptr, 0});
            if (wired && entry.records[r].channelCount > 0)
                openCopyLink(*slot, r, entry.records[r].port);
        }
    }
    if (wired && layer == entry.layers.count() - 1 && slot->process)
        CError::logAndDelete(addOutputSource(slot->process.get()));
}

void CAudioProcessStack::openCopyLink(CopySlot& slot, int32_t place, int32_t port)
{
    CAudioProcessBase* copy = slot.process.get();
    if (!copy)
        return;
    countTimeShift(copy);
    slot.links[place].input = openInput(copy, port, 0, sampleRate());
}

void CAudioProcessStack::updateLayers(GroupEntry& entry)
{
    const int32_t group = definition() && definition()->isGroup0() ? 0 : entry.group;
    const int32_t wanted = m_binding.param ? layerCount(firstValue(m_binding, group, 1.0)) : 1;
    const int32_t count = entry.layers.count();
    if (wanted == count)
        return;
    // The old last layer stops sending before the chain changes length; the new last layer is
    // registered at the end. Otherwise both would feed the outputs.
    if (count > 0)
        for (const CopySlot* slot : *entry.layers[count - 1])
            if (slot->process)
                removeOutputSource(slot->process.get());
    if (wanted < count) {
        if (wanted >= 1) {
            const Layer& kept = *entry.layers[wanted - 1];
            const Layer& gone = *entry.layers[wanted];
            for (int32_t j = 0; j < kept.count() && j < gone.count(); ++j)
                unlinkInner(kept[j]->process.get(), gone[j]->process.get(), 0);
        }
        // Every copy that goes is disconnected before any goes: a copy's
        // links reach into the next layer.
        for (int32_t i = wanted; i < count; ++i)
            for (const CopySlot* slot : *entry.layers[i])
                if (slot->process)
                    slot->process->disconnect();
        while (entry.layers.count() > wanted)
            entry.layers.removeAt(entry.layers.count() - 1);
    } else {
        // Unwired copies are still linked from layer to layer; container inputs and outputs wait
        // until the chain is complete.
        for (int32_t i = count; i < wanted; ++i) {
            entry.layers.add(new Layer);
            for (int32_t j = 0; j < entry.localCount; ++j)
                makeCopy(entry, i, false);
        }
    }
    if (wanted < 1)
        return;
    // Only a first layer built just now needs its links opened, since routePort() returned early
    // while there were no layers.
    if (count == 0)
        for (int32_t r = 0; r < entry.records.count(); ++r)
            if (entry.records[r].channelCount > 0)
                for (CopySlot* slot : *entry.layers[0])
                    openCopyLink(*slot, r, entry.records[r].port);
    for (const CopySlot* slot : *entry.layers[wanted - 1])
        if (slot->process)
            CError::logAndDelete(addOutputSource(slot->process.get()));
}

void CAudioProcessStack::buildFeedList()
{
    m_feed.clear();
    for (int32_t j = 0; j < portCount(); ++j) {
        const CAudioProcessPort& port = *this->port(j);
        for (int32_t k = 0; k < port.channelCount; ++k) {
            const int32_t channel = port.channels[k].key;
            const int32_t group = port.channels[k].id;
            if (group < 0 || group >= kMaxGroups || m_positions[group] < 0 || !isChannel(channel))
                continue;
            GroupEntry& entry = *m_entries[m_positions[group]];
            if (entry.layers.isEmpty() || j >= entry.portMap.count())
                continue;
            const int32_t r = entry.portMap[j];
            const Layer& first = *entry.layers[0];
            // Without a channel stack this is 0, so all the group's channels feed one copy.
            const int32_t local = entry.channelToCopy[channel];
            if (r < 0 || local >= first.count() || r >= first[local]->links.count())
                continue;
            CopyLink& link = first[local]->links[r];
            if (!link.input)
                continue;
            // The queue is opened once per link and rebuild, so further channels of the same link
            // join the section opened for the first.
            if (!link.prepared) {
                link.input->openQueue(sampleRate());
                link.prepared = 1;
            }
            CAudioChannelQueue* queue = link.input->writer()->addChannel(channel, group, inputLatency());
            if (queue)
                m_feed.add(FeedEntry{queue, &port.slots[k]});
        }
    }
}

int32_t CAudioProcessStack::changeBuffers() const
{
    int32_t buffers = 0;
    // After a rebuild the run list holds the copies of all layers and groups.
    for (const CAudioProcessBase* copy : m_runList)
        buffers += copy->changeBuffers();
    return buffers;
}

void CAudioProcessStack::prepareChannels(int32_t channels)
{
    CAudioProcessInnerBase::prepareChannels(channels);
    for (CAudioProcessBase* copy : m_runList)
        copy->prepareChannels(channels);
}

} // namespace zyn
