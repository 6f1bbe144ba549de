#pragma once

#include "Audio/OrvikBufferRef.h"
#include "Core/CIntMap.h"
#include "Core/MustCheck.h"

#include <bitset>
#include <cstdint>

namespace zyn {

class CError;
class COrvikContextWorkspace;
struct OrvikOp;
struct OrvikPrimitiveDesc;

// The DSP context of one plug-in instance: a pool of reference-counted
// buffers of doubles addressed by OrvikBufferRef handles, and the one way to
// run a vector primitive over them. Every operation completes on the calling
// thread before it returns; the context takes no lock, so its users serialise
// all calls.
//
// It takes memory in two places: an allocation that no free slot's block
// meets grows a slot's block, and `reserve` grows free slots up to the floor
// (a slot also takes its first block either way). Blocks are never given
// back before the context goes, and a slot's block never shrinks. A free
// slot is taken last in, first out, so any free slot may meet any request:
// one that last held a single double may next be asked for a block of
// samples. So that the audio thread never has to grow a slot, the owner
// reserves, at every host resume and off that thread, slots for the most a
// block can take at once, each with a block of at least the largest such
// buffer (the floor); a resume at a larger block size raises the floor and
// grows them again. From then on every block a slot gets is at least the
// floor, and a slot given back with a smaller block waits behind the
// reserved ones (it is taken first only by a request it fits as it is):
// until the next resume, blocks that stay within what was reserved
// allocate nothing. The workspaces kept under a key are made at their
// users' first need and kept until the context goes.
//
// Misuse never reaches memory: an exhausted slot table, a failed block
// allocation, a handle naming a free or unknown slot or an offset outside its
// block, or buffers too small for an operation make the call do nothing (an
// allocation then returns -1). The first such refusal is kept, without
// allocating, until takeFailure reports it.
class COrvikContext
{
public:
    static constexpr int32_t kSlotCount = 4000;
    // Every block starts on a cache line.
    static constexpr int32_t kBlockAlignment = 64;
    // Workspace key of the real-transform workspace.
    static constexpr int32_t kRealDFTWorkspaceKey = 57311;

    COrvikContext();
    ~COrvikContext();
    COrvikContext(const COrvikContext&) = delete;
    COrvikContext& operator=(const COrvikContext&) = delete;

    // A buffer of at least `bytes` bytes with use count 1 and offset 0, its
    // contents left as the slot last held them; -1 when refused. A slot's
    // block only ever grows, to exactly the size asked for.
    OrvikBufferRef allocBuffer(int64_t bytes);
    // The same for `count` doubles.
    OrvikBufferRef allocDoubles(int64_t count);
    void addRef(OrvikBufferRef ref);
    // The last use puts the slot at the head of the free list (it keeps its
    // block, so it is the next one allocated).
    void release(OrvikBufferRef ref);
    // 0 for a handle that names no allocated buffer.
    int32_t useCount(OrvikBufferRef ref) const;
    // The slot's block plus the handle's offset; null for a refused handle.
    double* data(OrvikBufferRef ref) const;
    // Bytes of the slot's block (not counting the handle's offset).
    int32_t capacity(OrvikBufferRef ref) const;
    int32_t buffersInUse() const { return m_inUse; }
    // Notes the buffers in use now: releasedSinceMark counts from zero the
    // buffers allocated after this call and given back again, which bounds
    // how many a stretch of work held at once beyond what it kept.
    void markHeld();
    int64_t releasedSinceMark() const { return m_releasedSinceMark; }
    // Bytes of every slot's block, in use or free.
    int64_t blockBytes() const { return m_blockBytes; }

    // Makes the next `buffers` allocations beyond those in use find a block
    // of at least `bytes` waiting, and raises the floor to `bytes`: blocks
    // grown from now on are never smaller, and a slot given back with a
    // smaller block is handed out only once the reserved ones are taken.
    // Takes memory: call it where waiting is allowed, not on the audio
    // thread. False, with the failure kept, when a block cannot be had or
    // the arguments are invalid; the slots grown until then stay ready.
    bool reserve(int32_t buffers, int64_t bytes);
    // Free slots whose block reaches the floor.
    int32_t readyBuffers() const;

    // Runs the primitive at once over its buffers (as many as the descriptor
    // names; the others are ignored). Use counts are unchanged afterwards.
    // False when refused.
    bool submit(const OrvikPrimitiveDesc& desc, int32_t count, double scalar, OrvikBufferRef b0,
                OrvikBufferRef b1 = kOrvikNoBuffer, OrvikBufferRef b2 = kOrvikNoBuffer,
                OrvikBufferRef b3 = kOrvikNoBuffer, OrvikBufferRef b4 = kOrvikNoBuffer);

    // Operations that repeat every few samples over buffers their user holds
    // throughout (a convolution stage's) need not pay submit's checks and
    // use counts each time: their user resolves each buffer once, keeps the
    // address, fills the records itself and sends them in one batch.
    //
    // The address of ref's block from its offset on and the bytes that
    // remain of the block from there; false, with the failure kept, for a
    // handle that names no allocated buffer. The address stays valid while
    // a use of the buffer is held.
    bool resolve(OrvikBufferRef ref, double*& data, int64_t& bytes);
    // Runs the records in order, each through its descriptor's function, as
    // submit runs one, use counts untouched: the caller holds every buffer
    // they name, at the addresses resolve gave (advanced within the bytes it
    // gave). False, with the first refusal kept, when a record was refused
    // (its primitive found its buffers too small, or it names no primitive);
    // the others still run.
    bool submitPrepared(const OrvikOp* ops, int32_t count);

    // Every submitted operation has already completed: nothing to wait for.
    void flush() {}

    COrvikContextWorkspace* findWorkspace(int32_t key) const;
    // The context owns what is added; a workspace already under the key is
    // deleted first.
    void addWorkspace(int32_t key, COrvikContextWorkspace* workspace);

    // The first operation refused since the last call, with how many more
    // were; null when none was.
    ZYN_MUST_CHECK CError* takeFailure();

private:
    struct Slot
    {
        // The first cache line of `memory`, which the heap gave: the
        // kernels' vector loads then never straddle two lines, and the
        // transforms work in place.
        double* block;
        void* memory;
        int32_t capacity;
        // At least 1 while allocated; while free, -2 - (next free slot), so
        // that a free slot is never mistaken for an allocated one.
        int32_t use;
    };

    enum class Failure : int32_t { none, noFreeSlot, noMemory, invalidSize, invalidRef, tooManyUses, invalidPrimitive,
                                   buffersTooSmall };

    // Whether the handle's offset is a whole number of doubles within the
    // slot's block: a negative one fails the unsigned comparison.
    static bool offsetFits(OrvikBufferRef ref, const Slot& slot)
    {
        return (ref & (7 << kOrvikSlotBits)) == 0 && uint32_t(orvikByteOffsetOf(ref)) <= uint32_t(slot.capacity);
    }
    bool isValid(OrvikBufferRef ref) const;
    bool checkRef(OrvikBufferRef ref);
    void note(Failure failure, int64_t value = 0, const char* name = nullptr);
    void pushFree(int32_t slot);
    // The paths the inline ones leave to: every case but the common one,
    // checked in full.
    OrvikBufferRef allocOther(int64_t bytes);
    OrvikBufferRef refuseSize(int64_t value);
    void addRefOther(OrvikBufferRef ref);
    void releaseOther(OrvikBufferRef ref);
    bool resolveOther(OrvikBufferRef ref, double*& data, int64_t& bytes);
    // A new block of `bytes` for the slot, its old one freed; false, with
    // the slot left without a block, when none can be had.
    bool regrow(Slot& slot, int64_t bytes);

    // An entry for every index a handle can carry, so that looking a handle
    // up needs no bounds check: those past kSlotCount are never allocated.
    static constexpr int32_t kTableSize = kOrvikSlotMask + 1;
    Slot m_slots[kTableSize];
    // Free slots whose block reaches the floor, last given back first; then
    // those short of it.
    int32_t m_freeHead = -1;
    int32_t m_shortHead = -1;
    int32_t m_floor = 0;
    int32_t m_inUse = 0;
    int64_t m_blockBytes = 0;
    // Slots in use at the last mark and not given back since.
    std::bitset<kSlotCount> m_heldAtMark;
    int64_t m_releasedSinceMark = 0;
    OrvikOp* m_pool = nullptr;
    CIntMap<COrvikContextWorkspace*> m_workspaces;

    Failure m_failure = Failure::none;
    int64_t m_failureValue = 0;
    const char* m_failureName = nullptr;
    int32_t m_moreFailures = 0;
};

// Inline: the graph takes and gives back uses of every buffer it passes on,
// several times per channel and block, and the modules take a block each.
// Each inline path handles only the common case and leaves every other one
// to its checked path. The graph passes whole blocks, whose handles carry no
// offset: such a handle is its slot's index, and one unsigned comparison
// proves both that and that it indexes the table.
inline bool COrvikContext::isValid(OrvikBufferRef ref) const
{
    static_assert((kOrvikNoBuffer & kOrvikSlotMask) >= kSlotCount, "no buffer names no slot");
    if (uint32_t(ref) <= uint32_t(kOrvikSlotMask))
        return m_slots[ref].use >= 1;
    const Slot& slot = m_slots[orvikSlotOf(ref)];
    return slot.use >= 1 && offsetFits(ref, slot);
}

inline bool COrvikContext::checkRef(OrvikBufferRef ref)
{
    if (isValid(ref))
        return true;
    note(Failure::invalidRef, ref);
    return false;
}

inline OrvikBufferRef COrvikContext::allocBuffer(int64_t bytes)
{
    // The next ready slot holds the block as it is, and no short slot that
    // would fit comes first.
    const int32_t index = m_freeHead;
    // A negative size fails the unsigned comparison.
    if (index >= 0 && uint64_t(bytes) <= uint64_t(m_slots[index].capacity) &&
        (m_shortHead < 0 || m_slots[m_shortHead].capacity < bytes)) {
        Slot& slot = m_slots[index];
        m_freeHead = -2 - slot.use;
        slot.use = 1;
        ++m_inUse;
        return index;
    }
    return allocOther(bytes);
}

inline OrvikBufferRef COrvikContext::allocDoubles(int64_t count)
{
    return uint64_t(count) <= uint64_t(INT32_MAX / 8) ? allocBuffer(count * 8) : refuseSize(count);
}

inline void COrvikContext::addRef(OrvikBufferRef ref)
{
    if (uint32_t(ref) <= uint32_t(kOrvikSlotMask)) {
        Slot& slot = m_slots[ref];
        // From 1 to INT32_MAX - 1: allocated, with room for one more use.
        if (uint32_t(slot.use) - 1u < uint32_t(INT32_MAX - 1)) {
            ++slot.use;
            return;
        }
    }
    addRefOther(ref);
}

inline void COrvikContext::release(OrvikBufferRef ref)
{
    if (uint32_t(ref) <= uint32_t(kOrvikSlotMask)) {
        Slot& slot = m_slots[ref];
        if (slot.use > 1) {
            --slot.use;
            return;
        }
        if (slot.use == 1) {
            pushFree(ref);
            return;
        }
    }
    releaseOther(ref);
}

inline int32_t COrvikContext::useCount(OrvikBufferRef ref) const
{
    return isValid(ref) ? m_slots[orvikSlotOf(ref)].use : 0;
}

inline double* COrvikContext::data(OrvikBufferRef ref) const
{
    if (!isValid(ref))
        return nullptr;
    const Slot& slot = m_slots[orvikSlotOf(ref)];
    return reinterpret_cast<double*>(reinterpret_cast<char*>(slot.block) + orvikByteOffsetOf(ref));
}

inline bool COrvikContext::resolve(OrvikBufferRef ref, double*& data, int64_t& bytes)
{
    if (uint32_t(ref) <= uint32_t(kOrvikSlotMask) && m_slots[ref].use >= 1) {
        const Slot& slot = m_slots[ref];
        data = slot.block;
        bytes = slot.capacity;
        return true;
    }
    return resolveOther(ref, data, bytes);
}

} // namespace zyn
