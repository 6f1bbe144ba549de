/*
 * Checks how presets and banks are written, read back and refused when damaged, how full names
 * split, and which routings a preset can work with. A preset record is its name, an item count,
 * then key, size and bytes per item; a bank record is its name, a preset count and the preset
 * records. Reading returns a message, which takeMessage() turns into text, empty on success. Most
 * round trips write the object again and compare bytes, which covers names, order, sizes and
 * contents at once.
 */
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Tests/Audio/CAudioRegistryTestSupport.h"
#include "Tests/Audio/CAudioTestSupport.h"
#include "Tests/Platform/CTempFolder.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

CMemoryBlock blockOf(const std::string& s)
{
    CMemoryBlock b;
    b.set(s.data(), int32_t(s.size()));
    return b;
}

TEST(CAudioPresetTest, WritesItsRecordInKeyOrder)
{
    CAudioPreset p;
    p.setName("168a:Lo-Fi");
    // The keys go in as "b", then "a", so the expected order comes from sorting and not from
    // insertion. The empty value keeps its entry with size 0.
    p.items().findOrInsert("b")->value = blockOf("xy");
    p.items().findOrInsert("a")->value = blockOf("");
    Bytes expected = CFixture().str("168a:Lo-Fi").u32(2).str("a").u32(0).str("b").u32(2).bytes;
    expected.push_back('x');
    expected.push_back('y');
    EXPECT_EQ(presetBytes(p), expected);
}

TEST(CAudioPresetTest, RoundTripsValuesAroundTheInlineRoom)
{
    CAudioPreset p;
    p.setName("n");
    // The sizes 32 and 33 lie one byte apart, on either side of the limit named in the title.
    p.items().findOrInsert("k32")->value = blockOf(std::string(32, 'a'));
    p.items().findOrInsert("k33")->value = blockOf(std::string(33, 'b'));
    const Bytes bytes = presetBytes(p);
    CFixtureReader in(bytes);
    CAudioPreset back;
    ASSERT_EQ(takeMessage(back.read(in)), "");
    EXPECT_EQ(presetBytes(back), bytes);
    EXPECT_EQ(back.findItem("k33")->size(), 33);
}

// Items of one byte each: key, size 1, the byte.
Bytes itemsOf(const char* name, std::vector<std::pair<const char*, char>> items)
{
    CFixture f;
    // The count is the length of the list, so a repeated key counts twice here, as it would in a
    // real record.
    f.str(name).u32(uint32_t(items.size()));
    for (const auto& [key, value] : items) {
        f.str(key).u32(1);
        f.bytes.push_back(uint8_t(value));
    }
    return f.bytes;
}

TEST(CAudioPresetTest, ReadingSortsKeysAndKeepsTheLaterOfARepeatedOne)
{
    const Bytes bytes = itemsOf("n", {{"z", '1'}, {"a", '2'}, {"z", '3'}});
    CFixtureReader in(bytes);
    CAudioPreset p;
    ASSERT_EQ(takeMessage(p.read(in)), "");
    // Three items are read but two are written back: the second "z" replaces the value '1' with
    // '3', and the count follows.
    EXPECT_EQ(presetBytes(p), itemsOf("n", {{"a", '2'}, {"z", '3'}}));
}

TEST(CAudioPresetTest, AnItemCountWithTheTopBitSetReadsAsNoItems)
{
    // As a signed 32-bit number this count is negative, and a preset takes that as empty without a
    // message. A bank refuses a negative preset count, as the table of damaged records shows.
    const Bytes bytes = CFixture().str("n").u32(0x80000001u).bytes;
    CFixtureReader in(bytes);
    CAudioPreset p;
    // An item from before shows that reading clears the old contents even when the record brings
    // none.
    p.items().findOrInsert("old");
    ASSERT_EQ(takeMessage(p.read(in)), "");
    EXPECT_EQ(p.items().count(), 0);
    EXPECT_EQ(narrowText(p.name()), "n");
}

// Damaged records are refused with a message, before anything is sized by
// their counts.
TEST(CAudioPresetTest, DamagedRecordsAreRefused)
{
    struct Case
    {
        const char* label;
        Bytes bytes;
        bool bank;
        const char* message;
    };
    // Counts and sizes are held against the bytes that are left. In the last row preset "p" is
    // complete, while "q" claims one item with nothing behind it, so the message names the count
    // and not a premature end.
    const Case cases[] = {
        {"short name", CFixture().u32(10).bytes, false, "Premature end"},
        {"no item count", CFixture().str("n").bytes, false, "Premature end"},
        {"items beyond the bytes", CFixture().str("n").u32(1000).str("k").u32(0).bytes, false,
         "Invalid item count 1000"},
        {"item size top bit", CFixture().str("n").u32(1).str("k").u32(0x80000000u).bytes, false,
         "Invalid block size"},
        {"item size beyond the bytes", CFixture().str("n").u32(1).str("k").u32(64).u32(0).bytes, false,
         "Invalid block size 64"},
        {"huge string", CFixture().u32(70000).bytes, false, "String length 70000"},
        {"bank count top bit", CFixture().str("b").u32(0xFFFFFFFFu).bytes, true, "Invalid preset count -1"},
        {"bank count beyond the bytes", CFixture().str("b").u32(100000).str("p").u32(0).bytes, true,
         "Invalid preset count 100000"},
        {"bank preset short", CFixture().str("b").u32(2).str("p").u32(0).str("q").u32(1).bytes, true,
         "Invalid item count 1"},
    };
    for (const Case& c : cases) {
        CFixtureReader in(c.bytes);
        std::string message;
        if (c.bank) {
            CAudioPresetBank bank;
            message = takeMessage(bank.read(in));
            // A refused count of 100000 must not have sized the bank; the row with two presets may
            // leave both in place.
            EXPECT_LE(bank.count(), 2) << c.label;
        } else {
            CAudioPreset p;
            message = takeMessage(p.read(in));
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << c.label << ": " << message;
    }
}

TEST(CAudioPresetTest, ReadingABankResizesItsPresets)
{
    // Covers both directions: 7 presets shrink to 3, and 3 grow to 7.
    for (int32_t before : {7, 3}) {
        CAudioPresetBank source;
        source.setName("Bank");
        const int32_t after = 10 - before;
        for (int32_t i = 0; i < after; ++i)
            source.addPreset()->setName(CString::fromInt(i));
        const Bytes bytes = bankBytes(source);
        CAudioPresetBank bank;
        bank.setPresetCount(before);
        // The address is taken before reading, to tell a preset that was reused from one that was
        // made anew.
        CAudioPreset* first = bank.preset(0);
        CFixtureReader in(bytes);
        ASSERT_EQ(takeMessage(bank.read(in)), "");
        EXPECT_EQ(bank.count(), after);
        EXPECT_EQ(bank.preset(0), first) << "presets that stay keep their objects";
        EXPECT_EQ(bankBytes(bank), bytes);
    }
}

TEST(CAudioPresetTest, CompressedRecordsAreCheckedByTagAndChecksum)
{
    CAudioPresetBank bank;
    bank.setName("Bank");
    bank.addPreset()->setName("168a:Default");
    CMemoryWriteBuffer content;
    ASSERT_EQ(bank.write(content), nullptr);
    CMemoryBlock block;
    content.getData(block, true);
    CMemoryWriteBuffer record;
    // The plain bank record is packed as a whole into a second record, which carries the tag that
    // reading checks.
    ASSERT_EQ(record.writeCompressedData(block, CAudioPresetBank::kRecordTag), nullptr);
    const Bytes good = bytesOf(record);
    CTempFolder folder;
    // Returns the error message or, for a bank that reads well, the name of its first preset, so
    // one text shows either outcome.
    auto readWith = [&](const Bytes& b, bool asPreset) {
        const std::string path = folder.root().string() + "/b.cbf";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(b.data(), 1, b.size(), f);
        // Closing flushes the bytes to disk, which must happen before the file is opened again for
        // reading. Each call overwrites the file of the call before.
        std::fclose(f);
        if (asPreset) {
            CAudioPreset p;
            return takeMessage(p.readResource(path.c_str()));
        }
        CAudioPresetBank back;
        std::string m = takeMessage(back.readResource(path.c_str()));
        if (m.empty())
            m = narrowText(back.preset(0)->name());
        return m;
    };
    EXPECT_EQ(readWith(good, false), "168a:Default");
    // Intact bytes read as the wrong kind are stopped by the tag.
    EXPECT_NE(readWith(good, true).find("Invalid ID encountered"), std::string::npos);
    Bytes badSum = good;
    // One flipped bit is enough. The tag still matches, so the complaint is about the checksum and
    // not the ID.
    badSum[8] ^= 1;
    EXPECT_NE(readWith(badSum, false).find("Invalid CRC"), std::string::npos);
    // The embedded reader never takes a file of that name.
    CAudioPresetBank embedded;
    const std::string path = folder.root().string() + "/b.cbf";
    EXPECT_NE(takeMessage(embedded.readEmbedded(path.c_str())).find("No embedded bank"), std::string::npos);
}

// Without a colon the whole name is the preset's and the bank is empty, so ":x" and "x" would
// split alike. Later colons stay in the preset name: "a:b:c" gives "a" and "b:c".
TEST(CAudioPresetTest, SplitsFullNamesAtTheFirstColon)
{
    const struct
    {
        const char* name;
        const char* bank;
        const char* preset;
    } cases[] = {{"168a:Lo-Fi", "168a", "Lo-Fi"}, {"Lo-Fi", "", "Lo-Fi"}, {"a:b:c", "a", "b:c"},
                 {":x", "", "x"},                 {"", "", ""},           {"id:", "id", ""}};
    for (const auto& c : cases) {
        CString bank, preset;
        splitBankPresetName(c.name, bank, preset);
        EXPECT_EQ(narrowText(bank), c.bank) << c.name;
        EXPECT_EQ(narrowText(preset), c.preset) << c.name;
    }
}

TEST(CAudioPresetTest, RoutingCompatibility)
{
    // Mid/side counts as used once a pair value rounds to something other than 0. The side-chain
    // counts as used when an entry differs from its own index, as in {0, 2}, or a mute value
    // rounds to non-zero. So 0.4, -0.4 and 0.49 round to 0 and 1.4 to 1, which leaves that row
    // plain.
    const struct
    {
        const char* label;
        std::vector<double> msPairs, sideChain, sideChainMute;
        bool anywhere, withoutMidSide, withoutSideChain;
    } cases[] = {
        {"plain", {0, 0}, {0, 1, 2}, {0, 0}, true, true, true},
        {"mid/side", {0, 1}, {0, 1}, {0, 0}, true, false, true},
        {"rounded to zero", {0.4, -0.4}, {0, 1.4}, {0.49}, true, true, true},
        {"side-chain routed", {0}, {0, 2}, {0}, true, true, false},
        {"side-chain unmuted", {0}, {0, 1}, {0, 1}, true, true, false},
    };
    for (const auto& c : cases) {
        CAudioPreset p;
        p.setName("ZYIO:x");
        p.items().findOrInsert("ms-pairs")->value = realState({c.msPairs});
        p.items().findOrInsert("sidechain")->value = realState({c.sideChain});
        p.items().findOrInsert("sidechain-mute")->value = realState({c.sideChainMute});
        // The first argument tells whether mid/side is available, the second whether a side-chain
        // is.
        EXPECT_EQ(p.isRoutingCompatible(true, true), c.anywhere) << c.label;
        EXPECT_EQ(p.isRoutingCompatible(false, true), c.withoutMidSide) << c.label;
        EXPECT_EQ(p.isRoutingCompatible(true, false), c.withoutSideChain) << c.label;
    }
    // Items that do not read, and a master preset whose keys carry the
    // io-params segment, count as not in use.
    CAudioPreset broken;
    broken.items().findOrInsert("ms-pairs")->value = blockOf("junk");
    // Under the plain key this 1 would count as mid/side in use and turn the answer to false.
    broken.items().findOrInsert("io-params.ms-pairs")->value = realState({{1}});
    EXPECT_TRUE(broken.isRoutingCompatible(false, false));
}

} // namespace
} // namespace zyn
