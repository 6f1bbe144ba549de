// The preset manager's window body and its lists against the real audio
// side: what the definitions give it, the bank order, the preset list
// following the bank, the user banks as stored (also damaged ones), the
// routing window on the shipped routing presets, the button states, and two
// managers following one stored change.

#include "Tests/UIPresets/CPresetsTestSupport.h"

namespace zyn::test {
namespace {

using Names = std::vector<std::string>;

const Names kFactoryNames = {"Default", "Brighter and Bassy", "Presence", "Side Bass Removal", "Mids Boost",
                             "Lo-Fi",   "Ultra Bass Boost"};

class CPresetManagerListsTest : public CPresetsFixture
{
protected:
    // The names of the enabled buttons, bank ones first.
    std::vector<std::string> enabledButtons(const char* name = "presets") const
    {
        std::vector<std::string> enabled;
        const char* const bankButtons[] = {"add", "delete", "load", "save"};
        const char* const presetButtons[] = {"add", "delete", "replace", "load", "save", "activate", "set-default"};
        for (const char* b : bankButtons)
            if (CView* v = find<CView>((std::string("ui.") + name + ".c.banks.buttons." + b).c_str()))
                if (!v->isDisabled())
                    enabled.push_back(std::string("bank ") + b);
        for (const char* b : presetButtons)
            if (CView* v = find<CView>((std::string("ui.") + name + ".c.presets.buttons." + b).c_str()))
                if (!v->isDisabled())
                    enabled.push_back(std::string("preset ") + b);
        return enabled;
    }
    // Two user banks: "Mine" with two presets of the master registry, and
    // an empty one.
    static CMemoryBlock twoBanks()
    {
        CAudioPresetBank mine;
        mine.setName(CString("Mine"));
        mine.addPreset()->assign(makePreset("168a:One"));
        mine.addPreset()->assign(makePreset("168a:Two"));
        CAudioPresetBank empty;
        empty.setName(CString("Empty"));
        return bankListBytes({&mine, &empty});
    }
};

TEST_F(CPresetManagerListsTest, FollowsTheMasterRegistryAndListsTheRegistryBanksFirst)
{
    CPresetManager* m = manager();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isFollowingRegistry());
    EXPECT_EQ(narrowText(m->registryId()), "168a");
    EXPECT_EQ(banks(), (Names{"Session Bank", "Factory ROM"}));
    // The empty selection is clamped to the session bank, whose programs
    // show by their names after the registry id.
    EXPECT_EQ(selectedBank(), 0);
    ASSERT_GT(m->sessionPresetNames().count(), 0);
    Names session;
    for (const CString* name : m->sessionPresetNames())
        session.push_back(narrowText(CPresetUserBanks::shownName(*name)));
    EXPECT_EQ(presets(), session);
    EXPECT_EQ(m->presetList()->wrapper()->activeParagraph(), m->currentProgram());

    pickBank(1);
    EXPECT_EQ(presets(), kFactoryNames);
    EXPECT_EQ(m->presetList()->wrapper()->activeParagraph(), -1);
}

TEST_F(CPresetManagerListsTest, UserBanksComeFromTheStoredItemAndThePresetListFollowsTheBank)
{
    test::CStoreItems::write(CLocalData::instance(), "shared-banks", twoBanks());
    reopen();
    EXPECT_EQ(banks(), (Names{"Session Bank", "Factory ROM", "Mine", "Empty"}));
    pickPreset(1);
    pickBank(2);
    EXPECT_EQ(presets(), (Names{"One", "Two"}));
    // The selected index carries over from the bank shown before.
    EXPECT_EQ(selectedPreset(), 1);
    pickBank(3);
    EXPECT_EQ(presets(), Names{});
    EXPECT_TRUE(manager()->presetList()->isNoItemsTitleShown());

    // An item with no banks empties them.
    test::CStoreItems::write(CLocalData::instance(), "shared-banks", bankListBytes({}));
    CMessageQueue::pump();
    EXPECT_EQ(banks(), (Names{"Session Bank", "Factory ROM"}));
    EXPECT_EQ(selectedBank(), 1);
}

TEST_F(CPresetManagerListsTest, ADamagedItemReplacesNoBanks)
{
    test::CStoreItems::write(CLocalData::instance(), "shared-banks", twoBanks());
    reopen();
    CMemoryBlock good = twoBanks();
    struct Case
    {
        const char* what;
        CMemoryBlock bytes;
    };
    auto cut = [&](int32_t size) {
        CMemoryBlock block;
        block.set(good.data(), size);
        return block;
    };
    auto count = [](uint32_t n) {
        CMemoryBlock block;
        block.set(&n, 4);
        return block;
    };
    const Case cases[] = {
        {"cut inside the second bank", cut(good.size() - 3)},
        {"cut inside the count", cut(2)},
        {"a bank count past the bytes", count(1000)},
        {"a negative bank count", count(0x80000000u)},
        {"more banks than any list holds", count(CPresetUserBanks::kMaxBanks + 1)},
    };
    for (const Case& c : cases) {
        test::CStoreItems::write(CLocalData::instance(), "shared-banks", c.bytes);
        CMessageQueue::pump();
        EXPECT_EQ(banks(), (Names{"Session Bank", "Factory ROM", "Mine", "Empty"})) << c.what;
        EXPECT_EQ(manager()->userBanks().count(), 2) << c.what;
    }
    // Opening on a damaged item keeps no banks and works on.
    reopen();
    EXPECT_EQ(banks(), (Names{"Session Bank", "Factory ROM"}));
}

TEST_F(CPresetManagerListsTest, TheRoutingWindowWorksOnTheShippedRoutingPresetsAndMarksWhatTheRoutingCannotTake)
{
    CPresetManager* routing = manager("routing");
    ASSERT_NE(routing, nullptr);
    EXPECT_EQ(routing->bankList(), nullptr);
    EXPECT_EQ(narrowText(routing->registryId()), "ZYIO");
    // Not a master registry: no session or factory list.
    EXPECT_EQ(routing->sessionPresetNames().count(), 0);
    EXPECT_EQ(routing->factoryPresetNames().count(), 0);
    EXPECT_EQ(routing->currentProgram(), -1);
    ASSERT_EQ(routing->userBanks().count(), 1);
    EXPECT_EQ(narrowText(routing->userBanks().bank(0)->name()), "");
    EXPECT_EQ(presets("routing"),
              (Names{"Default Stereo", "2.1 Stereo", "5.1 Surround", "Dual Mono", "Mid-Side Stereo", "Mono To Stereo",
                     "[N/A](n/a) Stereo Side-Chain", "[N/A](n/a) Mono Side-Chain", "[N/A](n/a) Force Mono"}));
    // Without a bank list the user-bank buttons act as for a user bank.
    EXPECT_EQ(enabledButtons("routing"), (Names{"preset add", "preset delete", "preset replace", "preset activate"}));
}

TEST_F(CPresetManagerListsTest, ButtonsFollowTheSelectedBankAndPreset)
{
    test::CStoreItems::write(CLocalData::instance(), "shared-banks", twoBanks());
    reopen();
    struct Case
    {
        int32_t bank;
        int32_t preset;
        Names enabled;
    };
    const Case cases[] = {
        {1, 0, {"bank add", "bank load", "bank save", "preset save", "preset activate", "preset set-default"}},
        {0,
         0,
         {"bank add", "bank load", "bank save", "preset load", "preset save", "preset activate", "preset set-default"}},
        {2,
         1,
         {"bank add", "bank delete", "bank load", "bank save", "preset add", "preset delete", "preset replace",
          "preset load", "preset save", "preset activate", "preset set-default"}},
        {3, 0, {"bank add", "bank delete", "bank load", "bank save", "preset add", "preset load"}},
    };
    for (const Case& c : cases) {
        pickBank(c.bank);
        pickPreset(c.preset);
        EXPECT_EQ(enabledButtons(), c.enabled) << "bank " << c.bank;
    }
}

TEST_F(CPresetManagerListsTest, TwoManagersFollowOneStoredChangeAndKeepTheirOwnSelection)
{
    test::CStoreItems::write(CLocalData::instance(), "shared-banks", twoBanks());
    CMessageQueue::pump();
    pickBank(3, "presets2");
    pickBank(2);
    run("bank-add");
    EXPECT_EQ(storedBankNames(), (Names{"Mine", "Empty", "Bank"}));
    EXPECT_EQ(banks(), (Names{"Session Bank", "Factory ROM", "Mine", "Empty", "Bank"}));
    EXPECT_EQ(banks("presets2"), (Names{"Session Bank", "Factory ROM", "Mine", "Empty", "Bank"}));
    EXPECT_EQ(selectedBank(), 4);
    EXPECT_EQ(selectedBank("presets2"), 3);
    // Only the manager that added the bank opens its rename box.
    EXPECT_TRUE(manager()->bankList()->isEditBoxRequested());
    EXPECT_FALSE(manager("presets2")->bankList()->isEditBoxRequested());

    // A change made in the other one reaches this one.
    pickBank(3, "presets2");
    run("bank-delete", "presets2");
    EXPECT_EQ(banks(), (Names{"Session Bank", "Factory ROM", "Mine", "Bank"}));
    EXPECT_EQ(storedBankNames(), (Names{"Mine", "Bank"}));
}

} // namespace
} // namespace zyn::test
