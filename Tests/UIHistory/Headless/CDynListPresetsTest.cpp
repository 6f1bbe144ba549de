// The quick preset lists against the real audio side: the banks in the bank
// order with the presets the registries announce and the stored user
// banks; a pick in the popup activates the preset (the registry's program,
// the live parameters checked); routing presets the instance cannot take
// are marked and disabled; a damaged stored list changes nothing; and every
// list follows writes of the stored banks.

#include "UI/CDynListPresets.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CGlobalData.h"
#include "Core/CMemoryWriteBuffer.h"
#include "UI/CTextParagraph.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CWindowSharedData.h"

#include "Tests/UIParams/Headless/CUIControlsFixture.h"

#include <algorithm>
#include <utility>

namespace zyn::test {
namespace {

using Msg = CWindowMessageId;

// Both paths end in the list object of a quick button. Without the last part they name the button
// itself, which the popup tests click.
const char kPresetsList[] = "ui.main-window.buttons.presets-quick.dynlist-presets";
const char kRoutingList[] = "ui.main-window.buttons.routing-quick.dynlist-presets";

// Counts the content changes a list announces.
class CTestListUpdateCounter : public CObject
{
public:
    // Returning null reports no error to the sender, so counting does not disturb the announcement
    // being tested.
    ZYN_MUST_CHECK CError* onListUpdated()
    {
        ++count;
        return nullptr;
    }
    // The base class adds its handlers first, then the event name is bound to the method.
    // countUpdates listens under this same name, so the two strings must stay equal.
    static void registerHandlers(CClassInfo& info)
    {
        CObject::registerHandlers(info);
        info.setEventHandler("dynamic-list-updated", ZYN_EVENT_THUNK(CTestListUpdateCounter, onListUpdated));
    }
    // Starts at zero with the counter, so a test sees the announcements made after its own
    // countUpdates call.
    int32_t count = 0;
};

// A stored user bank: its name and presets (name, and the preset itself
// when it is to be activated).
struct StoredBank
{
    // The pointer is kept without a copy of the text, so it must outlive the struct; the tests
    // pass string literals.
    const char* name;
    std::vector<CAudioPreset> presets;
};

// A default preset with nothing but its name set, enough for tests that compare listed names. A
// name such as "168a:Soft" is listed as "Soft", while "Loud", without a prefix, is listed
// unchanged.
CAudioPreset namedPreset(const char* name)
{
    CAudioPreset preset;
    preset.setName(CString(name));
    return preset;
}

// A user bank list item as the preset manager stores it: the bank count,
// then each bank record.
CMemoryBlock bankListItem(const std::vector<StoredBank>& banks)
{
    // An empty vector still gives a valid item, a count of 0 with no records behind it, which
    // SetUp uses to clear the banks.
    CMemoryWriteBuffer out;
    CError::logAndDelete(out.writeInt(uint32_t(banks.size())));
    for (const StoredBank& stored : banks) {
        CAudioPresetBank bank;
        // The bank object is made anew for each record, so no preset of the previous bank carries
        // over. Presets are copied into the slots addPreset returns, in the order given, and that
        // order becomes the list index.
        bank.setName(CString(stored.name));
        for (const CAudioPreset& preset : stored.presets)
            *bank.addPreset() = preset;
        CError::logAndDelete(bank.write(out));
    }
    CMemoryBlock block;
    out.getData(block, true);
    return block;
}

// Runs the preset lists of the test document against a live audio instance. Tests store banks,
// pump the message queue so that the lists follow, then compare the listed items, the recorded
// requests and the audio values. Picks go either straight to a list through activate or through
// the popup with openedList and pickRow.
class CDynListPresetsTest : public CUIControlsFixture
{
protected:
    const char* documentName() const override { return "UIHistoryEditor.xml"; }

    void SetUp() override
    {
        // SetUp runs before each test but the class registry lasts for the whole program, so a
        // static local makes the registration happen once, at the first test.
        static const bool registered = [] {
            EXPECT_EQ(takeMessage(CObject::registerCreator(CString("test:list-update-counter"),
                                                           &CObject::createInstance<CTestListUpdateCounter>,
                                                           &CTestListUpdateCounter::registerHandlers)),
                      "");
            return true;
        }();
        (void)registered;
        // No user banks unless a test stores some.
        storeBanks(bankListItem({}));
        // The empty bank list is stored before the base SetUp, so nothing built there starts from
        // the banks of an earlier test. The pump then delivers what the start left queued, and
        // clearing the record afterwards lets a test count its own requests from zero.
        CUIControlsFixture::SetUp();
        CMessageQueue::pump();
        clearRecord();
    }

    // Writes the item but does not pump. A list shows the new banks after the next
    // CMessageQueue::pump(), so callers that compare items must pump first.
    static void storeBanks(const CMemoryBlock& item)
    {
        CError::logAndDelete(
            CLocalData::instance().write(CString("shared-banks"), item, nullptr, CApplicationData::kTypeList));
    }

    CDynListPresets* list(const char* path) const { return find<CDynListPresets>(path); }
    // An id outside the tree does not give an empty result but one item with a message, so an
    // empty vector here means a known list without entries.
    std::vector<std::string> items(const char* path, int32_t listId) const
    {
        CPtrArray<CString> texts;
        list(path)->fetchItems(listId, texts);
        std::vector<std::string> result;
        for (const CString* text : texts)
            result.push_back(narrowText(*text));
        return result;
    }
    // The indexes of a list's disabled items.
    std::vector<int32_t> disabled(const char* path, int32_t listId) const
    {
        // Asks for each index from 0 up to the number of items, so an empty list gives an empty
        // result.
        std::vector<int32_t> found;
        const int32_t count = int32_t(items(path, listId).size());
        for (int32_t i = 0; i < count; ++i)
            if (list(path)->isItemDisabled(listId, i))
                found.push_back(i);
        return found;
    }
    CTestListUpdateCounter* countUpdates(const char* path)
    {
        // The counter becomes a child of "ui" under a fixed name and belongs to that tree, so a
        // test does not delete it.
        CTestListUpdateCounter* counter = nullptr;
        EXPECT_EQ(takeMessage(root->findObject("ui")->createChild(counter, "test:list-update-counter", "update-counter",
                                                                  false, nullptr, nullptr)),
                  "");
        // Listens by the full name of the list, so the list must exist already. Announcements made
        // before this point are not counted.
        counter->listenObject(list(path)->getFullName(), CString("dynamic-list-updated"),
                              CString("dynamic-list-updated"));
        return counter;
    }
    // Looks in the object tree of the audio instance, not in that of the editor. The result is
    // null when the object found is not a registry.
    CAudioParamRegistry* registry(const char* name) const
    {
        return dynamic_cast<CAudioParamRegistry*>((*instance->rootSlot())->findObject(CString(name)));
    }
    // The registry's names as a list shows them.
    std::vector<std::string> announced(bool factory) const
    {
        // The bank part of each name is split off because the lists show the preset part alone.
        // The current index is filled in by the call but not needed here.
        CPtrArray<CString> names;
        int32_t current = 0;
        registry("plugin.param-registry")->getPresetNames(factory, names, current);
        std::vector<std::string> shown;
        for (const CString* name : names) {
            CString bank, preset;
            splitBankPresetName(*name, bank, preset);
            shown.push_back(narrowText(preset));
        }
        return shown;
    }
    // Sends the pick straight to the list, without a popup, and returns the error text. An ignored
    // pick gives an empty text as well, so tests must also look at the recorded requests.
    ZYN_MUST_CHECK std::string activate(const char* path, int32_t listId, int32_t index)
    {
        CAttrMap pick;
        pick.setInt("list-id", listId);
        pick.setInt("index", index);
        return takeMessage(list(path)->runEvent(CString("activate-preset"), pick));
    }
    // A single audio value that the readout's wheel changes, used to tell whether a preset has
    // really been applied.
    double gain() const { return audioValues("modOutGain.gain", 0)[0]; }

    // Opens the popup of a quick list button, or the nested popup of the
    // open list's item; returns its list, laid out.
    CTextView* openedList()
    {
        // Null when no popup is open or its "list" child is not a text view; callers assert on it
        // before use.
        CWindowRenderer* popup = find<CWindowSharedData>("ui.window-shared-data")->getPopupWindow();
        if (!popup)
            return nullptr;
        // The positions pickRow reads come from layout, so the popup must go through a render pass
        // before a row can be clicked.
        EXPECT_EQ(takeMessage(popup->renderPass()), "");
        return dynamic_cast<CTextView*>(popup->contentView()->findChild(CString("list")));
    }
    void pickRow(CTextView* shown, int32_t row)
    {
        // The window is found from the list itself, so the same method serves the first popup and
        // a nested one.
        auto* popup = dynamic_cast<CWindowRenderer*>(shown->findObject(CString("^window-renderer")));
        ASSERT_NE(popup, nullptr);
        const CTextParagraph& paragraph = shown->wrapper()->getParagraph(row);
        const int32_t x = int32_t(popup->actualX() + shown->lastTotalRect().x + 10);
        // Aims at the middle of the row. With the popup at 100, the list at 5 and a paragraph at
        // 40 that is 20 high, y is 100 + 5 + 40 + 10 = 155.
        const int32_t y = int32_t(popup->actualY() + shown->lastTotalRect().y + paragraph.y + paragraph.height / 2);
        ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kMouseMove, x, y));
        ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kLButtonDown, x, y));
        ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kLButtonUp, x, y));
        CMessageQueue::pump();
    }
    // The position of a text in the result is the row number that pickRow takes.
    std::vector<std::string> shownRows(CTextView* shown) const
    {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < shown->wrapper()->paragraphCount(); ++i)
            rows.push_back(narrowText(shown->wrapper()->getParagraph(i).text));
        return rows;
    }
};

TEST_F(CDynListPresetsTest, TheTreeListsTheBanksInTheBankOrderAndFollowsTheStoredBanks)
{
    CTestListUpdateCounter* updates = countUpdates(kPresetsList);
    storeBanks(bankListItem(
        {{"Mine", {namedPreset("168a:Soft"), namedPreset("Loud")}}, {"Other:Bank", {namedPreset("168a:Third")}}}));
    // The store tells the list on the writer's thread; it reads on its own.
    EXPECT_EQ(updates->count, 0);
    CMessageQueue::pump();
    EXPECT_EQ(updates->count, 1);

    // List 0 is the root, and its item i opens list i + 1. So 1 is the session bank, 2 the factory
    // bank, and user banks start at 3. "Other:Bank" keeps its colon, since bank names are not
    // split as preset names are.
    EXPECT_EQ(items(kPresetsList, 0), (std::vector<std::string>{"Session Bank", "Factory ROM", "Mine", "Other:Bank"}));
    EXPECT_EQ(items(kPresetsList, 1), announced(false));
    EXPECT_FALSE(items(kPresetsList, 2).empty());
    EXPECT_EQ(items(kPresetsList, 2), announced(true));
    EXPECT_EQ(items(kPresetsList, 3), (std::vector<std::string>{"Soft", "Loud"}));
    EXPECT_EQ(items(kPresetsList, 4), std::vector<std::string>{"Third"});
    // Two user banks use up the ids 3 and 4, so 5 names no list. It yields one message item,
    // disabled so that it cannot be picked.
    EXPECT_EQ(items(kPresetsList, 5), std::vector<std::string>{"Invalid list identifier 5"});
    EXPECT_EQ(disabled(kPresetsList, 5), std::vector<int32_t>{0});
    EXPECT_TRUE(disabled(kPresetsList, 3).empty());

    CDynListPresets* tree = list(kPresetsList);
    // Parent -1 leads to the root whatever the index. Item 3 of the root gives list 3 + 1 = 4, and
    // a preset inside a bank has no sub-list, hence -1.
    EXPECT_EQ(tree->getSubListId(-1, 7), 0);
    EXPECT_EQ(tree->getSubListId(0, 3), 4);
    EXPECT_EQ(tree->getSubListId(3, 0), -1);
    EXPECT_EQ(tree->getActiveIndex(1), registry("plugin.param-registry")->getCurrentProgram());
    EXPECT_EQ(tree->getActiveIndex(0), -1);

    // A program change on the audio side is announced again.
    const int32_t before = updates->count;
    registry("plugin.param-registry")->setCurrentProgram(2, nullptr);
    CMessageQueue::pump();
    // Compared with the earlier count rather than a fixed number, since the test requires at least
    // one announcement, not exactly one.
    EXPECT_GT(updates->count, before);
    EXPECT_EQ(tree->getActiveIndex(1), 2);
}

TEST_F(CDynListPresetsTest, APickInThePopupActivatesThePresetOnTheAudioSide)
{
    // A user preset of the live state, then the state moved away from it.
    CAudioPreset quiet;
    registry("plugin.param-registry")->captureLiveState(quiet, false, -1);
    quiet.setName(CString("168a:Quiet"));
    const double quietGain = gain();
    // The preset to pick is put second, so a pick that lost its index and fell back to 0 would
    // activate the wrong one.
    storeBanks(bankListItem({{"Mine", {namedPreset("168a:Other"), quiet}}}));
    CMessageQueue::pump();
    wheel("ui.main-window.buttons.readout", 1);
    CMessageQueue::pump();
    // The gain must have moved away first; otherwise the equality after the pick would hold
    // without any activation.
    ASSERT_NE(gain(), quietGain);

    mouse(Msg::kMouseMove, "ui.main-window.buttons.presets-quick");
    mouse(Msg::kLButtonDown, "ui.main-window.buttons.presets-quick");
    mouse(Msg::kLButtonUp, "ui.main-window.buttons.presets-quick");
    CMessageQueue::pump();
    CTextView* banks = openedList();
    ASSERT_NE(banks, nullptr);
    EXPECT_EQ(shownRows(banks), (std::vector<std::string>{"Session Bank", "Factory ROM", "Mine"}));
    // The bank opens its presets beside it; the pick goes to the button.
    pickRow(banks, 2);
    auto* nested = dynamic_cast<CWindowRenderer*>(root->findObject(banks->popupWindowName()));
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(takeMessage(nested->renderPass()), "");
    auto* presets = dynamic_cast<CTextView*>(nested->contentView()->findChild(CString("list")));
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(shownRows(presets), (std::vector<std::string>{"Other", "Quiet"}));
    clearRecord();
    pickRow(presets, 1);
    ASSERT_EQ(requestsNamed("activate-preset").size(), 1u);
    EXPECT_EQ(requestsNamed("activate-preset")[0].u32(4), 0xFFFFFFFFu) << "all channel groups";
    EXPECT_EQ(gain(), quietGain);

    // The registry's banks by their indexes.
    clearRecord();
    // Index 1 of the session list becomes program 1. A factory pick goes out under a request name
    // of its own, so the two banks are checked separately.
    ASSERT_EQ(activate(kPresetsList, 1, 1), "");
    EXPECT_EQ(registry("plugin.param-registry")->getCurrentProgram(), 1);
    ASSERT_EQ(activate(kPresetsList, 2, 0), "");
    ASSERT_EQ(requestsNamed("activate-factory-preset").size(), 1u);
    EXPECT_EQ(requestsNamed("activate-factory-preset")[0].u32(4), 0u);
    EXPECT_EQ(history().back(), "ROM preset activate");
}

TEST_F(CDynListPresetsTest, PicksOutsideTheListsAskForNothing)
{
    storeBanks(bankListItem({{"Mine", {namedPreset("168a:Soft")}}}));
    CMessageQueue::pump();
    // The counts are read from the live lists. With n presets the valid indexes are 0 to n - 1, so
    // n itself is the first one past the end.
    const int32_t sessionCount = int32_t(items(kPresetsList, 1).size());
    const int32_t factoryCount = int32_t(items(kPresetsList, 2).size());
    ASSERT_GT(sessionCount, 0);
    ASSERT_GT(factoryCount, 0);
    const std::pair<int32_t, int32_t> picks[] = {
        {0, 0},            // the root list names banks
        {1, sessionCount}, // past the announced session presets
        {2, factoryCount}, // past the announced factory presets
        {1, -1},           // no index
        {3, 1},            // past the user bank
        {4, 0},            // a user bank that does not exist
    };
    // Cleared once before the loop, so the check after it covers the requests of all the picks
    // together.
    clearRecord();
    for (const auto& [listId, index] : picks) {
        SCOPED_TRACE(std::to_string(listId) + " " + std::to_string(index));
        EXPECT_EQ(activate(kPresetsList, listId, index), "");
    }
    EXPECT_TRUE(requestNames().empty()) << ::testing::PrintToString(requestNames());

    // Without a registry only the user banks are listed, and nothing is
    // sent for them either.
    EXPECT_EQ(items("ui.lists.no-registry", 0), (std::vector<std::string>{"Session Bank", "Factory ROM", "Mine"}));
    EXPECT_TRUE(items("ui.lists.no-registry", 1).empty());
    EXPECT_TRUE(items("ui.lists.no-registry", 2).empty());
    EXPECT_EQ(items("ui.lists.no-registry", 3), std::vector<std::string>{"Soft"});
    EXPECT_EQ(activate("ui.lists.no-registry", 3, 0), "");
    EXPECT_TRUE(requestNames().empty());
}

TEST_F(CDynListPresetsTest, RoutingPresetsTheInstanceCannotTakeAreMarkedAndDisabled)
{
    // The embedded routing presets, in one flat list.
    const std::vector<std::string> shown = items(kRoutingList, 0);
    ASSERT_GE(shown.size(), 8u);
    EXPECT_EQ(shown[0], "Default Stereo");
    EXPECT_TRUE(items(kRoutingList, 1).empty());
    EXPECT_EQ(list(kRoutingList)->getSubListId(0, 0), -1);
    EXPECT_EQ(list(kRoutingList)->getActiveIndex(0), -1);
    struct Case
    {
        const char* path;
        std::vector<std::string> marked;
    };
    const Case cases[] = {
        {kRoutingList, {"Stereo Side-Chain", "Mono Side-Chain", "Force Mono"}},
        {"ui.lists.routing-no-ms", {"Mid-Side Stereo", "Stereo Side-Chain", "Mono Side-Chain", "Force Mono"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<std::string> texts = items(c.path, 0);
        std::vector<std::string> marked;
        // The mark is six characters long, so substr(6) turns "(n/a) Force Mono" into "Force
        // Mono".
        for (int32_t i : disabled(c.path, 0)) {
            ASSERT_EQ(texts[size_t(i)].rfind("(n/a) ", 0), 0u) << texts[size_t(i)];
            marked.push_back(texts[size_t(i)].substr(6));
        }
        EXPECT_EQ(marked, c.marked);
        // The loop above looks at disabled items alone. Counting the mark over all texts also
        // catches an item that is marked but still enabled.
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const std::string& t) { return t.rfind("(n/a) ", 0) == 0; }),
                  int64_t(c.marked.size()));
    }

    // A pick in the flat list applies that routing preset, whatever list id
    // comes with it.
    const auto at = std::find(shown.begin(), shown.end(), "Mono To Stereo");
    std::vector<double> routing = audioValues("io-params.in-routing", 0);
    ASSERT_GE(routing.size(), 2u);
    // The starting values must differ from the {1, 0} expected after the pick, or the test could
    // not tell that the preset was applied.
    ASSERT_EQ(std::vector<double>(routing.begin(), routing.begin() + 2), (std::vector<double>{1, 2}));
    ASSERT_NE(at, shown.end());
    mouse(Msg::kMouseMove, "ui.main-window.buttons.routing-quick");
    mouse(Msg::kLButtonDown, "ui.main-window.buttons.routing-quick");
    mouse(Msg::kLButtonUp, "ui.main-window.buttons.routing-quick");
    CMessageQueue::pump();
    CTextView* presets = openedList();
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(shownRows(presets), shown);
    // The popup shows the items in list order, as just checked, so the index in the fetched texts
    // is also the row.
    pickRow(presets, int32_t(at - shown.begin()));
    routing = audioValues("io-params.in-routing", 0);
    EXPECT_EQ(std::vector<double>(routing.begin(), routing.begin() + 2), (std::vector<double>{1, 0}));
    clearRecord();
    ASSERT_EQ(activate(kRoutingList, 7, 0), "");
    EXPECT_EQ(requestsNamed("activate-preset").size(), 1u);
}

TEST_F(CDynListPresetsTest, ADamagedStoredListChangesNothing)
{
    storeBanks(bankListItem({{"Mine", {namedPreset("168a:Soft"), namedPreset("168a:Loud")}}}));
    CMessageQueue::pump();
    CTestListUpdateCounter* updates = countUpdates(kPresetsList);
    // Differs from the stored list in both banks: "Mine" loses "Loud" and "New" is added. A
    // damaged item applied in part would therefore show up in the checks.
    const CMemoryBlock whole = bankListItem({{"Mine", {namedPreset("168a:Soft")}}, {"New", {}}});
    CMemoryBlock truncated;
    // Cutting three bytes off the end leaves the count and the first record whole, so the reading
    // fails late, after a bank has already been read.
    truncated.set(whole.data(), whole.size() - 3);
    CMemoryBlock huge;
    // Holds nothing but a huge bank count, with no record behind it.
    huge.set("\xFF\xFF\xFF\x7F", 4);
    for (const CMemoryBlock* damaged : {&truncated, &huge}) {
        SCOPED_TRACE(damaged->size());
        // A new capture for each item, so the trace lines checked below belong to this item and
        // not to the previous one.
        CTraceCapture trace;
        storeBanks(*damaged);
        CMessageQueue::pump();
        EXPECT_FALSE(trace.lines.empty());
        EXPECT_EQ(items(kPresetsList, 0), (std::vector<std::string>{"Session Bank", "Factory ROM", "Mine"}));
        EXPECT_EQ(items(kPresetsList, 3), (std::vector<std::string>{"Soft", "Loud"}));
        EXPECT_EQ(updates->count, 0);
    }
    storeBanks(whole);
    CMessageQueue::pump();
    EXPECT_EQ(items(kPresetsList, 0), (std::vector<std::string>{"Session Bank", "Factory ROM", "Mine", "New"}));
    // Exactly one, so the two damaged writes are not announced afterwards either.
    EXPECT_EQ(updates->count, 1);
}

TEST_F(CDynListPresetsTest, ClosingStopsFollowingBothRegistries)
{
    // The ids are read before closing, while the lists still exist. Zero would mean that no
    // listener was registered, and the search below would prove nothing.
    const uint32_t presets = list(kPresetsList)->registryListenerId();
    const uint32_t routing = list(kRoutingList)->registryListenerId();
    ASSERT_NE(presets, 0u);
    ASSERT_NE(routing, 0u);
    closeEditor();
    std::vector<uint32_t> ids;
    // Other objects may stop listening on closing too, so the test looks for its two ids among the
    // requests and does not fix their number or order.
    for (const CRequest& r : requestsNamed("unlisten-registry"))
        ids.push_back(r.u32(0));
    EXPECT_NE(std::find(ids.begin(), ids.end(), presets), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), routing), ids.end());
}

} // namespace
} // namespace zyn::test
