#include "Platform/CSysFileDialog.h"

#include "Platform/CModule.h"

#include <windows.h>

#include <cderr.h>
#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <vector>

namespace zyn {

static_assert(sizeof(OPENFILENAMEW) == 152, "the dialog structure of x64 systems since Windows 2000");

namespace {

// The longest path the system accepts, with its terminator: names and
// folders of any length the user can choose fit.
constexpr size_t kPathUnits = 32768;
// Several chosen files come as the folder and every name in one buffer.
constexpr size_t kMultipleUnits = 262144;

// What run() shares with the dialog's hook, callback or test user.
struct DialogContext
{
    std::wstring initialFolder;
    CSysFileDialog::TestUser testUser = CSysFileDialog::TestUser::kNone;
    bool shown = false;
    std::wstring shownText;
    bool askedToReplace = false;
};

// What the saving test user has done so far.
enum class TestStep { kFindDialog, kConfirmed, kAnswered, kDone };

struct SavingTestUser
{
    DialogContext* context = nullptr;
    HWND dialog = nullptr;
    TestStep step = TestStep::kFindDialog;
};

// The saving test user acts on the thread's timer, which the dialog's modal
// loop and that of the question it asks keep dispatching.
thread_local SavingTestUser* t_savingTestUser = nullptr;

// The system ends a text at its first zero unit; so does everything here.
std::wstring zeroFree(const std::u16string& text)
{
    std::wstring wide(text.begin(), text.end());
    return wide.substr(0, wide.find(L'\0'));
}

std::wstring systemPath(const std::u16string& path)
{
    std::wstring text = zeroFree(path);
    std::replace(text.begin(), text.end(), L'/', L'\\');
    return text;
}

std::u16string portableText(const wchar_t* text, size_t length)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

// Display text and pattern of each filter, each ended by a zero unit, and one
// more zero unit after the last.
std::wstring filterList(const std::vector<CSysFileDialog::Filter>& filters)
{
    std::wstring list;
    for (const CSysFileDialog::Filter& filter : filters) {
        list += zeroFree(filter.label);
        list.push_back(L'\0');
        list += zeroFree(filter.pattern);
        list.push_back(L'\0');
    }
    list.push_back(L'\0');
    return list;
}

bool pathOfItem(PCIDLIST_ABSOLUTE item, std::wstring& path)
{
    std::wstring buffer(kPathUnits, L'\0');
    if (!SHGetPathFromIDListEx(item, buffer.data(), DWORD(buffer.size()), GPFIDL_DEFAULT))
        return false;
    path.assign(buffer.c_str());
    return true;
}

// Only while a test user cancels dialogs at once: keeps what the name box
// shows and cancels the dialog as soon as it is ready.
UINT_PTR CALLBACK cancelAtOnceHook(HWND dialog, UINT message, WPARAM, LPARAM lparam)
{
    if (message != WM_NOTIFY)
        return 0;
    const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lparam);
    if (notify->hdr.code != CDN_INITDONE || !notify->lpOFN)
        return 0;
    auto* context = reinterpret_cast<DialogContext*>(notify->lpOFN->lCustData);
    // The hook's dialog is a child of the system's dialog.
    HWND box = GetParent(dialog);
    std::wstring text(kPathUnits, L'\0');
    const LRESULT length = SendMessageW(box, CDM_GETSPEC, WPARAM(text.size()), LPARAM(text.data()));
    context->shown = true;
    context->shownText = length > 0 ? std::wstring(text.c_str()) : std::wstring();
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    return 0;
}

// The thread's enabled top-level dialog boxes: the file dialog, or a
// question it asks while it waits disabled.
BOOL CALLBACK collectDialogBox(HWND window, LPARAM data)
{
    wchar_t name[16] = {};
    if (GetClassNameW(window, name, int(std::size(name))) && std::wcscmp(name, L"#32770") == 0 &&
        IsWindowEnabled(window))
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

std::wstring nameBoxText(HWND dialog)
{
    std::wstring text(kPathUnits, L'\0');
    const LRESULT length = SendMessageW(dialog, CDM_GETSPEC, WPARAM(text.size()), LPARAM(text.data()));
    return length > 0 ? std::wstring(text.c_str()) : std::wstring();
}

// The user presses Enter on the offered name, answers a question the dialog
// then asks, and cancels the dialog when it is still open after that. Each
// step is a command posted as the dialog's own buttons send it, and waits
// until the previous one has been handled.
void CALLBACK savingTestUserTick(HWND, UINT, UINT_PTR, DWORD)
{
    SavingTestUser* user = t_savingTestUser;
    if (!user || user->step == TestStep::kDone)
        return;
    std::vector<HWND> boxes;
    EnumThreadWindows(GetCurrentThreadId(), collectDialogBox, LPARAM(&boxes));
    HWND other = nullptr;
    for (HWND box : boxes)
        if (box != user->dialog)
            other = box;
    if (user->step == TestStep::kFindDialog) {
        if (!other)
            return;
        user->dialog = other;
        user->context->shown = true;
        user->context->shownText = nameBoxText(other);
        PostMessageW(other, WM_COMMAND, IDOK, 0);
        user->step = TestStep::kConfirmed;
        return;
    }
    if (other) {
        if (user->step == TestStep::kConfirmed) {
            user->context->askedToReplace = true;
            const bool replace = user->context->testUser == CSysFileDialog::TestUser::kSavesReplacing;
            PostMessageW(other, WM_COMMAND, replace ? IDYES : IDNO, 0);
            user->step = TestStep::kAnswered;
        }
        return;
    }
    // Nothing asks any more, and the dialog is still open: leave it.
    if (IsWindow(user->dialog) && IsWindowEnabled(user->dialog)) {
        PostMessageW(user->dialog, WM_COMMAND, IDCANCEL, 0);
        user->step = TestStep::kDone;
    }
}

int CALLBACK browseCallback(HWND window, UINT message, LPARAM, LPARAM data)
{
    auto* context = reinterpret_cast<DialogContext*>(data);
    if (message != BFFM_INITIALIZED)
        return 0;
    // Wide throughout: a folder name outside the 8-bit range is selected as it
    // is.
    if (!context->initialFolder.empty())
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, LPARAM(context->initialFolder.c_str()));
    if (context->testUser != CSysFileDialog::TestUser::kNone) {
        context->shown = true;
        context->shownText = context->initialFolder;
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    }
    return 0;
}

CSysFileDialog::Outcome runFileDialog(const CSysFileDialog::Request& request, DialogContext& context,
                                      std::vector<std::u16string>& results, uint32_t& errorCode)
{
    using Outcome = CSysFileDialog::Outcome;
    const bool save = request.mode == CSysFileDialog::Mode::kSave;
    const bool multiple = !save && request.multiple;
    const std::wstring filters = filterList(request.filters);
    const std::wstring folder = systemPath(request.initialFolder);
    const std::wstring name = zeroFree(request.fileName);
    // Room for the default name whatever its length, and always one zero
    // unit more than the system may fill.
    std::wstring file(std::max(multiple ? kMultipleUnits : kPathUnits, name.size() + 1), L'\0');
    std::copy(name.begin(), name.end(), file.begin());

    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = static_cast<HWND>(request.owner);
    dialog.hInstance = static_cast<HINSTANCE>(CModule::handle());
    dialog.lpstrFilter = request.filters.empty() ? nullptr : filters.c_str();
    dialog.nFilterIndex = DWORD(std::max(0, request.filterIndex));
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = DWORD(file.size() - 1);
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    if (save)
        dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT;
    else
        dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                       (multiple ? OFN_ALLOWMULTISELECT : 0);
    // The save dialog appends the extension before it checks for a file to
    // replace; without it, it would ask about a name that is never written.
    const std::wstring extension = zeroFree(request.defaultExtension);
    if (save && !extension.empty())
        dialog.lpstrDefExt = extension.c_str();
    using TestUser = CSysFileDialog::TestUser;
    const bool savingTestUser =
        save && (context.testUser == TestUser::kSavesReplacing || context.testUser == TestUser::kSavesKeeping);
    if (context.testUser != TestUser::kNone && !savingTestUser) {
        dialog.Flags |= OFN_ENABLEHOOK;
        dialog.lpfnHook = cancelAtOnceHook;
        dialog.lCustData = LPARAM(&context);
    }
    SavingTestUser user;
    UINT_PTR timer = 0;
    if (savingTestUser) {
        user.context = &context;
        t_savingTestUser = &user;
        timer = SetTimer(nullptr, 0, 20, savingTestUserTick);
    }
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (savingTestUser) {
        KillTimer(nullptr, timer);
        t_savingTestUser = nullptr;
    }
    if (!chosen) {
        const DWORD code = CommDlgExtendedError();
        if (code == 0)
            return Outcome::kCancelled;
        if (code == FNERR_BUFFERTOOSMALL)
            return Outcome::kTooManyFiles;
        errorCode = uint32_t(code);
        return Outcome::kFailed;
    }
    file.back() = L'\0';
    // Several files: the folder, a zero unit, then the names, each ended by a
    // zero unit, and one more after the last; the first name starts right
    // after a zero unit. One file: its full path.
    const size_t offset = dialog.nFileOffset;
    if (!multiple || offset == 0 || offset >= file.size() || file[offset - 1] != L'\0') {
        results.push_back(portableText(file.c_str(), std::wcslen(file.c_str())));
        return Outcome::kChosen;
    }
    for (size_t at = 0; at < file.size() && file[at];) {
        const size_t length = std::wcslen(file.c_str() + at);
        results.push_back(portableText(file.c_str() + at, length));
        at += length + 1;
    }
    return Outcome::kChosen;
}

CSysFileDialog::Outcome runFolderDialog(const CSysFileDialog::Request& request, DialogContext& context,
                                        std::vector<std::u16string>& results)
{
    using Outcome = CSysFileDialog::Outcome;
    context.initialFolder = systemPath(request.initialFolder);
    BROWSEINFOW browse = {};
    browse.hwndOwner = static_cast<HWND>(request.owner);
    browse.lpfn = browseCallback;
    browse.lParam = LPARAM(&context);
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse);
    if (!item)
        return Outcome::kCancelled;
    std::wstring path;
    const bool isFolder = pathOfItem(item, path);
    // The shell's allocator is the task allocator.
    CoTaskMemFree(item);
    if (!isFolder)
        return Outcome::kNoFolderPath;
    results.push_back(portableText(path.c_str(), path.size()));
    return Outcome::kChosen;
}

// The shell's dialogs need COM on the thread; a host has usually set it up
// already, and then this only counts one more use.
class ComApartment
{
public:
    ComApartment() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT m_result;
};

} // namespace

CSysFileDialog::Outcome CSysFileDialog::run(const Request& request, std::vector<std::u16string>& results,
                                            uint32_t& errorCode)
{
    results.clear();
    errorCode = 0;
    DialogContext context;
    context.testUser = testUser();
    Outcome outcome = Outcome::kCancelled;
    {
        ComApartment apartment;
        outcome = request.mode == Mode::kFolder ? runFolderDialog(request, context, results)
                                                : runFileDialog(request, context, results, errorCode);
    }
    if (context.shown)
        remember(
            {request.mode, portableText(context.shownText.c_str(), context.shownText.size()), context.askedToReplace});
    return outcome;
}

} // namespace zyn
