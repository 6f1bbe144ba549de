#pragma once

#include "Core/CArray.h"

#include <cstdint>

namespace zyn {

// Chooses the stages of a partitioned convolution: the cheapest layout under
// a cost table of its levels. A stage at level l has partitions of
// P = 2^(l+5) samples (32 to 16384). The first stage's partitions are as long
// as the first block B; each later stage follows 2^j - 1 partitions of a
// stage j levels below it, so that its partition length equals B plus the
// taps before it, the delay with which its output is due.
class CConvolutionPlanner
{
public:
    static constexpr int32_t kLevelCount = 10;
    static constexpr int32_t kMinFirstBlock = 32;
    static constexpr int32_t kMaxFirstBlock = 16384;
    // Relative cost of running one stage at each level, whatever its
    // partition count, and what each partition adds.
    static const double kStageCost[kLevelCount];
    static constexpr double kPartitionCost = 0.000994214904606;

    struct Stage
    {
        int32_t level;
        int32_t count;
    };

    static int32_t partitionLength(int32_t level) { return int32_t(1) << (level + 5); }
    // Stage levels stay below it: 9, or 10 for first blocks of 8192 and more.
    static int32_t topLevel(int32_t firstBlock) { return firstBlock >= 8192 ? 10 : 9; }

    // The cheapest layout for totalTaps taps (none for 0; ties keep the
    // layout found first). False for a first block that is not a power of
    // two from 32 to 16384, or taps outside 0 to INT32_MAX.
    bool plan(int32_t firstBlock, int64_t totalTaps);

    const CArray<Stage>& stages() const { return m_best; }
    double cost() const { return m_bestCost; }

private:
    void search(double cost, int64_t remaining, int32_t level);
    void record(double total, int64_t lastCount);

    int32_t m_top = 9;
    double m_bestCost = 1e10;
    CArray<Stage> m_best;
    CArray<int32_t> m_path; // level, count, level, count, ...
};

} // namespace zyn
