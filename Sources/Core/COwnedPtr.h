#pragma once

namespace zyn {

// Owning pointer for map values that are framework objects: the object is
// deleted with the value, and copying the value (copying or assigning the map)
// gives each copy its own object through the item's clone operation, which
// must return a new copy.
template <typename T>
class COwnedPtr
{
public:
    COwnedPtr() = default;
    explicit COwnedPtr(T* object) : m_object(object) {}
    COwnedPtr(const COwnedPtr& other) : m_object(other.m_object ? other.m_object->clone() : nullptr) {}
    COwnedPtr& operator=(const COwnedPtr& other)
    {
        if (this != &other)
            reset(other.m_object ? other.m_object->clone() : nullptr);
        return *this;
    }
    ~COwnedPtr() { delete m_object; }

    void reset(T* object = nullptr)
    {
        T* old = m_object;
        m_object = object;
        delete old;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

} // namespace zyn
