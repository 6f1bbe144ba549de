/*
 * Checks that CStringMap treats a key as its sequence of code units, whatever width it is stored
 * in, and walks its nodes in that order. The tests insert through findOrInsert, then look up, walk
 * with begin and next, copy and erase.
 */
#include "Core/CStringMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

CString wide(const char* text)
{
    CString s(text);
    s.widen();
    return s;
}

std::string narrowCopy(const CString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.length(); ++i)
        out.push_back(static_cast<char>(s.at(i)));
    return out;
}

TEST(CStringMapTest, OneKeyAcrossWidths)
{
    CStringMap<CString> map;
    map.findOrInsert(CString("abc"))->value = CString("eight");
    // Set to the opposite of the expected result, so the call has to write it.
    bool inserted = true;
    auto* node = map.findOrInsert(wide("abc"), &inserted);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(node->value, CString("eight"));
    EXPECT_FALSE(node->key.isWide()); // the key stays as first inserted
    EXPECT_EQ(map.count(), 1);
    EXPECT_TRUE(map.erase(wide("abc")));
    EXPECT_TRUE(map.isEmpty());
}

TEST(CStringMapTest, WalksInCodeUnitOrder)
{
    CStringMap<int> map;
    CString aboveLatin1 = wide("x");
    aboveLatin1.wchars()[0] = u'\u0101';
    const CString keys[] = {CString("abc"), CString("B"), wide("ab"), CString(""), CString("a"),
                            aboveLatin1, CString("\xff"), CString("abcd"), wide("Z"), CString("long key beyond the inline buffer")};
    for (const CString& key : keys)
        map.findOrInsert(key)->value = 1;
    std::vector<std::string> walked;
    for (auto* node = map.begin(); node; node = map.next(node))
        walked.push_back(narrowCopy(node->key));
    // Order follows the unsigned unit: 0xFF comes after the letters and U+0101 after 0xFF.
    // narrowCopy keeps just the low byte, so U+0101 appears as "\x01" at the end.
    EXPECT_EQ(walked, (std::vector<std::string>{"", "B", "Z", "a", "ab", "abc", "abcd",
                                                 "long key beyond the inline buffer", "\xff", "\x01"}));
    EXPECT_EQ(map.find(aboveLatin1)->key.at(0), 0x101);
    EXPECT_EQ(map.find(CString("ABC")), nullptr);

    CStringMap<int> copy(map);
    // Clearing the source shows that the copy has nodes of its own.
    map.clear();
    EXPECT_EQ(copy.count(), 10);
    EXPECT_NE(copy.find(CString("long key beyond the inline buffer")), nullptr);
}

} // namespace
} // namespace zyn
