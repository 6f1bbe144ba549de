// The preset manager's preset commands against the real audio side:
// activation of session, factory and user presets; adding, inserting,
// replacing, renaming and deleting user presets (an answer used only while
// the user's choice stands, a delete or replace only of the preset the user
// saw); the default preset; the routing window on an empty store.

#include "Audio/CAudioParamRegistry.h"

#include "Tests/Support/Instance/CStoredDefaultPreset.h"
#include "Tests/UIPresets/CPresetsTestSupport.h"

namespace zyn::test {
namespace {

using Names = std::vector<std::string>;

class CPresetManagerCommandsTest : public CPresetsFixture
{
protected:
    std::vector<double> gains() const { return audioValues("modBrisalBSQ.gains", 0); }
    // Activates a factory preset from the manager.
    void activateFactory(int32_t index)
    {
        pickBank(1);
        pickPreset(index);
        run("preset-activate");
    }
    // A user bank's presets as stored: full names.
    static Names storedPresetNames(int32_t bank)
    {
        CMemoryBlock bytes;
        CLocalData::instance().read(CString("shared-banks"), bytes, CApplicationData::kTypeList, false);
        CPtrArray<CAudioPresetBank> banks;
        EXPECT_EQ(takeMessage(CPresetUserBanks::parse(bytes, banks)), "");
        Names names;
        if (bank < banks.count())
            for (int32_t i = 0; i < banks[bank]->count(); ++i)
                names.push_back(narrowText(banks[bank]->preset(i)->name()));
        return names;
    }
    // Two user banks: "A" with "A1", "B" with "B1", "B2" and "B3"; the
    // editor opened on them.
    void seedTwoBanks()
    {
        CAudioPresetBank a;
        a.setName(CString("A"));
        a.addPreset()->assign(makePreset("168a:A1"));
        CAudioPresetBank b;
        b.setName(CString("B"));
        for (const char* name : {"168a:B1", "168a:B2", "168a:B3"})
            b.addPreset()->assign(makePreset(name));
        test::CStoreItems::write(CLocalData::instance(), "shared-banks", bankListBytes({&a, &b}));
        reopen();
    }
    // The user renames the selected preset in the list's edit box.
    void renameSelected(const char* text, const char* name = "presets")
    {
        CTextView* list = manager(name)->presetList();
        list->wrapper()->setParagraphText(selected(list), CString(text));
        run("preset-rename", name);
    }
};

TEST_F(CPresetManagerCommandsTest, ActivationReachesTheAudioSideFromEveryBank)
{
    activateFactory(0);
    const std::vector<double> flat = gains();
    activateFactory(1);
    const std::vector<double> brighter = gains();
    ASSERT_NE(brighter, flat);
    EXPECT_EQ(history().back(), "ROM preset activate");

    // The live state stored as a user preset comes back on activation.
    run("bank-add");
    run("preset-add");
    EXPECT_EQ(presets(), Names{"Preset"});
    EXPECT_EQ(storedPresetNames(0), Names{"168a:Preset"});
    activateFactory(0);
    ASSERT_EQ(gains(), flat);
    pickBank(2);
    pickPreset(0);
    run("preset-activate");
    EXPECT_EQ(gains(), brighter);

    // A session preset becomes the host's current program.
    pickBank(0);
    pickPreset(2);
    run("preset-activate");
    EXPECT_EQ(instance->getProgram(), 2);
    EXPECT_EQ(manager()->currentProgram(), 2);
    EXPECT_EQ(manager()->presetList()->wrapper()->activeParagraph(), 2);
}

TEST_F(CPresetManagerCommandsTest, AddInsertRenameAndDeleteUserPresets)
{
    // Adding to the session or factory bank sends nothing.
    for (int32_t bank : {0, 1}) {
        pickBank(bank);
        clearRecord();
        run("preset-add");
        EXPECT_TRUE(requestsNamed("request-preset").empty()) << bank;
    }
    run("bank-add");
    run("preset-add");
    EXPECT_TRUE(manager()->presetList()->isEditBoxRequested());
    run("preset-add");
    EXPECT_EQ(presets(), (Names{"Preset", "Preset"}));
    EXPECT_EQ(selectedPreset(), 1);
    pickPreset(0);
    renameSelected("First");
    EXPECT_EQ(storedPresetNames(0), (Names{"168a:First", "168a:Preset"}));
    // An insert goes before the selected preset, which moves down.
    run("preset-add", "presets", {{"is-insert", "true"}});
    EXPECT_EQ(presets(), (Names{"Preset", "First", "Preset"}));
    EXPECT_EQ(selectedPreset(), 0);
    pickPreset(1);
    run("preset-delete");
    EXPECT_EQ(storedPresetNames(0), (Names{"168a:Preset", "168a:Preset"}));
    run("preset-delete");
    run("preset-delete");
    // The bank stays, empty; only adding and loading remain.
    EXPECT_EQ(presets(), Names{});
    EXPECT_EQ(banks(), (Names{"Session Bank", "Factory ROM", "Bank"}));
    EXPECT_TRUE(find<CView>("ui.presets.c.presets.buttons.delete")->isDisabled());
    // An insert into an empty bank appends.
    run("preset-add", "presets", {{"is-insert", "true"}});
    EXPECT_EQ(presets(), Names{"Preset"});
}

TEST_F(CPresetManagerCommandsTest, ReplaceOverwritesOnlyThePresetTheUserConfirmed)
{
    activateFactory(1);
    const std::vector<double> brighter = gains();
    run("bank-add");
    run("preset-add");
    run("preset-add");
    pickPreset(0);
    renameSelected("Kept");
    activateFactory(2);
    const std::vector<double> presence = gains();
    pickBank(2);
    pickPreset(0);
    run("preset-replace");
    // The content is the live state; the name stays.
    EXPECT_EQ(storedPresetNames(0), (Names{"168a:Kept", "168a:Preset"}));
    activateFactory(0);
    pickBank(2);
    pickPreset(0);
    run("preset-activate");
    EXPECT_EQ(gains(), presence);

    // The preset confirmed goes while the answer is on its way (another
    // editor deletes it): what now holds its place is not overwritten.
    pickPreset(0);
    holdAnswers();
    run("preset-replace");
    EXPECT_EQ(manager()->pendingRequestCount(), 1);
    pickBank(2, "presets2");
    pickPreset(0, "presets2");
    run("preset-delete", "presets2");
    releaseAnswers();
    EXPECT_EQ(manager()->pendingRequestCount(), 0);
    EXPECT_EQ(storedPresetNames(0), Names{"168a:Preset"});
    pickBank(2);
    pickPreset(0);
    run("preset-activate");
    EXPECT_EQ(gains(), brighter);
}

// Two editors on the shared banks: one deletes the preset that the other,
// not yet told, still shows selected; the other's delete, confirmed on what
// it showed, must not take the preset that moved into that place.
TEST_F(CPresetManagerCommandsTest, AStaleDeleteLeavesThePresetThatTookTheDeletedOnesPlace)
{
    seedTwoBanks();
    for (const char* name : {"presets", "presets2"}) {
        pickBank(3, name);
        pickPreset(0, name);
    }
    // Both deletes before either editor hears of the other's store.
    EXPECT_EQ(takeMessage(manager("presets2")->runEvent(CString("preset-delete"))), "");
    EXPECT_EQ(takeMessage(manager("presets")->runEvent(CString("preset-delete"))), "");
    CMessageQueue::pump();
    EXPECT_EQ(storedPresetNames(1), (Names{"168a:B2", "168a:B3"}));
    EXPECT_EQ(presets(), (Names{"B2", "B3"}));
    EXPECT_EQ(presets("presets2"), (Names{"B2", "B3"}));
}

// An added preset answered after the user picked another bank goes to the
// bank it was asked for; the list the user looks at keeps its selection and
// opens no rename box, so typing renames nothing the user did not add.
TEST_F(CPresetManagerCommandsTest, AnAddAnsweredAfterAnotherBankWasPickedSelectsAndRenamesNothingShown)
{
    seedTwoBanks();
    pickBank(2);
    pickPreset(0);
    holdAnswers();
    run("preset-add");
    pickBank(3);
    pickPreset(0);
    releaseAnswers();
    EXPECT_EQ(storedPresetNames(0), (Names{"168a:A1", "168a:Preset"}));
    EXPECT_EQ(storedPresetNames(1), (Names{"168a:B1", "168a:B2", "168a:B3"}));
    EXPECT_EQ(selectedBank(), 3);
    EXPECT_EQ(selectedPreset(), 0);
    EXPECT_FALSE(manager()->presetList()->isEditBoxRequested());
    // Back in the bank asked for, an add answered there is selected and
    // named at once.
    pickBank(2);
    run("preset-add");
    EXPECT_EQ(presets(), (Names{"A1", "Preset", "Preset"}));
    EXPECT_EQ(selectedPreset(), 2);
    EXPECT_TRUE(manager()->presetList()->isEditBoxRequested());
}

// An insert answered late goes before the preset selected when the answer
// comes; after a pick of another bank, before the one selected at the click.
TEST_F(CPresetManagerCommandsTest, AnInsertAnsweredLateGoesBeforeThePresetSelectedThen)
{
    seedTwoBanks();
    pickBank(3);
    pickPreset(0);
    holdAnswers();
    run("preset-add", "presets", {{"is-insert", "true"}});
    pickPreset(2);
    releaseAnswers();
    EXPECT_EQ(storedPresetNames(1), (Names{"168a:B1", "168a:B2", "168a:Preset", "168a:B3"}));
    EXPECT_EQ(selectedPreset(), 2);
    EXPECT_TRUE(manager()->presetList()->isEditBoxRequested());

    pickBank(3);
    pickPreset(1);
    holdAnswers();
    run("preset-add", "presets", {{"is-insert", "true"}});
    pickBank(2);
    pickPreset(0);
    releaseAnswers();
    EXPECT_EQ(storedPresetNames(1), (Names{"168a:B1", "168a:Preset", "168a:B2", "168a:Preset", "168a:B3"}));
    EXPECT_EQ(storedPresetNames(0), (Names{"168a:A1"}));
}

TEST_F(CPresetManagerCommandsTest, RenamingASessionPresetAsksTheAudioSideAndFactoryPresetsKeepTheirNames)
{
    pickBank(0);
    pickPreset(1);
    run("preset-can-rename");
    EXPECT_TRUE(manager()->presetList()->isEditBoxRequested());
    clearRecord();
    renameSelected("Mine");
    ASSERT_EQ(requestsNamed("rename-preset").size(), 1u);
    EXPECT_EQ(requestsNamed("rename-preset")[0].text(8), "Mine");
    EXPECT_EQ(presets()[1], "Mine");

    // A factory preset opens no edit box and sends nothing.
    reopen();
    pickBank(1);
    pickPreset(1);
    run("preset-can-rename");
    EXPECT_FALSE(manager()->presetList()->isEditBoxRequested());
    clearRecord();
    renameSelected("Other");
    EXPECT_TRUE(record.requests.empty());
}

TEST_F(CPresetManagerCommandsTest, TheDefaultPresetIsTheProductsAndOnlyTheMasterRegistrys)
{
    run("bank-add");
    run("preset-add");
    pickPreset(0);
    renameSelected("Mine");
    struct Case
    {
        const char* manager;
        int32_t bank;
        int32_t preset;
        std::string stored;
    };
    const Case cases[] = {
        {"presets", 2, 0, "168a:Mine"},
        {"presets", 1, 2, "168a:Presence"},
        {"presets", 0, 0, "168a:Default"},
        // The routing registry is no master: its presets never become the
        // product's default.
        {"routing", -1, 0, "none"},
    };
    for (const Case& c : cases) {
        test::CStoreItems::write(CLocalData::instance(), "default-preset", CMemoryBlock(),
                                 CApplicationData::kTypePreset);
        if (c.bank >= 0)
            pickBank(c.bank, c.manager);
        pickPreset(c.preset, c.manager);
        run("preset-set-default", c.manager);
        EXPECT_EQ(CStoredDefaultPreset::name(), c.stored) << c.manager << " " << c.bank;
    }
}

TEST_F(CPresetManagerCommandsTest, TheRoutingWindowOnAnEmptyStoreMakesItsFirstBank)
{
    test::CStoreItems::write(CGlobalData::instance(), "routing-presets", CMemoryBlock());
    reopen();
    ASSERT_EQ(manager("routing")->userBanks().count(), 0);
    run("preset-add", "routing");
    ASSERT_EQ(manager("routing")->userBanks().count(), 1);
    EXPECT_EQ(narrowText(manager("routing")->userBanks().bank(0)->name()), "");
    EXPECT_EQ(presets("routing"), Names{"Preset"});
    EXPECT_EQ(narrowText(manager("routing")->userBanks().bank(0)->preset(0)->name()), "ZYIO:Preset");
}

} // namespace
} // namespace zyn::test
