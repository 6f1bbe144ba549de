/*
 * Keeps a queue of scripted answers and two lists of what the dialogs asked, shared by tests and
 * the dialog backend behind one mutex. Tests add answers at the back and the backend takes them
 * from the front. The lists are returned as copies, so later dialogs do not change a result
 * already handed out.
 */
#include "Platform/Posix/CHeadlessFileDialogs.h"

#include <deque>
#include <mutex>

namespace zyn {

namespace {

std::mutex g_scriptMutex;
std::deque<CHeadlessFileDialogs::Answer> g_script;
std::vector<CSysFileDialog::Request> g_asked;
std::vector<std::u16string> g_askedToReplace;

} // namespace

void CHeadlessFileDialogs::reset()
{
    std::lock_guard<std::mutex> lock(g_scriptMutex);
    g_script.clear();
    g_asked.clear();
    g_askedToReplace.clear();
}

void CHeadlessFileDialogs::answer(const Answer& answer)
{
    std::lock_guard<std::mutex> lock(g_scriptMutex);
    g_script.push_back(answer);
}

void CHeadlessFileDialogs::choose(const std::vector<std::u16string>& results)
{
    Answer chosen;
    chosen.outcome = CSysFileDialog::Outcome::kChosen;
    chosen.results = results;
    // answer() locks the mutex itself, so it must not be held here.
    answer(chosen);
}

void CHeadlessFileDialogs::cancel()
{
    // A default Answer is a cancel. Queued like this it takes its turn among the other answers.
    answer(Answer());
}

std::vector<CSysFileDialog::Request> CHeadlessFileDialogs::asked()
{
    std::lock_guard<std::mutex> lock(g_scriptMutex);
    return g_asked;
}

std::vector<std::u16string> CHeadlessFileDialogs::askedToReplace()
{
    std::lock_guard<std::mutex> lock(g_scriptMutex);
    return g_askedToReplace;
}

int32_t CHeadlessFileDialogs::waitingAnswers()
{
    std::lock_guard<std::mutex> lock(g_scriptMutex);
    return int32_t(g_script.size());
}

void CHeadlessFileDialogs::record(const CSysFileDialog::Request& request)
{
    std::lock_guard<std::mutex> lock(g_scriptMutex);
    g_asked.push_back(request);
}

void CHeadlessFileDialogs::recordReplaceQuestion(const std::u16string& path)
{
    std::lock_guard<std::mutex> lock(g_scriptMutex);
    g_askedToReplace.push_back(path);
}

CHeadlessFileDialogs::Answer CHeadlessFileDialogs::nextAnswer()
{
    std::lock_guard<std::mutex> lock(g_scriptMutex);
    if (g_script.empty())
        return Answer();
    // Copied before pop_front destroys the element.
    Answer next = g_script.front();
    g_script.pop_front();
    return next;
}

} // namespace zyn
