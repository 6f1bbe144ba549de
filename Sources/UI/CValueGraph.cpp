/*
 * Keeps a graph of numeric cells whose values come from constants or small stack programs, and
 * recomputes dependent cells when one changes. Each cell read by a program lists the reader as a
 * dependant, and setValue follows those lists depth first. Programs are validated before they are
 * stored and checked again while they run. Cells live in pages and are recycled through a free
 * chain. A changed cell also reports its owner area, and lists of areas are taken, walked and
 * released by the caller while removeArea keeps them free of areas that go away.
 */
#include "UI/CValueGraph.h"

#include "Core/CTrace.h"
#include "Core/Rounding.h"
#include "UI/CValueProgram.h"
#include "UI/CViewArea.h"
#include "UI/CViewAreaUpdateHandler.h"

#include <cmath>
#include <cstring>
#include <new>

namespace zyn {

// Short programs and short dependant lists sit inside the cell, and a non-null heap pointer takes
// their place, so reads go through program() and dependants(). Pages are cleared with memset, so
// members must stay plain data for which all-zero bytes are a valid start.
struct CValueGraph::Cell
{
    static constexpr int32_t kInlineProgram = 12;
    static constexpr int32_t kInlineDependants = 4;

    const uint16_t* program() const { return heapProgram ? heapProgram : inlineProgram; }
    uint16_t* dependants() { return heapDependants ? heapDependants : inlineDependants; }
    const uint16_t* dependants() const { return heapDependants ? heapDependants : inlineDependants; }

    uint16_t inlineProgram[kInlineProgram];
    uint16_t* heapProgram;
    uint16_t programCapacity;
    uint16_t programLength;
    CViewArea* owner;
    uint16_t nextFree;
    bool isFree;
    float value;
    uint16_t inlineDependants[kInlineDependants];
    uint16_t* heapDependants;
    uint16_t dependantCount;
    uint16_t dependantCapacity;
};

namespace {

// Stack effect of a code: values popped and pushed. Code 6 pops its count
// and pushes one, and takes further values only at run time.
struct StackEffect
{
    int32_t pops;
    int32_t pushes;
};

// Validation and execution both rely on this table, so a new code needs its effect here as well as
// a case in run, and an entry in hasOperand if a word follows it. An unlisted code counts as
// having no effect.
StackEffect stackEffect(uint16_t code)
{
    switch (code) {
    case CValueGraph::kPushConstant:
    case CValueGraph::kPushCell:
        return {0, 1};
    case CValueGraph::kHalve:
    case CValueGraph::kFloor:
    case CValueGraph::kRound:
    case CValueGraph::kMaxOfN:
        return {1, 1};
    case CValueGraph::kDivide:
    case CValueGraph::kMax:
    case CValueGraph::kMin:
    case CValueGraph::kSubtract:
    case CValueGraph::kMultiply:
    case CValueGraph::kAdd:
        return {2, 1};
    case CValueGraph::kSafeDivide:
    case CValueGraph::kClamp:
        return {3, 1};
    default:
        return {0, 0};
    }
}

bool hasOperand(uint16_t code)
{
    return code == CValueGraph::kPushConstant || code == CValueGraph::kPushCell;
}

float roundHalfAwayF(float a)
{
    // Both branches round halves away from zero: 2.5 gives floor(3.0) = 3, and -2.5 gives
    // -floor(3.0) = -3.
    return a >= 0.0f ? std::floor(a + 0.5f) : -std::floor(0.5f - a);
}

// The trace context of a cell: its owner view's full name.
CString cellOwnerName(CViewArea* owner)
{
    if (!owner || !owner->owner())
        return CString();
    return owner->owner()->handlerName();
}

} // namespace

CValueGraph::~CValueGraph()
{
    for (int32_t p = m_pageCount - 1; p >= 0; --p) {
        Cell* page = m_pages[p];
        for (int32_t i = 0; i < kCellsPerPage; ++i) {
            // Free cells need no special case, since their heap pointers are null.
            delete[] page[i].heapProgram;
            delete[] page[i].heapDependants;
        }
        delete[] page;
    }
    for (AreaList*& list : m_lists) {
        delete list;
        list = nullptr;
    }
    // Lists that were taken but not released are deleted too, so a caller must not use one after
    // the graph is gone.
    for (AreaList* taken : m_taken)
        delete taken;
}

CValueGraph::Cell* CValueGraph::cell(uint16_t id) const
{
    if (id == kNoCell || int32_t(id) >= m_cellCount)
        return nullptr;
    return &m_pages[id / kCellsPerPage][id % kCellsPerPage];
}

bool CValueGraph::isLiveCell(uint16_t id) const
{
    const Cell* c = cell(id);
    return c && !c->isFree;
}

float CValueGraph::value(uint16_t id) const
{
    const Cell* c = cell(id);
    // A free or unknown id reads as 0, so callers need no check of their own.
    return c && !c->isFree ? c->value : 0.0f;
}

int32_t CValueGraph::dependantCount(uint16_t id) const
{
    const Cell* c = cell(id);
    return c && !c->isFree ? c->dependantCount : 0;
}

uint16_t CValueGraph::dependant(uint16_t id, int32_t index) const
{
    const Cell* c = cell(id);
    if (!c || c->isFree || index < 0 || index >= c->dependantCount)
        return kNoCell;
    return c->dependants()[index];
}

int32_t CValueGraph::programLength(uint16_t id) const
{
    const Cell* c = cell(id);
    return c && !c->isFree ? c->programLength : 0;
}

bool CValueGraph::programUsesHeap(uint16_t id) const
{
    const Cell* c = cell(id);
    return c && c->heapProgram != nullptr;
}

CViewArea* CValueGraph::owner(uint16_t id) const
{
    const Cell* c = cell(id);
    return c && !c->isFree ? c->owner : nullptr;
}

bool CValueGraph::addPage()
{
    if (m_pageCount == kMaxPages)
        return false;
    Cell* page = new (std::nothrow) Cell[kCellsPerPage];
    if (!page)
        return false;
    std::memset(static_cast<void*>(page), 0, sizeof(Cell) * kCellsPerPage);
    const int32_t first = m_pageCount * kCellsPerPage;
    // The chain ends before 0xFFFF, which names no cell.
    const int32_t end = first + kCellsPerPage > kMaxCells ? kMaxCells : first + kCellsPerPage;
    // Ids from end on are marked free but stay out of the chain, so allocCell cannot hand them
    // out.
    for (int32_t id = first; id < first + kCellsPerPage; ++id) {
        Cell& c = page[id - first];
        c.isFree = true;
        c.nextFree = id + 1 < end ? uint16_t(id + 1) : kNoCell;
    }
    m_pages[m_pageCount++] = page;
    m_cellCount += kCellsPerPage;
    // The old head is overwritten, so a page may only be added while the free chain is empty, as
    // allocCell ensures.
    m_freeHead = first < end ? uint16_t(first) : kNoCell;
    return m_freeHead != kNoCell;
}

uint16_t CValueGraph::allocCell(CViewArea* owner, float*& value)
{
    value = nullptr;
    if (m_freeHead == kNoCell && !addPage())
        return kNoCell;
    const uint16_t id = m_freeHead;
    Cell& c = *cell(id);
    m_freeHead = c.nextFree;
    c.isFree = false;
    c.nextFree = kNoCell;
    c.heapProgram = nullptr;
    c.programCapacity = Cell::kInlineProgram;
    c.programLength = 0;
    c.heapDependants = nullptr;
    c.dependantCapacity = Cell::kInlineDependants;
    c.dependantCount = 0;
    c.owner = owner;
    c.value = 0.0f;
    // The address stays valid as long as the graph, because pages are never moved; after freeCell,
    // though, it may belong to the next user of the same id.
    value = &c.value;
    return id;
}

void CValueGraph::dropProgram(Cell& c)
{
    delete[] c.heapProgram;
    c.heapProgram = nullptr;
    c.programCapacity = Cell::kInlineProgram;
    c.programLength = 0;
}

void CValueGraph::addDependant(Cell& c, uint16_t id)
{
    // A program that reads the same cell twice is registered once, so a single removal undoes it
    // and a change evaluates the reader once per entry.
    for (int32_t i = 0; i < c.dependantCount; ++i)
        if (c.dependants()[i] == id)
            return;
    if (c.dependantCount == c.dependantCapacity) {
        // At most one registration per cell of the graph, so the count never
        // reaches the 16-bit limit.
        const int32_t capacity = c.dependantCapacity + 2;
        auto* block = new uint16_t[size_t(capacity)];
        // The copy must come before the delete, because dependants() may still point to the old
        // heap block. Capacity grows 4, 6, 8 and so on.
        std::memcpy(block, c.dependants(), size_t(c.dependantCount) * sizeof(uint16_t));
        delete[] c.heapDependants;
        c.heapDependants = block;
        c.dependantCapacity = uint16_t(capacity);
    }
    c.dependants()[c.dependantCount++] = id;
}

void CValueGraph::removeDependant(Cell& c, uint16_t id)
{
    uint16_t* list = c.dependants();
    for (int32_t i = 0; i < c.dependantCount; ++i) {
        if (list[i] == id) {
            // The ranges overlap, hence memmove; the order of the remaining dependants, and so
            // their order of evaluation, is kept.
            std::memmove(list + i, list + i + 1, size_t(c.dependantCount - i - 1) * sizeof(uint16_t));
            --c.dependantCount;
            return;
        }
    }
}

void CValueGraph::unregisterReads(uint16_t id)
{
    Cell& c = *cell(id);
    // The stored program is the only record of which cells were read, so this has to run before
    // the program is dropped or replaced.
    const uint16_t* program = c.program();
    for (int32_t i = 0; i < c.programLength; ++i) {
        if (!hasOperand(program[i]))
            continue;
        if (i + 1 >= c.programLength)
            break;
        if (program[i] == kPushCell)
            if (Cell* read = cell(program[i + 1]); read && !read->isFree)
                removeDependant(*read, id);
        // The operand word is stepped over, since a cell id or constant index could equal a code
        // and be mistaken for one.
        ++i;
    }
}

void CValueGraph::freeCell(uint16_t id)
{
    Cell* c = cell(id);
    if (!c || c->isFree)
        return;
    // Dependants lose their formulas together with every registration those
    // formulas made, so that no stale id is evaluated after reuse.
    while (c->dependantCount > 0) {
        const uint16_t dependantId = c->dependants()[c->dependantCount - 1];
        Cell* d = cell(dependantId);
        // A cell that reads itself is only taken off the list here; its own program is still
        // needed for unregisterReads after the loop.
        if (!d || d->isFree || dependantId == id) {
            --c->dependantCount;
            continue;
        }
        unregisterReads(dependantId);
        // The call before normally removed this entry already; repeating it guarantees that the
        // list shrinks and the loop ends.
        removeDependant(*c, dependantId);
        dropProgram(*d);
        d->value = 0.0f;
    }
    unregisterReads(id);
    dropProgram(*c);
    delete[] c->heapDependants;
    c->heapDependants = nullptr;
    c->dependantCapacity = Cell::kInlineDependants;
    c->dependantCount = 0;
    c->value = 0.0f;
    c->owner = nullptr;
    c->isFree = true;
    // The freed id becomes the head of the chain, so it is the first to be reused.
    c->nextFree = m_freeHead;
    m_freeHead = id;
}

float CValueGraph::toCellValue(double value)
{
    // NaN is the one value unequal to itself and becomes 0. Infinities fall to the limits below,
    // so a stored value is always finite.
    if (!(value == value))
        return 0.0f;
    if (value > kMaxMagnitude)
        return kMaxMagnitude;
    if (value < -kMaxMagnitude)
        return -kMaxMagnitude;
    return float(value);
}

void CValueGraph::setConstant(uint16_t id, double value)
{
    Cell* c = cell(id);
    if (!c || c->isFree)
        return;
    // The old formula goes first, so that a later change in a cell it read cannot overwrite the
    // constant.
    unregisterReads(id);
    dropProgram(*c);
    setValue(id, toCellValue(value), 0);
}

void CValueGraph::unlinkCell(uint16_t id)
{
    Cell* c = cell(id);
    if (!c || c->isFree)
        return;
    // Only the formula goes: the cell keeps its last value and its dependants, but no longer
    // follows the cells it read.
    unregisterReads(id);
    dropProgram(*c);
}

bool CValueGraph::isValidFormula(const CValueProgram& formula, int32_t& failedAt) const
{
    const uint16_t* words = formula.words();
    // Simulates the stack depth without computing values: two pushes and an add give 1, 2, 1. The
    // final depth is not tested here; run demands that exactly one value is left.
    int32_t depth = 0;
    failedAt = -1;
    if (formula.isOverflowed())
        return false;
    for (int32_t i = 0; i < formula.count(); ++i) {
        const uint16_t code = words[i];
        // Points at the code, not its operand, so a bad operand is reported at the word before it.
        // An overflowed program is refused with -1.
        failedAt = i;
        if (hasOperand(code)) {
            if (i + 1 >= formula.count())
                return false;
            const uint16_t operand = words[++i];
            if (code == kPushConstant && int32_t(operand) >= m_constants.count())
                return false;
            if (code == kPushCell && !isLiveCell(operand))
                return false;
        }
        const StackEffect effect = stackEffect(code);
        // Code 6 only lowers the depth further, so this bound is safe for
        // overflow; underflow behind a count is caught while running.
        if (depth < effect.pops)
            return false;
        depth += effect.pushes - effect.pops;
        if (depth > kStackSize)
            return false;
    }
    failedAt = -1;
    return true;
}

bool CValueGraph::setFormula(uint16_t id, const CValueProgram& formula)
{
    Cell* c = cell(id);
    if (!c || c->isFree)
        return false;
    int32_t failedAt = -1;
    // Refusal happens before anything is touched, so the cell keeps its former formula,
    // registrations and value.
    if (!isValidFormula(formula, failedAt)) {
        CTrace::write(cellOwnerName(c->owner), "Formula of cell %i refused at word %i", int(id), int(failedAt));
        return false;
    }
    // The old reads are withdrawn while the old program is still in place to name them.
    unregisterReads(id);
    const int32_t length = formula.count();
    // Up to 12 words fit in the cell and release any heap block. From 13 on the block has exactly
    // the program's length, and is reused only for a new program of equal length.
    if (length <= Cell::kInlineProgram) {
        dropProgram(*c);
    } else if (!c->heapProgram || c->programCapacity != length) {
        delete[] c->heapProgram;
        c->heapProgram = new uint16_t[size_t(length)];
        c->programCapacity = uint16_t(length);
    }
    std::memcpy(c->heapProgram ? c->heapProgram : c->inlineProgram, formula.words(),
                size_t(length) * sizeof(uint16_t));
    c->programLength = uint16_t(length);
    const uint16_t* program = c->program();
    for (int32_t i = 0; i < length; ++i) {
        if (!hasOperand(program[i]))
            continue;
        if (program[i] == kPushCell)
            addDependant(*cell(program[i + 1]), id);
        ++i;
    }
    evaluate(id, 0);
    return true;
}

uint16_t CValueGraph::addConstant(double value)
{
    const float v = toCellValue(value);
    // Constants within the change threshold share one entry, so the value used may differ from the
    // one asked for by that much.
    for (int32_t i = 0; i < m_constants.count(); ++i)
        if (std::fabs(m_constants[i] - v) <= kChangeThreshold)
            return uint16_t(i);
    if (m_constants.count() >= kNoConstant)
        return kNoConstant;
    m_constants.add(v);
    return uint16_t(m_constants.count() - 1);
}

void CValueGraph::setValue(uint16_t id, float value, int32_t depth)
{
    Cell* c = cell(id);
    if (!c || c->isFree)
        return;
    // An unchanged value ends the propagation here, which also lets a cycle stop once its values
    // settle.
    if (std::fabs(c->value - value) <= kChangeThreshold)
        return;
    // Bounds cycles that do not settle. Each hop adds one: a cell set at depth 0 evaluates its
    // readers into depth 1, and theirs into depth 2. Past the limit the new value is not stored.
    if (depth > kMaxDepth) {
        CTrace::write(cellOwnerName(c->owner), "Too many recursions (level %i)", int(depth));
        return;
    }
    // Stored before the loop, because the dependants read it while they are evaluated.
    c->value = value;
    // The list is read by index: evaluations change values, never
    // registrations.
    for (int32_t i = 0; i < c->dependantCount; ++i)
        evaluate(c->dependants()[i], depth);
    // Reached after the loop, so the areas of dependants are reported before this cell's own.
    if (c->owner)
        addAreaToPlace(c->owner);
}

bool CValueGraph::run(const Cell& c, float& result)
{
    // The stack is a member shared by all evaluations. This works because run evaluates no other
    // cell, and evaluate passes the result on only after run has returned.
    const uint16_t* program = c.program();
    int32_t top = 0; // values on the stack
    auto pop = [&]() { return m_stack[--top]; };
    for (int32_t i = 0; i < c.programLength; ++i) {
        const uint16_t code = program[i];
        const StackEffect effect = stackEffect(code);
        // Repeated at run time because kMaxOfN removes a number of values that validation cannot
        // know.
        if (top < effect.pops || top - effect.pops + effect.pushes > kStackSize)
            return false;
        switch (code) {
        case kPushConstant: {
            const uint16_t k = program[++i];
            if (k >= m_constants.count())
                return false;
            m_stack[top++] = m_constants[k];
            break;
        }
        case kPushCell: {
            const Cell* read = cell(program[++i]);
            m_stack[top++] = read && !read->isFree ? read->value : 0.0f;
            break;
        }
        case kDivide: {
            // Declarators are evaluated left to right, so b, the last value pushed, comes off
            // first: pushing 6 and then 2 yields 6 / 2 = 3.
            const float b = pop(), a = pop();
            m_stack[top++] = a / b;
            break;
        }
        case kSafeDivide: {
            const float cValue = pop(), b = pop(), a = pop();
            // The value pushed last is the fallback, used when the divisor is within the change
            // threshold of zero.
            m_stack[top++] = std::fabs(b) <= kChangeThreshold ? cValue : a / b;
            break;
        }
        case kHalve:
            m_stack[top - 1] *= 0.5f;
            break;
        case kFloor:
            m_stack[top - 1] = std::floor(m_stack[top - 1]);
            break;
        case kMax: {
            const float b = pop(), a = pop();
            m_stack[top++] = a > b ? a : b;
            break;
        }
        case kMaxOfN: {
            const float count = roundHalfAwayF(m_stack[top - 1]);
            // A negative, non-finite or too large count names values that are
            // not there.
            if (!(count >= 0.0f) || count > float(top - 1))
                return false;
            // With 4, 9, 7 and the count 3 on the stack, top is 4 and slots 0 to 2 are searched.
            // The four entries are then replaced by 9.
            const int32_t n = int32_t(count);
            if (n == 0) {
                // A count of 0 is itself overwritten with the result 0, so the depth stays the
                // same.
                m_stack[top - 1] = 0.0f;
                break;
            }
            float largest = -1e20f;
            for (int32_t k = top - 1 - n; k < top - 1; ++k)
                if (m_stack[k] > largest)
                    largest = m_stack[k];
            top -= n + 1;
            m_stack[top++] = largest;
            break;
        }
        case kMin: {
            const float b = pop(), a = pop();
            m_stack[top++] = a < b ? a : b;
            break;
        }
        case kClamp: {
            const float high = pop(), low = pop(), a = pop();
            // The upper bound is applied last and wins if the bounds cross: 5 with low 8 and high
            // 6 is raised to 8, then cut to 6.
            const float raised = a > low ? a : low;
            m_stack[top++] = high < raised ? high : raised;
            break;
        }
        case kSubtract: {
            const float b = pop(), a = pop();
            m_stack[top++] = a - b;
            break;
        }
        case kMultiply: {
            const float b = pop(), a = pop();
            m_stack[top++] = a * b;
            break;
        }
        case kAdd: {
            const float b = pop(), a = pop();
            m_stack[top++] = a + b;
            break;
        }
        case kRound:
            m_stack[top - 1] = roundHalfAwayF(m_stack[top - 1]);
            break;
        default:
            break;
        }
    }
    // Leftover or absent values make the run fail, and result is left untouched.
    if (top != 1)
        return false;
    result = m_stack[0];
    return true;
}

void CValueGraph::evaluate(uint16_t id, int32_t depth)
{
    Cell* c = cell(id);
    if (!c || c->isFree)
        return;
    if (c->programLength == 0) {
        setValue(id, 0.0f, depth + 1);
        return;
    }
    float result = 0.0f;
    // When the run fails, the cell keeps its previous value and nothing is propagated.
    if (run(*c, result))
        setValue(id, toCellValue(result), depth + 1);
}

void CValueGraph::addToList(List list, CViewArea* area)
{
    if (!area)
        return;
    AreaList*& entries = m_lists[list];
    // Created on demand, since a list starts again from null each time takeList hands it out.
    if (!entries)
        entries = new AreaList();
    for (CViewArea* listed : *entries)
        if (listed == area)
            return;
    entries->add(area);
}

CValueGraph::AreaList* CValueGraph::takeList(List list)
{
    AreaList* taken = m_lists[list];
    // Areas added while the caller walks the taken list go to a new list, so the walk does not
    // grow. The taken one stays known in m_taken until releaseList, so that removeArea can still
    // reach it.
    m_lists[list] = nullptr;
    if (taken)
        m_taken.add(taken);
    return taken;
}

void CValueGraph::releaseList(AreaList* taken)
{
    if (!taken)
        return;
    // The list leaves m_taken before it is deleted, as removeArea would otherwise walk freed
    // memory.
    for (int32_t i = 0; i < m_taken.count(); ++i) {
        if (m_taken[i] == taken) {
            for (int32_t j = i + 1; j < m_taken.count(); ++j)
                m_taken[j - 1] = m_taken[j];
            m_taken.setCount(m_taken.count() - 1);
            break;
        }
    }
    delete taken;
}

void CValueGraph::removeArea(CViewArea* area)
{
    for (AreaList* list : m_lists) {
        if (!list)
            continue;
        int32_t kept = 0;
        for (int32_t i = 0; i < list->count(); ++i)
            if ((*list)[i] != area)
                (*list)[kept++] = (*list)[i];
        list->setCount(kept);
    }
    // A taken list may be in the middle of a walk, so its entries are blanked rather than moved:
    // without B, a waiting A, B, C becomes A, C, but a taken one becomes A, null, C. Whoever walks
    // a taken list has to skip nulls.
    for (AreaList* taken : m_taken)
        for (CViewArea*& entry : *taken)
            if (entry == area)
                entry = nullptr;
}

} // namespace zyn
