#pragma once

#include "Core/CArray.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CMemoryBlock;

// Spare message blocks with storage already reserved, so that a message can
// be written and queued on the audio thread without allocating. Blocks are
// filled when a client registers; taking and giving back hold the pool's
// lock only for a pointer move.
class CInterfaceMessagePool
{
public:
    // Storage of each spare block: an update of a parameter of a few dozen
    // values fits.
    static constexpr int32_t kBlockBytes = 1024;
    // A block that grew beyond this gets its storage back to kBlockBytes
    // when it returns, so big messages do not stay in the pool.
    static constexpr int32_t kMaxKeptBytes = 8 * kBlockBytes;

    explicit CInterfaceMessagePool(int32_t maxBlocks);
    ~CInterfaceMessagePool();
    CInterfaceMessagePool(const CInterfaceMessagePool&) = delete;
    CInterfaceMessagePool& operator=(const CInterfaceMessagePool&) = delete;

    // Adds spare blocks up to the pool's maximum. Allocates: called where a
    // client registers, never on the audio thread.
    void grow(int32_t count);
    // An empty block with kBlockBytes reserved; when the pool is out of
    // spares a new one is made (the only allocation of the audio path, for
    // an editor that stopped draining).
    CMemoryBlock* take();
    // Empties the block and keeps it as a spare, or deletes it when the pool
    // is full.
    void give(CMemoryBlock* block);

    int32_t spareCount();
    int32_t maxBlocks() const { return m_max; }

private:
    CCriticalSection m_lock{CCriticalSection::kDefaultSpinCount};
    CArray<CMemoryBlock*> m_spares;
    int32_t m_max;
};

} // namespace zyn
