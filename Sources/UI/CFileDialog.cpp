/*
 * Shows the system's file dialogs for views and returns the choice as an event. createDialog
 * completes the request, creates a hidden window, files an entry under a new id and sends that id
 * to the window. windowProc hands it to handleEvent, which runs the dialog and passes the paths to
 * deliverResult; that notifies the requester and removes the entry with its window. m_requestLock
 * guards m_pending and m_nextId, and the steps work on copies of the entry, so no lock is held
 * while a dialog is open. init must have registered the window class first.
 */
#include "UI/CFileDialog.h"

#include "Core/CApplicationData.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CNotifyServer.h"
#include "Core/CSystem.h"
#include "Platform/CFloatControlGuard.h"
#include "Platform/CSysFileDialog.h"
#include "Platform/CSysWindow.h"
#include "Platform/CSystemError.h"
#include "UI/CView.h"

#include <string>
#include <vector>

namespace zyn {

namespace {

// The longest path the system accepts; a longer stored folder is damage.
constexpr int32_t kLongestFolder = 32767;

std::u16string dialogSystemText(const CString& text)
{
    // Widening changes a string in place, so it is done on a copy.
    CString wide = text;
    wide.widen();
    return std::u16string(wide.wchars(), size_t(wide.length()));
}

CString dialogFrameworkText(const std::u16string& text)
{
    CString result;
    // The string must be wide and have its final length before the copy, which writes exactly the
    // characters and no terminator.
    result.widen();
    result.resize(int32_t(text.size()), false);
    text.copy(result.wchars(), text.size());
    return result;
}

int32_t dialogLastIndexOf(const CString& text, uint16_t unit)
{
    for (int32_t i = text.length() - 1; i >= 0; --i)
        if (text.at(i) == unit)
            return i;
    return -1;
}

// The characters a file name cannot hold become blanks, so that the save
// dialog's name box never starts with a path or a pattern.
CString dialogSafeFileName(const CString& name)
{
    CString safe = name;
    safe.widen();
    char16_t* units = safe.wchars();
    // Characters are replaced one for one, so the length stays: "a/b?.mid" becomes "a b .mid".
    for (int32_t i = 0; i < safe.length(); ++i) {
        switch (units[i]) {
        case u'|':
        case u'\\':
        case u'/':
        case u'*':
        case u'"':
        case u'>':
        case u'<':
        case u'?': units[i] = u' '; break;
        default: break;
        }
    }
    return safe;
}

// A stored folder is a suggestion of where to start and nothing more: text
// that could not name a folder (control characters, more than any path holds)
// is not used.
bool dialogIsUsableFolder(const CString& folder)
{
    if (folder.isEmpty() || folder.length() > kLongestFolder)
        return false;
    for (int32_t i = 0; i < folder.length(); ++i) {
        const uint16_t unit = folder.at(i);
        if (unit < 0x20 || unit == 0x7F)
            return false;
    }
    return true;
}

// The folder stored under the item, read afresh; false when there is none or
// it cannot be used. A damaged item is traced and otherwise ignored: it must
// not keep the user from ever choosing a file again.
bool dialogStoredFolder(const CString& item, const CString& requester, CString& folder)
{
    CMemoryBlock block;
    CLocalData::instance().read(item, block, CApplicationData::kTypeData, true);
    if (block.size() == 0)
        return false;
    CMemoryReader reader(block.data(), block.size());
    CString text;
    CError* error = reader.readString(text);
    // An empty stored text counts as intact: it gives no folder, but is not traced as damage
    // either. Unusable text arrives below with a null error, and CError::add then starts a new
    // one.
    if (!error && (text.isEmpty() || dialogIsUsableFolder(text))) {
        folder = text;
        return !text.isEmpty();
    }
    CError::logAndDelete(
        CError::add(error, ZYN_HERE, requester,
                    "@zynstr_CFileDialog_createDialog_StoredFolder The stored folder '%1' is damaged and is not used.",
                    item));
    return false;
}

// Result texts are taken literally: a name such as "007" or "#FF" stays text.
void dialogSetText(CAttrMap& attrs, const CString& name, const CString& text)
{
    attrs.findOrInsert(name)->value.assignValue(CAttrValue::fromVerbatimString(text));
}

// The extension of a chosen name, appending the default extension to a name
// that has none. A save dialog has appended it already, before it asked
// whether to replace the file; what comes here without one is a name with a
// final dot, which already separates the two, or one of the other dialogs.
void dialogCompleteName(CString& name, CString& extension, const CString& defaultExtension)
{
    // With the default "mid", "song" and "song." both become "song.mid", while "song.wav" stays
    // and gives "wav". Callers skip empty names, which would otherwise become a bare extension.
    const int32_t dot = dialogLastIndexOf(name, '.');
    extension = dot < 0 ? CString() : name.mid(dot + 1);
    if (!extension.isEmpty() || defaultExtension.isEmpty())
        return;
    extension = defaultExtension;
    if (dot != name.length() - 1)
        name.append(CString("."));
    name.append(extension);
}

void dialogSetNumbered(CAttrMap& attrs, int32_t number, const CString& name, const CString& extension)
{
    const CString suffix = CString::fromInt(number);
    CString nameKey("filename");
    nameKey.append(suffix);
    CString extensionKey("extension");
    extensionKey.append(suffix);
    dialogSetText(attrs, nameKey, name);
    dialogSetText(attrs, extensionKey, extension);
}

// A folder that cannot be stored is only logged, so the user's choice still reaches the requester.
void dialogStoreFolder(const CString& item, const CString& folder, const void* originator)
{
    CMemoryWriteBuffer buffer;
    if (CError* error = buffer.writeString(folder)) {
        CError::logAndDelete(CError::add(error, ZYN_HERE));
        return;
    }
    CMemoryBlock block;
    buffer.getData(block, true);
    CError::logAndDelete(CLocalData::instance().write(item, block, originator, CApplicationData::kTypeData));
}

CSysFileDialog::Request dialogSystemRequest(const CFileDialogPendingEntry& entry)
{
    const CFileDialogRequest& request = entry.request;
    CSysFileDialog::Request system;
    // The cast needs both mode enumerations to use the same values; handleEvent has refused other
    // modes before this runs.
    system.mode = CSysFileDialog::Mode(request.mode);
    system.owner = entry.requesterWindow;
    const bool fileDialog = request.mode != CFileDialog::kModeFolder;
    // The folder dialog is always asked to select its folder.
    if (!fileDialog || !(request.initialFolder.isEmpty() || request.initialFolder == "."))
        system.initialFolder = dialogSystemText(request.initialFolder);
    if (fileDialog)
        system.fileName = dialogSystemText(request.defaultFileName);
    system.defaultExtension = dialogSystemText(request.defaultExtension);
    system.multiple = request.multipleSelection;
    int32_t position = 0;
    for (auto* node = request.filters.begin(); node; node = request.filters.next(node)) {
        // Positions count from 1, so that 0 can mean no filter matched yet. If "mid" comes before
        // "wav" and the default extension is "wav", the index becomes 2; later matches do not
        // change it.
        ++position;
        CString label = node->value;
        label.append(CString(" (*."));
        label.append(node->key);
        label.append(CString(")"));
        CString pattern;
        if (!node->key.isEmpty()) {
            pattern = "*.";
            pattern.append(node->key);
        }
        system.filters.push_back({dialogSystemText(label), dialogSystemText(pattern)});
        if (system.filterIndex == 0 && node->key == request.defaultExtension)
            system.filterIndex = position;
    }
    return system;
}

} // namespace

CFileDialog& CFileDialog::instance()
{
    static CFileDialog fileDialog;
    return fileDialog;
}

CFileDialog::~CFileDialog()
{
    // Set only when init registered the class itself. A class that already existed is used but not
    // unregistered here.
    if (m_classRegistered)
        CSysWindow::unregisterClass(m_className.wchars());
}

CError* CFileDialog::init(const CString& prefix)
{
    m_className = prefix;
    m_className.append(CString("FileDialog"));
    // The system calls take the name as wide characters, here and later in createDialog and the
    // destructor.
    m_className.widen();
    const uint32_t code = CSysWindow::registerClass(m_className.wchars(), &CFileDialog::windowProc, 0);
    if (code == CSystemError::kSuccess)
        m_classRegistered = true;
    else if (code != CSystemError::kClassAlreadyExists)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CFileDialog_init_RegClassError Unable to register window class '%1' (error %2).",
                           m_className, CString::fromInt(int32_t(code)));
    return nullptr;
}

CError* CFileDialog::createDialog(CView* view, CFileDialogRequest request)
{
    // The requester is recorded by window, name and server id rather than by pointer, because the
    // view may be gone by the time the user has chosen.
    CFileDialogPendingEntry entry;
    entry.requesterWindow = view->getWindowHandle();
    entry.requesterName = view->getFullName();
    entry.requesterServer = view->getNotifyServerId();

    if (request.mode == kModeSave)
        request.defaultFileName = dialogSafeFileName(request.defaultFileName);
    // Without a default extension the first filter supplies it, which also makes that filter the
    // selected one in dialogSystemRequest.
    if (request.defaultExtension.isEmpty() && !request.filters.isEmpty())
        request.defaultExtension = request.filters.begin()->key;
    // A usable stored folder takes precedence over the initial folder the caller gave.
    if (!request.lastFolderItem.isEmpty()) {
        CString folder;
        if (dialogStoredFolder(request.lastFolderItem, entry.requesterName, folder))
            request.initialFolder = folder;
    }

    uint32_t code = 0;
    entry.dialogWindow = CSysWindow::createHidden(m_className.wchars(), code);
    if (!entry.dialogWindow)
        return CError::add(nullptr, ZYN_HERE, entry.requesterName,
                           "@zynstr_CFileDialog_createDialog_CreateWin Unable to create new window (error %1).",
                           CString(std::to_string(code).c_str()));
    // Copied only now, after the file name, extension and folder above have been completed.
    entry.request = request;

    int32_t id = 0;
    {
        // The entry must be filed before the message goes out, since handleEvent finds the request
        // by its id alone.
        CCriticalSectionLock hold(m_requestLock);
        id = m_nextId++;
        m_pending.findOrInsert(id)->value = entry;
    }
    if (CError* error = CSystem::sendEvent(entry.dialogWindow, kRequestMessage, id)) {
        // No message will arrive to clean up, so the entry and its hidden window are removed here.
        removePending(id);
        return CError::add(error, ZYN_HERE, entry.requesterName);
    }
    return nullptr;
}

CError* CFileDialog::handleEvent(int32_t id)
{
    const CFileDialogPendingEntry entry = getPending(id);
    // A null window marks the empty entry getPending returns for an unknown id, so a message for a
    // request already removed does nothing.
    if (!entry.dialogWindow)
        return nullptr;
    CPtrArray<CString> results;
    const int32_t mode = entry.request.mode;
    if (mode != kModeOpen && mode != kModeSave && mode != kModeFolder) {
        // Empty results send no event; the call is made to remove the entry and its window.
        deliverResult(id, results);
        return CError::add(nullptr, ZYN_HERE, entry.requesterName,
                           "@zynstr_CFileDialog_handleEvent_InvalidMode Invalid file dialog mode.");
    }

    std::vector<std::u16string> chosen;
    uint32_t code = 0;
    // No lock is held: the thread's other messages, other dialogs among them,
    // are dispatched while this one is open.
    const CSysFileDialog::Outcome outcome = CSysFileDialog::run(dialogSystemRequest(entry), chosen, code);
    for (const std::u16string& path : chosen)
        results.add(new CString(dialogFrameworkText(path)));
    // Called for every outcome, before any error is returned, so that a cancelled or failed dialog
    // does not leave its entry and window behind.
    deliverResult(id, results);

    switch (outcome) {
    case CSysFileDialog::Outcome::kFailed:
        return CError::add(nullptr, ZYN_HERE, entry.requesterName,
                           "@zynstr_CFileDialog_handleEvent_DialogError The file dialog could not be shown (error %1).",
                           CString(std::to_string(code).c_str()));
    case CSysFileDialog::Outcome::kTooManyFiles:
        return CError::add(nullptr, ZYN_HERE, entry.requesterName,
                           "@zynstr_CFileDialog_handleEvent_TooManyFiles Too many files were chosen at once.");
    case CSysFileDialog::Outcome::kNoFolderPath:
        return CError::add(nullptr, ZYN_HERE, entry.requesterName,
                           "@zynstr_CFileDialog_handleEvent_NoFolderPath The chosen folder is not a folder of the file "
                           "system.");
    default: return nullptr;
    }
}

void CFileDialog::deliverResult(int32_t id, const CPtrArray<CString>& results)
{
    // Looked up again rather than passed in, as messages handled while the dialog was open may
    // have removed the entry.
    const CFileDialogPendingEntry entry = getPending(id);
    if (!entry.dialogWindow)
        return;
    const CFileDialogRequest& request = entry.request;
    // No result, or an empty first one, means nothing was chosen: the requester hears nothing and
    // only the removal at the end takes place.
    if (!results.isEmpty() && results[0] && !results[0]->isEmpty()) {
        CString path = *results[0];
        path.widen();
        char16_t* units = path.wchars();
        for (int32_t i = 0; i < path.length(); ++i)
            if (units[i] == u'\\')
                units[i] = u'/';
        CAttrMap attrs = request.attributes;
        // Several results are a folder followed by names: "C:\Songs", "a.mid" and "b" with the
        // default "mid" give the path "C:/Songs/", a filecount of 2, and "a.mid" and "b.mid" as
        // filename1 and filename2.
        if (results.count() > 1) {
            // A folder and the names chosen in it. A root folder ends with
            // its separator already.
            if (path.at(path.length() - 1) != '/')
                path.append(CString("/"));
            int32_t count = 0;
            for (int32_t i = 1; i < results.count(); ++i) {
                if (!results[i] || results[i]->isEmpty())
                    continue;
                CString name = *results[i];
                CString extension;
                dialogCompleteName(name, extension, request.defaultExtension);
                // The number rises only for names that are kept, so skipped empty results leave no
                // gap up to filecount.
                dialogSetNumbered(attrs, ++count, name, extension);
            }
            attrs.setInt("filecount", count);
        } else {
            CString name;
            // "C:/Songs/a.mid" is split into the path "C:/Songs/" and the name "a.mid". In folder
            // mode the whole text stays the path, without an added slash, and the name and
            // extension are empty.
            if (request.mode != kModeFolder) {
                const int32_t slash = dialogLastIndexOf(path, '/');
                name = path.mid(slash + 1);
                path = slash < 0 ? CString() : path.mid(0, slash + 1);
            }
            CString extension;
            if (!name.isEmpty())
                dialogCompleteName(name, extension, request.defaultExtension);
            // A request for multiple files gets the numbered attributes even for a single one, so
            // its handler needs to read one form only.
            if (request.multipleSelection) {
                attrs.setInt("filecount", 1);
                dialogSetNumbered(attrs, 1, name, extension);
            } else {
                dialogSetText(attrs, "filename", name);
                dialogSetText(attrs, "extension", extension);
            }
        }
        dialogSetText(attrs, "path", path);
        // Stored in the form sent to the requester, with forward slashes; the next request naming
        // the same item starts there.
        if (!request.lastFolderItem.isEmpty())
            dialogStoreFolder(request.lastFolderItem, path, this);
        // Always bridged: the requester handles its result after this
        // operation, when the hidden window is gone. A closed editor has no
        // server any more and gets nothing.
        CError::logAndDelete(
            CNotifyServer::sendEventById(entry.requesterServer, entry.requesterName, request.eventName, attrs));
    }
    removePending(id);
}

CFileDialogPendingEntry CFileDialog::getPending(int32_t id)
{
    CCriticalSectionLock hold(m_requestLock);
    auto* node = m_pending.find(id);
    // Returned by value, so the caller can go on using it after the lock is released and the node
    // erased.
    return node ? node->value : CFileDialogPendingEntry();
}

int32_t CFileDialog::pendingCount()
{
    CCriticalSectionLock hold(m_requestLock);
    return int32_t(m_pending.count());
}

void CFileDialog::removePending(int32_t id)
{
    // The window is taken out under the lock but destroyed after it, because destroying a window
    // calls its window procedure at once. A second call for the same id finds no node and destroys
    // nothing.
    void* window = nullptr;
    {
        CCriticalSectionLock hold(m_requestLock);
        if (auto* node = m_pending.find(id)) {
            window = node->value.dialogWindow;
            m_pending.erase(node);
        }
    }
    if (window)
        CSysWindow::destroy(window);
}

int64_t CFileDialog::windowProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    CFloatControlGuard guard;
    if (message != kRequestMessage)
        return CSysWindow::defaultProc(window, message, wparam, lparam);
    // The id is in the low 32 bits of lparam; going through the unsigned type drops the upper half
    // and restores the id, a negative one included. Errors end here in the log, as a window
    // procedure has no caller to hand them to.
    CError::logAndDelete(instance().handleEvent(int32_t(uint32_t(uint64_t(lparam)))));
    return 0;
}

} // namespace zyn
