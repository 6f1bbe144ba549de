/*
 * Takes file dialog requests from their creation to the event the requester receives, with a
 * headless script in the place of the user. A test sets the script's answer, creates the request
 * and pumps the message queue; the dialog is answered during the pump, and a choice then arrives
 * at the probe, which keeps it as text. What the dialog was asked is read back from the script,
 * and the remembered folder from the local data store. The answer must be set before the pump, and
 * script and store are shared by the whole process.
 */
#include "Core/CApplicationData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Platform/CAppDataFolders.h"
#include "Platform/Posix/CHeadlessFileDialogs.h"

#include "Tests/Platform/CTempFolder.h"
#include "Tests/UI/CFileDialogFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace zyn {
namespace {

using DialogMode = CSysFileDialog::Mode;
using DialogOutcome = CSysFileDialog::Outcome;

// Dialogs answered by the headless script. The product's application data
// lives in a temporary folder; each test names its own last-folder items,
// since the store keeps its cache. The store keeps its folders once
// computed, so the folder lives until the process ends: suites after this one
// in the same process still write there.
class CFileDialogScriptTest : public CFileDialogFixture
{
protected:
    static void SetUpTestSuite()
    {
        static CTempFolder folder;
        const std::u16string user = folder.path(u"user");
        const std::u16string common = folder.path(u"common");
        // Has to come before computeFolders, which makes the store work out its folders again,
        // this time from the override.
        CAppDataFolders::setOverride(user.c_str(), common.c_str());
        // A suite before this one in the same program may have had the store
        // compute the user's real folders.
        CLocalData::instance().computeFolders();
    }
    // Takes back the override only. The folders are not computed again, so the store goes on using
    // the temporary ones.
    static void TearDownTestSuite() { CAppDataFolders::clearOverride(); }
    // The script is reset on both sides of a test, so an answer left over from another suite
    // cannot reach this one's dialogs, nor the other way round.
    void SetUp() override
    {
        CFileDialogFixture::SetUp();
        CHeadlessFileDialogs::reset();
    }
    void TearDown() override
    {
        CFileDialogFixture::TearDown();
        CHeadlessFileDialogs::reset();
    }

    // Makes the request, answers its dialog with the script and pumps.
    void run(const CFileDialogRequest& r, const std::vector<std::u16string>& chosen)
    {
        // The script needs its answer before the pump, because the dialog is shown and answered
        // within it. Afterwards no request may be left, whatever was chosen.
        CHeadlessFileDialogs::choose(chosen);
        EXPECT_EQ(create(r), "");
        CMessageQueue::pump();
        EXPECT_EQ(pending(), 0);
    }
    // Returns a copy of the latest request, or a default one if no dialog was asked, so back() is
    // not called on an empty list.
    CSysFileDialog::Request lastAsked() const
    {
        const std::vector<CSysFileDialog::Request> asked = CHeadlessFileDialogs::asked();
        return asked.empty() ? CSysFileDialog::Request() : asked.back();
    }

    static std::string storedFolder(const char* item)
    {
        CMemoryBlock block;
        CLocalData::instance().read(CString(item), block, CApplicationData::kTypeData, true);
        if (block.size() == 0)
            return "<none>";
        // Reads straight from the block's memory, so the block must stay alive and unchanged as
        // long as the reader is used.
        CMemoryReader reader(block.data(), block.size());
        CString text;
        const std::string message = takeMessage(reader.readString(text));
        return message.empty() ? narrowText(text) : "<error " + message + ">";
    }
    // Writes the bytes just as given, without the count that a stored string starts with. This
    // lets a test store data whose count is wrong.
    static void storeRaw(const char* item, const std::string& bytes)
    {
        CMemoryBlock block;
        block.set(bytes.data(), int32_t(bytes.size()));
        EXPECT_EQ(takeMessage(CLocalData::instance().write(CString(item), block, nullptr, CApplicationData::kTypeData)),
                  "");
    }
    // Builds a stored string: the length in four bytes, lowest first, then the text. For the 40000
    // letters used below, 0x9C40, the count is the bytes 40 9C 00 00.
    static std::string streamString(const std::string& text)
    {
        const uint32_t n = uint32_t(text.size());
        return std::string{char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)} + text;
    }
};

// Backslashes become slashes, and the path runs up to and including the last one. "points" has no
// extension, so the only filter lends it "csv"; "eq.txt" keeps its own although "csv" is the
// default; "take." takes the default without a second dot. For a folder choice the whole text is
// the path, with no slash added.
TEST_F(CFileDialogScriptTest, TheChoiceArrivesAsPathNamesAndExtensions)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        // Chooses the form of the result, for a save as well: with the flag, names and extensions
        // are numbered from 1 and filecount is added, even for a single file. Several results are
        // a folder followed by bare names, a single one is a full path. An empty name uses up no
        // number, so "a.csv", "", "b" give filename1 and filename2.
        bool multiple;
        const char* defaultExtension;
        const char* filter; // one filter extension, or null
        std::vector<std::u16string> chosen;
        // The attributes in ascending order of their names. The sender and the event name are not
        // part of this text; the next test looks them up one by one.
        const char* expected;
    };
    const int32_t open = CFileDialog::kModeOpen;
    const int32_t save = CFileDialog::kModeSave;
    const int32_t folder = CFileDialog::kModeFolder;
    const Case cases[] = {
        {"the one filter gives the default extension",
         open,
         false,
         "",
         "csv",
         {u"C:\\Data\\points"},
         "extension=csv filename=points.csv path=C:/Data/"},
        {"a chosen extension wins",
         open,
         false,
         "csv",
         nullptr,
         {u"C:\\Data\\eq.txt"},
         "extension=txt filename=eq.txt path=C:/Data/"},
        {"a final dot separates name and default extension",
         save,
         false,
         "csv",
         nullptr,
         {u"C:\\D\\take."},
         "extension=csv filename=take.csv path=C:/D/"},
        {"without a default extension a name stays bare",
         save,
         false,
         "",
         nullptr,
         {u"C:/D/bare"},
         "extension= filename=bare path=C:/D/"},
        {"a name without folder", open, false, "", nullptr, {u"points.csv"}, "extension=csv filename=points.csv path="},
        {"several files, empty names skipped",
         open,
         true,
         "csv",
         nullptr,
         {u"C:\\D", u"a.csv", u"", u"b"},
         "extension1=csv extension2=csv filecount=2 filename1=a.csv filename2=b.csv path=C:/D/"},
        {"several files in a root folder",
         open,
         true,
         "",
         nullptr,
         {u"C:\\", u"a.csv", u"b.cbf"},
         "extension1=csv extension2=cbf filecount=2 filename1=a.csv filename2=b.cbf path=C:/"},
        {"one file with multiple selection",
         open,
         true,
         "",
         nullptr,
         {u"C:\\D\\a.csv"},
         "extension1=csv filecount=1 filename1=a.csv path=C:/D/"},
        {"a save with the multiple flag",
         save,
         true,
         "cpf",
         nullptr,
         {u"C:\\D\\x"},
         "extension1=cpf filecount=1 filename1=x.cpf path=C:/D/"},
        {"a folder", folder, false, "csv", nullptr, {u"C:\\Music\\Mixes"}, "extension= filename= path=C:/Music/Mixes"},
        {"names that spell numbers stay text",
         open,
         false,
         "",
         nullptr,
         {u"/home/u/007"},
         "extension= filename=007 path=/home/u/"},
        {"names that spell values stay text",
         open,
         false,
         "",
         nullptr,
         {u"/x/#FF.true"},
         "extension=true filename=#FF.true path=/x/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFileDialogRequest r = request(c.mode);
        r.multipleSelection = c.multiple;
        r.defaultExtension = c.defaultExtension;
        if (c.filter)
            r.filters.findOrInsert(CString(c.filter))->value = "Comma-separated values file";
        // The probe adds to its results with each event, so they are emptied for the count of one
        // below to hold in each case.
        probe->results.clear();
        run(r, c.chosen);
        ASSERT_EQ(probe->results.size(), 1u);
        EXPECT_EQ(probe->results[0], c.expected);
        for (auto* node = probe->last.begin(); node; node = probe->last.next(node)) {
            const std::string name = narrowText(node->key);
            // rfind with position 0 asks whether the name begins with the text, which covers
            // numbered names such as filename2. filecount does not match. A name like "007" must
            // arrive as a string, since as a number it would lose its zeros.
            if (name.rfind("filename", 0) == 0 || name.rfind("extension", 0) == 0 || name == "path") {
                EXPECT_EQ(node->value.type(), CAttrValue::kString) << name;
            }
        }
    }
}

TEST_F(CFileDialogScriptTest, TheResultCarriesTheRequestersAttributesAndName)
{
    CFileDialogRequest r = request(CFileDialog::kModeSave, "on-save");
    r.attributes.setText("bank", "User");
    // The dialog's own attributes win over the requester's of the same name, while others, such as
    // "bank", are passed on untouched.
    r.attributes.setText("path", "replaced by the choice");
    run(r, {u"D:\\M\u00fcsik\\\u266b.cpf"});
    ASSERT_EQ(probe->results.size(), 1u);
    // "bank" sorts before "extension", so it opens the text.
    EXPECT_EQ(probe->results[0].substr(0, 9), "bank=User");
    // findOrInsertCStr creates an entry that is not there, so a missing attribute fails the
    // comparison and does not end in a null pointer. The text is compared as UTF-16 because the
    // names go beyond ASCII.
    auto text = [&](const char* name) { return wideText(probe->last.findOrInsertCStr(name)->value.toText()); };
    EXPECT_EQ(text("path"), u"D:/M\u00fcsik/");
    EXPECT_EQ(text("filename"), u"\u266b.cpf");
    EXPECT_EQ(text("extension"), u"cpf");
    EXPECT_EQ(narrowText(probe->last.findOrInsertCStr("sender")->value.toText()), narrowText(requester->getFullName()));
    EXPECT_EQ(narrowText(probe->last.findOrInsertCStr("event-name")->value.toText()), "on-save");
}

TEST_F(CFileDialogScriptTest, TheDialogIsAskedWhatTheRequestSays)
{
    struct Filter
    {
        const char* extension;
        const char* description;
    };
    struct Case
    {
        const char* name;
        int32_t mode;
        const char* initialFolder;
        const char* defaultExtension;
        std::vector<Filter> filters; // in the order the requester adds them
        DialogMode askedMode;
        std::u16string askedFolder;
        std::u16string askedExtension;
        std::vector<std::pair<std::u16string, std::u16string>> askedFilters;
        // Counts from 1, and 0 means that no filter is selected. In the first case cpf is added
        // first but sorts after cbf, so the default extension cpf selects number 2. With "txt",
        // which no filter has, it is 0.
        int32_t askedIndex;
    };
    // An initial folder of "." is passed to an open dialog as no folder at all, but to the folder
    // dialog as it stands. Without a default extension the first filter in sorted order supplies
    // it: csv and cbf give cbf, number 1.
    const Case cases[] = {
        {"filters in ascending order, the default's selected",
         CFileDialog::kModeOpen,
         "C:/Presets",
         "cpf",
         {{"cpf", "Preset file"}, {"cbf", "Bank file"}},
         DialogMode::kOpen,
         u"C:/Presets",
         u"cpf",
         {{u"Bank file (*.cbf)", u"*.cbf"}, {u"Preset file (*.cpf)", u"*.cpf"}},
         2},
        {"a default that matches no filter",
         CFileDialog::kModeSave,
         "",
         "txt",
         {{"cpf", "Preset file"}, {"cbf", "Bank file"}},
         DialogMode::kSave,
         u"",
         u"txt",
         {{u"Bank file (*.cbf)", u"*.cbf"}, {u"Preset file (*.cpf)", u"*.cpf"}},
         0},
        {"no default: the smallest extension",
         CFileDialog::kModeOpen,
         ".",
         "",
         {{"csv", "Points"}, {"cbf", "Bank"}},
         DialogMode::kOpen,
         u"",
         u"cbf",
         {{u"Bank (*.cbf)", u"*.cbf"}, {u"Points (*.csv)", u"*.csv"}},
         1},
        {"a filter without extension shows every name",
         CFileDialog::kModeOpen,
         ".",
         "",
         {{"", "Any file"}},
         DialogMode::kOpen,
         u"",
         u"",
         {{u"Any file (*.)", u""}},
         1},
        {"the folder dialog always gets its folder",
         CFileDialog::kModeFolder,
         ".",
         "",
         {},
         DialogMode::kFolder,
         u".",
         u"",
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFileDialogRequest r = request(c.mode);
        r.initialFolder = c.initialFolder;
        r.defaultExtension = c.defaultExtension;
        r.defaultFileName = "Init";
        // Set for each mode to show that the flag reaches the dialog unchanged, also where one
        // file or folder is chosen.
        r.multipleSelection = true;
        for (const Filter& f : c.filters)
            r.filters.findOrInsert(CString(f.extension))->value = f.description;
        // Only the question matters here. Cancelling keeps events away, which the check after the
        // loop relies on.
        CHeadlessFileDialogs::cancel();
        EXPECT_EQ(create(r), "");
        CMessageQueue::pump();
        const CSysFileDialog::Request asked = lastAsked();
        EXPECT_EQ(asked.mode, c.askedMode);
        EXPECT_EQ(asked.owner, nullptr);
        EXPECT_EQ(asked.initialFolder, c.askedFolder);
        // The default file name is given to the file dialogs only; a folder dialog is asked with
        // an empty one.
        EXPECT_EQ(asked.fileName, c.askedMode == DialogMode::kFolder ? u"" : u"Init");
        EXPECT_EQ(asked.defaultExtension, c.askedExtension);
        // An ASSERT, because the loop below uses the same index for both lists.
        ASSERT_EQ(asked.filters.size(), c.askedFilters.size());
        for (size_t i = 0; i < asked.filters.size(); ++i) {
            EXPECT_EQ(asked.filters[i].label, c.askedFilters[i].first);
            EXPECT_EQ(asked.filters[i].pattern, c.askedFilters[i].second);
        }
        EXPECT_EQ(asked.filterIndex, c.askedIndex);
        EXPECT_TRUE(asked.multiple);
    }
    EXPECT_TRUE(probe->results.empty());
}

// Nothing but a choice sends an event; what went wrong reaches the log, and
// the request is gone in every case.
TEST_F(CFileDialogScriptTest, OnlyAChoiceSendsAnEvent)
{
    struct Case
    {
        const char* name;
        CHeadlessFileDialogs::Answer answer;
        const char* traced; // the first trace line, or null for none
    };
    // Fills in an answer in one expression, so the table can hold it ready made. The error code
    // counts only for the outcome kFailed.
    auto answer = [](DialogOutcome outcome, std::vector<std::u16string> results = {}, uint32_t code = 0) {
        CHeadlessFileDialogs::Answer a;
        a.outcome = outcome;
        a.results = std::move(results);
        a.errorCode = code;
        return a;
    };
    // The first three end without a word: with several files allowed the first result is the
    // folder, so an empty one voids the choice even though a name follows. The last three leave a
    // line in the log.
    const Case cases[] = {
        {"cancelled", answer(DialogOutcome::kCancelled), nullptr},
        {"an empty first result", answer(DialogOutcome::kChosen, {u"", u"a.csv"}), nullptr},
        {"no result", answer(DialogOutcome::kChosen), nullptr},
        {"the system failed", answer(DialogOutcome::kFailed, {}, 12290),
         "The file dialog could not be shown (error 12290)."},
        {"too many files", answer(DialogOutcome::kTooManyFiles), "Too many files were chosen at once."},
        {"a virtual folder", answer(DialogOutcome::kNoFolderPath),
         "The chosen folder is not a folder of the file system."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFileDialogRequest r = request(CFileDialog::kModeOpen);
        r.multipleSelection = true;
        // One item for all the cases: it is checked once after the loop, and a folder stored by
        // any of them would show there.
        r.lastFolderItem = "defpath-script-outcomes";
        CHeadlessFileDialogs::answer(c.answer);
        // Starts before the request is created, so lines traced while creating it are caught as
        // well.
        CTraceCapture trace;
        EXPECT_EQ(create(r), "");
        CMessageQueue::pump();
        EXPECT_EQ(pending(), 0);
        if (c.traced) {
            ASSERT_FALSE(trace.lines.empty());
            EXPECT_EQ(trace.lines.front(), c.traced);
        } else {
            EXPECT_TRUE(trace.lines.empty());
        }
    }
    EXPECT_TRUE(probe->results.empty());
    EXPECT_EQ(storedFolder("defpath-script-outcomes"), "<none>");
}

TEST_F(CFileDialogScriptTest, TheLastFolderIsStoredAndOfferedAgain)
{
    CFileDialogRequest r = request(CFileDialog::kModeOpen);
    r.lastFolderItem = "defpath-script-preset";
    r.initialFolder = "C:/Elsewhere";
    run(r, {u"C:\\Data\\eq.txt"});
    // Nothing has been stored under this item yet, so the request's own folder is offered. From
    // the next request on, the stored one takes its place.
    EXPECT_EQ(lastAsked().initialFolder, u"C:/Elsewhere");
    EXPECT_EQ(storedFolder("defpath-script-preset"), "C:/Data/");

    // Cancelling keeps the folder; a request without the item neither uses
    // nor changes it.
    CHeadlessFileDialogs::cancel();
    EXPECT_EQ(create(r), "");
    CMessageQueue::pump();
    EXPECT_EQ(lastAsked().initialFolder, u"C:/Data/");
    // A copy that differs only in having no item. It is offered the request's own folder again,
    // and its choice on E: leaves the stored folder alone.
    CFileDialogRequest other = r;
    other.lastFolderItem = CString();
    run(other, {u"E:\\Other\\x.cpf"});
    EXPECT_EQ(lastAsked().initialFolder, u"C:/Elsewhere");
    EXPECT_EQ(storedFolder("defpath-script-preset"), "C:/Data/");

    // A folder choice stores the folder itself.
    CFileDialogRequest browse = request(CFileDialog::kModeFolder);
    browse.lastFolderItem = "defpath-script-preset";
    run(browse, {u"F:\\Banks"});
    // Stored without a final slash, unlike the folder of a chosen file, and offered in just that
    // form to the next dialog.
    EXPECT_EQ(storedFolder("defpath-script-preset"), "F:/Banks");
    run(r, {u"F:\\Banks\\a.cpf"});
    EXPECT_EQ(lastAsked().initialFolder, u"F:/Banks");
    // Four choices were made, two with r and one each with other and browse; the cancelled dialog
    // adds none.
    EXPECT_EQ(probe->results.size(), 4u);
}

// The stored folder comes from a file the user can write: what cannot be a
// folder is not offered, and never keeps the dialog from opening.
TEST_F(CFileDialogScriptTest, AStoredFolderThatCannotBeOneIsNotOffered)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool traced;
    };
    // The first two are given with their length, 7, because a string made from the literal alone
    // would end at the first zero byte. The literals are split before "C:/" since C is a hex digit
    // and would be read as part of the escape. They claim 64 and 65535 characters, but only three
    // follow. An empty folder is not damage: it is passed over without a trace line.
    const Case cases[] = {
        {"a count beyond the data",
         std::string("\x40\x00\x00\x00"
                     "C:/",
                     7),
         true},
        {"a count beyond any string",
         std::string("\xff\xff\x00\x00"
                     "C:/",
                     7),
         true},
        {"a control character", streamString("C:/Data/\n../x"), true},
        {"longer than any path", streamString(std::string(40000, 'a')), true},
        {"empty", streamString(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew in each round, because the choice made in the round before has stored a
        // good folder under the item.
        storeRaw("defpath-script-damaged", c.bytes);
        CFileDialogRequest r = request(CFileDialog::kModeSave);
        r.lastFolderItem = "defpath-script-damaged";
        r.initialFolder = "C:/Own";
        CTraceCapture trace;
        run(r, {u"C:\\Repaired\\x.cpf"});
        EXPECT_EQ(lastAsked().initialFolder, u"C:/Own");
        EXPECT_EQ(trace.lines.empty(), !c.traced);
        if (c.traced) {
            const std::string expected = "The stored folder 'defpath-script-damaged' is damaged and is not used.";
            // Searches all the lines, so the message may stand among others.
            EXPECT_NE(std::find(trace.lines.begin(), trace.lines.end(), expected), trace.lines.end());
        }
        // The next choice repairs the item.
        EXPECT_EQ(storedFolder("defpath-script-damaged"), "C:/Repaired/");
    }
    // The results are not emptied between the cases, so this shows that each damaged item still
    // led to a dialog and a delivered choice.
    EXPECT_EQ(probe->results.size(), std::size(cases));
}

// The result reaches the requester through its event bridge after the
// dialog has finished and its request is gone; an editor closed while the
// dialog was open gets nothing, and the folder is kept all the same.
TEST_F(CFileDialogScriptTest, TheResultArrivesAfterTheDialogAndOnlyWhileTheEditorLives)
{
    CFileDialogRequest r = request(CFileDialog::kModeOpen);
    r.lastFolderItem = "defpath-script-closed";
    CHeadlessFileDialogs::Answer answer;
    answer.outcome = DialogOutcome::kChosen;
    answer.results = {u"C:\\Data\\eq.cpf"};
    // Begins at -1, so the 0 expected below also proves that whileOpen was called: it ran, and the
    // event had not been delivered by then.
    int32_t resultsWhileOpen = -1;
    answer.whileOpen = [&] { resultsWhileOpen = int32_t(probe->results.size()); };
    CHeadlessFileDialogs::answer(answer);
    EXPECT_EQ(create(r), "");
    CMessageQueue::pump();
    EXPECT_EQ(resultsWhileOpen, 0);
    ASSERT_EQ(probe->pendingWhenRun.size(), 1u);
    // The probe notes the number of pending requests when its event runs. That it equals the
    // number from before the test's request shows that the request was removed first.
    EXPECT_EQ(probe->pendingWhenRun[0], pendingBefore);

    answer.results = {u"C:\\Closed\\eq.cpf"};
    // Closes the editor in the middle of the dialog. The request was created while the tree still
    // stood; from here on the test looks only at the tree pointer, the number of requests and the
    // store.
    answer.whileOpen = [&] {
        CObject::destroyTree(tree);
        tree = nullptr;
    };
    CHeadlessFileDialogs::answer(answer);
    EXPECT_EQ(create(r), "");
    CMessageQueue::pump();
    // Shows that the callback really ran, without which the checks below would say nothing about a
    // closed editor.
    EXPECT_EQ(tree, nullptr);
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(storedFolder("defpath-script-closed"), "C:/Closed/");
}

// A bank saved again under the name the dialog offers asks before the
// earlier file is replaced, as the system's dialog does: answered No, and
// then cancelled, nothing is delivered; answered Yes, the name arrives with
// the extension. The requester names only the filter, as the preset manager
// does.
TEST_F(CFileDialogScriptTest, SavingAgainUnderTheOfferedNameAsksBeforeReplacing)
{
    CTempFolder temp;
    // The unnamed stream is destroyed at the end of this statement, which writes and closes the
    // file, so it exists before the first dialog looks for it.
    std::ofstream(temp.root() / "BrisalBSQ_My Bank.cbf") << "first save";
    // Has no extension, as the user would accept it from the dialog. The file on disk is found
    // only once ".cbf" from the single filter has been added, so the question must name the
    // completed file.
    const std::u16string offered = temp.path(u"BrisalBSQ_My Bank");
    struct Case
    {
        const char* name;
        bool replace;
        std::vector<std::string> results;
    };
    const Case cases[] = {
        {"No, then cancelled", false, {}},
        {"Yes",
         true,
         {"extension=cbf filename=BrisalBSQ_My Bank.cbf path=" + narrowText(frameworkText(temp.path())) + "/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also empties the list of files asked about, so that exactly one question is expected in
        // each round and the first does not count in the second.
        CHeadlessFileDialogs::reset();
        probe->results.clear();
        CFileDialogRequest r = request(CFileDialog::kModeSave, "on-save");
        r.defaultFileName = "BrisalBSQ_My Bank";
        r.filters.findOrInsert(CString("cbf"))->value = "Compressed bank files";
        CHeadlessFileDialogs::Answer enter;
        enter.outcome = DialogOutcome::kChosen;
        enter.results = {offered};
        // The answer to the question about the existing file. With false the dialog ends as
        // cancelled, although the outcome above says chosen.
        enter.replaceExisting = c.replace;
        CHeadlessFileDialogs::answer(enter);
        EXPECT_EQ(create(r), "");
        CMessageQueue::pump();
        EXPECT_EQ(pending(), 0);
        // Asked once in both cases; only what is delivered afterwards differs.
        EXPECT_EQ(CHeadlessFileDialogs::askedToReplace(), std::vector<std::u16string>{offered + u".cbf"});
        EXPECT_EQ(probe->results, c.results);
    }
}

} // namespace
} // namespace zyn
