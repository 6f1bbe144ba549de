#pragma once

#include "Core/CIntMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"
#include "UI/CFileDialogPendingEntry.h"
#include "UI/CFileDialogRequest.h"

#include <cstdint>

namespace zyn {

class CError;
class CView;

// The file dialogs of the process. A view hands its request to createDialog,
// which returns at once; the dialog runs a little later on the same thread,
// from a hidden window of the "FileDialog" class that receives
// kRequestMessage. When the user confirms, the choice comes back as the
// request's event, raised in the view's name and delivered through the event
// bridges (so never inside the dialog's message handling), with "path",
// "filename" and "extension" (or "filecount" and numbered names) added to the
// request's attributes. A cancelled dialog sends nothing. With a last-folder
// item the folder of each choice is kept in the product's application data
// and offered to the next dialog of that item.
class CFileDialog
{
public:
    // Posted to the hidden window; lparam is the request's id.
    static constexpr uint32_t kRequestMessage = 0x1403;

    static constexpr int32_t kModeOpen = 0;
    static constexpr int32_t kModeSave = 1;
    static constexpr int32_t kModeFolder = 2;

    ~CFileDialog();

    static CFileDialog& instance();

    // Registers prefix + "FileDialog"; a class already registered for this
    // module counts as done.
    ZYN_MUST_CHECK CError* init(const CString& prefix);

    const CString& getClassName() const { return m_className; }

    // Queues the request on a new hidden window of the calling thread and
    // posts it the request's id. Nothing is pending when it fails.
    ZYN_MUST_CHECK CError* createDialog(CView* view, CFileDialogRequest request);

    // Runs the dialog of a pending request and delivers its result; an id
    // that is not pending does nothing. The request is gone afterwards, also
    // when its mode is invalid or the system's dialog failed, which is
    // returned as an error.
    ZYN_MUST_CHECK CError* handleEvent(int32_t id);

    // Raises the result event of the chosen paths as the system gave them
    // (one path, or a folder followed by names; none when cancelled), keeps
    // the folder, and removes the request with its hidden window.
    void deliverResult(int32_t id, const CPtrArray<CString>& results);

    // A copy of the pending request; its dialog window is null when the id is
    // not pending.
    CFileDialogPendingEntry getPending(int32_t id);
    int32_t pendingCount();

    // The procedure of the "FileDialog" class.
    static int64_t windowProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam);

private:
    CFileDialog() = default;

    // Forgets the request and destroys its hidden window.
    void removePending(int32_t id);

    // Guards the pending requests and the id counter; never held while a
    // dialog runs.
    CCriticalSection m_requestLock;
    CString m_className;
    bool m_classRegistered = false;
    CIntMap<CFileDialogPendingEntry> m_pending;
    // Ids are never reused while the library is loaded.
    int32_t m_nextId = 1;
};

} // namespace zyn
