#include "Platform/CSysFileDialog.h"

#include "Platform/CModule.h"

#include <windows.h>

#include <cderr.h>
#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>

namespace zyn {

static_assert(sizeof(OPENFILENAMEW) == 152, "the dialog structure of x64 systems since Windows 2000");

namespace {

// The longest path the system accepts, with its terminator: names and
// folders of any length the user can choose fit.
constexpr size_t kPathUnits = 32768;
// Several chosen files come as the folder and every name in one buffer.
constexpr size_t kMultipleUnits = 262144;

// What run() shares with the dialog's hook or callback.
struct DialogContext
{
    std::wstring initialFolder;
    bool cancelAtOnce = false;
    bool shown = false;
    std::wstring shownText;
};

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

// Only while dialogs cancel at once (tests): keeps what the name box shows and
// cancels the dialog as soon as it is ready.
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

int CALLBACK browseCallback(HWND window, UINT message, LPARAM, LPARAM data)
{
    auto* context = reinterpret_cast<DialogContext*>(data);
    if (message != BFFM_INITIALIZED)
        return 0;
    // Wide throughout: a folder name outside the 8-bit range is selected as it
    // is.
    if (!context->initialFolder.empty())
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, LPARAM(context->initialFolder.c_str()));
    if (context->cancelAtOnce) {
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
    if (context.cancelAtOnce) {
        dialog.Flags |= OFN_ENABLEHOOK;
        dialog.lpfnHook = cancelAtOnceHook;
        dialog.lCustData = LPARAM(&context);
    }
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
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
    context.cancelAtOnce = cancelAtOnce();
    Outcome outcome = Outcome::kCancelled;
    {
        ComApartment apartment;
        outcome = request.mode == Mode::kFolder ? runFolderDialog(request, context, results)
                                                : runFileDialog(request, context, results, errorCode);
    }
    if (context.shown)
        remember(request.mode, portableText(context.shownText.c_str(), context.shownText.size()));
    return outcome;
}

} // namespace zyn
