/*
 * Tests CHost by calling its callback directly, as a plug-in would, with a bare AEffect in place
 * of a loaded module. The tests attach that record to a host, send opcodes, and compare the
 * answers with the host's settings and its log of calls. One test uses a null or unattached record
 * and relies on a creation scope to find the host. The first test later looks log entries up by
 * position, so the order of its calls matters.
 */
#include "Tools/host/CHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zyn {
namespace {

// The host library's answers, as the settings of a test give them, and its
// record of what was asked.
TEST(HostCallbackTest, AnswersAsConfiguredAndRecordsEachCall)
{
    CHost::SSettings settings;
    settings.version = 2300;
    settings.processLevel = kVstProcessLevelOffline;
    settings.ioChangedAnswer = 0;
    settings.sizeWindowAnswer = 0;
    // Longer than the 63 characters a host string may have, so the product query below has
    // something to cut.
    settings.product = std::string(70, 'p');
    settings.vendor = "Vendor";
    settings.sampleRate = 96000.0;
    settings.blockSize = 128;
    CHost host(settings);
    AEffect effect{};
    host.attach(&effect);
    const auto call = [&](int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                          float opt = 0.0f) { return CHost::callback(&effect, opcode, index, value, ptr, opt); };

    EXPECT_EQ(call(audioMasterVersion), 2300);
    EXPECT_EQ(call(audioMasterGetCurrentProcessLevel), kVstProcessLevelOffline);
    EXPECT_EQ(call(audioMasterIOChanged), 0);
    EXPECT_EQ(call(audioMasterSizeWindow, 900, 600), 0);
    EXPECT_EQ(call(audioMasterGetSampleRate), 96000);
    EXPECT_EQ(call(audioMasterGetBlockSize), 128);
    EXPECT_EQ(call(audioMasterUpdateDisplay), 1);
    EXPECT_EQ(call(audioMasterBeginEdit, 4), 1);
    EXPECT_EQ(call(audioMasterAutomate, 4, 0, nullptr, 0.25f), 0);
    EXPECT_EQ(call(audioMasterEndEdit, 4), 1);
    char question[] = "sizeWindow";
    EXPECT_EQ(call(audioMasterCanDo, 0, 0, question), 1);
    char unknown[] = "offline";
    EXPECT_EQ(call(audioMasterCanDo, 0, 0, unknown), 0);
    auto* time = reinterpret_cast<VstTimeInfo*>(call(audioMasterGetTime, 0, kVstTempoValid));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->tempo, 120.0);
    EXPECT_TRUE(time->flags & kVstTempoValid);
    // Host strings as a host writes them: at most 63 characters.
    char text[80];
    // The fill leaves no zero in the buffer, so the text below ends at 63 characters only if the
    // host writes the terminator itself.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(call(audioMasterGetProductString, 0, 0, text), 1);
    EXPECT_EQ(std::string(text), std::string(63, 'p'));
    EXPECT_EQ(call(audioMasterGetVendorString, 0, 0, text), 1);
    EXPECT_STREQ(text, "Vendor");

    // Changed on the live host: the answers must follow the current settings, not a copy taken at
    // construction.
    host.settings().providesTime = false;
    host.settings().answersStrings = false;
    EXPECT_EQ(call(audioMasterGetTime, 0, kVstTempoValid), 0);
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(call(audioMasterGetVendorString, 0, 0, text), 0);
    EXPECT_EQ(text[0], 'x');

    const std::vector<CHost::SCall> calls = host.calls();
    ASSERT_GE(calls.size(), 12u);
    // Entries count from 0 in the order of the calls above: version, process level and latency
    // change come first, which makes the size request entry 3 and the automation entry 8.
    EXPECT_EQ(calls[3].opcode, audioMasterSizeWindow);
    EXPECT_EQ(calls[3].index, 900);
    EXPECT_EQ(calls[3].value, 600);
    EXPECT_EQ(calls[8].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[8].opt, 0.25f);
    EXPECT_EQ(calls[10].text, "sizeWindow");
    EXPECT_FALSE(calls[0].nullEffect);
    // One of the two time queries was answered and one refused; both count.
    EXPECT_EQ(host.count(audioMasterGetTime), 2);
    EXPECT_EQ(host.count(audioMasterCanDo), 2);
}

// A host that keeps no log (the timed benchmark's) answers as one that
// does, and neither records nor counts the calls.
TEST(HostCallbackTest, AHostWithoutALogAnswersTheSameAndRecordsNothing)
{
    CHost::SSettings settings;
    settings.sampleRate = 48000.0;
    settings.blockSize = 256;
    settings.recordsCalls = false;
    CHost host(settings);
    AEffect effect{};
    host.attach(&effect);
    EXPECT_EQ(CHost::callback(&effect, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), 48000);
    EXPECT_EQ(CHost::callback(&effect, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f), 256);
    char question[] = "sendVstTimeInfo";
    EXPECT_EQ(CHost::callback(&effect, audioMasterCanDo, 0, 0, question, 0.0f), 1);
    EXPECT_NE(CHost::callback(&effect, audioMasterGetTime, 0, kVstTempoValid, nullptr, 0.0f), 0);
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(host.count(audioMasterGetTime), 0);
}

// A plug-in may call the host from its constructor, before the host has its record. Such calls
// carry a null or a not yet attached effect and are answered by the host whose creation scope is
// open.
TEST(HostCallbackTest, CallsWithoutARecordGoToTheHostCreatingOnThisThread)
{
    CHost creating;
    EXPECT_EQ(CHost::callback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 0) << "no host is creating";
    {
        CHost::CCreationScope scope(creating);
        AEffect notYetHanded{};
        EXPECT_EQ(CHost::callback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), kVstVersion);
        EXPECT_EQ(CHost::callback(&notYetHanded, audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f),
                  kVstProcessLevelRealtime);
    }
    EXPECT_EQ(creating.count(audioMasterVersion), 1);
    EXPECT_EQ(creating.count(audioMasterGetCurrentProcessLevel), 1);
    EXPECT_TRUE(creating.calls().front().nullEffect);
}

// Ten calls go past the room of the log: the log stays at kRecordRoom entries while the count
// reaches kRecordRoom + 10. Clearing resets both.
TEST(HostCallbackTest, TheRecordStopsGrowingAtItsRoomButCountingGoesOn)
{
    CHost host;
    AEffect effect{};
    host.attach(&effect);
    const size_t extra = 10;
    for (size_t i = 0; i < CHost::kRecordRoom + extra; ++i)
        CHost::callback(&effect, audioMasterIOChanged, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(host.calls().size(), CHost::kRecordRoom);
    EXPECT_EQ(host.count(audioMasterIOChanged), int64_t(CHost::kRecordRoom + extra));
    host.clearCalls();
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(host.count(audioMasterIOChanged), 0);
}

} // namespace
} // namespace zyn
