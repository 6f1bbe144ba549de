#include "Core/CMemoryBlock.h"

#include <cstring>
#include <new>

namespace zyn {

CMemoryBlock::CMemoryBlock(const CMemoryBlock& other)
{
    set(other.m_data, other.m_size);
}

CMemoryBlock& CMemoryBlock::operator=(const CMemoryBlock& other)
{
    set(other.m_data, other.m_size);
    return *this;
}

CMemoryBlock::~CMemoryBlock()
{
    clear();
}

void CMemoryBlock::set(const void* data, int32_t size)
{
    if (size <= 0) {
        clear();
        return;
    }
    // The new storage is filled before the old one is freed: the source may
    // be this block's own bytes.
    uint8_t* target = size <= kInlineBytes ? m_inline : static_cast<uint8_t*>(::operator new(static_cast<size_t>(size)));
    if (data)
        std::memmove(target, data, static_cast<size_t>(size));
    else
        std::memset(target, 0, static_cast<size_t>(size));
    if (onHeap())
        ::operator delete(m_data);
    m_data = target;
    m_size = size;
}

void CMemoryBlock::clear()
{
    if (onHeap())
        ::operator delete(m_data);
    m_data = nullptr;
    m_size = 0;
}

} // namespace zyn
