/*
 * Checks a graph of numeric cells, where a cell holds either a constant or a small stack program
 * over other cells and constants. Setting a constant evaluates the formulas that depend on it
 * again and puts the owners of changed cells on a work list. The tests cover what each code
 * computes, how large a change must be to travel, how cycles end, how ids are handed out and
 * freed, which formulas are refused, and how the work lists treat areas that are added twice or
 * removed.
 */
#include "UI/CValueGraph.h"
#include "UI/CValueProgram.h"
#include "UI/CViewArea.h"

#include "Tests/Core/CObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace zyn {
namespace {

using G = CValueGraph;

// Owners only need to be told apart; the graph never looks inside them.
CViewArea* fakeArea(int n)
{
    // The pointer is only a tag and must not be followed: area 1 is 0x1000 and area 2 is 0x2000.
    // Number 0 would give null, the same as having no owner.
    return reinterpret_cast<CViewArea*>(uintptr_t(0x1000 * n));
}

CValueProgram program(std::initializer_list<uint16_t> words)
{
    CValueProgram p;
    for (uint16_t w : words)
        p.push(w);
    return p;
}

bool listed(const CValueGraph& graph, CValueGraph::List list, CViewArea* area)
{
    // A list is null before its first entry and after it was taken; both count as not holding the
    // area.
    const CValueGraph::AreaList* entries = graph.list(list);
    if (!entries)
        return false;
    for (CViewArea* a : *entries)
        if (a == area)
            return true;
    return false;
}

// Gives each test a graph of its own, so that cell ids start at 0 again. The tests that expect
// exact ids and page counts rely on this.
class CValueGraphTest : public ::testing::Test
{
protected:
    uint16_t cell(double value = 0.0, CViewArea* owner = nullptr)
    {
        float* v = nullptr;
        // allocCell also hands back the address of the cell's value; this helper drops it and
        // works by id.
        const uint16_t id = graph.allocCell(owner, v);
        EXPECT_NE(id, G::kNoCell);
        graph.setConstant(id, value);
        return id;
    }
    uint16_t k(double value) { return graph.addConstant(value); }

    CValueGraph graph;
};

// One program per code, over cells A = 6, B = 2, C = -2.5 and the constants
// they push.
TEST_F(CValueGraphTest, EveryCodeComputesItsResult)
{
    const uint16_t a = cell(6.0), b = cell(2.0), c = cell(-2.5);
    struct Case
    {
        const char* name;
        // Codes and operands share one stream of words: a push code takes the word after it as the
        // index of a cell or constant.
        std::vector<uint16_t> words;
        float expected;
    };
    // The last value pushed is the right-hand operand: 6, 2, divide gives 6 / 2 = 3. Safe divide
    // takes a third value for divisors that are too small: 0.0002 still divides, 0.00005 gives the
    // fallback -2.5. Max of n has its count on top and gives 0 for a count of 0. Clamp takes
    // value, low and high and lets high win, so 6 with limits 10 and 2 gives 2. Halves round away
    // from zero: -2.5 becomes -3 and 2.5 becomes 3.
    const std::vector<Case> cases = {
        {"0 constant", {G::kPushConstant, k(0.75)}, 0.75f},
        {"1 divide", {G::kPushCell, a, G::kPushCell, b, G::kDivide}, 3.0f},
        {"2 safe divide divides", {G::kPushCell, a, G::kPushConstant, k(0.0002), G::kPushCell, c, G::kSafeDivide},
         6.0f / 0.0002f},
        {"2 safe divide falls back", {G::kPushCell, a, G::kPushConstant, k(0.00005), G::kPushCell, c, G::kSafeDivide},
         -2.5f},
        {"3 halve", {G::kPushCell, a, G::kHalve}, 3.0f},
        {"4 floor", {G::kPushCell, c, G::kFloor}, -3.0f},
        {"5 max", {G::kPushCell, b, G::kPushCell, a, G::kMax}, 6.0f},
        {"6 max of n", {G::kPushCell, b, G::kPushCell, c, G::kPushCell, a, G::kPushConstant, k(3), G::kMaxOfN}, 6.0f},
        {"6 zero count", {G::kPushConstant, k(0), G::kMaxOfN}, 0.0f},
        {"7 min", {G::kPushCell, b, G::kPushCell, a, G::kMin}, 2.0f},
        {"8 clamp low", {G::kPushCell, c, G::kPushCell, b, G::kPushCell, a, G::kClamp}, 2.0f},
        {"8 clamp high wins", {G::kPushCell, a, G::kPushConstant, k(10), G::kPushCell, b, G::kClamp}, 2.0f},
        {"9 subtract", {G::kPushCell, a, G::kPushCell, b, G::kSubtract}, 4.0f},
        {"10 multiply", {G::kPushCell, a, G::kPushCell, c, G::kMultiply}, -15.0f},
        {"11 add", {G::kPushCell, a, G::kPushCell, c, G::kAdd}, 3.5f},
        {"12 round half away", {G::kPushCell, c, G::kRound}, -3.0f},
        {"12 round half up", {G::kPushConstant, k(2.5), G::kRound}, 3.0f},
        {"13 cell", {G::kPushCell, c}, -2.5f},
        {"unknown codes are skipped", {G::kPushCell, b, 99, 14}, 2.0f},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // The target starts at 123, which no case expects, so a formula that stores nothing is
        // noticed.
        const uint16_t target = cell(123.0);
        CValueProgram p;
        for (uint16_t w : t.words)
            p.push(w);
        ASSERT_TRUE(graph.setFormula(target, p));
        EXPECT_FLOAT_EQ(graph.value(target), t.expected);
    }
}

TEST_F(CValueGraphTest, ResultOnlyWhenExactlyOneValueIsLeft)
{
    const uint16_t a = cell(6.0), b = cell(2.0);
    const uint16_t target = cell(42.0);
    // Two values left: the cell keeps its value.
    ASSERT_TRUE(graph.setFormula(target, program({G::kPushCell, a, G::kPushCell, b})));
    // The formula was accepted all the same: the check on setting does not demand that exactly one
    // value is left, so this shows only in the result.
    EXPECT_EQ(graph.value(target), 42.0f);
    // The empty formula makes it 0.
    ASSERT_TRUE(graph.setFormula(target, CValueProgram()));
    EXPECT_EQ(graph.value(target), 0.0f);
}

TEST_F(CValueGraphTest, ChangesBelowTheThresholdStopPropagation)
{
    CViewArea* sourceOwner = fakeArea(1);
    CViewArea* sumOwner = fakeArea(2);
    const uint16_t a = cell(10.0, sourceOwner);
    const uint16_t sum = cell(0.0, sumOwner);
    ASSERT_TRUE(graph.setFormula(sum, program({G::kPushCell, a, G::kPushConstant, k(1), G::kAdd})));
    EXPECT_EQ(graph.value(sum), 11.0f);
    // The steps above may already have listed the owners, so the list is emptied to leave only
    // later changes visible. A taken list stays with the caller until it is released.
    graph.releaseList(graph.takeList(G::kChanged));

    // A step of 0.00005 is not stored at all, so the next one is again measured from 10. That step
    // is 0.0002, which is enough, and the sum follows to 11.0002.
    graph.setConstant(a, 10.00005);
    EXPECT_EQ(graph.value(a), 10.0f);
    EXPECT_EQ(graph.list(G::kChanged), nullptr);

    graph.setConstant(a, 10.0002);
    EXPECT_FLOAT_EQ(graph.value(a), 10.0002f);
    EXPECT_FLOAT_EQ(graph.value(sum), 11.0002f);
    EXPECT_TRUE(listed(graph, G::kChanged, sourceOwner));
    EXPECT_TRUE(listed(graph, G::kChanged, sumOwner));
}

TEST_F(CValueGraphTest, CyclesStopAtTheDepthLimitWithATraceLine)
{
    const uint16_t a = cell(0.0), b = cell(0.0);
    ASSERT_TRUE(graph.setFormula(a, program({G::kPushCell, b, G::kPushConstant, k(1), G::kAdd})));
    CTraceCapture trace;
    // Now a is b + 1 and b is a + 1, which no pair of values satisfies. Each evaluation raises the
    // other cell by 1 and sets off the next, so only the depth limit ends it.
    ASSERT_TRUE(graph.setFormula(b, program({G::kPushCell, a, G::kPushConstant, k(1), G::kAdd})));
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0], "Too many recursions (level 201)");
    // Each level stored one more; the one past the limit was not stored.
    EXPECT_LT(std::fabs(graph.value(a) - graph.value(b)), 1.5f);
    // About 200 levels that each add 1 lead to values near 200; the bounds leave room for which of
    // the two cells was stored last.
    EXPECT_GE(graph.value(b), 199.0f);
    EXPECT_LE(graph.value(b), 202.0f);
}

TEST_F(CValueGraphTest, ConstantsAreSharedWithinTheThreshold)
{
    // 0.50005 lies 0.00005 from the first constant and shares its index, while 0.5002 lies 0.0002
    // away and gets a new one. A formula may therefore read a constant slightly off the value
    // asked for.
    const uint16_t half = k(0.5);
    EXPECT_EQ(k(0.5), half);
    EXPECT_EQ(k(0.50005), half);
    EXPECT_NE(k(0.5002), half);
}

TEST_F(CValueGraphTest, PagesGrowAndFreedIdsAreReusedLastFirst)
{
    std::vector<uint16_t> ids;
    // A page holds 512 cells, so the 513th needs a second page. cellCount gives the room in both
    // pages, 2 x 512 = 1024, and not the number of cells in use.
    for (int i = 0; i < 513; ++i)
        ids.push_back(cell());
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[512], 512);
    EXPECT_EQ(graph.pageCount(), 2);
    EXPECT_EQ(graph.cellCount(), 1024);

    // Freed ids come back like a stack: 7 and then 9 are freed, so 9 is handed out before 7. Only
    // when both are used up does the next new id, 513, follow.
    graph.freeCell(7);
    graph.freeCell(9);
    float* v = nullptr;
    EXPECT_EQ(graph.allocCell(nullptr, v), 9);
    EXPECT_EQ(graph.allocCell(nullptr, v), 7);
    EXPECT_EQ(*v, 0.0f);
    EXPECT_EQ(graph.allocCell(nullptr, v), 513);
}

TEST_F(CValueGraphTest, AllocationStopsBeforeTheNoCellIdAndFailsCleanly)
{
    float* v = nullptr;
    uint16_t last = 0;
    for (int i = 0; i < G::kMaxCells; ++i)
        last = graph.allocCell(nullptr, v);
    // Ids count up from 0, so a last id of 0xFFFE means that 65535 cells were given out. The one
    // 16-bit value left over is the id that names no cell.
    EXPECT_EQ(last, 0xFFFE);
    EXPECT_EQ(graph.pageCount(), G::kMaxPages);
    EXPECT_EQ(graph.allocCell(nullptr, v), G::kNoCell);
    // A failed allocation also clears the caller's pointer, so the address of the previous cell is
    // not left in it.
    EXPECT_EQ(v, nullptr);
    // Operations on the id that names no cell do nothing.
    graph.setConstant(G::kNoCell, 5.0);
    graph.freeCell(G::kNoCell);
    EXPECT_EQ(graph.value(G::kNoCell), 0.0f);
    // A freed cell is handed out again.
    graph.freeCell(100);
    EXPECT_EQ(graph.allocCell(nullptr, v), 100);
}

// A formula is checked when it is set: operands that name nothing, stacks
// that would over- or underflow and operands cut off at the end are refused
// and the cell stays as it was.
TEST_F(CValueGraphTest, BadFormulasAreRefused)
{
    const uint16_t a = cell(3.0);
    // One target is needed for each case. They are made before the cell below is freed, because an
    // allocation after that would take the freed id and turn the freed-cell case into a valid
    // formula.
    std::vector<uint16_t> targets;
    for (int i = 0; i < 9; ++i)
        targets.push_back(cell(42.0));
    const uint16_t freed = cell(1.0);
    graph.freeCell(freed);
    // deep pushes 257 values, one more than the stack may hold. full pushes 256 and folds them
    // with 255 additions into one value, 256 x 3 = 768.
    CValueProgram deep;
    for (int i = 0; i < 257; ++i)
        deep.push(G::kPushCell, a);
    CValueProgram full;
    for (int i = 0; i < 256; ++i)
        full.push(G::kPushCell, a);
    for (int i = 0; i < 255; ++i)
        full.push(G::kAdd);
    struct Case
    {
        const char* name;
        CValueProgram words;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"constant out of range", program({G::kPushConstant, 500}), false},
        {"cell never allocated", program({G::kPushCell, 4000}), false},
        {"freed cell", program({G::kPushCell, freed}), false},
        {"no-cell id", program({G::kPushCell, G::kNoCell}), false},
        {"operand cut off", program({G::kPushCell, a, G::kPushCell}), false},
        {"underflow", program({G::kPushCell, a, G::kAdd}), false},
        {"count on an empty stack", program({G::kMaxOfN}), false},
        {"257 values", deep, false},
        {"256 values", full, true},
    };
    ASSERT_EQ(cases.size(), targets.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& t = cases[i];
        SCOPED_TRACE(t.name);
        const uint16_t target = targets[i];
        CTraceCapture trace;
        EXPECT_EQ(graph.setFormula(target, t.words), t.accepted);
        if (t.accepted) {
            EXPECT_FLOAT_EQ(graph.value(target), 3.0f * 256);
            continue;
        }
        EXPECT_EQ(graph.value(target), 42.0f);
        // A length of 0 shows that not even the valid start of a refused program was kept.
        EXPECT_EQ(graph.programLength(target), 0);
        ASSERT_EQ(trace.lines.size(), 1u);
        EXPECT_EQ(trace.lines[0].rfind("Formula of cell ", 0), 0u) << trace.lines[0];
    }
    // No registration was left behind by a refused formula.
    EXPECT_EQ(graph.dependantCount(a), 1);
}

// The count of code 6 is only known when the formula runs: a negative count,
// one larger than the values below it, or one that is no number leaves the
// cell unchanged.
TEST_F(CValueGraphTest, BadCountsOfMaxOfNLeaveTheCellUnchanged)
{
    const uint16_t a = cell(5.0), n = cell(0.0);
    const uint16_t target = cell(42.0);
    // A count of 0 takes no values and pushes 0, so the 5 from a stays below it.
    ASSERT_TRUE(graph.setFormula(target, program({G::kPushCell, a, G::kPushCell, n, G::kMaxOfN})));
    EXPECT_EQ(graph.value(target), 42.0f); // n = 0 leaves two values
    // Only a lies below the count, so 0 and 1 are the usable counts and -1 and 2 fall just
    // outside. NAN needs its own case because every ordered comparison with it is false, which can
    // slip through a range check.
    for (double count : {-1.0, 2.0, 1e9, double(NAN)}) {
        SCOPED_TRACE(count);
        graph.setConstant(n, count);
        EXPECT_EQ(graph.value(target), 42.0f);
    }
    // A good count must work again after the bad ones, NAN included: 1 takes a alone and gives 5.
    graph.setConstant(n, 1.0);
    EXPECT_EQ(graph.value(target), 5.0f);
}

TEST_F(CValueGraphTest, LongFormulasMoveToTheHeapAndBack)
{
    const uint16_t a = cell(1.0);
    const uint16_t target = cell();
    // One push and six pairs of push and add make 2 + 6 x 3 = 20 words, too many for the program's
    // built-in storage. The result is 1 + 6 = 7.
    CValueProgram p;
    p.push(G::kPushCell, a);
    for (int i = 0; i < 6; ++i) {
        p.push(G::kPushCell, a);
        p.push(G::kAdd);
    }
    EXPECT_TRUE(p.usesHeap());
    ASSERT_TRUE(graph.setFormula(target, p));
    EXPECT_TRUE(graph.programUsesHeap(target));
    EXPECT_EQ(graph.value(target), 7.0f);
    ASSERT_TRUE(graph.setFormula(target, program({G::kPushCell, a})));
    EXPECT_FALSE(graph.programUsesHeap(target));
    // Replacing the formula took back the old registration before adding the new one, so there is
    // one dependant and not two.
    EXPECT_EQ(graph.dependantCount(a), 1);
}

// Freeing a cell empties the formulas that read it, together with every
// registration those formulas made elsewhere, so that the reused id is not
// evaluated for a stale reader.
TEST_F(CValueGraphTest, FreeingACellDropsItsReadersWholly)
{
    const uint16_t a = cell(2.0), b = cell(3.0);
    const uint16_t reader = cell();
    ASSERT_TRUE(graph.setFormula(reader, program({G::kPushCell, a, G::kPushCell, b, G::kAdd})));
    EXPECT_EQ(graph.value(reader), 5.0f);
    EXPECT_EQ(graph.dependantCount(b), 1);

    graph.freeCell(a);
    EXPECT_EQ(graph.value(reader), 0.0f);
    EXPECT_EQ(graph.programLength(reader), 0);
    // b was never freed, but its registration came from the emptied formula and goes with it.
    EXPECT_EQ(graph.dependantCount(b), 0);

    // The reader's id keeps working as a constant; b no longer drives it.
    graph.setConstant(reader, 9.0);
    graph.setConstant(b, 30.0);
    EXPECT_EQ(graph.value(reader), 9.0f);
}

TEST_F(CValueGraphTest, WorkListsHoldEachAreaOnceAndForgetRemovedAreas)
{
    CViewArea* one = fakeArea(1);
    CViewArea* two = fakeArea(2);
    EXPECT_EQ(graph.list(G::kToArrange), nullptr);
    graph.addAreaToArrange(one);
    graph.addAreaToArrange(two);
    graph.addAreaToArrange(one);
    ASSERT_NE(graph.list(G::kToArrange), nullptr);
    EXPECT_EQ(graph.list(G::kToArrange)->count(), 2);

    CValueGraph::AreaList* taken = graph.takeList(G::kToArrange);
    EXPECT_EQ(graph.list(G::kToArrange), nullptr);
    graph.addAreaToArrange(two);
    // The area leaves both the list in the caller's hands and the new one. In the taken list its
    // slot is only set to null, so positions stay as they were and a loop over it must skip nulls;
    // the new list shrinks to 0.
    graph.removeArea(two);
    EXPECT_EQ((*taken)[0], one);
    EXPECT_EQ((*taken)[1], nullptr);
    EXPECT_EQ(graph.list(G::kToArrange)->count(), 0);
    graph.releaseList(taken);
}

} // namespace
} // namespace zyn
