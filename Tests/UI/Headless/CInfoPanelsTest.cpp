// The labels and information panels on PanelsTree.xml: the URL opener and
// what it hands to the system, the last-check date and its stored item, the
// plug-in information list, and the group label's scrolling line.
#include "Core/CApplicationData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Platform/CLocalDate.h"
#include "Platform/Posix/CHeadlessUrls.h"
#include "UI/CViewArea.h"
#include "UI/CViewColorSlotRect.h"
#include "UI/Controls/CGroupLabel.h"
#include "UI/Controls/CLastCheckDate.h"
#include "UI/Controls/CPluginInfoList.h"

#include "Tests/Core/CWideTextSupport.h"
#include "Tests/Support/Platform/CTempAppDataFolders.h"
#include "Tests/UI/CTextTestSupport.h"

#include <cstring>

namespace zyn {
namespace {

std::string urlText(const std::u16string& url)
{
    std::string text;
    for (const char16_t c : url)
        text += c < 0x80 ? std::string(1, char(c)) : "\\u" + std::to_string(int(c));
    return text;
}

std::vector<std::string> takeUrls()
{
    std::vector<std::string> urls;
    for (const std::u16string& url : CHeadlessUrls::take())
        urls.push_back(urlText(url));
    return urls;
}

class CInfoPanelsTest : public CTextTreeFixture
{
protected:
    static void SetUpTestSuite() { s_folder = new CTempAppDataFolders("info-panels"); }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override
    {
        CTextTreeFixture::SetUp();
        // Posted events (the opener's "open-url", released timers) wait for
        // deliver, as they wait for the thread's pump.
        root->setThreadBinding(CThread::currentId(), &posts);
        CLocalDate::setOverride({1980, 1, 2});
        (void)CHeadlessUrls::take();
        storeDate(nullptr, 0);
    }
    void TearDown() override
    {
        CLocalDate::clearOverride();
        CHeadlessUrls::setFailing(false);
        CTextTreeFixture::TearDown();
    }

    std::string loadTree()
    {
        std::string message = load("PanelsTree.xml");
        if (message.empty())
            message = takeMessage(view("win")->area()->updateLayout());
        return message;
    }
    static std::string title(const CObject* object) { return narrowText(object->getAttrString("title")); }
    static std::string attr(const CObject* object, const char* name) { return narrowText(object->getAttrString(name)); }
    // Replaces the stored last-check item by these bytes.
    static void storeDate(const void* bytes, size_t size)
    {
        CMemoryBlock block;
        block.set(bytes, int32_t(size));
        EXPECT_EQ(takeMessage(CLocalData::instance().write(CString(CLastCheckDate::kItemName), block, nullptr,
                                                           CApplicationData::kTypeString)),
                  "");
    }
    // A stream string: its byte count, then the bytes.
    static std::string streamString(const std::string& text)
    {
        const uint32_t count = uint32_t(text.size());
        std::string bytes(4, '\0');
        std::memcpy(bytes.data(), &count, 4);
        return bytes + text;
    }
    static std::string storedDate()
    {
        CMemoryBlock block;
        CLocalData::instance().read(CString(CLastCheckDate::kItemName), block, CApplicationData::kTypeString, false);
        return std::string(reinterpret_cast<const char*>(block.data()), size_t(block.size()));
    }
    // A last-check date built at run time beside the fixture's, with the
    // given title, with or without its opener.
    std::string makeDate(CLastCheckDate*& made, const char* titleText, bool withOpener = true)
    {
        CAttrMap attrs;
        attrs.setText("title", titleText);
        return takeMessage(view("win")->createChild(made, withOpener ? "test:last-check" : "test:last-check-alone",
                                                    "made", true, &attrs, nullptr));
    }

    CQueuedEventBridge posts;
    static inline CTempAppDataFolders* s_folder = nullptr;
};

// --- URL opener ----------------------------------------------------------------------

TEST_F(CInfoPanelsTest, TheOpenerEscapesBlanksAndOpensOnlyWebAddresses)
{
    ASSERT_EQ(loadTree(), "");
    CObject* opener = view<CObject>("win.opener");
    const struct
    {
        std::u16string url;
        std::vector<std::string> opened;
    } cases[] = {
        {u"https://example.invalid/a b", {"https://example.invalid/a%20b"}},
        {u"https://example.invalid/q?x=a  b ", {"https://example.invalid/q?x=a%20%20b%20"}},
        {u"https://example.invalid/a%20b%41", {"https://example.invalid/a%20b%41"}},
        // The full width reaches the system: no character is cut to 8 bits.
        {u"https://example.invalid/\u0416 \u00e9", {"https://example.invalid/\\u1046%20\\u233"}},
        // Nothing but web addresses: never a file, a program or a script.
        {u"", {}},
        {u" https://example.invalid/", {}},
        {u"file:///c:/windows/system32/calc.exe", {}},
        {u"C:\\Windows\\notepad.exe", {}},
        {u"calc.exe", {}},
        {u"javascript:alert(1)", {}},
        {u"mailto:someone@example.invalid", {}},
        {u"https://example.invalid/\" --flag", {}},
        // Each address's low bytes alone would make a plain "http://" one.
        {u"\u0168ttp://example.invalid/", {}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(takeMessage(opener->setAttrVerbatim("url", wideText(c.url), true)), "");
        // Refused or not, the command succeeds: whatever ran it goes on.
        EXPECT_EQ(takeMessage(opener->runEvent("open-url")), "") << urlText(c.url);
        EXPECT_EQ(takeUrls(), c.opened) << urlText(c.url);
    }

    // A system that cannot open it: nothing opens, and the command still
    // succeeds.
    CHeadlessUrls::setFailing(true);
    ASSERT_EQ(set(opener, "url", "https://example.invalid/"), "");
    EXPECT_EQ(takeMessage(opener->runEvent("open-url")), "");
    CHeadlessUrls::setFailing(false);
    EXPECT_TRUE(takeUrls().empty());
}

// --- plug-in information list ----------------------------------------------------------

TEST_F(CInfoPanelsTest, TheInformationListStepsWithWrapAroundAndItsViewsFollow)
{
    ASSERT_EQ(loadTree(), "");
    CPluginInfoList* list = view<CPluginInfoList>("win.info");
    CTextView* cardTitle = view<CTextView>("win.info.card-title");
    auto shown = [&] {
        return attr(list, "current-title") + "|" + attr(list, "current-text") + "|" + attr(list, "current-url") + "|" +
               paragraphsOf(*cardTitle->wrapper());
    };
    EXPECT_EQ(list->entryCount(), 3);
    EXPECT_EQ(shown(), "LowCut|Removes rumble.|https://example.invalid/lowcut|LowCut");
    const struct
    {
        const char* command;
        int32_t index;
        const char* title;
    } steps[] = {{"sel-next", 1, "Tilt"},    {"sel-next", 2, "MidSide"}, {"sel-next", 0, "LowCut"},
                 {"sel-prev", 2, "MidSide"}, {"sel-prev", 1, "Tilt"},    {"sel-prev", 0, "LowCut"}};
    for (const auto& s : steps) {
        ASSERT_EQ(takeMessage(list->runEvent(s.command)), "") << s.command;
        EXPECT_EQ(list->currentIndex(), s.index) << s.command;
        EXPECT_EQ(attr(list, "current-title"), s.title);
        EXPECT_EQ(paragraphsOf(*cardTitle->wrapper()), s.title) << "the card follows the list";
    }
    // An entry without an address has an empty one.
    ASSERT_EQ(takeMessage(list->runEvent("sel-prev")), "");
    EXPECT_EQ(shown(), "MidSide|Centre and sides apart.||MidSide");

    // The opener in the list reads the address of the entry shown when it
    // is asked.
    ASSERT_EQ(takeMessage(list->runEvent("sel-prev")), "");
    ASSERT_EQ(takeMessage(view<CObject>("win.info.url-opener")->runEvent("open-url")), "");
    EXPECT_EQ(takeUrls(), std::vector<std::string>{"https://example.invalid/tilt"});

    // A step of any size lands on an entry.
    ASSERT_EQ(takeMessage(list->step(-7)), "");
    EXPECT_EQ(list->currentIndex(), 0);
    ASSERT_EQ(takeMessage(list->step(1000000001)), "");
    EXPECT_EQ(list->currentIndex(), 2);
}

TEST_F(CInfoPanelsTest, AnInformationListNeedsEntries)
{
    ASSERT_EQ(loadTree(), "");
    CView* win = view("win");
    // One entry: both steps keep showing it.
    CPluginInfoList* single = nullptr;
    ASSERT_EQ(takeMessage(win->createChild(single, "test:infolist-single", "single", true, nullptr, nullptr)), "");
    for (const char* command : {"sel-next", "sel-prev"}) {
        ASSERT_EQ(takeMessage(single->runEvent(command)), "");
        EXPECT_EQ(single->currentIndex(), 0);
        EXPECT_EQ(attr(single, "current-title"), "Flat");
    }
    CPluginInfoList* failed = nullptr;
    EXPECT_NE(takeMessage(win->createChild(failed, "test:infolist-empty", "empty", true, nullptr, nullptr))
                  .find("No plugins on the plugin info list."),
              std::string::npos);
    const std::string missing =
        takeMessage(win->createChild(failed, "test:infolist-missing", "missing", true, nullptr, nullptr));
    EXPECT_NE(missing.find("Unable to find object '.plugins'"), std::string::npos) << missing;
}

// --- last-check date -----------------------------------------------------------------------

TEST_F(CInfoPanelsTest, ACheckOpensThePageAndRecordsTodaysDate)
{
    ASSERT_EQ(loadTree(), "");
    CLastCheckDate* date = view<CLastCheckDate>("win.checked");
    // Never checked: nothing shown.
    EXPECT_EQ(paragraphsOf(*date->wrapper()), "");
    EXPECT_EQ(attr(date, "title"), "");

    ASSERT_EQ(takeMessage(date->runEvent("check")), "");
    EXPECT_EQ(attr(date, "title"), "(last checked on Jan 2, 1980)");
    EXPECT_EQ(storedDate(), streamString("Jan 2, 1980"));
    // The page opens once the posted command arrives.
    EXPECT_TRUE(takeUrls().empty());
    posts.deliver(root);
    EXPECT_EQ(takeUrls(), std::vector<std::string>{"https://example.invalid/brisal-bsq/check?product=Brisal%20BSQ"});

    // The day is written in full, without a leading zero.
    const struct
    {
        CLocalDate::Date date;
        const char* text;
    } days[] = {{{2012, 12, 25}, "Dec 25, 2012"}, {{2001, 3, 3}, "Mar 3, 2001"}, {{2030, 10, 31}, "Oct 31, 2030"}};
    for (const auto& d : days) {
        CLocalDate::setOverride(d.date);
        ASSERT_EQ(takeMessage(date->runEvent("check")), "");
        EXPECT_EQ(narrowText(date->dateText()), d.text);
        EXPECT_EQ(storedDate(), streamString(d.text));
    }
    posts.deliver(root);
    EXPECT_EQ(takeUrls().size(), 3u);

    // A later build shows the stored date at once.
    CLastCheckDate* later = nullptr;
    ASSERT_EQ(makeDate(later, "%date% and %date% (%DATE%)"), "");
    EXPECT_EQ(attr(later, "title"), "Oct 31, 2030 and Oct 31, 2030 (%DATE%)");

    // Without its opener the date is still recorded.
    CLastCheckDate* alone = nullptr;
    ASSERT_EQ(makeDate(alone, "checked", false), "");
    EXPECT_EQ(attr(alone, "title"), "checked") << "a template without the placeholder is shown as it is";
    CLocalDate::setOverride({1999, 7, 4});
    ASSERT_EQ(takeMessage(alone->runEvent("check")), "");
    EXPECT_EQ(storedDate(), streamString("Jul 4, 1999"));
    posts.deliver(root);
    EXPECT_TRUE(takeUrls().empty());
}

TEST_F(CInfoPanelsTest, AStoredDateIsTakenOnlyInItsOwnForm)
{
    ASSERT_EQ(loadTree(), "");
    const std::string count200 = std::string("\xc8\0\0\0", 4) + "Jan 2, 1980";
    const struct
    {
        std::string stored;
        const char* shown;
    } cases[] = {
        {streamString("Mar 3, 2001"), "(Mar 3, 2001)"},
        {streamString("Dec 25, 2012"), "(Dec 25, 2012)"},
        {"", ""},
        {std::string("\x0b\0\0", 3), ""},
        {count200, ""},                                   // count beyond the data
        {streamString("Jan 2, 1980") + "x", ""},          // bytes after the string
        {std::string("\xff\xff\xff\xff", 4) + "Jan", ""}, // a count no item holds
        {streamString("007"), ""},                        // texts that are no date stay unread
        {streamString("#FF"), ""},
        {streamString("{*/ui app-name}"), ""},
        {streamString("Jan 02, 1980"), ""},
        {streamString("Foo 2, 1980"), ""},
        {streamString("Jan 2, 1980 and more"), ""},
        {streamString("Jan 2 1980"), ""},
        {streamString(std::string(60, 'J')), ""},
        {streamString(std::string(5000, 'J')), ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        storeDate(c.stored.data(), c.stored.size());
        CLastCheckDate* date = nullptr;
        ASSERT_EQ(makeDate(date, "(%date%)"), "") << n;
        EXPECT_EQ(attr(date, "title"), c.shown) << n;
        CObject::destroyTree(date);
        ++n;
    }
}

// --- group label ---------------------------------------------------------------------------

TEST_F(CInfoPanelsTest, TheGroupLabelJoinsItsListsTexts)
{
    ASSERT_EQ(loadTree(), "");
    CGroupLabel* label = view<CGroupLabel>("win.group");
    CValueList* list = view<CValueList>("win.group.audio-routing-labels");
    EXPECT_EQ(attr(label, "title"), "No active channels");
    const struct
    {
        std::vector<std::string> texts;
        const char* title;
    } cases[] = {
        {{"In 1", "In 2"}, "In 1, In 2"},
        {{""}, "No active channels"},
        {{"", ""}, ", "},
        {{"(L+R)[SUP]A[/SUP]"}, "(L+R)[SUP]A[/SUP]"},
        // The user's channel names are shown as they are.
        {{"{x}", "007"}, "{x}, 007"},
        {{}, "No active channels"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(setListValues(list, c.texts), "");
        EXPECT_EQ(attr(label, "title"), c.title);
    }
    // A label whose list cannot be found says so instead of listing nothing.
    CGroupLabel* orphan = nullptr;
    ASSERT_EQ(takeMessage(
                  view("win")->createChild(orphan, "test:group-label-orphan", "orphan", true, nullptr, nullptr)),
              "");
    EXPECT_EQ(attr(orphan, "title"), "No active channels");
    // Both arrows are required.
    CGroupLabel* armless = nullptr;
    const std::string message =
        takeMessage(view("win")->createChild(armless, "test:group-label-armless", "armless", true, nullptr, nullptr));
    EXPECT_NE(message.find("Unable to find object '.auto-scroll-arrow-right'"), std::string::npos) << message;
}

TEST_F(CInfoPanelsTest, AWideLineFollowsThePointerAndGlidesBack)
{
    ASSERT_EQ(loadTree(), "");
    CGroupLabel* label = view<CGroupLabel>("win.group");
    CView* left = view("win.group.auto-scroll-arrow-left");
    CView* right = view("win.group.auto-scroll-arrow-right");
    auto layout = [&] { return takeMessage(view("win")->area()->updateLayout()); };
    auto textRect = [&] { return rectText(label->colorSlot(label->textSlot())->requested()); };
    auto arrows = [&] {
        return std::string(left->isStateSet("show") ? "L" : "-") + (right->isStateSet("show") ? "R" : "-");
    };
    // Wider than the label's 100 pixels.
    ASSERT_EQ(setListValues(view<CValueList>("win.group.audio-routing-labels"),
                            {"Left front", "Right front", "Centre", "Left surround", "Right surround"}),
              "");
    ASSERT_EQ(layout(), "");
    double contentWidth = 0.0, contentHeight = 0.0;
    label->wrapper()->getContentSize(contentWidth, contentHeight);
    ASSERT_GT(contentWidth, 150.0);
    EXPECT_DOUBLE_EQ(label->scrollRange(), contentWidth - 100.0);
    // At rest: the start shown, the right arrow up, the text clear of it.
    EXPECT_EQ(label->textOffsetX(), 0.0);
    EXPECT_EQ(arrows(), "-R");
    EXPECT_EQ(textRect(), "10 10 88 17") << "window coordinates";
    EXPECT_EQ(label->scrollTimer(), nullptr);

    // The pointer enters and rests at the right edge.
    ASSERT_EQ(takeMessage(label->onMouseEnter()), "");
    ASSERT_NE(label->scrollTimer(), nullptr);
    CAttrMap move;
    move.findOrInsertCStr("x")->value.setDouble(100.0);
    move.findOrInsertCStr("y")->value.setDouble(5.0);
    ASSERT_EQ(takeMessage(label->onMouseMove(move)), "");
    EXPECT_EQ(label->scrollTarget(), 1.0);
    int ticks = 0;
    bool sawBoth = false;
    while (label->textOffsetX() > -label->scrollRange() && ticks < 200) {
        ASSERT_EQ(takeMessage(label->runEvent("auto-scroll-timer")), "");
        sawBoth = sawBoth || arrows() == "LR";
        ++ticks;
    }
    EXPECT_TRUE(sawBoth) << "both arrows show while the text is between its ends";
    EXPECT_LT(ticks, 30);
    EXPECT_DOUBLE_EQ(label->textOffsetX(), -label->scrollRange()) << "the end of the text at the right edge";
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(takeMessage(label->runEvent("auto-scroll-timer")), "");
    EXPECT_EQ(arrows(), "L-");
    EXPECT_EQ(textRect(), "21 10 89 17");

    // The pointer leaves: the text glides back and the timer goes once it
    // is home.
    ASSERT_EQ(takeMessage(label->onMouseExit()), "");
    EXPECT_TRUE(label->isLeaving());
    ticks = 0;
    while (label->scrollTimer() && ticks < 500) {
        ASSERT_EQ(takeMessage(label->runEvent("auto-scroll-timer")), "");
        ++ticks;
    }
    EXPECT_GT(ticks, 40);
    EXPECT_LT(ticks, 80);
    EXPECT_LT(label->scrollPosition(), 0.001);
    EXPECT_EQ(label->textOffsetX(), 0.0);
    EXPECT_EQ(arrows(), "-R");
    EXPECT_NE(label->findChild(CString("auto-scroll-timer")), nullptr) << "released through a posted event";
    posts.deliver(root);
    EXPECT_EQ(label->findChild(CString("auto-scroll-timer")), nullptr);

    // The pointer comes back while the text glides home: the glide keeps
    // its timer and its leaving mark, a move still steers the text, and the
    // timer goes at the first tick that finds the text home, pointer or not.
    ASSERT_EQ(takeMessage(label->onMouseEnter()), "");
    ASSERT_EQ(takeMessage(label->onMouseMove(move)), "");
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(takeMessage(label->runEvent("auto-scroll-timer")), "");
    ASSERT_EQ(takeMessage(label->onMouseExit()), "");
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(takeMessage(label->runEvent("auto-scroll-timer")), "");
    ASSERT_LT(label->textOffsetX(), 0.0);
    CObject* const returningTimer = label->scrollTimer();
    ASSERT_NE(returningTimer, nullptr);
    const double returningPosition = label->scrollPosition();
    ASSERT_EQ(takeMessage(label->onMouseEnter()), "");
    EXPECT_TRUE(label->isLeaving()) << "re-entering does not stop the return";
    EXPECT_EQ(label->scrollTimer(), returningTimer) << "no second timer";
    EXPECT_EQ(label->scrollPosition(), returningPosition) << "no step on re-entry";
    ASSERT_EQ(takeMessage(label->onMouseMove(move)), "");
    ASSERT_EQ(takeMessage(label->runEvent("auto-scroll-timer")), "");
    EXPECT_GT(label->scrollPosition(), returningPosition) << "the text follows the pointer again";
    CAttrMap atLeft;
    atLeft.findOrInsertCStr("x")->value.setDouble(0.0);
    atLeft.findOrInsertCStr("y")->value.setDouble(5.0);
    ASSERT_EQ(takeMessage(label->onMouseMove(atLeft)), "");
    ticks = 0;
    while (label->scrollTimer() && ticks < 500) {
        ASSERT_EQ(takeMessage(label->runEvent("auto-scroll-timer")), "");
        ++ticks;
    }
    EXPECT_EQ(label->scrollTimer(), nullptr) << "released with the pointer still over the label";
    EXPECT_FALSE(label->isLeaving());
    EXPECT_LT(label->scrollPosition(), 0.001);
    posts.deliver(root);
    EXPECT_EQ(label->findChild(CString("auto-scroll-timer")), nullptr);
    // Without a timer a move only sets the target; the next entry makes a
    // new timer and the text follows the pointer again.
    ASSERT_EQ(takeMessage(label->onMouseMove(move)), "");
    EXPECT_EQ(label->scrollTarget(), 1.0);
    EXPECT_EQ(label->textOffsetX(), 0.0);
    ASSERT_EQ(takeMessage(label->onMouseEnter()), "");
    ASSERT_NE(label->scrollTimer(), nullptr);
    EXPECT_FALSE(label->isLeaving());
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(takeMessage(label->runEvent("auto-scroll-timer")), "");
    EXPECT_DOUBLE_EQ(label->textOffsetX(), -label->scrollRange()) << "the end of the text follows the pointer";
    ASSERT_EQ(takeMessage(label->onMouseExit()), "");
    for (int i = 0; i < 500 && label->scrollTimer(); ++i)
        ASSERT_EQ(takeMessage(label->runEvent("auto-scroll-timer")), "");
    EXPECT_EQ(label->scrollTimer(), nullptr);
    posts.deliver(root);

    // A narrower text while scrolled: back at the start at once, no arrows.
    ASSERT_EQ(takeMessage(label->onMouseEnter()), "");
    ASSERT_EQ(takeMessage(label->onMouseMove(move)), "");
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(takeMessage(label->runEvent("auto-scroll-timer")), "");
    ASSERT_EQ(arrows(), "L-");
    ASSERT_EQ(setListValues(view<CValueList>("win.group.audio-routing-labels"), {"In 1"}), "");
    ASSERT_EQ(layout(), "");
    EXPECT_EQ(label->scrollRange(), 0.0);
    EXPECT_EQ(label->scrollPosition(), 0.0);
    EXPECT_EQ(label->textOffsetX(), 0.0);
    EXPECT_EQ(arrows(), "--");
    // Moving over a text that fits changes nothing visible.
    ASSERT_EQ(takeMessage(label->onMouseMove(move)), "");
    ASSERT_EQ(takeMessage(label->runEvent("auto-scroll-timer")), "");
    EXPECT_EQ(label->textOffsetX(), 0.0);
    EXPECT_EQ(arrows(), "--");
}

} // namespace
} // namespace zyn
