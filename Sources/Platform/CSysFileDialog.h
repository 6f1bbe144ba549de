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
        // The extension the caller appends to chosen names that have none.
        // The system is never asked to append it: callers decide, so that both
        // backends name the same files.
        std::u16string defaultExtension;
        std::vector<Filter> filters;
        // The filter shown first, from 1; 0 shows the first.
        int32_t filterIndex = 0;
        // Open mode only: several files may be chosen.
        bool multiple = false;
    };

    // What a dialog showed first, kept while dialogs cancel at once.
    struct Shown
    {
        Mode mode = Mode::kOpen;
        // The name box's text, or for a folder the folder the dialog was asked
        // to select (as the system spells it).
        std::u16string text;
    };

    // Runs the dialog until the user closes it. On kChosen, results hold the
    // system's answer: one full path, or, when several files were chosen, the
    // folder followed by each name. errorCode is 0 unless the outcome is
    // kFailed.
    static Outcome run(const Request& request, std::vector<std::u16string>& results, uint32_t& errorCode);

    // For tests of the system's own dialogs: every dialog is cancelled as soon
    // as it has been shown, and what it showed first is kept.
    static void setCancelAtOnce(bool cancelAtOnce);
    // False until a dialog has been shown while cancelling at once.
    static bool lastShown(Shown& shown);

private:
    static void remember(Mode mode, const std::u16string& text);
    static bool cancelAtOnce();
};

} // namespace zyn
