#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zyn {

// The system's modal dialogs that ask the user for a file to open, a file
// name to save under, or a folder. A dialog runs on the calling thread, whose
// other messages keep being dispatched while it is open. The Posix backend is
// headless: a script that tests fill in (CHeadlessFileDialogs) answers each
// dialog and records what it was asked.
class CSysFileDialog
{
public:
    enum class Mode : int32_t { kOpen = 0, kSave = 1, kFolder = 2 };

    enum class Outcome : int32_t {
        kChosen,
        kCancelled,
        // The system could not show the dialog; errorCode holds its code.
        kFailed,
        // More files were chosen than any buffer the dialog was given holds.
        kTooManyFiles,
        // The folder chosen has no path in the file system (a virtual folder).
        kNoFolderPath,
    };

    // One line of the file-type box: what the user reads, and the pattern of
    // the names it shows ("*.csv"; empty shows every name).
    struct Filter
    {
        std::u16string label;
        std::u16string pattern;
    };

    struct Request
    {
        Mode mode = Mode::kOpen;
        // The window the dialog belongs to; null for none.
        void* owner = nullptr;
        // The folder the dialog starts in, '/' or '\' separated; empty leaves
        // it to the system. Only a suggestion: a folder that does not exist
        // changes nothing but where the dialog starts.
        std::u16string initialFolder;
        // The text first shown in the name box (open and save).
        std::u16string fileName;
        // The extension, without its dot, of names that have none. A save
        // dialog appends it itself before it asks whether to replace an
        // existing file, so that the question is about the file that will be
        // written; the caller still completes a name the dialog leaves
        // without one (a final dot), and the names of the other dialogs.
        std::u16string defaultExtension;
        std::vector<Filter> filters;
        // The filter shown first, from 1; 0 shows the first.
        int32_t filterIndex = 0;
        // Open mode only: several files may be chosen.
        bool multiple = false;
    };

    // What a test user does with every dialog (setTestUser).
    enum class TestUser : int32_t {
        // Nobody: dialogs wait for the real user.
        kNone,
        // Cancels each dialog as soon as it has been shown.
        kCancels,
        // Takes the name a save dialog offers, as Enter does; asked whether
        // to replace an existing file, answers Yes. Other dialogs are
        // cancelled at once.
        kSavesReplacing,
        // The same, but answers No, and then cancels the dialog that stays
        // open.
        kSavesKeeping,
    };

    // What a dialog showed first, kept while a test user answers dialogs.
    struct Shown
    {
        Mode mode = Mode::kOpen;
        // The name box's text, or for a folder the folder the dialog was asked
        // to select (as the system spells it).
        std::u16string text;
        // Whether the dialog asked before replacing an existing file.
        bool askedToReplace = false;
    };

    // Runs the dialog until the user closes it. On kChosen, results hold the
    // system's answer: one full path, or, when several files were chosen, the
    // folder followed by each name. errorCode is 0 unless the outcome is
    // kFailed.
    static Outcome run(const Request& request, std::vector<std::u16string>& results, uint32_t& errorCode);

    // For tests of the system's own dialogs: a test user answers every
    // dialog through the system's own controls, and what each showed first is
    // kept. A saving test user gets the dialog exactly as the real user does.
    static void setTestUser(TestUser user);
    static void setCancelAtOnce(bool cancelAtOnce) { setTestUser(cancelAtOnce ? TestUser::kCancels : TestUser::kNone); }
    // False until a dialog has been shown to a test user.
    static bool lastShown(Shown& shown);

private:
    static void remember(const Shown& shown);
    static TestUser testUser();
};

} // namespace zyn
