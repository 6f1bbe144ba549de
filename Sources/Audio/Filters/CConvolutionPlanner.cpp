/*
 * Finds the cheapest stage layout by trying every allowed sequence of level jumps. plan checks its
 * input, clears the last result and starts search at the first block's level; search extends the
 * shared path and hands each complete layout to record, which keeps it if it is cheaper.
 */
#include "Audio/Filters/CConvolutionPlanner.h"

namespace zyn {

const double CConvolutionPlanner::kStageCost[kLevelCount] = {
    0.002119005,        0.00217909125,      0.00232524140625,  0.00255607734375,   0.00267597421875,
    0.002956078125,     0.00316796484375,   0.004176580078125, 0.0059840771484375, 0.00685213439941406,
};

namespace {

int64_t partitionsFor(int64_t taps, int32_t level)
{
    const int64_t p = CConvolutionPlanner::partitionLength(level);
    // Rounds up: 33 taps at level 0, with partitions of 32, need 2.
    return (taps + p - 1) / p;
}

} // namespace

bool CConvolutionPlanner::plan(int32_t firstBlock, int64_t totalTaps)
{
    m_best.clear();
    m_path.clear();
    m_bestCost = 1e10;
    if (firstBlock < kMinFirstBlock || firstBlock > kMaxFirstBlock || (firstBlock & (firstBlock - 1)) != 0 ||
        totalTaps < 0 || totalTaps > INT32_MAX)
        return false;
    if (totalTaps == 0)
        return true;
    int32_t bits = 0;
    while ((int32_t(1) << bits) < firstBlock)
        ++bits;
    m_top = topLevel(firstBlock);
    // Level 0 has 2^5 samples, so a first block of 64 gives 6 bits and level 1.
    search(0.0, totalTaps, bits - 5);
    return true;
}

void CConvolutionPlanner::record(double total, int64_t lastCount)
{
    if (!(m_bestCost > total))
        return;
    m_bestCost = total;
    m_best.clear();
    // The path ends in a level without a count: 0, 1, 1 with a last count of 2 becomes stages {0,
    // 1} and {1, 2}.
    for (int32_t i = 0; i + 1 < m_path.count(); i += 2)
        m_best.add({m_path[i], m_path[i + 1]});
    m_best.add({m_path[m_path.count() - 1], int32_t(lastCount)});
}

// Depth first over the level jumps; the path holds the stages chosen so far
// followed by the level being tried.
void CConvolutionPlanner::search(double cost, int64_t remaining, int32_t level)
{
    if (level >= m_top)
        return;
    m_path.add(level);
    if (level == m_top - 1) {
        // The top stage takes all remaining taps.
        const int64_t count = partitionsFor(remaining, level);
        record((cost + kStageCost[level]) + double(count) * kPartitionCost, count);
    } else {
        const double base = cost + kStageCost[level];
        for (int32_t j = 1; level + j < m_top; ++j) {
            // With 100 taps left at level 0, j = 2 covers 3 * 32 = 96 and passes 4 on to level 2;
            // j = 3 would cover 224, so the layout ends here with 4 partitions.
            const int64_t count = (int64_t(1) << j) - 1;
            const int64_t covered = count * partitionLength(level);
            if (covered >= remaining) {
                const int64_t last = partitionsFor(remaining, level);
                record(double(last) * kPartitionCost + base, last);
            } else {
                m_path.add(int32_t(count));
                search(double(count) * kPartitionCost + base, remaining - covered, level + j);
                m_path.setCount(m_path.count() - 1);
            }
        }
    }
    // Each call leaves the path as it found it, which the caller's next jump relies on.
    m_path.setCount(m_path.count() - 1);
}

} // namespace zyn
