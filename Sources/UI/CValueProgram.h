#pragma once

#include <cstdint>

namespace zyn {

// A formula of the value graph under construction: 16-bit words (codes and
// their operands) that callers build and hand to CValueGraph::setFormula.
// Twelve words live inside the object; beyond that the words move to a heap
// block whose capacity grows 1, 3, 7, 15 ... (2n + 1). A program that would
// grow past 65535 words stops growing and is marked overflowed, which the
// graph refuses.
class CValueProgram
{
public:
    static constexpr int32_t kInlineWords = 12;
    static constexpr int32_t kMaxWords = 0xFFFF;

    CValueProgram() = default;
    CValueProgram(const CValueProgram& other);
    CValueProgram& operator=(const CValueProgram& other);
    ~CValueProgram();

    int32_t count() const { return m_count; }
    int32_t capacity() const { return m_capacity; }
    bool isEmpty() const { return m_count == 0; }
    bool isOverflowed() const { return m_overflowed; }
    bool usesHeap() const { return m_heap != nullptr; }
    const uint16_t* words() const { return m_heap ? m_heap : m_inline; }
    uint16_t operator[](int32_t index) const { return words()[index]; }

    void push(uint16_t word);
    // Pushes the words of a code that takes an operand.
    void push(uint16_t code, uint16_t operand)
    {
        push(code);
        push(operand);
    }
    void append(const CValueProgram& other);
    // Grows the capacity to at least n words, keeping the words.
    void reserve(int32_t n);
    // Empties the program, keeping its storage.
    void clear()
    {
        m_count = 0;
        m_overflowed = false;
    }

private:
    void setCapacity(int32_t capacity);

    uint16_t m_inline[kInlineWords] = {};
    uint16_t* m_heap = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    bool m_overflowed = false;
};

} // namespace zyn
