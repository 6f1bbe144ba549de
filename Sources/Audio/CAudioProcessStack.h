#pragma once

#include "Audio/CAudioProcessInnerBase.h"
#include "Audio/CAudioProcessParam.h"
#include "Core/CArray.h"
#include "Core/CPtrArray.h"

#include <cstdint>
#include <memory>

namespace zyn {

class CAudioBufferQueue;
class CAudioChannelQueue;
class CAudioProcessInput;
struct CAudioChannelDesc;

// Runs copies of its definition's process per channel group of its input
// port 0: a chain of layers per group (as many as the stack parameter says
// for that group), each layer one copy for the group or, with
// "is-channel-stack", one per channel. The first layer reads the group's
// channels, each copy feeds the copy at its place in the next layer, and the
// last layer's copies send straight to the container's downstream ports. A
// rebuild keeps every copy that is still wanted.
class CAudioProcessStack : public CAudioProcessInnerBase
{
public:
    static constexpr int32_t kMaxGroups = 8;
    static constexpr int32_t kMaxChannels = 32;
    // More layers than this are never built, whatever the parameter says.
    static constexpr int32_t kMaxLayers = 64;

    // The channels of the entry's group that one container port carries.
    struct InputRecord
    {
        int32_t port;
        uint8_t used;
        int32_t channels[kMaxChannels];
        int32_t channelCount;
    };

    // A first-layer copy's link for one input record, and whether it got
    // its new queue section in the current rebuild.
    struct CopyLink
    {
        CAudioProcessInput* input;
        uint8_t prepared;
    };

    class CopySlot
    {
    public:
        CopySlot() = default;
        CopySlot(const CopySlot&) = delete;
        CopySlot& operator=(const CopySlot&) = delete;

        // First layer only: one place per input record of the entry.
        CArray<CopyLink> links;
        std::unique_ptr<CAudioProcessBase> process;
    };

    // The copies of one stack index, by local index.
    class Layer : public CPtrArray<CopySlot>
    {
    };

    class GroupEntry
    {
    public:
        explicit GroupEntry(int32_t group);
        GroupEntry(const GroupEntry&) = delete;
        GroupEntry& operator=(const GroupEntry&) = delete;

        int32_t findRecord(int32_t port) const;

        int32_t group;
        CArray<InputRecord> records;
        // For the container's port at position j, the index of its record.
        CArray<int32_t> portMap;
        int32_t channelToCopy[kMaxChannels];
        int32_t totalReferences = 0;
        int32_t channelReferences[kMaxChannels];
        int32_t copyToChannel[kMaxChannels];
        int32_t localCount = 0;
        CPtrArray<Layer> layers;
    };

    // What the container hands to a first-layer copy each block: the
    // channel's queue in the copy's link, and the container's slot of the
    // channel.
    struct FeedEntry
    {
        CAudioChannelQueue* queue;
        CAudioChannelDesc* const* slot;
    };

    CAudioProcessStack();
    ~CAudioProcessStack() override;

    ZYN_MUST_CHECK CError* init() override;
    void reset() override;
    void update() override;
    void process() override;
    void disconnect() override;
    int32_t changeBuffers() const override;
    void prepareChannels(int32_t channels) override;

    // Layers for a stack parameter value: rounded, NaN refused (one layer),
    // never below 0 nor above kMaxLayers.
    static int32_t layerCount(double value);

    int32_t entryCount() const { return m_entries.count(); }
    const GroupEntry* entry(int32_t i) const { return m_entries[i]; }
    int32_t groupPosition(int32_t group) const { return m_positions[group]; }
    const CArray<CAudioProcessBase*>& runList() const { return m_runList; }
    int32_t feedCount() const { return m_feed.count(); }
    const CAudioProcessParam& stackBinding() const { return m_binding; }

private:
    void rebuild();
    void routePort(GroupEntry& entry, CAudioProcessPort& port);
    void addChannel(GroupEntry& entry, int32_t channel);
    void removeCopy(GroupEntry& entry, int32_t local);
    void updateLayers(GroupEntry& entry);
    void buildFeedList();
    // Appends a copy to the layer; wired, it also gets its links from the
    // container and, in the last layer, becomes an output source.
    void makeCopy(GroupEntry& entry, int32_t layer, bool wired);
    void dropChannel(GroupEntry& entry, int32_t channel);
    void removeEntry(int32_t index);
    // Opens a link into the copy's port for the record at `place`.
    void openCopyLink(CopySlot& slot, int32_t place, int32_t port);

    CAudioProcessParam m_binding;
    CPtrArray<GroupEntry> m_entries;
    int32_t m_positions[kMaxGroups];
    CArray<CAudioProcessBase*> m_runList;
    CArray<FeedEntry> m_feed;
};

} // namespace zyn
