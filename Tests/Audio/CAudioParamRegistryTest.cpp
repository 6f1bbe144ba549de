/*
 * Drives the parameter registry through its public calls: which parameters become members, how
 * programs and banks are captured, applied, renamed and restored, and what each action leaves in
 * the undo history. A test embeds a bank of three programs, makes the parameters and registries,
 * and lets the collector hand out the members, after which the first program is live. From there
 * it changes live values, often with an undo step, calls the registry, and compares values, names
 * and history. Captures and applied presets run under the registry's lock. Presets travel as
 * bytes, and a reader is used up by one call, so a second call gets a new one.
 */
#include "Audio/CAudioParamRegistry.h"

#include "Audio/CAudioParamLockScope.h"
#include "Audio/CAudioParamUndoHistory.h"
#include "Core/CApplicationData.h"
#include "Core/CLocalData.h"
#include "Tests/Audio/CAudioRegistryTestSupport.h"
#include "Tests/Audio/CAudioParamTestSupport.h"
#include "Tests/Audio/CAudioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace zyn {
namespace {

// What a state block cut inside its values reads as.
const char* const kCutShort = "Invalid item count";

// Built during static initialisation, so the environment is registered before the tests run.
// GoogleTest takes ownership of it, which is why nothing here deletes it.
const auto* const g_appData = ::testing::AddGlobalTestEnvironment(new CAudioAppDataEnvironment);

// Listens to a registry: how often, and from whom.
class CRegistryListener : public CBridge
{
public:
    // Detaches while the vector still exists, so that no later notification is delivered to a
    // listener that is gone.
    ~CRegistryListener() override { attach(nullptr, nullptr); }
    void notify(const CBridgeNotification* data) override { sources.push_back(data->originator); }
    std::vector<const void*> sources;
};

// The factory bank of these tests: three presets of the master registry.
CAudioPresetBank* makeRom()
{
    // The caller owns the result; SetUp() puts it into a unique_ptr straight away.
    auto* bank = new CAudioPresetBank();
    bank->setName("Bank");
    const char* names[] = {"168a:Default", "168a:Presence", "168a:Lo-Fi"};
    // Program i gets an output gain of 1 + i, so the live gain tells which program was loaded: 1,
    // 2 or 3. The presets leave out the instance name and the routing parameters.
    for (int i = 0; i < 3; ++i) {
        CAudioPreset* p = bank->addPreset();
        p->setName(names[i]);
        p->items().findOrInsert("modBrisalBSQ.gains")->value = realState({{1.0 + i, 1, 1, 1}, {1, 1, 1, 1}});
        p->items().findOrInsert("modOutGain.gain")->value = realState({{1.0 + i}});
    }
    return bank;
}

class CAudioParamRegistryTest : public CRegistryFixture
{
protected:
    void SetUp() override
    {
        CRegistryFixture::SetUp();
        // A fatal assertion in the base SetUp() returns from that function alone, so this one has
        // to look for it before it uses a fixture that was not fully built.
        if (HasFatalFailure())
            return;
        std::unique_ptr<CAudioPresetBank> rom(makeRom());
        embedBank(*rom);
    }

    // The master registry over every parameter, after the collector offered
    // them and the first program was applied.
    CAudioParamRegistry* startMaster(const char* file = kRom, CAudioParamRegistry** routing = nullptr)
    {
        // Parameters and registries must both exist before the collector assigns members. The
        // routing registry is therefore made, when asked for, before that call, so that it gets
        // its members in the same pass.
        makeAllParams();
        CAudioParamRegistry* master = makeMaster(file);
        if (routing)
            *routing = makeRouting();
        collector->assignParamsToRegistries();
        return master;
    }
    CAudioParam* gains() { return collector->getParam("plugin.modMain.modBrisalBSQ.gains"); }
    CAudioParam* outGain() { return collector->getParam("plugin.modMain.modOutGain.gain"); }
    CAudioParam* presetName() { return collector->getParam("plugin.modMain.preset-name"); }
    CAudioParam* instanceName() { return collector->getParam("plugin.modMain.instance-name"); }

    static Bytes presetStream(const CAudioPreset& p) { return presetBytes(p); }
};

TEST_F(CAudioParamRegistryTest, MembersAreTheParametersBelowTheHierarchy)
{
    makeAllParams();
    CAudioParamRegistry* master = makeMaster();
    CAudioParamRegistry* io = makeRouting();
    // Two names at the edge of the hierarchy "plugin.modMain": the hierarchy itself, and one that
    // begins with the same letters but goes on without a dot. Neither may become a member.
    collector->getParam("plugin.modMain");
    collector->getParam("plugin.modMainX.gain");
    collector->assignParamsToRegistries();
    EXPECT_EQ(master->findMember("modOutGain.gain"), outGain());
    // A member is found by its path below the registry's own hierarchy, so one parameter can
    // belong to two registries under different names. The next check is needed because two failed
    // lookups would compare equal as well.
    EXPECT_EQ(master->findMember("io-params.ms-pairs"), io->findMember("ms-pairs"));
    EXPECT_NE(io->findMember("ms-pairs"), nullptr);
    EXPECT_EQ(master->findMember(""), nullptr);
    // "X.gain" is what would remain of "plugin.modMainX.gain" if the hierarchy were compared
    // without the dot that must follow it.
    EXPECT_EQ(master->findMember("X.gain"), nullptr);
    EXPECT_EQ(io->findMember("gain"), nullptr);
}

TEST_F(CAudioParamRegistryTest, InitReadsTheFactoryBankOrStartsWithOneDefaultProgram)
{
    CAudioParamRegistry* master = startMaster();
    EXPECT_EQ(master->getProgramCount(), 3);
    // The banks carry the registry's own names; the name "Bank" given to the embedded one does not
    // show.
    EXPECT_EQ(narrowText(master->factoryBank()->name()), "Factory ROM");
    EXPECT_EQ(narrowText(master->sessionBank()->name()), "Session Bank");
    EXPECT_EQ(narrowText(master->getProgramName(2)), "168a:Lo-Fi");
    // An index past the end or below zero gives an empty name, not an error.
    EXPECT_EQ(master->getProgramName(3), "");
    EXPECT_EQ(master->getProgramName(-1), "");
    // The first program is live and the defaults.
    EXPECT_EQ(values(gains(), 0), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{1});

    // A bank the resources lack leaves one program named after the id; a
    // file of that name in the working folder is never read.
    CAudioParamRegistry* other = makeRegistry("other", {{"hierarchy", "plugin.modMain"}, {"id", "168a"},
                                                         {"is-master", "true"}, {"file", "missing.cbf"}});
    EXPECT_EQ(other->getProgramCount(), 1);
    EXPECT_EQ(narrowText(other->getProgramName(0)), "168a:Default");
    EXPECT_EQ(other->factoryBank()->count(), 0);
}

TEST_F(CAudioParamRegistryTest, RemapTextsAreCheckedAtInit)
{
    // Pairs are separated by blanks, and two blanks in a row do no harm.
    CAudioParamRegistry* ok = makeRegistry("two", {{"def-name-remap", "a=b  c=d"}, {"hierarchy", "x"}});
    EXPECT_NE(ok, nullptr);
    CAttrMap attrs;
    attrs.setText("param-collector", "^param-collector");
    attrs.setText("def-name-remap", "a=b broken");
    CAudioParamRegistry* bad = nullptr;
    // Created by a direct call because the error itself is wanted. Just part of the text is
    // searched for, since the message may hold more around it.
    const std::string m =
        takeMessage(plugin->createChild(bad, "audio:param-registry", "bad", false, nullptr, &attrs));
    EXPECT_NE(m.find("Invalid remapping string 'a=b broken' defined."), std::string::npos) << m;
}

TEST_F(CAudioParamRegistryTest, CaptureWritesStorableAndPersistentMembersOnly)
{
    CAudioParamRegistry* master = startMaster();
    CAudioPreset p;
    // An item that no member stands behind; the capture must remove it.
    p.items().findOrInsert("stale");
    {
        // Both captures here run with the registry's lock held, in a block of its own so that the
        // checks afterwards run without it.
        CCriticalSectionLock hold(master->lock());
        master->captureLiveState(p, true, -1);
    }
    std::vector<std::string> keys;
    for (auto* n = p.items().begin(); n; n = p.items().next(n))
        keys.push_back(narrowText(n->key));
    // The items come out in key order. The preset-name parameter lies below the hierarchy but is
    // not among them: its text travels as the name of the preset, checked next.
    EXPECT_EQ(keys, (std::vector<std::string>{"instance-name", "io-params.group-names", "io-params.ms-pairs",
                                              "io-params.sidechain", "io-params.sidechain-mute",
                                              "modBrisalBSQ.gains", "modOutGain.gain"}));
    EXPECT_EQ(narrowText(p.name()), "168a:Default");
    // One group: members without that group are left out.
    {
        CCriticalSectionLock hold(master->lock());
        master->captureLiveState(p, false, 1);
    }
    // The state of modBrisalBSQ.gains has a group 1, so it is captured. The routing pairs have one
    // group, number 0, and drop out.
    EXPECT_NE(p.findItem("modBrisalBSQ.gains"), nullptr);
    EXPECT_EQ(p.findItem("io-params.ms-pairs"), nullptr);
}

// A capture into a preset that holds an earlier capture writes each state
// into its item again; any other preset comes out as a fresh capture, with
// stale items gone and missing ones added.
TEST_F(CAudioParamRegistryTest, CaptureIntoAKeptPresetEqualsAFreshOne)
{
    CAudioParamRegistry* master = startMaster();
    auto capture = [&](CAudioPreset& p) {
        CCriticalSectionLock hold(master->lock());
        master->captureLiveState(p, true, -1);
    };
    CAudioPreset earlier;
    // Taken before the two changes below, so it has the right items with old values, which a
    // capture into it must overwrite.
    capture(earlier);
    set(gains(), 0, {5, 4});
    set(outGain(), 0, {2});
    CAudioPreset fresh;
    capture(fresh);
    // If the two captures were equal, a capture that writes nothing would pass all the cases
    // below.
    ASSERT_FALSE(fresh.isSameAs(earlier));

    struct Case
    {
        const char* what;
        const char* extra;
        const char* dropped;
    };
    // Stale items sort before, between and after the real ones, and the missing ones lie in the
    // middle and at the end. This covers both ends of the key order, where a walk over items and
    // members side by side could stop too early.
    const Case cases[] = {
        {"an earlier capture", nullptr, nullptr},
        {"a stale item first", "a-stale", nullptr},
        {"a stale item between", "modBrisalBSQ.stale", nullptr},
        {"a stale item last", "zz-stale", nullptr},
        {"an item missing", nullptr, "modBrisalBSQ.gains"},
        {"the last item missing", nullptr, "modOutGain.gain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAudioPreset kept;
        kept.assign(earlier);
        if (c.extra)
            kept.items().findOrInsert(c.extra)->value.set("x", 1);
        if (c.dropped)
            kept.items().erase(c.dropped);
        capture(kept);
        EXPECT_TRUE(kept.isSameAs(fresh));
    }
    // Written where it lies: a state of the same size keeps its storage.
    CAudioPreset kept;
    kept.assign(earlier);
    // Keeps the address of the item's bytes. One gain value takes the same room before and after,
    // so the second capture has no need to allocate.
    const uint8_t* storage = kept.findItem("modOutGain.gain")->data();
    capture(kept);
    EXPECT_EQ(kept.findItem("modOutGain.gain")->data(), storage);
}

TEST_F(CAudioParamRegistryTest, ApplyingResetsWhatThePresetLacksAndLeavesPersistentMembers)
{
    CAudioParamRegistry* master = startMaster();
    set(gains(), 0, {5, 5});
    set(outGain(), 0, {2});
    instanceName()->setStringValue(0, 0, "Mine", nullptr, nullptr, nullptr);
    // Names the output gain alone. The gains were moved to 5 and must be reset although the preset
    // does not mention them, while the instance name must stay.
    const CAudioPreset only = preset("168a:x", {{"modOutGain.gain", realState({{3}})}});
    {
        CCriticalSectionLock hold(master->lock());
        // The first flag chooses the target: false writes the live values, true, further down,
        // writes the defaults that a later reset goes back to. Each -1 leaves the choice of group
        // or element open.
        ASSERT_EQ(takeMessage(master->applyPreset(only, false, false, CAudioParamChangeContext(), -1, -1, false)),
                  "");
    }
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{3});
    EXPECT_EQ(values(gains(), 0), (std::vector<double>{1, 1, 1, 1})) << "the description's defaults";
    EXPECT_EQ(text(instanceName()), "Mine");

    // As defaults nothing live changes.
    const CAudioPreset defaults = preset("168a:x", {{"modOutGain.gain", realState({{0.5}})}});
    {
        CCriticalSectionLock hold(master->lock());
        ASSERT_EQ(takeMessage(master->applyPreset(defaults, true, false, CAudioParamChangeContext(), -1, -1, false)),
                  "");
    }
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{3});
    // The defaults are read straight from the parameter, so its own lock is held until the end of
    // the test.
    CCriticalSectionLock hold(outGain()->lock());
    EXPECT_EQ(outGain()->defaults().values(0)[0], 0.5);
}

// A preset may name anything; only definitions behind a name make a
// parameter, and a damaged item stops the preset before any member changes.
TEST_F(CAudioParamRegistryTest, UnknownKeysMakeNoParametersAndDamagedItemsChangeNothing)
{
    CAudioParamRegistry* master = startMaster();
    set(outGain(), 0, {2});
    CAudioPreset hostile = preset("168a:x", {{"modOutGain.gain", realState({{3}})}});
    // Adds the keys "0" to "49". None has a definition behind it, so applying the preset must skip
    // them and still set the one known member to 3.
    for (int i = 0; i < 50; ++i)
        hostile.items().findOrInsert(CString::fromInt(i))->value = realState({{1}});
    hostile.items().findOrInsert("oversampling")->value = realState({{1}});
    {
        CCriticalSectionLock hold(master->lock());
        ASSERT_EQ(takeMessage(master->applyPreset(hostile, false, false, CAudioParamChangeContext(), -1, -1, false)),
                  "");
    }
    EXPECT_EQ(collector->findParam("plugin.modMain.oversampling"), nullptr);
    EXPECT_EQ(collector->findParam("plugin.modMain.7"), nullptr);
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{3});

    CRecordingListener heard;
    // Listens to the gains, so that a value written and then put back would be noticed too, not
    // just a wrong final value.
    heard.attach(collector, gains());
    CMemoryBlock cut = realState({{4, 4}});
    // Drops the last three bytes, so the state ends inside its last value while its counts still
    // promise that value.
    cut.set(cut.data(), cut.size() - 3);
    const CAudioPreset damaged =
        preset("168a:x", {{"modBrisalBSQ.gains", realState({{9}})}, {"modOutGain.gain", cut}});
    CError* e = nullptr;
    {
        CCriticalSectionLock hold(master->lock());
        e = master->applyPreset(damaged, false, false, CAudioParamChangeContext(), -1, -1, false);
    }
    EXPECT_NE(takeMessage(e).find(kCutShort), std::string::npos);
    EXPECT_EQ(values(gains(), 0), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{3});
    EXPECT_TRUE(heard.seen.empty());
}

TEST_F(CAudioParamRegistryTest, ProgramsKeepTheirEditsAndHistories)
{
    CAudioParamRegistry* master = startMaster();
    CRegistryListener listener;
    listener.attach(master, nullptr);
    // Makes one undoable change: the step collects what the change replaces, and submitting it
    // adds it to the history of the current program.
    auto edit = [&](double v, const char* title) {
        auto* step = new CAudioParamUndoItem(title, false, -1);
        set(outGain(), 0, {v}, step);
        undo->submitUndoData(step, false);
    };
    edit(2.5, "edit 0");
    // Switching puts the live state of program 0 away together with its history, then loads
    // program 1 with its gain of 2. The name field shows "Presence", without the "168a:" of the
    // registry.
    master->setCurrentProgram(1, this);
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{2});
    EXPECT_EQ(text(presetName()), "Presence");
    // historyOf() lists the titles and ends with the position, so "@0" means that no step has been
    // taken in this program yet.
    EXPECT_EQ(historyOf(), (std::vector<std::string>{"Undo history start", "@0"}));
    edit(3.5, "edit 1");
    master->setCurrentProgram(0, this);
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{2.5});
    EXPECT_EQ(historyOf(), (std::vector<std::string>{"Undo history start", "edit 0", "@1"}));
    master->setCurrentProgram(1, this);
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{3.5});
    EXPECT_EQ(historyOf(), (std::vector<std::string>{"Undo history start", "edit 1", "@1"}));
    // The current program again, and indexes outside: nothing.
    const size_t heard = listener.sources.size();
    master->setCurrentProgram(1, this);
    master->setCurrentProgram(3, this);
    master->setCurrentProgram(-1, this);
    // An unchanged count means that the three calls sent no notification at all.
    EXPECT_EQ(listener.sources.size(), heard);
    EXPECT_EQ(master->getCurrentProgram(), 1);
}

TEST_F(CAudioParamRegistryTest, RenamingAndThePresetNameParameter)
{
    CAudioParamRegistry* master = startMaster();
    // The name is given without a prefix and stored with the registry's "168a:" in front.
    master->renamePreset(2, "Other", this);
    EXPECT_EQ(narrowText(master->getProgramName(2)), "168a:Other");
    EXPECT_EQ(historyOf().size(), 2u) << "no undo step for another program";
    // Renaming the current program also changes the name field, so here the rename is an undo
    // step.
    master->renamePreset(0, "Mine", this);
    EXPECT_EQ(narrowText(master->getCurrentProgramName()), "168a:Mine");
    EXPECT_EQ(text(presetName()), "Mine");
    EXPECT_EQ(historyOf(), (std::vector<std::string>{"Undo history start", "Program name change", "@1"}));
    // Typing into the name field renames the current program.
    presetName()->setStringValue(0, 0, "Typed", nullptr, nullptr, nullptr);
    EXPECT_EQ(narrowText(master->getCurrentProgramName()), "168a:Typed");
    // Position 0 lies before the rename. The typed name came without a step of its own, and going
    // back past the rename removes it as well, from both the field and the program.
    undo->setHistoryPos(0, true);
    EXPECT_EQ(text(presetName()), "Default");
    EXPECT_EQ(narrowText(master->getCurrentProgramName()), "168a:Default");
    CPtrArray<CString> names;
    int32_t current = 0;
    master->getPresetNames(true, names, current);
    EXPECT_EQ(names.count(), 3);
    // A factory bank has no current program, hence -1.
    EXPECT_EQ(current, -1);
    master->getPresetNames(false, names, current);
    // The array is filled anew, not added to: index 2 now holds the session's name. "Other" is
    // still there because that rename had no undo step.
    EXPECT_EQ(narrowText(*names[2]), "168a:Other");
    EXPECT_EQ(current, 0);
}

TEST_F(CAudioParamRegistryTest, FactoryPresetIsOneUndoStep)
{
    CAudioParamRegistry* master = startMaster();
    set(outGain(), 0, {2.5});
    // An index outside the factory bank is ignored: no error and no history entry.
    EXPECT_EQ(takeMessage(master->activateFactoryPreset(7)), "");
    EXPECT_EQ(historyOf().size(), 2u);
    ASSERT_EQ(takeMessage(master->activateFactoryPreset(2)), "");
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{3});
    EXPECT_EQ(text(presetName()), "Lo-Fi");
    EXPECT_EQ(narrowText(master->getCurrentProgramName()), "168a:Lo-Fi");
    EXPECT_EQ(historyOf(), (std::vector<std::string>{"Undo history start", "ROM preset activate", "@1"}));
    // One step back returns both the gain, set to 2.5 before, and the name, so the values and the
    // rename belong to the same step.
    undo->setHistoryPos(0, true);
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{2.5});
    EXPECT_EQ(text(presetName()), "Default");
}

TEST_F(CAudioParamRegistryTest, ActivatingPresetsChecksTheRegistryAndNamesTheStep)
{
    CAudioParamRegistry* io = nullptr;
    CAudioParamRegistry* master = startMaster(kRom, &io);
    // The part of a preset's name before the colon must match the registry's id. "ZYIO" belongs to
    // the routing registry, so the master refuses the preset and the history stays as it was.
    const CAudioPreset routing = preset("ZYIO:Mid-Side", {{"ms-pairs", realState({{1, 0}})}});
    const Bytes bytes = presetStream(routing);
    CFixtureReader in(bytes);
    EXPECT_NE(takeMessage(master->activatePreset(in, false, -1)).find("Incompatible preset."), std::string::npos);
    EXPECT_EQ(historyOf().size(), 2u);
    CFixtureReader again(bytes);
    ASSERT_EQ(takeMessage(io->activatePreset(again, false, -1)), "");
    EXPECT_EQ(values(collector->getParam("plugin.modMain.io-params.ms-pairs"), 0), (std::vector<double>{1, 0}));
    EXPECT_EQ(historyOf()[1], "Routing preset activate");

    // One group, named after the group's label.
    const CAudioPreset one = preset("168a:G", {{"modOutGain.gain", realState({{2}})}});
    // The preset has a single group, yet it is activated for group 1: its value 2 lands in group 1
    // and group 0 keeps its 1. The step's title names the group by its label, "Rear".
    const Bytes b1 = presetStream(one);
    CFixtureReader in1(b1);
    ASSERT_EQ(takeMessage(master->activatePreset(in1, false, 1)), "");
    EXPECT_EQ(values(outGain(), 1), std::vector<double>{2});
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{1});
    EXPECT_EQ(historyOf()[2], "Master preset activate (Rear)");

    // hostState restores persistent members.
    const CAudioPreset state = preset("168a:S", {{"instance-name", [&] {
                                                      // Sets the name to "Saved", stores that state and
                                                      // moves the live name on to "Now", so that the two
                                                      // activations below can be told apart by the name
                                                      // they leave.
                                                      CMemoryBlock b;
                                                      instanceName()->setStringValue(0, 0, "Saved", nullptr, nullptr,
                                                                                     nullptr);
                                                      instanceName()->saveState(b, nullptr, -1, 0);
                                                      instanceName()->setStringValue(0, 0, "Now", nullptr, nullptr,
                                                                                     nullptr);
                                                      return b;
                                                  }()}});
    const Bytes bs = presetStream(state);
    CFixtureReader user(bs);
    ASSERT_EQ(takeMessage(master->activatePreset(user, false, -1)), "");
    EXPECT_EQ(text(instanceName()), "Now");
    CFixtureReader host(bs);
    ASSERT_EQ(takeMessage(master->activatePreset(host, true, -1)), "");
    EXPECT_EQ(text(instanceName()), "Saved");
}

// A preset for one channel group leaves the parameters of one group (the
// instance's names) alone, whether it names them or lacks them: writing or
// resetting group 1 of them would give them a second group, which every
// later capture would carry into the programs.
TEST_F(CAudioParamRegistryTest, AGroupPresetLeavesParametersOfOneGroup)
{
    CAudioParamRegistry* master = startMaster();
    // Together with the instance name, the second parameter that has one group and must not grow
    // another.
    CAudioParam* groupNames = collector->getParam("plugin.modMain.io-params.group-names");
    instanceName()->setStringValue(0, 0, "Saved", nullptr, nullptr, nullptr);
    CMemoryBlock saved;
    instanceName()->saveState(saved, nullptr, -1, 0);
    instanceName()->setStringValue(0, 0, "Now", nullptr, nullptr, nullptr);
    const CAudioPreset naming = preset("168a:N", {{"instance-name", saved}, {"modOutGain.gain", realState({{2}})}});
    const CAudioPreset lacking = preset("168a:L", {{"modOutGain.gain", realState({{3}})}});
    // The first preset names the instance name and the second lacks it: one would write group 1 of
    // it, the other would reset group 1. The gain, 2 or 3, shows that the preset was applied all
    // the same.
    for (const CAudioPreset* p : {&naming, &lacking}) {
        SCOPED_TRACE(narrowText(p->name()));
        const Bytes bytes = presetStream(*p);
        CFixtureReader in(bytes);
        // The flag for host state is set, which would restore the instance name if all groups were
        // meant. With group 1 the name stays "Now".
        ASSERT_EQ(takeMessage(master->activatePreset(in, true, 1)), "");
        EXPECT_EQ(values(outGain(), 1), std::vector<double>{p == &naming ? 2.0 : 3.0});
        EXPECT_EQ(text(instanceName()), "Now");
        for (CAudioParam* single : {instanceName(), groupNames}) {
            CCriticalSectionLock hold(single->lock());
            EXPECT_EQ(single->values().groupCount(), 1) << narrowText(single->name());
        }
    }
}

// A damaged host chunk is reported, not taken as loaded.
TEST_F(CAudioParamRegistryTest, ActivationReturnsTheErrorOfADamagedItem)
{
    CAudioParamRegistry* master = startMaster();
    CMemoryBlock cut = realState({{4}});
    // A single missing byte is enough for the state to be refused.
    cut.set(cut.data(), cut.size() - 1);
    const CAudioPreset broken = preset("168a:Broken", {{"modOutGain.gain", cut}});
    const Bytes bytes = presetStream(broken);
    CFixtureReader in(bytes);
    EXPECT_NE(takeMessage(master->activatePreset(in, true, -1)).find(kCutShort), std::string::npos);
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{1});
    // Nor is it named after the refused preset.
    EXPECT_EQ(narrowText(master->getProgramName(0)), "168a:Default");

    // A bank with a damaged program anywhere is refused before the session
    // takes any of its programs.
    const CAudioPreset good = preset("168a:Good", {{"modOutGain.gain", realState({{5}})}});
    // With the damage in the second program, the first one is sound. Taking programs one at a time
    // would already have put "168a:Good" into the session, so the bank must be checked as a whole
    // before any program is replaced.
    for (int32_t damaged : {0, 1}) {
        SCOPED_TRACE(damaged);
        CAudioPresetBank bank;
        bank.addPreset()->assign(damaged == 0 ? broken : good);
        bank.addPreset()->assign(damaged == 1 ? broken : good);
        const Bytes bb = bankBytes(bank);
        CFixtureReader inBank(bb);
        EXPECT_NE(takeMessage(master->activateBank(inBank, true)).find(kCutShort), std::string::npos);
        EXPECT_EQ(narrowText(master->getProgramName(0)), "168a:Default");
        EXPECT_EQ(narrowText(master->getProgramName(1)), "168a:Presence");
        EXPECT_EQ(values(outGain(), 0), std::vector<double>{1});
    }
}

TEST_F(CAudioParamRegistryTest, BanksReplaceProgramsOfTheMasterOnly)
{
    CAudioParamRegistry* io = nullptr;
    CAudioParamRegistry* master = startMaster(kRom, &io);
    CAudioPresetBank bank;
    bank.addPreset()->assign(preset("168a:A", {{"modOutGain.gain", realState({{2}})}}));
    bank.addPreset()->assign(preset("168a:B", {}));
    const Bytes bytes = bankBytes(bank);
    CFixtureReader toIo(bytes);
    // The bank itself is fine for the master; it is refused because the routing registry holds no
    // programs.
    EXPECT_NE(takeMessage(io->activateBank(toIo, true)).find("non-master"), std::string::npos);

    CAudioPresetBank wrong;
    wrong.addPreset()->assign(preset("ZYIO:A", {}));
    const Bytes wb = bankBytes(wrong);
    CFixtureReader inWrong(wb);
    // A bank is checked by the ids in its presets' names, as a single preset is, and a refusal
    // leaves the session's programs alone.
    EXPECT_NE(takeMessage(master->activateBank(inWrong, true)).find("Incompatible bank."), std::string::npos);
    EXPECT_EQ(narrowText(master->getProgramName(0)), "168a:Default");

    // Puts a step into the history, so that the check after the bank shows it being cleared.
    auto* step = new CAudioParamUndoItem("edit", false, -1);
    set(outGain(), 0, {3}, step);
    undo->submitUndoData(step, false);
    CFixtureReader in(bytes);
    ASSERT_EQ(takeMessage(master->activateBank(in, true)), "");
    EXPECT_EQ(narrowText(master->getProgramName(1)), "168a:B");
    // The bank holds two presets, so they replace programs 0 and 1, and program 2 stays. The
    // session keeps its three programs.
    EXPECT_EQ(narrowText(master->getProgramName(2)), "168a:Lo-Fi");
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{2});
    EXPECT_EQ(historyOf(), (std::vector<std::string>{"Undo history start", "@0"}));
    EXPECT_EQ(master->sessionBank()->count(), 3);
}

// Going back to a bank and live values the session held: the programs that
// changed come back, and so do the live values that changed; a program that
// did not change keeps its undo history, which a host's bank would clear.
TEST_F(CAudioParamRegistryTest, RestoringABankReplacesOnlyTheProgramsThatChanged)
{
    CAudioParamRegistry* master = startMaster();
    // Each program visited once holds what a capture writes.
    for (int32_t program : {1, 2, 0})
        master->setCurrentProgram(program, this);
    CAudioPresetBank kept;
    CAudioPreset keptLive;
    {
        CCriticalSectionLock hold(master->lock());
        // Live values can differ from what the current program holds, so the kept state is a pair,
        // the live capture and a copy of the bank, taken under one lock so that they belong
        // together.
        master->captureLiveStateForBank(keptLive, true);
        kept.assign(*master->sessionBank());
    }
    auto edit = [&](double v, const char* title) {
        auto* step = new CAudioParamUndoItem(title, false, -1);
        set(outGain(), 0, {v}, step);
        undo->submitUndoData(step, false);
    };
    master->setCurrentProgram(1, this);
    edit(3.5, "edit 1");
    // The value program 2 holds already: the program is left unchanged.
    master->setCurrentProgram(2, this);
    // Adds a history entry without changing the state, since program 2 already has a gain of 3.
    // The program must count as unchanged and keep this entry.
    edit(3, "edit 2");
    master->setCurrentProgram(0, this);
    master->renamePreset(0, "Mine", this);
    edit(2.75, "edit 0");

    // The live state just before going back. restoreBank() gets it beside the kept one, and the
    // difference between them shows which live values changed.
    CAudioPreset liveNow;
    {
        CCriticalSectionLock hold(master->lock());
        master->captureLiveStateForBank(liveNow, true);
    }
    ASSERT_EQ(takeMessage(master->restoreBank(kept, 0, keptLive, liveNow)), "");
    EXPECT_EQ(master->getCurrentProgram(), 0);
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{1});
    EXPECT_EQ(text(presetName()), "Default");
    // Program 0 was replaced, so its rename and its edit are gone from the history.
    EXPECT_EQ(historyOf(), (std::vector<std::string>{"Undo history start", "@0"}));
    master->setCurrentProgram(1, this);
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{2});
    EXPECT_EQ(historyOf(), (std::vector<std::string>{"Undo history start", "@0"}));
    master->setCurrentProgram(2, this);
    // The entry "edit 2" proves that the program was skipped; activating the bank in the usual way
    // would have cleared it.
    EXPECT_EQ(historyOf(), (std::vector<std::string>{"Undo history start", "edit 2", "@1"}));
    master->setCurrentProgram(0, this);
    CCriticalSectionLock hold(master->lock());
    for (int32_t i = 0; i < kept.count(); ++i)
        EXPECT_TRUE(master->sessionBank()->preset(i)->isSameAs(*kept.preset(i))) << i;
}

// A bank may name the program it comes back on: one it replaces. The
// program left behind, when the bank does not replace it, keeps its live
// state and history as at any program change.
TEST_F(CAudioParamRegistryTest, ABankCanNameTheProgramItComesBackOn)
{
    // The bank has as many programs as presets says. It arrives while current is the current
    // program and asks for program, and after is the one expected to be current then.
    struct Case
    {
        const char* what;
        int32_t presets;
        int32_t current;
        int32_t program;
        int32_t after;
    };
    // In the third case the bank replaces programs 0 and 1 while program 2 is current, and asks
    // for 0. In the fourth it asks for 2 but holds just 0 and 1, so the request is dropped and
    // program 0 stays current. A request of -1 means no wish.
    const Case cases[] = {
        {"a program the bank replaces", 3, 0, 2, 2},
        {"the current one", 3, 1, 1, 1},
        {"away from a program the bank leaves", 2, 2, 0, 0},
        {"a program the bank does not hold", 2, 0, 2, 0},
        {"none", 3, 2, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case uses the instance that GoogleTest set up; the later ones tear it down and
        // build another, so that edits and histories do not carry over.
        if (&c != cases) {
            // A fresh instance for each case.
            TearDown();
            SetUp();
            ASSERT_FALSE(HasFatalFailure());
        }
        CAudioParamRegistry* master = startMaster();
        master->setCurrentProgram(c.current, this);
        // Gives the current program a live value of 3.25, which matches none of the bank's gains
        // of 1.5, 2.5 and 3.5, so it is clear which state is live later.
        auto* step = new CAudioParamUndoItem("live edit", false, -1);
        set(outGain(), 0, {3.25}, step);
        undo->submitUndoData(step, false);
        CAudioPresetBank bank;
        const char* names[] = {"168a:A", "168a:B", "168a:C"};
        for (int32_t i = 0; i < c.presets; ++i)
            bank.addPreset()->assign(preset(names[i], {{"modOutGain.gain", realState({{1.5 + i}})}}));
        ASSERT_EQ(takeMessage(master->activateBank(bank, true, c.program)), "");
        EXPECT_EQ(master->getCurrentProgram(), c.after);
        if (c.after < c.presets) {
            EXPECT_EQ(values(outGain(), 0), std::vector<double>{1.5 + c.after});
            // Cuts the five characters "168a:" off, as the name field shows the name without them.
            EXPECT_EQ(text(presetName()), std::string(names[c.after]).substr(5));
            EXPECT_EQ(historyOf(), (std::vector<std::string>{"Undo history start", "@0"}));
        }
        // True for the third case, where the program left behind was not replaced. Going back to
        // it must bring its live edit and its undo step.
        if (c.current >= c.presets && c.after != c.current) {
            master->setCurrentProgram(c.current, this);
            EXPECT_EQ(values(outGain(), 0), std::vector<double>{3.25});
            EXPECT_EQ(historyOf(), (std::vector<std::string>{"Undo history start", "live edit", "@1"}));
        }
    }
}

TEST_F(CAudioParamRegistryTest, AcquiringPresetsAndBanks)
{
    CAudioParamRegistry* io = nullptr;
    CAudioParamRegistry* master = startMaster(kRom, &io);
    CMemoryWriteBuffer out;
    // An index outside the bank is an error here, unlike activating a factory preset, where it is
    // ignored.
    EXPECT_NE(takeMessage(master->acquirePreset(true, -1, -1, out)).find("Invalid preset index -1 specified."),
              std::string::npos);
    EXPECT_NE(takeMessage(master->acquirePreset(false, 3, -1, out)).find("Invalid preset index 3"),
              std::string::npos);
    EXPECT_NE(takeMessage(io->acquireBank(false, out)).find("Acquiring bank in a non-master registry is an error."),
              std::string::npos);

    // The host's bank chunk restores every program, including the current
    // one's live values and the persistent name.
    set(outGain(), 0, {2.5});
    instanceName()->setStringValue(0, 0, "Mine", nullptr, nullptr, nullptr);
    master->renamePreset(1, "Renamed", this);
    CMemoryWriteBuffer chunk;
    // The chunk is taken after the edits, so it must carry the gain of 2.5 from the live state and
    // not the 1 that the program started with.
    ASSERT_EQ(takeMessage(master->acquireBank(false, chunk)), "");
    const Bytes saved = bytesOf(chunk);
    set(outGain(), 0, {1});
    instanceName()->setStringValue(0, 0, "Other", nullptr, nullptr, nullptr);
    // The three things set before the chunk was taken are changed again, so the checks below can
    // pass only if the chunk brought them back.
    master->renamePreset(1, "Changed", this);
    CFixtureReader in(saved);
    ASSERT_EQ(takeMessage(master->activateBank(in, true)), "");
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{2.5});
    EXPECT_EQ(text(instanceName()), "Mine");
    EXPECT_EQ(narrowText(master->getProgramName(1)), "168a:Renamed");
    // Program 2 came from a factory preset without an instance name and was not visited. Its item
    // shows that the bank chunk carries persistent members in a program that was not current too.
    ASSERT_NE(master->sessionBank()->preset(2)->findItem("instance-name"), nullptr);
}

TEST_F(CAudioParamRegistryTest, ShadowExchangeCarriesValuesAndHistories)
{
    CAudioParamRegistry* master = startMaster();
    auto edit = [&](double v) {
        auto* step = new CAudioParamUndoItem("edit", false, -1);
        set(outGain(), 0, {v}, step);
        undo->submitUndoData(step, false);
    };
    // Nothing has been stored yet, and the exchange leaves the gain at 1: the shadow starts out
    // equal to the live state.
    master->exchangeShadowPreset();
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{1});
    edit(2);
    // Copies the live state, a gain of 2 with one step, into the shadow. The two edits that follow
    // change the live side alone.
    master->updateShadowPreset();
    edit(3);
    edit(3.5);
    // Live and shadow change places: 2 with its one step becomes live, and 3.5 with three steps
    // waits in the shadow.
    master->exchangeShadowPreset();
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{2});
    EXPECT_EQ(historyOf(), (std::vector<std::string>{"Undo history start", "edit", "@1"}));
    // Undoes the step on the side that is live now, back to a gain of 1. The other side must not
    // notice, so the next exchange brings back 3.5 at position 3.
    undo->setHistoryPos(0, true);
    master->exchangeShadowPreset();
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{3.5});
    EXPECT_EQ(historyOf(), (std::vector<std::string>{"Undo history start", "edit", "edit", "edit", "@3"}));
    master->exchangeShadowPreset();
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{1});
    // The second side kept its place in the history as well: its step was undone before the
    // exchange, so it returns at position 0.
    EXPECT_EQ(historyOf().back(), "@0");
}

TEST_F(CAudioParamRegistryTest, DefaultPresetAndMasterReset)
{
    CAudioParamRegistry* io = nullptr;
    CAudioParamRegistry* master = startMaster(kRom, &io);
    set(outGain(), 0, {2.5});
    set(gains(), 0, {3});
    presetName()->setStringValue(0, 0, "Edited", nullptr, nullptr, nullptr);
    instanceName()->setStringValue(0, 0, "Mine", nullptr, nullptr, nullptr);
    const Bytes bytes = presetStream(preset("168a:Def", {{"modOutGain.gain", realState({{0.5}})}}));
    CFixtureReader toIo(bytes);
    // The preset carries the master's id. Giving it to the routing registry and resetting that one
    // must leave the output gain at 2.5.
    io->setDefaultPreset(toIo);
    io->activateDefaultPreset();
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{2.5});
    CFixtureReader in(bytes);
    // Setting the default preset changes the defaults and leaves the live values as they are;
    // activating it is a separate call.
    master->setDefaultPreset(in);
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{2.5});
    master->activateDefaultPreset();
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{0.5});
    EXPECT_EQ(values(gains(), 0), (std::vector<double>{1, 1, 1, 1}));
    // The reset takes values from the default preset but not its name: the program is called
    // "168a:Default", not "168a:Def". The instance name, a persistent member, survives.
    EXPECT_EQ(text(presetName()), "Default");
    EXPECT_EQ(narrowText(master->getCurrentProgramName()), "168a:Default");
    EXPECT_EQ(text(instanceName()), "Mine");
    EXPECT_EQ(historyOf(), (std::vector<std::string>{"Undo history start", "Master reset", "@1"}));
    undo->setHistoryPos(0, true);
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{2.5});
    // Only the first gain had been set, so the undo must return {3, 1, 1, 1}. Values, name and all
    // come back with one step.
    EXPECT_EQ(values(gains(), 0), (std::vector<double>{3, 1, 1, 1}));
    EXPECT_EQ(text(presetName()), "Edited");
}

// The item as the preset manager stores it; none for no preset.
void storeDefaultPresetItem(const CAudioPreset* stored)
{
    // Stays empty when no preset is given, and writing the empty block clears the stored item. The
    // function returns void because the ASSERT macros used in it require that.
    CMemoryBlock item;
    if (stored) {
        CMemoryWriteBuffer out;
        ASSERT_EQ(takeMessage(stored->write(out)), "");
        out.getData(item, true);
    }
    ASSERT_EQ(takeMessage(CLocalData::instance().write("default-preset", item, nullptr, CApplicationData::kTypePreset)),
              "");
}

TEST_F(CAudioParamRegistryTest, StoredDefaultPresetReplacesTheFirstProgram)
{
    const CAudioPreset stored = preset("168a:Stored", {{"modOutGain.gain", realState({{2}})}});
    // Must happen before startMaster(), since the registry looks for the stored preset while it
    // sets up its programs.
    storeDefaultPresetItem(&stored);
    CAudioParamRegistry* master = startMaster();
    EXPECT_EQ(narrowText(master->getProgramName(0)), "168a:Stored");
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{2});
    // The local data is shared by the tests of the process, so the item is taken away again;
    // otherwise later tests would start with this preset in place of the factory's first program.
    storeDefaultPresetItem(nullptr);
}

// Another registry's preset is not the master's: the first program stays
// the factory's.
TEST_F(CAudioParamRegistryTest, AStoredDefaultPresetOfAnotherRegistryIsNotTaken)
{
    // Differs from the test before in the id alone, "ZYIO" for "168a", so the id must be what
    // keeps it out.
    const CAudioPreset stored = preset("ZYIO:Stored", {{"modOutGain.gain", realState({{2}})}});
    storeDefaultPresetItem(&stored);
    CAudioParamRegistry* master = startMaster();
    EXPECT_EQ(narrowText(master->getProgramName(0)), "168a:Default");
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{1});
    storeDefaultPresetItem(nullptr);
}

TEST_F(CAudioParamRegistryTest, ADefaultPresetOfAnotherRegistryLeavesTheDefaultsAlone)
{
    CAudioParamRegistry* master = startMaster();
    const Bytes own = presetStream(preset("168a:Def", {{"modOutGain.gain", realState({{0.5}})}}));
    CFixtureReader ownIn(own);
    master->setDefaultPreset(ownIn);
    const Bytes foreign = presetStream(preset("ZYIO:Def", {{"modOutGain.gain", realState({{3}})}}));
    CFixtureReader foreignIn(foreign);
    // The call reports nothing, so whether the preset was ignored shows in the reset below: 0.5
    // from the master's own preset, not 3.
    master->setDefaultPreset(foreignIn);
    set(outGain(), 0, {2.5});
    master->activateDefaultPreset();
    EXPECT_EQ(values(outGain(), 0), std::vector<double>{0.5});
}

TEST_F(CAudioParamRegistryTest, EnumeratedSelectionRoundsHalfAwayFromZero)
{
    CAudioPresetBank list;
    // The preset at index i holds a width of i, so the width tells which entry was chosen.
    for (double width : {0.0, 1.0, 2.0, 3.0})
        list.addPreset()->assign(preset("ZYUS:x", {{"width", realState({{width}})}}));
    CMemoryWriteBuffer out;
    // The stored list begins with the number 1, ahead of the bank itself.
    ASSERT_EQ(out.writeInt(1u), nullptr);
    ASSERT_EQ(takeMessage(list.write(out)), "");
    CMemoryBlock item;
    out.getData(item, true);
    ASSERT_EQ(takeMessage(CLocalData::instance().write("styles", item, nullptr, CApplicationData::kTypeList)), "");
    // Made after the item is stored, because the registry reads its list from the store name given
    // here. The collector must assign members afterwards.
    CAudioParamRegistry* styles =
        makeRegistry("param-registry-uistyle", {{"hierarchy", "plugin.modMain.uistyle-params"},
                                                {"id", "ZYUS"},
                                                {"is-enumerated", "true"},
                                                {"store-name", "styles"}});
    ASSERT_NE(styles->enumeratedList(), nullptr);
    collector->assignParamsToRegistries();
    CAudioParam* width = param("uistyle-params.width");
    CAudioParam* mode = param("uistyle-params.mode");
    // The selector is rounded to an index into the four entries: 2.5 goes up to 3, -0.4 to 0. The
    // value -0.6 becomes -1 and 4 lies past the last entry; both choose nothing, and the width
    // goes to 10 instead of staying at the 7 set before each case.
    const struct
    {
        double mode;
        double width;
    } cases[] = {{2.5, 3}, {-0.4, 0}, {1, 1}, {-0.6, 10}, {4, 10}};
    for (const auto& c : cases) {
        set(width, 0, {7});
        set(mode, 0, {c.mode});
        EXPECT_EQ(values(width, 0), std::vector<double>{c.width}) << c.mode;
        EXPECT_EQ(values(mode, 0), std::vector<double>{c.mode}) << "the selector is a member, and keeps its value";
    }
}

TEST_F(CAudioParamRegistryTest, HostProgramCallsAndEditorRenamesDoNotDeadlock)
{
    CAudioParamRegistry* master = startMaster();
    // Written by the host thread and read by this one while both run, so it has to be atomic.
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int i = 0; i < 300; ++i) {
            master->setCurrentProgram(i % 3, nullptr);
            // The rename is called with the registry's lock already held, whereas typing into the
            // name field starts at the parameter and reaches the registry from there. The two
            // threads so come to the same locks from opposite ends, and a wrong order would leave
            // each waiting for the other.
            CCriticalSectionLock hold(master->lock());
            master->renameCurrentPreset("168a:Host", true, true, true, nullptr, nullptr, 0);
        }
        done = true;
    });
    int edits = 0;
    // Goes on typing until the host thread has finished its 300 rounds, so the two overlap, and at
    // least ten times in case that thread is quick.
    while (!done || edits < 10) {
        presetName()->setStringValue(0, 0, "Typed", nullptr, nullptr, nullptr);
        ++edits;
    }
    // A thread must be joined before its object is destroyed, or the program is terminated. A
    // deadlock shows as a test that does not end, not as a failed check.
    host.join();
    EXPECT_GT(edits, 0);
}

} // namespace
} // namespace zyn
