// The preset manager's bank commands and its bank files ("cbf": one
// compressed "abnk" record).
#include "UI/Controls/CPresetManager.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CRecordFile.h"
#include "UI/CTextParagraph.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"

#include <algorithm>

namespace zyn {

// Serialises the bank into memory before the file is touched, so a bank that fails to serialise
// leaves nothing half written at path. That failure is logged and deleted here and becomes the
// "error-bank-save" event; writeRecordFile is handed the same event name for its own failures.
CError* CPresetManager::writeBankFile(const CString& path, const CAudioPresetBank& bank)
{
    CMemoryWriteBuffer out;
    if (CError* error = bank.write(out)) {
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
        return runErrorEvent("error-bank-save");
    }
    CMemoryBlock bytes;
    out.getData(bytes, true);
    return writeRecordFile(path, bytes, CAudioPresetBank::kRecordTag, "error-bank-save");
}

// Rows of the bank list and indices of the user banks differ by kFirstUserBank: the rows below it
// are not user banks. With three user banks and row kFirstUserBank + 1 selected, an insert gives
// index 1 and a plain add gives index 3.
CError* CPresetManager::onBankAdd(CAttrMap& attrs)
{
    if (!m_bankList)
        return nullptr;
    const CString name = getAttrString("defbankname");
    const bool insert = attrs.findOrInsertCStr("is-insert")->value.toBool();
    const int32_t selected = selectedBank();
    // Stays -1 unless updateBanks runs the callback, which sets it to 0 or more; the test below
    // relies on that to leave the selection alone when no bank was made.
    int32_t at = -1;
    updateBanks([&](CPtrArray<CAudioPresetBank>& banks) {
        // Before the selected user bank, or first among the user banks.
        at = insert ? std::max(selected - CPresetUserBanks::kFirstUserBank, 0) : banks.count();
        // The selection can lie beyond the banks handed to the callback: index 4 with two banks
        // becomes 2, which appends.
        at = std::min(at, banks.count());
        banks.insertAt(at, new CAudioPresetBank())->setName(name);
        return true;
    });
    if (at < 0)
        return nullptr;
    selectAndShow(m_bankList, at + CPresetUserBanks::kFirstUserBank);
    m_renameNewBankPending = true;
    return nullptr;
}

// A selection that is not a user bank gives a negative index here, so the in-place edit does not
// start for it.
CError* CPresetManager::onBankCanRename()
{
    if (!m_bankList || selectedUserBank() < 0)
        return nullptr;
    if (CError* error = m_bankList->beginParagraphRename(-1, false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Takes the text now in the list row and stores it as the name of the bank. The old name is
// fetched before the update, so the callback can check that the index still means the same bank
// and otherwise leave the array untouched.
CError* CPresetManager::onBankRename()
{
    const int32_t user = selectedUserBank();
    const CAudioPresetBank* held = m_bankList ? m_userBanks.bank(user) : nullptr;
    if (!held)
        return nullptr;
    const CString oldName = held->name();
    const CString text = m_bankList->wrapper()->getParagraph(user + CPresetUserBanks::kFirstUserBank).text;
    updateBanks([&](CPtrArray<CAudioPresetBank>& banks) {
        if (!isSameEntry(banks, user, oldName, -1, CString()))
            return false;
        banks[user]->setName(text);
        return true;
    });
    return nullptr;
}

// The bank is identified by index and name together. The name guards against a changed array, and
// the index decides which one goes when two banks share a name.
CError* CPresetManager::onBankDelete()
{
    const int32_t user = selectedUserBank();
    const CAudioPresetBank* held = m_bankList ? m_userBanks.bank(user) : nullptr;
    if (!held)
        return nullptr;
    const CString oldName = held->name();
    updateBanks([&](CPtrArray<CAudioPresetBank>& banks) {
        if (!isSameEntry(banks, user, oldName, -1, CString()))
            return false;
        banks.removeAt(user);
        return true;
    });
    return nullptr;
}

// Reads nothing itself: onPerformBankLoad does that once a path has been chosen.
CError* CPresetManager::onBankLoad()
{
    if (!m_bankList)
        return nullptr;
    if (CError* error = openFileDialog(false, true, CString()))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CPresetManager::onBankSave()
{
    if (!m_bankList)
        return nullptr;
    const int32_t bank = selectedBank();
    // Without a selected bank the shown name is empty, and the suggested file name comes from the
    // prefix alone.
    const CString shown = bank >= 0 ? m_bankList->wrapper()->getParagraph(bank).text : CString();
    if (CError* error = openFileDialog(true, true, defaultFileName(getAttrString("filename-prefix"), shown)))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// The file is read into a local bank and checked completely before updateBanks is called, so a
// refused file leaves the user banks unchanged. A bank without presets passes the registry check.
CError* CPresetManager::onPerformBankLoad(CAttrMap& attrs)
{
    CString path;
    if (!m_bankList || !chosenFilePath(attrs, path))
        return nullptr;
    CAudioPresetBank loaded;
    if (!readRecordFile(path, CAudioPresetBank::kRecordTag, [&](CMemoryReader& in) { return loaded.read(in); }))
        return runErrorEvent("error-bank-load");
    // A bank of another registry's presets is refused whole.
    for (int32_t i = 0; i < loaded.count(); ++i) {
        CString registry;
        CString shown;
        splitBankPresetName(loaded.preset(i)->name(), registry, shown);
        if (registry != m_registryId)
            return runErrorEvent("error-bank-load");
    }
    // After the selected user bank, or first among the user banks.
    const int32_t user = selectedUserBank();
    int32_t at = -1;
    updateBanks([&](CPtrArray<CAudioPresetBank>& banks) {
        // User bank 1 of three gives 2. No user bank (-1) gives 0. An index of 4 with two banks
        // gives min(4, 1) + 1 = 2, the end of the array.
        at = std::min(user, banks.count() - 1) + 1;
        // The array needs a bank object of its own, since loaded ends with this call.
        banks.insertAt(at, new CAudioPresetBank())->assign(loaded);
        return true;
    });
    if (at >= 0)
        selectAndShow(m_bankList, at + CPresetUserBanks::kFirstUserBank);
    return nullptr;
}

// A user bank is held here and is written at once. For the session and factory banks the audio
// side is asked, and the path waits in the request until the answer comes.
CError* CPresetManager::onPerformBankSave(CAttrMap& attrs)
{
    CString path;
    const int32_t bank = selectedBank();
    if (!m_bankList || !chosenFilePath(attrs, path) || bank < 0)
        return nullptr;
    if (bank < CPresetUserBanks::kFirstUserBank) {
        CAudioInterfaceClient* client = followedClient();
        if (!client)
            return nullptr;
        CPresetRequest request;
        request.isSaveBankFile = true;
        request.filePath = path;
        // The request is recorded first because the client call carries its id, which ties the
        // later answer to this path.
        const int32_t id = addRequest(request);
        client->requestBank(m_registryListenerId, uint32_t(id), bank == CPresetUserBanks::kFactoryBank);
        return nullptr;
    }
    const CAudioPresetBank* user = m_userBanks.bank(selectedUserBank());
    if (!user)
        return nullptr;
    if (CError* error = writeBankFile(path, *user))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
