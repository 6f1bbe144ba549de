// A program or chunk load re-sends the instance's texts (its name, the group
// and channel names). The audio side keeps its own copy of every value and
// takes the loaded ones in on the audio thread: a text that fits the room its
// item was given when dispatch was prepared goes in without taking or freeing
// memory, longer or shorter than the one before.

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Tests/AudioRealtime/AllocationCounting.h"
#include "Tests/AudioRealtime/CHeapCounting.h"
#include "Tests/Support/Instance/CAudioInstanceHarness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace zyn {
namespace {

using test::CAudioInstanceHarness;

struct TextCase
{
    const char* param;
    int32_t elements;
};

class AudioTextRoomTest : public ::testing::TestWithParam<TextCase>
{
};

// Each round writes every element with a text of the round's length; the
// blocks after it take the change in (the audio values follow one dispatch
// that finds a change pending behind) and are counted. 300 8-bit characters and 200
// 16-bit ones are within the room, 1 goes back inline-short.
TEST_P(AudioTextRoomTest, LoadedTextsWithinTheRoomTouchNoHeap)
{
    CAudioInstanceHarness harness;
    ASSERT_TRUE(harness.build(48000.0)) << harness.error();
    CAudioParam* param =
        harness.collector()->getParam(CString(("plugin.modMain." + std::string(GetParam().param)).c_str()));
    ASSERT_NE(param, nullptr);
    std::vector<double> in(512, 0.1), out0(512), out1(512);
    const double* ins[] = {in.data(), in.data()};
    double* outs[] = {out0.data(), out1.data()};
    auto process = [&](int32_t blocks) {
        for (int32_t b = 0; b < blocks; ++b)
            harness.process(ins, outs, 512);
    };
    process(2);
    struct Round
    {
        int32_t length;
        bool wide;
    };
    for (const Round round :
         {Round{40, false}, Round{300, false}, Round{1, false}, Round{200, true}, Round{300, false}}) {
        for (int32_t e = 0; e < GetParam().elements; ++e) {
            CString text(std::string(size_t(round.length), char('a' + e)).c_str());
            if (round.wide)
                text.widen();
            param->setStringValue(0, e, text, nullptr, nullptr, nullptr);
        }
        long calls = 0;
        auto counted = [&](int32_t blocks) {
            test::startCountingCHeap();
            test::startCounting();
            process(blocks);
            test::stopCounting();
            test::stopCountingCHeap();
            calls += test::countedNews() + test::countedDeletes() + test::countedCHeapAllocations() +
                     test::countedCHeapFrees();
        };
        counted(1);
        // The next dispatch that finds a change pending takes the texts in.
        harness.setParam("modMain.io-params.show-all-channels", 0, {double(round.length % 2)});
        counted(2);
        EXPECT_EQ(calls, 0) << round.length;
        const CAudioParamStorage& audio = CAudioParamCollector::audioValues(*param);
        const CAudioParamData& items = audio.data();
        const CString& last = items.getString(CAudioParamData::idOf(audio.values(0)[GetParam().elements - 1]));
        EXPECT_EQ(last.length(), round.length);
        EXPECT_EQ(last.isWide(), round.wide);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, AudioTextRoomTest,
                         ::testing::Values(TextCase{"instance-name", 1}, TextCase{"io-params.group-names", 8},
                                           TextCase{"io-params.in-channel-names", 16}),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             std::string name = info.param.param;
                             std::string out;
                             for (char c : name)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     out += c;
                             return out;
                         });

} // namespace
} // namespace zyn
