#include "Platform/CSysFileDialog.h"

#include "Platform/Posix/CHeadlessFileDialogs.h"
#include "Platform/Posix/CUtf8Text.h"

#include <sys/stat.h>

namespace zyn {

namespace {

// The name a save dialog hands back, as the system's completes it: the
// default extension is appended to a name without one. A final dot is an
// empty extension to the system, and the name stays as it is.
std::u16string savedName(const std::u16string& path, const std::u16string& extension)
{
    const size_t separator = path.find_last_of(u"/\\");
    const size_t name = separator == std::u16string::npos ? 0 : separator + 1;
    if (extension.empty() || name == path.size() || path.find(u'.', name) != std::u16string::npos)
        return path;
    return path + u"." + extension;
}

// What the save dialog would replace, and so asks about first.
bool isExistingFile(const std::u16string& path)
{
    struct stat info;
    return ::stat(CUtf8Text::fromUtf16(path.c_str()).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

} // namespace

CSysFileDialog::Outcome CSysFileDialog::run(const Request& request, std::vector<std::u16string>& results,
                                            uint32_t& errorCode)
{
    results.clear();
    errorCode = 0;
    CHeadlessFileDialogs::record(request);
    const bool save = request.mode == Mode::kSave;
    const TestUser user = testUser();
    if (user != TestUser::kNone) {
        Shown shown{request.mode, request.mode == Mode::kFolder ? request.initialFolder : request.fileName, false};
        // Enter on an empty name box does nothing; the user cancels.
        if (!save || user == TestUser::kCancels || request.fileName.empty()) {
            remember(shown);
            return Outcome::kCancelled;
        }
        std::u16string path = request.initialFolder;
        if (!path.empty() && path.back() != u'/' && path.back() != u'\\')
            path += u'/';
        path = savedName(path + request.fileName, request.defaultExtension);
        shown.askedToReplace = isExistingFile(path);
        remember(shown);
        if (shown.askedToReplace) {
            CHeadlessFileDialogs::recordReplaceQuestion(path);
            if (user == TestUser::kSavesKeeping)
                return Outcome::kCancelled;
        }
        results.push_back(path);
        return Outcome::kChosen;
    }
    for (;;) {
        CHeadlessFileDialogs::Answer answer = CHeadlessFileDialogs::nextAnswer();
        // Without the script's lock: what runs meanwhile may ask for dialogs too.
        if (answer.whileOpen)
            answer.whileOpen();
        if (answer.outcome == Outcome::kFailed)
            errorCode = answer.errorCode;
        if (answer.outcome != Outcome::kChosen)
            return answer.outcome;
        std::vector<std::u16string> chosen = answer.results;
        if (save && chosen.size() == 1) {
            chosen[0] = savedName(chosen[0], request.defaultExtension);
            if (isExistingFile(chosen[0])) {
                CHeadlessFileDialogs::recordReplaceQuestion(chosen[0]);
                // Answered No, the dialog stays open for the user's next step.
                if (!answer.replaceExisting)
                    continue;
            }
        }
        results = chosen;
        return Outcome::kChosen;
    }
}

} // namespace zyn
