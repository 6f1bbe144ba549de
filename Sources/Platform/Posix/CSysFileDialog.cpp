#include "Platform/CSysFileDialog.h"

#include "Platform/Posix/CHeadlessFileDialogs.h"

namespace zyn {

CSysFileDialog::Outcome CSysFileDialog::run(const Request& request, std::vector<std::u16string>& results,
                                            uint32_t& errorCode)
{
    results.clear();
    errorCode = 0;
    CHeadlessFileDialogs::record(request);
    if (cancelAtOnce()) {
        remember(request.mode, request.mode == Mode::kFolder ? request.initialFolder : request.fileName);
        return Outcome::kCancelled;
    }
    CHeadlessFileDialogs::Answer answer = CHeadlessFileDialogs::nextAnswer();
    // Without the script's lock: what runs meanwhile may ask for dialogs too.
    if (answer.whileOpen)
        answer.whileOpen();
    if (answer.outcome == Outcome::kChosen)
        results = answer.results;
    else if (answer.outcome == Outcome::kFailed)
        errorCode = answer.errorCode;
    return answer.outcome;
}

} // namespace zyn
