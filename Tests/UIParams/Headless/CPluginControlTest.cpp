// The plug-in control and the A/B button against the real audio side: the
// requests when the editor opens (with and without a stored default
// preset), on A/B, copy and reset, and when it closes; the A/B sequence and
// what the button shows.

#include "Audio/CAudioPreset.h"
#include "Core/CMemoryWriteBuffer.h"

#include "Tests/UIParams/Headless/CUIControlsFixture.h"

namespace zyn::test {
namespace {

using Msg = CWindowMessageId;

// Takes an explicit size because the test data can hold zero bytes, at which a plain C string
// would end: the six bytes passed further down have three of them.
CMemoryBlock bytesOf(const char* data, int32_t size)
{
    CMemoryBlock block;
    block.set(data, size);
    return block;
}

// A preset record named name, with one item.
CMemoryBlock presetRecord(const char* name)
{
    // The record is written by the preset class itself, so these tests follow its format and do
    // not keep a byte image of their own.
    CAudioPreset preset;
    preset.setName(CString(name));
    preset.items().findOrInsert(CString("modOutGain.gain"))->value.set("\x01\x02\x03\x04", 4);
    CMemoryWriteBuffer out;
    CError::logAndDelete(preset.write(out));
    CMemoryBlock block;
    out.getData(block, true);
    return block;
}

// Reads the plug-in control's traffic out of the requests the fixture records. Requests sent for a
// registry listener start with its u32 id, which is how the tests tie them to the control.
class CPluginControlTest : public CUIControlsFixture
{
protected:
    CPluginControl* control() const { return find<CPluginControl>("ui.plugin-control"); }
    // The registry listener id of each request of that name, in order.
    std::vector<uint32_t> idsOf(const std::string& name, size_t at = 0) const
    {
        // u32() copies four bytes without a range check, so each request of that name must hold at
        // least at + 4 payload bytes.
        std::vector<uint32_t> ids;
        for (const CRequest& r : requestsNamed(name))
            ids.push_back(r.u32(at));
        return ids;
    }
    // The name of the preset each "set-default-preset" carried.
    std::vector<std::string> sentDefaults() const
    {
        std::vector<std::string> names;
        // Offset 4 skips the listener id. For "168a:Mine" the length 9 is in bytes 4 to 7 and the
        // text in bytes 8 to 16.
        for (const CRequest& r : requestsNamed("set-default-preset"))
            names.push_back(r.text(4));
        return names;
    }
    // The registry requests, in order.
    std::vector<std::string> registryRequests() const
    {
        std::vector<std::string> names;
        // Matches parts of names, so "listen-registry" and "update-shadow-preset" stay while
        // "change-param" and the undo requests drop out. The expected lists below depend on this.
        for (const std::string& name : requestNames())
            if (name.find("registry") != std::string::npos || name.find("preset") != std::string::npos)
                names.push_back(name);
        return names;
    }
};

TEST_F(CPluginControlTest, OpeningFollowsTheMasterRegistryAndSendsAStoredDefaultPresetOfItsOwn)
{
    struct Case
    {
        const char* what;
        CMemoryBlock stored;
        std::vector<std::string> sent;
    };
    // The part of the name before the colon decides: it has to equal the control's registry id,
    // "168a". The other rows must open normally and send no preset.
    const Case cases[] = {
        {"none stored", CMemoryBlock(), {}},
        {"the master registry's", presetRecord("168a:Mine"), {"168a:Mine"}},
        {"another registry's", presetRecord("ZYIO:Routing"), {}},
        {"no registry id", presetRecord("Mine"), {}},
        {"not a preset record", bytesOf("\xFF\xFF\xFF\x7F", 4), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored before the editor is reopened, so that the new editor finds it while opening; the
        // editor from SetUp opened without it.
        storeDefaultPreset(c.stored);
        reopenEditor();
        ASSERT_NE(control(), nullptr);
        EXPECT_TRUE(control()->isFollowingRegistry());
        EXPECT_EQ(narrowText(control()->registryId()), "168a");
        // Compared as a whole list, which also fixes the order: the listener is registered before
        // the preset that carries its id is sent.
        const std::vector<std::string> expected =
            c.sent.empty() ? std::vector<std::string>{"listen-registry"}
                           : std::vector<std::string>{"listen-registry", "set-default-preset"};
        EXPECT_EQ(registryRequests(), expected);
        EXPECT_EQ(sentDefaults(), c.sent);
        const std::vector<CRequest> listens = requestsNamed("listen-registry");
        ASSERT_EQ(listens.size(), 1u);
        EXPECT_EQ(listens[0].text(0), "plugin.param-registry");
        if (!c.sent.empty()) {
            EXPECT_EQ(idsOf("set-default-preset"), std::vector<uint32_t>{control()->registryListenerId()});
        }
    }
}

// The three writes build on each other: "168a:First" has to be accepted first, since both later
// steps expect it to be sent again. Clearing the record in between ties each request to one write.
TEST_F(CPluginControlTest, AStoredDefaultPresetReachesTheOpenEditorOnceAndABadOneKeepsTheOneBefore)
{
    storeDefaultPreset(presetRecord("168a:First"));
    CMessageQueue::pump();
    EXPECT_EQ(sentDefaults(), std::vector<std::string>{"168a:First"});
    clearRecord();
    // Not a record: the one read before goes again.
    storeDefaultPreset(bytesOf("\x05\x00\x00\x00zz", 6));
    CMessageQueue::pump();
    EXPECT_EQ(sentDefaults(), std::vector<std::string>{"168a:First"});
    clearRecord();
    // Another registry's: refused, the one before stays.
    storeDefaultPreset(presetRecord("ZYUS:Style"));
    CMessageQueue::pump();
    EXPECT_EQ(sentDefaults(), std::vector<std::string>{"168a:First"});
    // Checks what the control holds as well as what it sent, so a refused preset cannot have
    // replaced it unnoticed.
    EXPECT_EQ(narrowText(control()->defaultPreset()->name()), "168a:First");
}

TEST_F(CPluginControlTest, CopyResetAndABSendTheirRequestsAndClosingStopsFollowing)
{
    // Read while the editor is open; the check after closeEditor() compares the
    // "unlisten-registry" id with it.
    const uint32_t id = control()->registryListenerId();
    click("ui.main-window.bottom.copy");
    click("ui.main-window.bottom.reset");
    // Runs the control's event directly, not through the A/B button, so the requests are tested
    // apart from the button's own parameter and display.
    ASSERT_EQ(takeMessage(control()->runEvent(CString("on-ab"))), "");
    ASSERT_EQ(takeMessage(control()->runEvent(CString("on-ab"))), "");
    EXPECT_EQ(registryRequests(), (std::vector<std::string>{"update-shadow-preset", "activate-default-preset",
                                                            "exchange-shadow-preset", "exchange-shadow-preset"}));
    // An absent request would pass this loop unchecked; the list comparison above has already
    // proved that each name was sent.
    for (const char* name : {"update-shadow-preset", "activate-default-preset", "exchange-shadow-preset"})
        for (uint32_t sent : idsOf(name))
            EXPECT_EQ(sent, id) << name;
    CMessageQueue::pump();
    ASSERT_FALSE(history().empty());
    // The reset is still the newest title although two exchanges followed it, so those add no undo
    // step after it.
    EXPECT_EQ(history().back(), "Master reset");

    clearRecord();
    closeEditor();
    EXPECT_EQ(idsOf("unlisten-registry"), std::vector<uint32_t>{id});
    // A later write reaches no closed editor.
    clearRecord();
    storeDefaultPreset(presetRecord("168a:Later"));
    CMessageQueue::pump();
    EXPECT_EQ(requestNames(), std::vector<std::string>{});
}

// Checks that three things agree: the exchange request, the "ab-state" parameter (0 for A, 1 for
// B) and what the buttons and labels show.
class CButtonABTest : public CPluginControlTest
{
protected:
    static constexpr const char* kAB = "ui.main-window.bottom.ab";
    CButtonAB* ab() const { return find<CButtonAB>(kAB); }
    // "b-state" on the A/B and the copy button, and the two titles.
    std::string shown() const
    {
        const CButton* copy = button("ui.main-window.bottom.copy");
        // "BB" followed by the titles means that both the A/B and the copy button are in
        // "b-state". The bold marks in a title show which side is live.
        return std::string(ab()->isStateSet(CString("b-state")) ? "B" : "A") +
               (copy->isStateSet(CString("b-state")) ? "B" : "A") + " " +
               narrowText(find<CView>("ui.main-window.bottom.ab.labels.a")->getAttrString("title")) + " " +
               narrowText(find<CView>("ui.main-window.bottom.ab.labels.b")->getAttrString("title"));
    }
    // Read from the audio side's storage, so it proves that the write arrived there and not just
    // that the editor shows it.
    double abState() const { return audioValues("ab-state", 0)[0]; }
};

TEST_F(CButtonABTest, EachClickExchangesTheStatesWritesTheSideAndShowsIt)
{
    EXPECT_EQ(shown(), "AA [B]A[/B] B");
    click(kAB);
    EXPECT_EQ(requestsNamed("exchange-shadow-preset").size(), 1u);
    EXPECT_EQ(abState(), 1.0);
    EXPECT_EQ(shown(), "BB A [B]B[/B]");
    // The copy button's title gives the direction, from the live side to the other one.
    EXPECT_EQ(narrowText(button("ui.main-window.bottom.copy")->getAttrString("title")), "B>A");
    click(kAB);
    EXPECT_EQ(requestsNamed("exchange-shadow-preset").size(), 2u);
    EXPECT_EQ(abState(), 0.0);
    EXPECT_EQ(shown(), "AA [B]A[/B] B");
}

TEST_F(CButtonABTest, TheSideChangesOnlyWhenTheAudioSideTookTheExchange)
{
    // The audio side no longer knows the registry listener: the request is
    // refused, and the button must not show a side that is not live.
    client->removeRegistryListener(control()->registryListenerId());
    clearRecord();
    click(kAB);
    // The connector records a request before passing it on, so a refused exchange is still counted
    // here.
    EXPECT_EQ(requestsNamed("exchange-shadow-preset").size(), 1u);
    EXPECT_EQ(abState(), 0.0);
    EXPECT_TRUE(ab()->isStateA());
    EXPECT_EQ(shown(), "AA [B]A[/B] B");
}

TEST_F(CButtonABTest, AChangeOfTheParameterShowsTheSideWithoutAnExchange)
{
    struct Change
    {
        double value;
        const char* shown;
    };
    // The side turns at 0.5: 0.49 shows A and 0.5 shows B. Starting from A, the values alternate
    // sides, so every row needs a visible change and a stale display would fail.
    for (const Change& change : {Change{1.0, "BB A [B]B[/B]"}, Change{0.49, "AA [B]A[/B] B"},
                                 Change{0.5, "BB A [B]B[/B]"}, Change{0.0, "AA [B]A[/B] B"}}) {
        SCOPED_TRACE(change.value);
        CParamValue v;
        v.v[0] = change.value;
        clearRecord();
        bridge("ui.ab-state-bridge")->setPlainValue(0, 0, v);
        CMessageQueue::pump();
        EXPECT_EQ(shown(), change.shown);
        // The single "change-param" is the bridge's own write. An exchange here would swap the
        // presets just because the parameter moved.
        EXPECT_EQ(requestNames(), std::vector<std::string>{"change-param"});
    }
}

TEST_F(CButtonABTest, TheLabelsMoveWhileTheButtonIsPushed)
{
    CView* labels = find<CView>("ui.main-window.bottom.ab.labels");
    EXPECT_EQ(narrowText(labels->getAttrString("inner-border")), "BR1");
    // The pointer moves onto the button before the press, and the border is read between press and
    // release because it changes only for that time.
    mouse(Msg::kMouseMove, kAB);
    mouse(Msg::kLButtonDown, kAB);
    EXPECT_EQ(narrowText(labels->getAttrString("inner-border")), "LT1");
    mouse(Msg::kLButtonUp, kAB);
    EXPECT_EQ(narrowText(labels->getAttrString("inner-border")), "BR1");
}

} // namespace
} // namespace zyn::test
