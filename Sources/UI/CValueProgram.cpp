/*
 * Keeps a growing row of 16-bit words, inside the object while the capacity is at most
 * kInlineWords and in an owned heap block after that. Both push and assignment get room through
 * reserve, which picks the new size and leaves the move to setCapacity.
 */
#include "UI/CValueProgram.h"

#include <cstring>

namespace zyn {

CValueProgram::CValueProgram(const CValueProgram& other)
{
    *this = other;
}

CValueProgram& CValueProgram::operator=(const CValueProgram& other)
{
    // Self-assignment has to stop here, since the next step zeroes the count that would be copied.
    if (this == &other)
        return *this;
    m_count = 0;
    reserve(other.m_count);
    if (other.m_count > 0)
        std::memcpy(m_heap ? m_heap : m_inline, other.words(), size_t(other.m_count) * sizeof(uint16_t));
    m_count = other.m_count;
    m_overflowed = other.m_overflowed;
    return *this;
}

CValueProgram::~CValueProgram()
{
    delete[] m_heap;
}

void CValueProgram::push(uint16_t word)
{
    // At the limit the word is dropped, and the flag stays set until clear or an assignment.
    if (m_count >= kMaxWords) {
        m_overflowed = true;
        return;
    }
    if (m_count == m_capacity)
        reserve(m_count + 1);
    (m_heap ? m_heap : m_inline)[m_count++] = word;
}

void CValueProgram::append(const CValueProgram& other)
{
    // Appending to itself would chase its own growing count up to kMaxWords, so a copy is read
    // instead.
    if (&other == this) {
        const CValueProgram copy(other);
        append(copy);
        return;
    }
    for (int32_t i = 0; i < other.m_count; ++i)
        push(other[i]);
    m_overflowed = m_overflowed || other.m_overflowed;
}

void CValueProgram::reserve(int32_t n)
{
    if (n > kMaxWords)
        n = kMaxWords;
    if (n <= m_capacity)
        return;
    // From capacity 7, a request for 8 gives 15, which is already a heap block.
    int64_t grown = m_capacity;
    while (grown < n)
        grown = 2 * grown + 1;
    setCapacity(grown > kMaxWords ? kMaxWords : int32_t(grown));
}

void CValueProgram::setCapacity(int32_t capacity)
{
    if (capacity <= kInlineWords) {
        m_capacity = capacity;
        return;
    }
    auto* block = new uint16_t[size_t(capacity)];
    // words() may still point into the old heap block, so the copy comes before the delete.
    if (m_count > 0)
        std::memcpy(block, words(), size_t(m_count) * sizeof(uint16_t));
    delete[] m_heap;
    m_heap = block;
    m_capacity = capacity;
}

} // namespace zyn
