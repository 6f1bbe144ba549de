// The FIR filter designs on the audio thread whenever band values change: a
// design whose plan exists must take all its memory from what the plan
// prepared.

#include "Audio/COrvikContext.h"
#include "Audio/Filters/CAudioFilterFIRSplineGen.h"
#include "Audio/Filters/CAudioFilterGenOutput.h"
#include "Audio/Filters/FirDesign.h"

#include "Tests/AudioRealtime/AllocationCounting.h"

#include <gtest/gtest.h>

#include <vector>

namespace zyn {
namespace {

TEST(FirDesignAllocationTest, DesignsWithAnExistingPlanAllocateNothing)
{
    // One plan that keeps its basis and one that computes its rows per design.
    const struct
    {
        double rate, taps;
        int32_t points, designs;
    } configs[] = {{44100.0, 529.2, 64, 20}, {48000.0, 7100.0, 300, 3}};
    for (const auto& config : configs) {
        const CFirDesignPlanRef held = getFirDesignPlan(config.rate, config.taps, config.points, 20.0, 20000.0);
        ASSERT_TRUE(held);
        std::vector<double> magnitudes(size_t(config.points), 1.0);
        std::vector<double> out(size_t(held->tapCount() + 2));
        test::startCounting();
        {
            const CFirDesignPlanRef plan = getFirDesignPlan(config.rate, config.taps, config.points, 20.0, 20000.0);
            // Misses, hits and, past sixteen designs, recycled cache entries.
            for (int32_t i = 0; i < config.designs; ++i) {
                magnitudes[size_t(i % config.points)] = 1.0 + 0.01 * i;
                EXPECT_TRUE(designFirFromMagnitudes(*plan, magnitudes.data(), out.data(), i % 2 == 1, 2));
                EXPECT_TRUE(designFirFromMagnitudes(*plan, magnitudes.data(), out.data(), i % 2 == 1, 2));
            }
        }
        test::stopCounting();
        EXPECT_EQ(test::countedNews(), 0) << config.taps;
        EXPECT_EQ(test::countedDeletes(), 0) << config.taps;
    }
}

TEST(FirDesignAllocationTest, SplineGeneratorAllocatesOnlyTheRecordItHandsOut)
{
    CStringMap<int32_t> names;
    const char* inputNames[] = {"length", "minphase", "minfreq", "maxfreq", "precision", "point-count",
                                "element-size", "element-count"};
    double values[] = {0.012, 0.0, 20.0, 20000.0, 64.0, 16.0, 1.0, 16.0};
    for (int32_t i = 0; i < 8; ++i)
        names.findOrInsert(CString(inputNames[i]))->value = i;
    double gains[16];
    for (int32_t k = 0; k < 16; ++k)
        gains[k] = 1.0 + 0.05 * k;

    COrvikContext context;
    CAudioFilterFIRSplineGen generator;
    // The first design of the instance prepares its workspace and the plan.
    CAudioFilterGenOutput first;
    generator.generate(first, 44100.0, values, 8, names, &context, gains, 16);
    ASSERT_EQ(first.records().count(), 1);

    for (double minimumPhase : {0.0, 1.0}) {
        values[1] = minimumPhase;
        gains[3] += 0.5; // a new design, not a cache hit
        CAudioFilterGenOutput output;
        test::startCounting();
        generator.generate(output, 44100.0, values, 8, names, &context, gains, 16);
        test::stopCounting();
        ASSERT_EQ(output.records().count(), 1);
        // The record and its taps, which the caller owns.
        EXPECT_EQ(test::countedNews(), 2) << minimumPhase;
        EXPECT_EQ(test::countedDeletes(), 0) << minimumPhase;
    }
}

} // namespace
} // namespace zyn
