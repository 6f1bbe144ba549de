#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace zyn {

// Growable array of plain values or non-owning pointers. The first items live
// in an inline room inside the array (32 bytes, or 48 for the arrays that sit
// inside other arrays), so small arrays need no heap block. The capacity grows
// to 2n + 1; the storage is the inline room while the capacity fits in it.
// Items are moved with memcpy, hence plain (trivially copyable) types only.
template <typename T, int InlineBytes = 32>
class CArray
{
    static_assert(std::is_trivially_copyable_v<T>, "CArray holds plain values; owned objects go in a CPtrArray");

public:
    CArray() = default;
    CArray(const CArray& other) { *this = other; }
    CArray& operator=(const CArray& other)
    {
        if (this != &other) {
            m_count = 0;
            reserve(other.m_count);
            if (other.m_count > 0)
                std::memcpy(m_items, other.m_items, static_cast<size_t>(other.m_count) * sizeof(T));
            m_count = other.m_count;
        }
        return *this;
    }
    ~CArray() { freeHeap(); }

    int32_t count() const { return m_count; }
    int32_t capacity() const { return m_capacity; }
    bool isEmpty() const { return m_count == 0; }

    T* data() { return m_items; }
    const T* data() const { return m_items; }
    T& operator[](int32_t i) { return m_items[i]; }
    const T& operator[](int32_t i) const { return m_items[i]; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }

    // Taken by value: the item may live in this array's own storage, which
    // growing moves.
    T& add(T item)
    {
        if (m_count == m_capacity) {
            if (m_count == INT32_MAX)
                throw std::length_error("CArray: too many items");
            setCapacity(grownCapacity(m_capacity, m_count + 1));
        }
        m_items[m_count] = item;
        return m_items[m_count++];
    }

    void reserve(int32_t n)
    {
        if (n > m_capacity)
            setCapacity(grownCapacity(m_capacity, n));
    }

    // Raising the count fills the new places with zero values (null pointers);
    // lowering it only forgets the items beyond.
    void setCount(int32_t n)
    {
        if (n < 0)
            n = 0;
        reserve(n);
        for (int32_t i = m_count; i < n; ++i)
            m_items[i] = T{};
        m_count = n;
    }

    // Removes the item at i; the items after it move down one place in
    // order. An index outside the array changes nothing.
    void removeAt(int32_t i)
    {
        if (i < 0 || i >= m_count)
            return;
        if (i + 1 < m_count)
            std::memmove(m_items + i, m_items + i + 1, static_cast<size_t>(m_count - i - 1) * sizeof(T));
        --m_count;
    }

    // Inserts the item at i (clamped into 0 .. count); the items from i on
    // move up one place in order.
    T& insertAt(int32_t i, T item)
    {
        add(item);
        i = i < 0 ? 0 : (i > m_count - 1 ? m_count - 1 : i);
        if (i + 1 < m_count)
            std::memmove(m_items + i + 1, m_items + i, static_cast<size_t>(m_count - i - 1) * sizeof(T));
        m_items[i] = item;
        return m_items[i];
    }

    void clear() { m_count = 0; }

private:
    static int32_t grownCapacity(int32_t capacity, int32_t needed)
    {
        int64_t grown = capacity;
        while (grown < needed)
            grown = 2 * grown + 1;
        return grown > INT32_MAX ? INT32_MAX : static_cast<int32_t>(grown);
    }

    static constexpr bool fitsInline(int32_t capacity)
    {
        return static_cast<size_t>(capacity) * sizeof(T) <= static_cast<size_t>(InlineBytes);
    }

    T* inlineRoom() { return reinterpret_cast<T*>(m_inline); }
    bool onHeap() const { return m_items && m_items != reinterpret_cast<const T*>(m_inline); }

    void setCapacity(int32_t capacity)
    {
        T* target = fitsInline(capacity) ? inlineRoom()
                                         : static_cast<T*>(::operator new(static_cast<size_t>(capacity) * sizeof(T)));
        if (target != m_items) {
            if (m_count > 0)
                std::memcpy(target, m_items, static_cast<size_t>(m_count) * sizeof(T));
            freeHeap();
            m_items = target;
        }
        m_capacity = capacity;
    }

    void freeHeap()
    {
        if (onHeap())
            ::operator delete(m_items);
    }

    int32_t m_count = 0;
    alignas(T) unsigned char m_inline[InlineBytes];
    T* m_items = nullptr;
    int32_t m_capacity = 0;
};

} // namespace zyn
