#include "Other/CInterfaceMessagePool.h"

#include "Core/CMemoryBlock.h"

namespace zyn {

namespace {

CMemoryBlock* newPoolBlock()
{
    auto* block = new CMemoryBlock();
    block->reserve(CInterfaceMessagePool::kBlockBytes);
    return block;
}

} // namespace

CInterfaceMessagePool::CInterfaceMessagePool(int32_t maxBlocks) : m_max(maxBlocks > 0 ? maxBlocks : 0)
{
    m_spares.reserve(m_max);
}

CInterfaceMessagePool::~CInterfaceMessagePool()
{
    for (CMemoryBlock* block : m_spares)
        delete block;
}

void CInterfaceMessagePool::grow(int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        CMemoryBlock* block = newPoolBlock();
        CCriticalSectionLock hold(m_lock);
        if (m_spares.count() >= m_max) {
            delete block;
            return;
        }
        m_spares.add(block);
    }
}

CMemoryBlock* CInterfaceMessagePool::take()
{
    {
        CCriticalSectionLock hold(m_lock);
        if (int32_t n = m_spares.count()) {
            CMemoryBlock* block = m_spares[n - 1];
            m_spares.setCount(n - 1);
            return block;
        }
    }
    return newPoolBlock();
}

void CInterfaceMessagePool::give(CMemoryBlock* block)
{
    if (!block)
        return;
    block->resize(0);
    if (block->capacity() > kMaxKeptBytes || block->capacity() < kBlockBytes) {
        block->clear();
        block->reserve(kBlockBytes);
    }
    {
        CCriticalSectionLock hold(m_lock);
        if (m_spares.count() < m_max) {
            m_spares.add(block);
            return;
        }
    }
    delete block;
}

int32_t CInterfaceMessagePool::spareCount()
{
    CCriticalSectionLock hold(m_lock);
    return m_spares.count();
}

} // namespace zyn
