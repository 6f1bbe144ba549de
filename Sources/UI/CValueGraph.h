#pragma once

#include "Core/CArray.h"

#include <cstdint>

namespace zyn {

class CValueProgram;
class CViewArea;

// The dependency graph of single-precision cells behind the layout of one
// window. A cell is a constant or a formula: a short stack program of 16-bit
// codes that reads constants of the graph's pool and other cells. Setting a
// cell re-evaluates every formula that reads it, transitively, and records the
// owner areas of the cells whose values changed. Cells live in pages of 512
// that never move, so owners keep raw pointers to their values. The graph also
// keeps the work lists of the layout pass. User-interface thread only.
//
// Codes: 0 k push constant k; 1 a / b; 2 c when |b| <= 1e-4 else a / b;
// 3 a * 0.5; 4 floor(a); 5 max(a, b); 6 largest of the n values below the
// count n (0 when n is 0); 7 min(a, b); 8 a clamped between b and c (c wins);
// 9 a - b; 10 a * b; 11 a + b; 12 round half away from zero; 13 i push
// cell i. Other codes are skipped.
class CValueGraph
{
public:
    static constexpr uint16_t kNoCell = 0xFFFF;
    static constexpr uint16_t kNoConstant = 0xFFFF;
    static constexpr int32_t kCellsPerPage = 512;
    static constexpr int32_t kMaxPages = 128;
    // 0xFFFF names no cell, so the last page holds one cell fewer.
    static constexpr int32_t kMaxCells = kCellsPerPage * kMaxPages - 1;
    static constexpr int32_t kStackSize = 256;
    static constexpr int32_t kMaxDepth = 200;
    static constexpr float kChangeThreshold = 1e-4f;
    // Cells hold finite values within this magnitude: a NaN becomes 0 and
    // anything larger saturates, so that no layout result is undefined when
    // converted further (to single precision, to pixels).
    static constexpr float kMaxMagnitude = 1e30f;

    enum Code : uint16_t {
        kPushConstant = 0,
        kDivide = 1,
        kSafeDivide = 2,
        kHalve = 3,
        kFloor = 4,
        kMax = 5,
        kMaxOfN = 6,
        kMin = 7,
        kClamp = 8,
        kSubtract = 9,
        kMultiply = 10,
        kAdd = 11,
        kRound = 12,
        kPushCell = 13,
    };

    // The work lists of the layout pass; an area stands at most once in each.
    enum List : int32_t {
        kToArrange = 0, // parents whose children must be placed again
        kToUpdate = 1,  // owners to re-measure their content
        kToRepaint = 2, // areas to redraw
        kChanged = 3,   // areas whose rectangles must be recomputed
        kListCount = 4,
    };

    using AreaList = CArray<CViewArea*>;

    CValueGraph() = default;
    CValueGraph(const CValueGraph&) = delete;
    CValueGraph& operator=(const CValueGraph&) = delete;
    ~CValueGraph();

    // A new constant cell of value 0 owned by owner, with its value pointer;
    // kNoCell (and null) when the window has no cell left or no page can be
    // had.
    uint16_t allocCell(CViewArea* owner, float*& value);
    // The cell loses its formula, its dependants lose theirs (value 0, no
    // propagation) and it becomes the next id that allocCell hands out.
    void freeCell(uint16_t id);
    void setConstant(uint16_t id, double value);
    // Drops the cell's formula and its registrations at the cells it read,
    // keeping its value as a constant; nothing is propagated.
    void unlinkCell(uint16_t id);
    // Installs the formula and evaluates it. A formula that names a constant
    // or cell that does not exist, would over- or underflow the stack, or
    // ends inside an operand is refused with a trace line and the cell stays
    // as it was; the result tells which.
    bool setFormula(uint16_t id, const CValueProgram& formula);
    // The index of the first pool constant within 1e-4 of value, appending
    // it when there is none; kNoConstant when the pool is full.
    uint16_t addConstant(double value);

    // The value a cell stores for value: finite and within kMaxMagnitude.
    static float toCellValue(double value);

    // Ids that name no allocated cell answer 0.
    float value(uint16_t id) const;
    bool isLiveCell(uint16_t id) const;
    int32_t dependantCount(uint16_t id) const;
    uint16_t dependant(uint16_t id, int32_t index) const;
    int32_t programLength(uint16_t id) const;
    bool programUsesHeap(uint16_t id) const;
    CViewArea* owner(uint16_t id) const;

    int32_t cellCount() const { return m_cellCount; }
    int32_t pageCount() const { return m_pageCount; }
    int32_t constantCount() const { return m_constants.count(); }
    float constant(int32_t index) const { return m_constants[index]; }

    // Work lists. addAreaToPlace puts the area on the list of changed areas.
    void addAreaToArrange(CViewArea* area) { addToList(kToArrange, area); }
    void addAreaToUpdate(CViewArea* area) { addToList(kToUpdate, area); }
    void addAreaToRepaint(CViewArea* area) { addToList(kToRepaint, area); }
    void addAreaToPlace(CViewArea* area) { addToList(kChanged, area); }
    void addToList(List list, CViewArea* area);
    // Null until the first area is added.
    const AreaList* list(List list) const { return m_lists[list]; }
    // Detaches a list: later additions start a fresh one. The graph still
    // clears entries of areas that go away until releaseList gives it back.
    AreaList* takeList(List list);
    void releaseList(AreaList* taken);
    // Removes the area from every list, taken ones included (their entries
    // become null).
    void removeArea(CViewArea* area);

private:
    struct Cell;

    Cell* cell(uint16_t id) const;
    bool addPage();
    void setValue(uint16_t id, float value, int32_t depth);
    void evaluate(uint16_t id, int32_t depth);
    bool run(const Cell& cell, float& result);
    bool isValidFormula(const CValueProgram& formula, int32_t& failedAt) const;
    void unregisterReads(uint16_t id);
    void dropProgram(Cell& cell);
    static void addDependant(Cell& cell, uint16_t id);
    static void removeDependant(Cell& cell, uint16_t id);

    CArray<float> m_constants;
    uint16_t m_freeHead = kNoCell;
    AreaList* m_lists[kListCount] = {};
    CArray<AreaList*> m_taken;
    float m_stack[kStackSize] = {};
    int32_t m_cellCount = 0;
    int32_t m_pageCount = 0;
    Cell* m_pages[kMaxPages] = {};
};

} // namespace zyn
