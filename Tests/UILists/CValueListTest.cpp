// Value lists built from their definitions: leading items, capacity,
// separator, rebuilds and their announcements; the not-available marker.

#include "UI/CValueList.h"
#include "Tests/UILists/CListsTestSupport.h"

namespace zyn::test {
namespace {

using CValueListTest = CListsFixture;

// Counts the "values-changed" of one list (through the recorder's
// handler of events with an "index", which notes each one).
class CChangeCounter
{
public:
    // Each "values-changed" of the list reaches the recorder as "group-change" and adds a log
    // entry. The record is made current last, so nothing logged while the recorder is set up
    // counts.
    CChangeCounter(CObject* root, CValueList* list)
    {
        CAttrMap none;
        EXPECT_EQ(takeMessage(root->findObject(CString("ui"))
                                  ->createChild(m_recorder, CString("test:event-recorder"), CString("counter"), false,
                                                nullptr, nullptr)),
                  "");
        m_recorder->listenObject(list->getFullName(), CString("values-changed"), CString("group-change"));
        CUIParamsRecord::current() = &m_record;
    }
    // The global pointer must not outlive m_record. It is set to null, not to its former value, so
    // two counters cannot overlap.
    ~CChangeCounter() { CUIParamsRecord::current() = nullptr; }
    // A running total since construction; nothing resets it between checks.
    size_t count() const { return m_record.log.size(); }

private:
    CTestEventRecorder* m_recorder = nullptr;
    CUIParamsRecord m_record;
};

TEST_F(CValueListTest, BuiltFromTheDefinitions)
{
    struct Case
    {
        const char* list;
        std::vector<std::string> values;
        std::vector<std::string> raw;
        // How many entries at the front are leading items: 1 of the 3 in "capped", all 3 in
        // "manual-first".
        int32_t fixedCount;
    };
    // Raw texts keep the separator and what follows it; values end before the last separator.
    // "Rear::::7" splits at its last "::" into "Rear::" and "7", and "|7" leaves an empty value
    // that still holds its place.
    const Case cases[] = {
        {"scale-titles", {"80%", "100%", "125%"}, {"80%", "100%", "125%"}, 0},
        {"joined", {"A[BR]B"}, {"A[BR]B"}, 0},
        {"empty-value", {"---"}, {"---"}, 1},
        // The limit counts the built items, never the leading ones.
        {"capped", {"---", "one", "two"}, {"---", "one", "two"}, 1},
        {"manual-first", {"x", "y", "z"}, {"x", "y", "z"}, 3},
        {"separated", {"Left|L", "", "Mid"}, {"Left|L|x", "|7", "Mid"}, 0},
        {"wide-separator", {"Front", "Rear::"}, {"Front::12", "Rear::::7"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        CValueList* found = list(c.list);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(texts(found->values()), c.values);
        EXPECT_EQ(texts(found->rawValues()), c.raw);
        EXPECT_EQ(found->fixedCount(), c.fixedCount);
    }
}

TEST_F(CValueListTest, RebuildsAnnounceOnlyChangedTexts)
{
    CValueList* capped = list("capped");
    CChangeCounter changes(root, capped);
    ASSERT_EQ(takeMessage(capped->runEvent(CString("update-values"))), "");
    EXPECT_EQ(changes.count(), 0u);
    // The same limit again builds nothing.
    ASSERT_EQ(takeMessage(capped->setAttrInt(CString("max-capacity"), 2, true)), "");
    EXPECT_EQ(changes.count(), 0u);
    // Limit 4 gives five texts: the leading "---" plus four built items.
    ASSERT_EQ(takeMessage(capped->setAttrInt(CString("max-capacity"), 4, true)), "");
    EXPECT_EQ(texts(capped->values()), (std::vector<std::string>{"---", "one", "two", "three", "four"}));
    EXPECT_EQ(changes.count(), 1u);
    // Zero and negative limits mean no limit, and a limit above the supply changes nothing: each
    // gives the leading item plus all five built ones. INT32_MAX would overflow if the leading
    // count were added to it.
    for (int32_t limit : {0, -3, 99, INT32_MAX}) {
        SCOPED_TRACE(limit);
        ASSERT_EQ(takeMessage(capped->setAttrInt(CString("max-capacity"), limit, true)), "");
        EXPECT_EQ(capped->count(), 6);
    }
    // Texts set from outside are shown as they are and announced.
    CPtrArray<CString> outside;
    outside.add(new CString("{name}"));
    ASSERT_EQ(takeMessage(capped->setValues(outside)), "");
    // The outside texts replace the whole list, the leading "---" included.
    EXPECT_EQ(texts(capped->values()), std::vector<std::string>{"{name}"});
    EXPECT_EQ(texts(capped->rawValues()), std::vector<std::string>{"{name}"});
}

TEST_F(CValueListTest, AChangeAfterTheSeparatorIsAChange)
{
    CValueList* separated = list("separated");
    CChangeCounter changes(root, separated);
    // Only the part after the last separator changes, x to y. The shown texts stay equal, so the
    // change is detectable only in the raw texts.
    ASSERT_EQ(takeMessage(separated->getChild(0)->setAttrVerbatim(CString("content"), CString("Left|L|y"), true)), "");
    ASSERT_EQ(takeMessage(separated->runEvent(CString("update-values"))), "");
    EXPECT_EQ(changes.count(), 1u);
    EXPECT_EQ(texts(separated->values()), (std::vector<std::string>{"Left|L", "", "Mid"}));
    EXPECT_EQ(texts(separated->rawValues()), (std::vector<std::string>{"Left|L|y", "|7", "Mid"}));
}

TEST(CNotAvailableMarkerTest, StripAndAdd)
{
    struct Case
    {
        const char* text;
        bool strip;
        const char* result;
    };
    // The marker counts only when complete and in this exact case. Adding it to a text that
    // already has it does not double it.
    const Case cases[] = {
        {"[N/A]", true, ""},
        {"[N/A]Left", true, "Left"},
        {"Left", true, "Left"},
        {"Left", false, "[N/A]Left"},
        {"[N/A]Left", false, "[N/A]Left"},
        {"[n/a]Left", true, "[n/a]Left"},
        {"[N/A", true, "[N/A"},
        {"", false, "[N/A]"},
    };
    for (const Case& c : cases) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.text << " strip " << c.strip << " wide " << wide);
            // Built anew in each pass, so the narrow pass never sees a widened text.
            CString text(c.text);
            if (wide)
                text.widen();
            EXPECT_EQ(narrowText(stripNotAvailableMarker(text, c.strip)), c.result);
        }
    }
}

TEST(CListTextTest, SeparatorsOfAnyLength)
{
    struct Case
    {
        const char* text;
        const char* separator;
        const char* before;
        const char* after; // null: no separator found
    };
    // The search runs from the end: in "a:::b" the last "::" starts at index 2, giving "a:" and
    // "b", not "a" and ":b". An empty separator, or one longer than the text, is never found.
    const Case cases[] = {
        {"a;b;c", ";", "a;b", "c"}, {"abc", ";", "abc", nullptr}, {"abc", "", "abc", nullptr},
        {";x", ";", "", "x"},       {"x;", ";", "x", ""},         {"a::b::c", "::", "a::b", "c"},
        {"a:::b", "::", "a:", "b"}, {"ab", "abc", "ab", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.separator);
        CString text(c.text);
        text.widen();
        const CString separator(c.separator);
        EXPECT_EQ(narrowText(CListText::beforeLast(text, separator)), c.before);
        // The preset text tells a missing separator, which must leave the output alone, from "x;",
        // which sets it to empty.
        CString after("untouched");
        EXPECT_EQ(CListText::afterLast(text, separator, after), c.after != nullptr);
        EXPECT_EQ(narrowText(after), c.after ? c.after : "untouched");
    }
}

} // namespace
} // namespace zyn::test
