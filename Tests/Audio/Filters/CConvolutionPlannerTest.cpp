#include "Audio/Filters/CConvolutionPlanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zyn {
namespace {

using Stage = CConvolutionPlanner::Stage;

std::string text(const std::vector<Stage>& stages)
{
    std::string s;
    for (const Stage& st : stages)
        s += "(" + std::to_string(st.level) + ", " + std::to_string(st.count) + ")";
    return s;
}

std::vector<Stage> planned(const CConvolutionPlanner& planner)
{
    return std::vector<Stage>(planner.stages().begin(), planner.stages().end());
}

// Every layout the stage rules allow, by the set of levels it uses: the first
// stage at log2(B) - 5; a stage followed by one j levels higher has 2^j - 1
// partitions, which must leave taps for the next; the last stage takes the
// rest, and below the top level only as many as 2^(levels left) - 1
// partitions hold. The cheapest wins.
struct Layout
{
    std::vector<Stage> stages;
    double cost = 1e300;
};

Layout cheapestByBruteForce(int32_t firstBlock, int64_t taps)
{
    const int32_t first = int32_t(std::log2(firstBlock)) - 5;
    const int32_t top = firstBlock >= 8192 ? 10 : 9;
    Layout best;
    const int32_t free = top - 1 - first; // levels above the first
    for (uint32_t mask = 0; mask < (1u << free); ++mask) {
        std::vector<int32_t> levels = {first};
        for (int32_t b = 0; b < free; ++b) {
            if (mask & (1u << b))
                levels.push_back(first + 1 + b);
        }
        Layout layout;
        layout.cost = 0;
        int64_t remaining = taps;
        bool feasible = true;
        for (size_t i = 0; i < levels.size() && feasible; ++i) {
            const int32_t level = levels[i];
            const int64_t p = int64_t(1) << (level + 5);
            int64_t count = 0;
            if (i + 1 < levels.size()) {
                count = (int64_t(1) << (levels[i + 1] - level)) - 1;
                feasible = count * p < remaining;
                remaining -= count * p;
            } else {
                count = (remaining + p - 1) / p;
                feasible = level == top - 1 || ((int64_t(1) << (top - 1 - level)) - 1) * p >= remaining;
            }
            layout.stages.push_back({level, int32_t(count)});
            layout.cost += CConvolutionPlanner::kStageCost[level] + double(count) * CConvolutionPlanner::kPartitionCost;
        }
        if (feasible && layout.cost < best.cost)
            best = layout;
    }
    return best;
}

double costOf(const std::vector<Stage>& stages)
{
    double cost = 0;
    for (const Stage& s : stages)
        cost += CConvolutionPlanner::kStageCost[s.level] + double(s.count) * CConvolutionPlanner::kPartitionCost;
    return cost;
}

TEST(CConvolutionPlannerTest, FindsTheCheapestLayoutABruteForceSearchFinds)
{
    const int32_t blocks[] = {32, 64, 128, 256, 1024, 4096, 8192, 16384};
    const int64_t tapCounts[] = {1, 31, 32, 33, 100, 129, 500, 1000, 4096, 8191, 8192, 8193, 20000, 65536, 100000,
                                 262143};
    for (int32_t block : blocks) {
        for (int64_t taps : tapCounts) {
            SCOPED_TRACE("B " + std::to_string(block) + ", " + std::to_string(taps) + " taps");
            CConvolutionPlanner planner;
            ASSERT_TRUE(planner.plan(block, taps));
            const Layout expected = cheapestByBruteForce(block, taps);
            const std::vector<Stage> got = planned(planner);
            EXPECT_NEAR(planner.cost(), expected.cost, 1e-12) << text(got) << " vs " << text(expected.stages);
            EXPECT_NEAR(costOf(got), planner.cost(), 1e-12);
            // A layout of the rules: partitions as long as B plus the taps
            // before them, and every tap covered.
            ASSERT_FALSE(got.empty());
            int64_t before = 0;
            for (size_t i = 0; i < got.size(); ++i) {
                const int64_t p = int64_t(1) << (got[i].level + 5);
                EXPECT_EQ(p, block + before) << "stage " << i;
                EXPECT_LT(got[i].level, CConvolutionPlanner::topLevel(block));
                before += p * got[i].count;
            }
            EXPECT_GE(before, taps);
        }
    }
}

// Layouts and costs worked out from the cost table apart from the planner,
// whose own table the brute-force search above shares: every level's entry
// is in some row's cost, and the rows from 32 to 512 turn on the entries of
// levels 1 to 6, which a wrong entry moves to another layout.
TEST(CConvolutionPlannerTest, KnownLayouts)
{
    const struct
    {
        int32_t block;
        int64_t taps;
        std::vector<Stage> stages;
        double cost;
    } cases[] = {
        {32, 129, {{0, 5}}, 0.0070900795230299995},
        {32, 193, {{0, 1}, {1, 3}}, 0.008274955868424},
        {32, 262143, {{0, 3}, {2, 3}, {4, 3}, {6, 3}, {8, 32}}, 0.0600177184198515},
        {64, 385, {{1, 1}, {2, 3}}, 0.008481192274674},
        {128, 100, {{2, 1}}, 0.003319456310856},
        {128, 129, {{2, 2}}, 0.004313671215462},
        {128, 1000, {{2, 1}, {3, 4}}, 0.009852393273029999},
        {128, 4096, {{2, 1}, {3, 3}, {5, 4}}, 0.015791116111848},
        {128, 8192, {{2, 3}, {4, 3}, {6, 3}, {8, 1}}, 0.024095406663247502},
        {128, 65536, {{2, 3}, {4, 3}, {6, 3}, {8, 8}}, 0.0310549109954895},
        {256, 7167, {{3, 1}, {4, 3}, {6, 3}}, 0.015359520738492002},
        {512, 3073, {{4, 1}, {5, 3}}, 0.009608911962174},
        {1024, 8192, {{5, 7}, {8, 1}}, 0.0168938745102855},
        {4096, 20000, {{7, 1}, {8, 2}}, 0.013143301940380499},
        {8192, 65536, {{8, 1}, {9, 4}}, 0.01780728607088156},
        {16384, 100, {{9, 1}}, 0.00784634930402006},
        {16384, 200000, {{9, 13}}, 0.019776928159292058},
    };
    for (const auto& c : cases) {
        CConvolutionPlanner planner;
        ASSERT_TRUE(planner.plan(c.block, c.taps));
        EXPECT_EQ(text(planned(planner)), text(c.stages)) << c.block << " " << c.taps;
        EXPECT_DOUBLE_EQ(planner.cost(), c.cost) << c.block << " " << c.taps;
    }
    // B = 4096 stays below level 9 (no partition longer than 8192); 8192 may
    // use level 9 (16384).
    CConvolutionPlanner planner;
    ASSERT_TRUE(planner.plan(4096, 1000000));
    for (const Stage& s : planned(planner))
        EXPECT_LE(s.level, 8);
}

TEST(CConvolutionPlannerTest, RefusesBlocksOutsideTheCostTable)
{
    CConvolutionPlanner planner;
    for (int32_t block : {0, 1, 16, 31, 33, 100, 32768, -128})
        EXPECT_FALSE(planner.plan(block, 1000)) << block;
    EXPECT_FALSE(planner.plan(128, -1));
    ASSERT_TRUE(planner.plan(128, 0));
    EXPECT_TRUE(planner.stages().isEmpty());
}

} // namespace
} // namespace zyn
