#include "Audio/COrvikContext.h"

#include "Audio/COrvikContextWorkspace.h"
#include "Audio/OrvikOp.h"
#include "Audio/OrvikPrimitiveDesc.h"
#include "Core/CError.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace zyn {

COrvikContext::COrvikContext()
{
    for (int32_t i = 0; i < kSlotCount; ++i)
        m_slots[i] = Slot{nullptr, nullptr, 0, i + 1 < kSlotCount ? -2 - (i + 1) : -1};
    // Neither allocated nor free: no handle naming one is ever valid.
    for (int32_t i = kSlotCount; i < kTableSize; ++i)
        m_slots[i] = Slot{nullptr, nullptr, 0, 0};
    m_freeHead = 0;
}

// By hand, as the order matters: the workspaces may give buffers back, so
// they go after the flush and before the slots' blocks.
COrvikContext::~COrvikContext()
{
    flush();
    for (auto* node = m_workspaces.begin(); node; node = m_workspaces.next(node))
        delete node->value;
    m_workspaces.clear();
    // Blocks of slots still marked in use go as well: nobody may use them now.
    for (Slot& slot : m_slots)
        std::free(slot.memory);
    while (m_pool) {
        OrvikOp* op = m_pool;
        m_pool = op->next;
        delete op;
    }
}

void COrvikContext::pushFree(int32_t slot)
{
    int32_t& head = m_slots[slot].capacity >= m_floor ? m_freeHead : m_shortHead;
    m_slots[slot].use = -2 - head;
    head = slot;
    --m_inUse;
    // The slot indexes the table, so the set needs no bounds check.
    if (m_heldAtMark[size_t(slot)])
        m_heldAtMark[size_t(slot)] = false;
    else
        ++m_releasedSinceMark;
}

void COrvikContext::markHeld()
{
    for (int32_t i = 0; i < kSlotCount; ++i)
        m_heldAtMark.set(size_t(i), m_slots[i].use >= 1);
    m_releasedSinceMark = 0;
}

bool COrvikContext::regrow(Slot& slot, int64_t bytes)
{
    std::free(slot.memory);
    m_blockBytes -= slot.capacity;
    slot.memory = std::malloc(size_t(bytes) + kBlockAlignment - 1);
    const auto line =
        (reinterpret_cast<uintptr_t>(slot.memory) + kBlockAlignment - 1) & ~uintptr_t(kBlockAlignment - 1);
    slot.block = slot.memory ? reinterpret_cast<double*>(line) : nullptr;
    slot.capacity = slot.block ? int32_t(bytes) : 0;
    m_blockBytes += slot.capacity;
    return slot.block != nullptr;
}

OrvikBufferRef COrvikContext::refuseSize(int64_t value)
{
    note(Failure::invalidSize, value);
    return kOrvikNoBuffer;
}

OrvikBufferRef COrvikContext::allocOther(int64_t bytes)
{
    if (bytes < 0 || bytes > INT32_MAX)
        return refuseSize(bytes);
    // A slot short of the floor that fits as it is spares the reserve.
    const bool shortFits = m_shortHead >= 0 && m_slots[m_shortHead].capacity >= bytes;
    int32_t& head = m_freeHead >= 0 && !shortFits ? m_freeHead : m_shortHead;
    if (head < 0) {
        note(Failure::noFreeSlot, kSlotCount);
        return kOrvikNoBuffer;
    }
    const int32_t index = head;
    Slot& slot = m_slots[index];
    // Only beyond the reserve, or for a buffer larger than the floor.
    if (bytes > slot.capacity && !regrow(slot, bytes > m_floor ? bytes : m_floor)) {
        // The slot stays free, now without a block.
        note(Failure::noMemory, bytes);
        return kOrvikNoBuffer;
    }
    head = -2 - slot.use;
    slot.use = 1;
    ++m_inUse;
    return index;
}

bool COrvikContext::reserve(int32_t buffers, int64_t bytes)
{
    if (buffers < 0 || bytes < 0 || bytes > INT32_MAX) {
        note(Failure::invalidSize, buffers < 0 ? buffers : bytes);
        return false;
    }
    if (bytes > m_floor)
        m_floor = int32_t(bytes);
    // The free slots anew: those reaching the floor in their order; then those
    // short of it, a slot that has a block before one that never had any, so
    // that growing one frees memory as well.
    int32_t readyHead = -1;
    int32_t readyTail = -1;
    int32_t ready = 0;
    int32_t shortHeads[2] = {-1, -1};
    int32_t shortTails[2] = {-1, -1};
    const auto append = [this](int32_t& head, int32_t& tail, int32_t index) {
        m_slots[index].use = -1;
        if (tail < 0)
            head = index;
        else
            m_slots[tail].use = -2 - index;
        tail = index;
    };
    for (int32_t list : {m_freeHead, m_shortHead}) {
        for (int32_t index = list; index >= 0;) {
            const int32_t next = -2 - m_slots[index].use;
            if (m_slots[index].capacity >= m_floor) {
                append(readyHead, readyTail, index);
                ++ready;
            } else {
                const int32_t kind = m_slots[index].block ? 0 : 1;
                append(shortHeads[kind], shortTails[kind], index);
            }
            index = next;
        }
    }
    if (shortTails[0] >= 0)
        m_slots[shortTails[0]].use = -2 - shortHeads[1];
    int32_t shortHead = shortHeads[0] >= 0 ? shortHeads[0] : shortHeads[1];
    bool grown = true;
    while (ready < buffers && shortHead >= 0) {
        const int32_t index = shortHead;
        if (!regrow(m_slots[index], m_floor)) {
            note(Failure::noMemory, m_floor);
            grown = false;
            break;
        }
        shortHead = -2 - m_slots[index].use;
        append(readyHead, readyTail, index);
        ++ready;
    }
    m_freeHead = readyHead;
    m_shortHead = shortHead;
    if (grown && ready < buffers)
        note(Failure::noFreeSlot, kSlotCount);
    return grown && ready >= buffers;
}

int32_t COrvikContext::readyBuffers() const
{
    int32_t ready = 0;
    for (int32_t index = m_freeHead; index >= 0; index = -2 - m_slots[index].use)
        if (m_slots[index].capacity >= m_floor)
            ++ready;
    return ready;
}

void COrvikContext::addRefOther(OrvikBufferRef ref)
{
    if (!checkRef(ref))
        return;
    Slot& slot = m_slots[orvikSlotOf(ref)];
    if (slot.use == INT32_MAX) {
        note(Failure::tooManyUses, orvikSlotOf(ref));
        return;
    }
    ++slot.use;
}

void COrvikContext::releaseOther(OrvikBufferRef ref)
{
    if (!checkRef(ref))
        return;
    const int32_t index = orvikSlotOf(ref);
    if (m_slots[index].use == 1)
        pushFree(index);
    else
        --m_slots[index].use;
}

int32_t COrvikContext::capacity(OrvikBufferRef ref) const
{
    return isValid(ref) ? m_slots[orvikSlotOf(ref)].capacity : 0;
}

// The hot path of all processing: each handle is checked once, and the uses
// the submission takes are given back by a plain decrement, since the
// caller's own use keeps every count at 1 or more.
bool COrvikContext::submit(const OrvikPrimitiveDesc& desc, int32_t count, double scalar, OrvikBufferRef b0,
                           OrvikBufferRef b1, OrvikBufferRef b2, OrvikBufferRef b3, OrvikBufferRef b4)
{
    const OrvikBufferRef refs[OrvikOp::kMaxBuffers] = {b0, b1, b2, b3, b4};
    const int32_t n = int32_t(desc.bufferCount);
    if (!desc.function || n < 1 || n > OrvikOp::kMaxBuffers) {
        note(Failure::invalidPrimitive, n, desc.name);
        return false;
    }
    OrvikOp* op = m_pool;
    if (!op) {
        op = new (std::nothrow) OrvikOp();
        if (!op) {
            note(Failure::noMemory, int64_t(sizeof(OrvikOp)));
            return false;
        }
        op->next = m_pool;
        m_pool = op;
    }
    // Entries past the descriptor's buffers are left as they are: no
    // primitive reads them.
    for (int32_t i = 0; i < n; ++i) {
        const OrvikBufferRef ref = refs[i];
        const uint32_t index = uint32_t(orvikSlotOf(ref));
        const int32_t offset = orvikByteOffsetOf(ref);
        const Slot& slot = m_slots[index < uint32_t(kSlotCount) ? index : 0];
        if (ref == kOrvikNoBuffer || index >= uint32_t(kSlotCount) || slot.use < 1 || (offset & 7) != 0 ||
            uint32_t(offset) > uint32_t(slot.capacity)) {
            note(Failure::invalidRef, ref);
            return false;
        }
        // Room for this submission's uses, even of a buffer passed five times.
        if (slot.use > INT32_MAX - OrvikOp::kMaxBuffers) {
            note(Failure::tooManyUses, int32_t(index));
            return false;
        }
        op->slot[i] = int32_t(index);
        op->data[i] = reinterpret_cast<double*>(reinterpret_cast<char*>(slot.block) + offset);
        op->bytes[i] = int64_t(slot.capacity) - offset;
    }
    m_pool = op->next;
    op->descriptor = &desc;
    op->count = count;
    op->scalar = scalar;
    for (int32_t i = 0; i < n; ++i)
        ++m_slots[op->slot[i]].use;
    const bool ran = desc.function(*op);
    for (int32_t i = n - 1; i >= 0; --i)
        --m_slots[op->slot[i]].use;
    op->next = m_pool;
    m_pool = op;
    if (!ran)
        note(Failure::buffersTooSmall, count, desc.name);
    return ran;
}

bool COrvikContext::resolveOther(OrvikBufferRef ref, double*& data, int64_t& bytes)
{
    if (!checkRef(ref)) {
        data = nullptr;
        bytes = 0;
        return false;
    }
    const Slot& slot = m_slots[orvikSlotOf(ref)];
    const int32_t offset = orvikByteOffsetOf(ref);
    data = reinterpret_cast<double*>(reinterpret_cast<char*>(slot.block) + offset);
    bytes = int64_t(slot.capacity) - offset;
    return true;
}

bool COrvikContext::submitPrepared(const OrvikOp* ops, int32_t count)
{
    bool ran = true;
    for (int32_t i = 0; i < count; ++i) {
        const OrvikOp& op = ops[i];
        const OrvikPrimitiveDesc* desc = op.descriptor;
        if (!desc || !desc->function) {
            note(Failure::invalidPrimitive, 0, desc ? desc->name : nullptr);
            ran = false;
        } else if (!desc->function(op)) {
            note(Failure::buffersTooSmall, op.count, desc->name);
            ran = false;
        }
    }
    return ran;
}

COrvikContextWorkspace* COrvikContext::findWorkspace(int32_t key) const
{
    auto* node = m_workspaces.find(key);
    return node ? node->value : nullptr;
}

void COrvikContext::addWorkspace(int32_t key, COrvikContextWorkspace* workspace)
{
    auto* node = m_workspaces.findOrInsert(key);
    if (node->value != workspace)
        delete node->value;
    node->value = workspace;
}

void COrvikContext::note(Failure failure, int64_t value, const char* name)
{
    if (m_failure != Failure::none) {
        if (m_moreFailures < INT32_MAX)
            ++m_moreFailures;
        return;
    }
    m_failure = failure;
    m_failureValue = value;
    m_failureName = name;
}

namespace {

// Messages of the refusals, in the order of COrvikContext::Failure; %1 is the
// failure's value, %2 the operation's name, %3 and %4 the slot and byte
// offset of a handle.
const char* const kFailureMessages[] = {
    "",
    "@zynstr_COrvikContext_allocBuffer_NoFreeSlot No free DSP buffer: all %1 are in use.",
    "@zynstr_COrvikContext_allocBuffer_NoMemory Not enough memory for a DSP block of %1 bytes.",
    "@zynstr_COrvikContext_allocBuffer_InvalidSize Invalid DSP buffer size %1.",
    "@zynstr_COrvikContext_checkRef_InvalidRef Invalid DSP buffer reference %1 (slot %3, byte offset %4).",
    "@zynstr_COrvikContext_addRef_TooManyUses Too many uses of DSP buffer slot %1.",
    "@zynstr_COrvikContext_submit_InvalidPrimitive Invalid DSP operation '%2' with %1 buffers.",
    "@zynstr_COrvikContext_submit_BuffersTooSmall DSP operation '%2' with count %1 refused: its buffers are too small.",
};

} // namespace

CError* COrvikContext::takeFailure()
{
    static_assert(sizeof kFailureMessages / sizeof kFailureMessages[0] == size_t(Failure::buffersTooSmall) + 1);
    if (m_failure == Failure::none)
        return nullptr;
    char number[32];
    std::snprintf(number, sizeof number, "%" PRId64, m_failureValue);
    const auto ref = int32_t(m_failureValue);
    CError* error = CError::add(nullptr, ZYN_HERE, CString(), kFailureMessages[int32_t(m_failure)], CString(number),
                                CString(m_failureName ? m_failureName : ""), CString::fromInt(orvikSlotOf(ref)),
                                CString::fromInt(orvikByteOffsetOf(ref)));
    if (m_moreFailures > 0)
        error = CError::add(error, ZYN_HERE, CString(),
                            "@zynstr_COrvikContext_takeFailure_More %1 more DSP buffer operations were refused.",
                            CString::fromInt(m_moreFailures));
    m_failure = Failure::none;
    m_failureValue = 0;
    m_failureName = nullptr;
    m_moreFailures = 0;
    return error;
}

} // namespace zyn
