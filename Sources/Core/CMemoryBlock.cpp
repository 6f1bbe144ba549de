/*
 * Keeps bytes either in the array inside the object or in one heap allocation, with m_data telling
 * which. onHeap compares that pointer with m_inline, so m_data must never point at another block's
 * array; moves and swaps therefore go through takeFrom. set sizes heap storage to the content,
 * while reserve and resize keep or grow what is there.
 */
#include "Core/CMemoryBlock.h"

#include <cstring>
#include <new>

namespace zyn {

CMemoryBlock::CMemoryBlock(const CMemoryBlock& other)
{
    set(other.data(), other.m_size);
}

CMemoryBlock& CMemoryBlock::operator=(const CMemoryBlock& other)
{
    set(other.data(), other.m_size);
    return *this;
}

CMemoryBlock::CMemoryBlock(CMemoryBlock&& other) noexcept
{
    takeFrom(other);
}

CMemoryBlock& CMemoryBlock::operator=(CMemoryBlock&& other) noexcept
{
    if (&other != this) {
        clear();
        takeFrom(other);
    }
    return *this;
}

CMemoryBlock::~CMemoryBlock()
{
    clear();
}

void CMemoryBlock::takeFrom(CMemoryBlock& other) noexcept
{
    // This block holds no heap storage here.
    if (other.onHeap()) {
        m_data = other.m_data;
        m_capacity = other.m_capacity;
    } else {
        if (other.m_size > 0)
            std::memcpy(m_inline, other.m_inline, static_cast<size_t>(other.m_size));
        // Points at this block's own array, not at the source's, which disappears with the source.
        m_data = other.m_data ? m_inline : nullptr;
        m_capacity = 0;
    }
    m_size = other.m_size;
    other.m_data = nullptr;
    other.m_size = 0;
    other.m_capacity = 0;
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
    if (onHeap() && m_data != target)
        ::operator delete(m_data);
    m_data = target;
    m_size = size;
    m_capacity = target == m_inline ? 0 : size;
}

void CMemoryBlock::clear()
{
    if (onHeap())
        ::operator delete(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}

void CMemoryBlock::swap(CMemoryBlock& other) noexcept
{
    if (&other == this)
        return;
    // Each takeFrom needs a target without heap storage: the move into held empties other, and
    // other.takeFrom then empties this block.
    CMemoryBlock held(static_cast<CMemoryBlock&&>(other));
    other.takeFrom(*this);
    takeFrom(held);
}

void CMemoryBlock::reserve(int32_t capacity)
{
    if (capacity <= this->capacity())
        return;
    auto* target = static_cast<uint8_t*>(::operator new(static_cast<size_t>(capacity)));
    if (m_size > 0)
        std::memcpy(target, m_data, static_cast<size_t>(m_size));
    if (onHeap())
        ::operator delete(m_data);
    m_data = target;
    m_capacity = capacity;
}

void CMemoryBlock::resize(int32_t size)
{
    if (size <= 0) {
        m_size = 0;
        return;
    }
    reserve(size);
    // reserve leaves m_data null when the inline array is large enough, as for a first resize to
    // 20.
    if (!m_data)
        m_data = m_inline;
    m_size = size;
}

} // namespace zyn
