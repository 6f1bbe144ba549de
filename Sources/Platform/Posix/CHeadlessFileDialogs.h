#pragma once

#include "Platform/CSysFileDialog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zyn {

// The test control of the headless file dialogs: a script of answers that
// tests fill in, one per dialog in the order the dialogs come, and the record
// of every dialog asked for. A dialog without a scripted answer is cancelled,
// as a user who closes it would. A save dialog does what the system's does
// with a choice: it appends the default extension to a name without one, and
// asks before it replaces an existing file; answered No, it stays open for
// the next answer. Headless builds only.
class CHeadlessFileDialogs
{
public:
    struct Answer
    {
        CSysFileDialog::Outcome outcome = CSysFileDialog::Outcome::kCancelled;
        // As the system gives them: one full path, or the folder followed by
        // the names.
        std::vector<std::u16string> results;
        uint32_t errorCode = 0;
        // Runs while the dialog is open, before it answers: what the thread
        // does meanwhile (other messages, a closed editor).
        std::function<void()> whileOpen;
        // The answer when a save dialog asks whether to replace the chosen
        // file.
        bool replaceExisting = true;
    };

    // Forgets the script and the record.
    static void reset();
    // Appends an answer to the script.
    static void answer(const Answer& answer);
    // The user chooses: one full path, or a folder followed by names.
    static void choose(const std::vector<std::u16string>& results);
    static void cancel();
    // Every dialog asked for since the last reset, oldest first.
    static std::vector<CSysFileDialog::Request> asked();
    // Every file a save dialog asked to replace since the last reset, oldest
    // first.
    static std::vector<std::u16string> askedToReplace();
    // The answers not yet taken.
    static int32_t waitingAnswers();

    // For the backend: records a dialog asked for and a question to replace a
    // file, and takes the next answer.
    static void record(const CSysFileDialog::Request& request);
    static void recordReplaceQuestion(const std::u16string& path);
    static Answer nextAnswer();
};

} // namespace zyn
