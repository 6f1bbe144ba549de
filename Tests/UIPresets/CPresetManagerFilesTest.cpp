// Preset and bank files through the preset manager: round trips for user,
// session and factory presets and banks; damaged, foreign and oversized
// files refused with the error event and nothing changed; a failed write
// that leaves the old file whole; and the bank commands.

#include "Core/CMemoryReader.h"
#include "Core/CRecordFile.h"

#include "Tests/UIPresets/CPresetsTestSupport.h"

#include <fstream>
#include <iterator>

namespace zyn::test {
namespace {

using Names = std::vector<std::string>;

// Adds to the fixture what file tests need: raw reads and writes in the per-test folder, and
// records built by hand. Files are planted and checked without the manager, so a mistake shared by
// its loading and saving cannot hide behind a round trip.
class CPresetManagerFilesTest : public CPresetsFixture
{
protected:
    // Binary mode keeps the bytes as given on every platform. The stream closes on return, so the
    // file is complete before a manager opens it.
    void writeFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(folder / name, std::ios::binary);
        out << bytes;
    }
    // A file that cannot be opened gives an empty string, so a comparison with expected content
    // fails instead of crashing.
    std::string readFile(const std::string& name) const
    {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // One compressed record of the payload, as a file holds it.
    static std::string record(const CMemoryBlock& payload, uint32_t tag)
    {
        CMemoryWriteBuffer out;
        EXPECT_EQ(takeMessage(out.writeCompressedData(payload, tag)), "");
        CMemoryBlock bytes;
        out.getData(bytes, true);
        return std::string(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.size()));
    }
    // Wraps arbitrary bytes as a payload, which lets a test state counts and lengths that no real
    // preset or bank would write.
    static CMemoryBlock block(const std::string& bytes)
    {
        CMemoryBlock b;
        b.set(bytes.data(), int32_t(bytes.size()));
        return b;
    }
    // Copies the value in the host's byte order. With text() it builds length-prefixed strings:
    // text("Big") is the four bytes of 3 followed by the three letters, with no terminator.
    static std::string u32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
    static std::string text(const std::string& s) { return u32(uint32_t(s.size())) + s; }

    // Goes through the record layer first, which checks the tag, and then parses the payload.
    // Failures are EXPECTs, so the caller still gets a preset, perhaps an empty one, and its own
    // checks fail too.
    CAudioPreset readPresetFile(const std::string& name) const
    {
        CAudioPreset preset;
        CMemoryBlock payload;
        EXPECT_EQ(takeMessage(CRecordFile::read(CString(filePath(name).c_str()), payload, CAudioPreset::kRecordTag)),
                  "");
        CMemoryReader in(payload.data(), payload.size());
        EXPECT_EQ(takeMessage(preset.read(in)), "");
        return preset;
    }
    // Fills the caller's bank, using the bank tag where readPresetFile uses the preset tag.
    void readBankFile(const std::string& name, CAudioPresetBank& bank) const
    {
        CMemoryBlock payload;
        EXPECT_EQ(takeMessage(
                      CRecordFile::read(CString(filePath(name).c_str()), payload, CAudioPresetBank::kRecordTag)),
                  "");
        CMemoryReader in(payload.data(), payload.size());
        EXPECT_EQ(takeMessage(bank.read(in)), "");
    }
    // A user bank "Bank" holding the live state of factory preset 1 as
    // "Bright"; selected, with its preset.
    void makeUserPreset()
    {
        pickBank(1);
        pickPreset(1);
        // Must come before preset-add, which stores the live audio state: activating factory
        // preset 1 is what gives the new preset its content.
        run("preset-activate");
        run("bank-add");
        run("preset-add");
        CTextView* list = manager()->presetList();
        // Only the row's text is edited here; preset-rename then takes it over. The row shows the
        // bare name, while the stored name becomes "168a:Bright".
        list->wrapper()->setParagraphText(0, CString("Bright"));
        run("preset-rename");
        // Rows 0 and 1 are the session and factory banks, so the first user bank is row 2.
        pickBank(2);
        pickPreset(0);
    }
    // Live values from the audio side, compared before and after a load to tell whether a preset
    // was really applied.
    std::vector<double> gains() const { return audioValues("modBrisalBSQ.gains", 0); }
    // One string per bank, such as "Bank: 168a:Bright 168a:Preset". Names keep their registry id
    // here, unlike in presets(), and come from the manager's own copy, whereas storedBankNames()
    // reads the store.
    std::vector<std::string> storedNames() const
    {
        Names names;
        for (const CAudioPresetBank* bank : manager()->userBanks().banks()) {
            names.push_back(narrowText(bank->name()) + ":");
            for (int32_t i = 0; i < bank->count(); ++i)
                names.back() += " " + narrowText(bank->preset(i)->name());
        }
        return names;
    }
};

TEST_F(CPresetManagerFilesTest, PresetFilesRoundTripFromEveryBank)
{
    makeUserPreset();
    // Taken while the activated factory preset is still live; picking rows in makeUserPreset does
    // not change the audio state.
    const std::vector<double> bright = gains();
    answer("perform-preset-save", "bright.cpf");
    const CAudioPreset saved = readPresetFile("bright.cpf");
    EXPECT_EQ(narrowText(saved.name()), "168a:Bright");
    const CAudioPreset* held = manager()->userBanks().bank(0)->preset(0);
    ASSERT_EQ(saved.items().count(), held->items().count());

    // Loaded after the selected preset, and selected.
    answer("perform-preset-load", "bright.cpf");
    EXPECT_EQ(presets(), (Names{"Bright", "Bright"}));
    EXPECT_EQ(selectedPreset(), 1);
    EXPECT_TRUE(errors().empty());

    // Into the session bank: applied to the current program, never stored.
    pickBank(1);
    pickPreset(0);
    run("preset-activate");
    // Without a different state to start from, the load below could leave the gains untouched and
    // still pass.
    ASSERT_NE(gains(), bright);
    pickBank(0);
    answer("perform-preset-load", "bright.cpf");
    EXPECT_EQ(gains(), bright);
    EXPECT_EQ(storedNames(), Names{"Bank: 168a:Bright 168a:Bright"});
    // Into the factory bank: nothing, and no message.
    pickBank(1);
    answer("perform-preset-load", "bright.cpf");
    EXPECT_EQ(storedNames(), Names{"Bank: 168a:Bright 168a:Bright"});
    EXPECT_TRUE(errors().empty());

    // A session preset is written when the audio side's answer arrives.
    pickBank(0);
    pickPreset(1);
    holdAnswers();
    answer("perform-preset-save", "session.cpf");
    // With the answers held the manager has no session data yet, so not even an empty file may
    // appear.
    EXPECT_FALSE(std::filesystem::exists(folder / "session.cpf"));
    releaseAnswers();
    EXPECT_EQ(narrowText(readPresetFile("session.cpf").name()), narrowText(*manager()->sessionPresetNames()[1]));
    // Saving over a file replaces it.
    pickBank(1);
    // Row 2 of the factory bank is "Presence". The file held a session preset until now, so the
    // new name proves the replacement.
    pickPreset(2);
    answer("perform-preset-save", "session.cpf");
    EXPECT_EQ(narrowText(readPresetFile("session.cpf").name()), "168a:Presence");
}

TEST_F(CPresetManagerFilesTest, RefusedPresetFilesChangeNothing)
{
    // Leaves one stored preset and a user bank selected, so a file wrongly accepted would show up
    // as a second name in storedNames().
    makeUserPreset();
    answer("perform-preset-save", "good.cpf");
    const std::string good = readFile("good.cpf");
    // A well-formed name with the right registry id, so the cases built on it can only be refused
    // for the count or size that follows.
    const std::string name = text("168a:Odd");
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // Cases wrapped by record() have a sound outer record, so the refusal has to come from the
    // tag, the registry id or the payload's contents. The checksum case overwrites bytes 4 to 7 of
    // a good file, where the record size stands, and leaves the rest alone.
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"another registry's preset", record(presetBytes(makePreset("ZYIO:Routing")), CAudioPreset::kRecordTag)},
        {"no registry id", record(presetBytes(makePreset("Bare")), CAudioPreset::kRecordTag)},
        {"an item count past the bytes", record(block(name + u32(0x7FFFFFF0u)), CAudioPreset::kRecordTag)},
        {"an item size past the bytes",
         record(block(name + u32(1) + text("modOutGain.gain") + u32(1000000) + "abc"), CAudioPreset::kRecordTag)},
        {"a name longer than the record", record(block(u32(0x40000000u) + "168a:"), CAudioPreset::kRecordTag)},
        {"a bank record", record(bankBytes(CAudioPresetBank()), CAudioPresetBank::kRecordTag)},
        {"a record size that fails its checksum", good.substr(0, 4) + u32(0x7FFFFFFFu) + good.substr(8)},
        {"not a record", "hello"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        writeFile("bad.cpf", c.bytes);
        // Empties the log so that the check below sees this case's events alone and proves there
        // was exactly one.
        clearRecord();
        answer("perform-preset-load", "bad.cpf");
        EXPECT_EQ(errors(), Names{"error-preset-load"}) << c.what;
        EXPECT_EQ(storedNames(), Names{"Bank: 168a:Bright"}) << c.what;
    }
    clearRecord();
    answer("perform-preset-load", "missing.cpf");
    EXPECT_EQ(errors(), Names{"error-preset-load"});
    // A name that carries a path of its own is not followed anywhere.
    clearRecord();
    // Such names are ignored rather than reported: there is no error event, in contrast to the
    // missing file above.
    answer("perform-preset-load", "../good.cpf");
    answer("perform-preset-save", "sub/x.cpf");
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(storedNames(), Names{"Bank: 168a:Bright"});
}

TEST_F(CPresetManagerFilesTest, AFailedWriteKeepsTheOldFileAndTellsTheUser)
{
    makeUserPreset();
    writeFile("kept.cpf", "old content");
    // The temporary file cannot be made: a folder holds its name.
    std::filesystem::create_directory(
        narrowText(CRecordFile::temporaryFileName(CString(filePath("kept.cpf").c_str()))));
    // The new content goes to the temporary name first, so a failure there leaves the target
    // untouched.
    answer("perform-preset-save", "kept.cpf");
    EXPECT_EQ(errors(), Names{"error-preset-save"});
    EXPECT_EQ(readFile("kept.cpf"), "old content");

    clearRecord();
    const std::string missing = (folder / "missing").generic_string() + "/";
    // Uses run() because answer() fixes the path to the test folder. The "missing" folder is never
    // created, so neither write can succeed.
    run("perform-preset-save", "presets", {{"path", missing.c_str()}, {"filename", "x.cpf"}});
    EXPECT_EQ(errors(), Names{"error-preset-save"});
    clearRecord();
    run("perform-bank-save", "presets", {{"path", missing.c_str()}, {"filename", "x.cbf"}});
    EXPECT_EQ(errors(), Names{"error-bank-save"});
}

TEST_F(CPresetManagerFilesTest, APresetTheAudioSideRefusesIsReported)
{
    // The record is sound and the registry id fits, so the file itself loads. The refusal comes
    // only when the state is applied, hence error-preset-type and not error-preset-load.
    writeFile("odd.cpf",
              record(presetBytes(makePreset("168a:Odd", "modOutGain.gain", "\x01\x02")), CAudioPreset::kRecordTag));
    // Loading into the session bank applies the preset to the current program; a user bank would
    // merely store it.
    pickBank(0);
    answer("perform-preset-load", "odd.cpf");
    EXPECT_EQ(errors(), Names{"error-preset-type"});
}

TEST_F(CPresetManagerFilesTest, BankCommandsAddRenameAndDeleteUserBanksOnly)
{
    run("bank-add");
    EXPECT_TRUE(manager()->bankList()->isEditBoxRequested());
    run("bank-add");
    EXPECT_EQ(banks(), (Names{"Session Bank", "Factory ROM", "Bank", "Bank"}));
    // Each added bank goes after the selected one and becomes the selection: first row 2, then row
    // 3.
    EXPECT_EQ(selectedBank(), 3);
    // Both banks are called "Bank", so one gets its own name to make the order visible after the
    // inserts.
    manager()->bankList()->wrapper()->setParagraphText(3, CString("Fourth"));
    run("bank-rename");
    // An insert goes before the selected user bank, or first among them.
    run("bank-add", "presets", {{"is-insert", "true"}});
    EXPECT_EQ(banks(), (Names{"Session Bank", "Factory ROM", "Bank", "Bank", "Fourth"}));
    EXPECT_EQ(selectedBank(), 3);
    pickBank(1);
    run("bank-add", "presets", {{"is-insert", "true"}});
    EXPECT_EQ(selectedBank(), 2);
    EXPECT_EQ(storedBankNames(), (Names{"Bank", "Bank", "Bank", "Fourth"}));

    // The registry's banks keep their names and stay.
    reopen();
    // The reopened editor starts with fresh lists, so an edit box request seen here cannot be left
    // over from the adds above.
    for (int32_t bank : {0, 1}) {
        pickBank(bank);
        run("bank-can-rename");
        EXPECT_FALSE(manager()->bankList()->isEditBoxRequested()) << bank;
        manager()->bankList()->wrapper()->setParagraphText(bank, CString("Renamed"));
        run("bank-rename");
        run("bank-delete");
        EXPECT_EQ(storedBankNames(), (Names{"Bank", "Bank", "Bank", "Fourth"})) << bank;
    }
    // Four user banks fill rows 2 to 5, so row 5 is "Fourth". Deleting it leaves rows 0 to 4, and
    // the selection is clamped from 5 to 4.
    pickBank(5);
    run("bank-delete");
    EXPECT_EQ(storedBankNames(), (Names{"Bank", "Bank", "Bank"}));
    // The selection stays where it was, clamped into the list.
    EXPECT_EQ(selectedBank(), 4);
    // Each delete removes the last row and the clamp moves the selection up: 4, 3, 2, and finally
    // 1, the factory bank.
    for (int32_t i = 0; i < 3; ++i)
        run("bank-delete");
    EXPECT_EQ(banks(), (Names{"Session Bank", "Factory ROM"}));
    EXPECT_EQ(selectedBank(), 1);
}

TEST_F(CPresetManagerFilesTest, BankFilesRoundTripAndForeignOrDamagedOnesAreRefused)
{
    makeUserPreset();
    // Adds a second preset under the default name, so the saved file also shows that count and
    // order survive.
    run("preset-add");
    answer("perform-bank-save", "mine.cbf");
    CAudioPresetBank saved;
    readBankFile("mine.cbf", saved);
    EXPECT_EQ(narrowText(saved.name()), "Bank");
    EXPECT_EQ(saved.count(), 2);

    // Loaded after the selected user bank, or first among them.
    answer("perform-bank-load", "mine.cbf");
    pickBank(0);
    answer("perform-bank-load", "mine.cbf");
    // The three banks are identical, so the selected row is what tells where the last one went:
    // first among the user banks.
    EXPECT_EQ(selectedBank(), 2);
    EXPECT_EQ(storedNames(), (Names{"Bank: 168a:Bright 168a:Preset", "Bank: 168a:Bright 168a:Preset",
                                    "Bank: 168a:Bright 168a:Preset"}));

    // The factory bank is written when the audio side's answer arrives.
    pickBank(1);
    answer("perform-bank-save", "factory.cbf");
    CAudioPresetBank factory;
    readBankFile("factory.cbf", factory);
    // An ASSERT, because preset(2) is read next and must exist.
    ASSERT_EQ(factory.count(), 7);
    EXPECT_EQ(narrowText(factory.preset(2)->name()), "168a:Presence");

    // A bank without presets loads as an empty user bank.
    CAudioPresetBank empty;
    empty.setName(CString("Nothing"));
    writeFile("empty.cbf", record(bankBytes(empty), CAudioPresetBank::kRecordTag));
    // With row 2 selected, the loaded bank lands at row 3.
    pickBank(2);
    answer("perform-bank-load", "empty.cbf");
    EXPECT_EQ(banks()[3], "Nothing");

    const Names before = storedNames();
    CAudioPresetBank foreign;
    // The fitting preset comes first, so checking only the first preset would let the bank
    // through. One foreign preset refuses the whole bank, and the fitting one is not kept either.
    foreign.addPreset()->assign(makePreset("168a:Fits"));
    foreign.addPreset()->assign(makePreset("ZYIO:Does not"));
    const std::string good = readFile("mine.cbf");
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // Both count cases have a valid name and then no preset data. 0xFFFFFFFF reads as -1 when
    // taken as signed, so a check against an upper bound alone would miss it.
    const Case cases[] = {
        {"one preset of another registry", record(bankBytes(foreign), CAudioPresetBank::kRecordTag)},
        {"cut short", good.substr(0, good.size() - 5)},
        {"a preset count past the bytes", record(block(text("Big") + u32(0x10000000u)), CAudioPresetBank::kRecordTag)},
        {"a negative preset count", record(block(text("Neg") + u32(0xFFFFFFFFu)), CAudioPresetBank::kRecordTag)},
        {"a preset record", record(presetBytes(makePreset("168a:One")), CAudioPreset::kRecordTag)},
    };
    for (const Case& c : cases) {
        writeFile("bad.cbf", c.bytes);
        clearRecord();
        answer("perform-bank-load", "bad.cbf");
        EXPECT_EQ(errors(), Names{"error-bank-load"}) << c.what;
        EXPECT_EQ(storedNames(), before) << c.what;
    }
}

TEST_F(CPresetManagerFilesTest, DefaultFileNamesNeverNameAnotherPlace)
{
    struct Case
    {
        const char* shown;
        const char* name;
    };
    // Separators, reserved characters, tabs and newlines become spaces, and trailing spaces and
    // dots are dropped. "<*?|\">" therefore turns into spaces that are all trimmed, leaving the
    // bare prefix, as ".." does.
    const Case cases[] = {
        {"Session Bank", "BrisalBSQ_Session Bank"},
        {"a/b\\c:d", "BrisalBSQ_a b c d"},
        {"<*?|\">", "BrisalBSQ_"},
        {"..", "BrisalBSQ_"},
        {"Tabs\tand\nlines", "BrisalBSQ_Tabs and lines"},
        {"Ends with dots. . .", "BrisalBSQ_Ends with dots"},
        {"007", "BrisalBSQ_007"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrowText(CPresetManager::defaultFileName(CString("BrisalBSQ_"), CString(c.shown))), c.name)
            << c.shown;
}

} // namespace
} // namespace zyn::test
