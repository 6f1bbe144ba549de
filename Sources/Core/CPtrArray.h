#pragma once

#include "Core/CArray.h"

#include <cstdint>

namespace zyn {

// Owning array of pointers: the objects its items point to are deleted with
// it, from the last item to the first. Storage and growth as CArray.
template <typename T, int InlineBytes = 32>
class CPtrArray
{
public:
    CPtrArray() = default;
    CPtrArray(const CPtrArray&) = delete;
    CPtrArray& operator=(const CPtrArray&) = delete;
    ~CPtrArray() { clear(); }

    int32_t count() const { return m_items.count(); }
    int32_t capacity() const { return m_items.capacity(); }
    bool isEmpty() const { return m_items.isEmpty(); }

    T*& operator[](int32_t i) { return m_items[i]; }
    T* operator[](int32_t i) const { return m_items[i]; }
    T* const* data() const { return m_items.data(); }
    T* const* begin() const { return m_items.begin(); }
    T* const* end() const { return m_items.end(); }

    // Takes ownership of the item.
    T*& add(T* item) { return m_items.add(item); }
    void reserve(int32_t n) { m_items.reserve(n); }
    // Takes ownership of the item, placed at i (clamped into 0 .. count); the
    // items from i on move up one place.
    T*& insertAt(int32_t i, T* item) { return m_items.insertAt(i, item); }
    // New places are null. Lowering the count deletes nothing: the caller has
    // taken over the items beyond it.
    void setCount(int32_t n) { m_items.setCount(n); }

    // Deletes the item at i after taking it out (the items after it move
    // down), so its destructor never sees itself in the array. An index
    // outside the array changes nothing.
    void removeAt(int32_t i)
    {
        if (i < 0 || i >= m_items.count())
            return;
        T* item = m_items[i];
        m_items.removeAt(i);
        delete item;
    }

    // Takes the item at i out without deleting it (the items after it move
    // down): the caller owns it. Null for an index outside the array.
    T* takeAt(int32_t i)
    {
        if (i < 0 || i >= m_items.count())
            return nullptr;
        T* item = m_items[i];
        m_items.removeAt(i);
        return item;
    }

    // The count is lowered before each delete, so an item's destructor that
    // looks at the array never sees itself or a deleted neighbour.
    void clear()
    {
        while (int32_t n = m_items.count()) {
            T* item = m_items[n - 1];
            m_items.setCount(n - 1);
            delete item;
        }
    }

    // Replaces the items with copies of the other's (null stays null).
    void assign(const CPtrArray& other)
    {
        if (&other == this)
            return;
        m_items.reserve(other.count());
        clear();
        for (T* item : other)
            m_items.add(item ? new T(*item) : nullptr);
    }

private:
    CArray<T*, InlineBytes> m_items;
};

} // namespace zyn
