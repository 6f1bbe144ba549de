// The preset manager's preset commands and its preset files ("cpf": one
// compressed "aprs" record).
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
#include "UI/CFileDialog.h"
#include "UI/CFileDialogRequest.h"
#include "UI/CTextParagraph.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"

namespace zyn {

// Builds a suggested file name by turning characters that are not allowed in Windows file names
// into spaces and then cutting the end. An empty prefix and "A/B: Lead." give "A B  Lead": slash
// and colon become spaces, and the final dot goes. A name made up of such characters alone ends up
// empty.
CString CPresetManager::defaultFileName(const CString& prefix, const CString& shownName)
{
    CString name = prefix;
    name.append(shownName);
    // The loop edits 16-bit units in place, so the string has to be in its wide form before the
    // pointer is taken.
    name.widen();
    char16_t* units = name.wchars();
    for (int32_t i = 0; i < name.length(); ++i) {
        switch (units[i]) {
        case u'|':
        case u'\\':
        case u'/':
        case u':':
        case u'*':
        case u'"':
        case u'>':
        case u'<':
        case u'?': units[i] = u' '; break;
        default:
            if (units[i] < 0x20 || units[i] == 0x7F)
                units[i] = u' ';
            break;
        }
    }
    // Cutting comes after the replacement so that replaced characters at the end go too: "Lead?"
    // becomes "Lead " and then "Lead". Windows does not keep trailing dots and spaces in file
    // names.
    int32_t length = name.length();
    while (length > 0 && (units[length - 1] == u'.' || units[length - 1] == u' '))
        --length;
    return name.mid(0, length);
}

// Shared by the four load and save commands. It creates the dialog and returns; the chosen path is
// handled later by the onPerform methods. The bank flag picks the file type, the event and the
// folder item, while the save flag picks the mode and the event.
CError* CPresetManager::openFileDialog(bool save, bool bank, const CString& defaultName)
{
    CFileDialogRequest request;
    request.mode = save ? CFileDialog::kModeSave : CFileDialog::kModeOpen;
    request.initialFolder = CString(".");
    // A load has no name to suggest, so defaultName is ignored then and the callers pass an empty
    // string.
    if (save)
        request.defaultFileName = defaultName;
    if (bank)
        request.filters.findOrInsert(CString("cbf"))->value = CString("Compressed bank files");
    else
        request.filters.findOrInsert(CString("cpf"))->value = CString("Compressed preset files");
    request.eventName =
        CString(bank ? (save ? "on-bank-save" : "on-bank-load") : (save ? "on-preset-save" : "on-preset-load"));
    request.lastFolderItem = CString(bank ? "defpath-bank" : "defpath-preset");
    if (CError* error = CFileDialog::instance().createDialog(this, request))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// --- commands -----------------------------------------------------------------

CError* CPresetManager::onPresetActivate()
{
    // The kind of bank decides what the client receives: a program index for the session bank, an
    // index for the factory bank, and the preset itself with the selected group for a user bank.
    // Without a bank list the lookup goes straight to the user banks.
    CAudioInterfaceClient* client = followedClient();
    const int32_t preset = selectedPreset();
    if (!client || preset < 0)
        return nullptr;
    const int32_t bank = selectedBank();
    if (m_bankList && bank == CPresetUserBanks::kSessionBank) {
        // The row comes from the list view, so it is checked against the names held here before it
        // is used as an index. The other two branches check their own counts in the same way.
        if (preset < m_sessionPresetNames.count())
            client->setCurrentProgram(m_registryListenerId, preset);
    } else if (m_bankList && bank == CPresetUserBanks::kFactoryBank) {
        if (preset < m_factoryPresetNames.count())
            client->activateFactoryPreset(m_registryListenerId, preset);
    } else if (const CAudioPresetBank* user = m_userBanks.bank(selectedUserBank())) {
        if (preset < user->count())
            client->activatePreset(m_registryListenerId, *user->preset(preset), selectedGroup());
    }
    return nullptr;
}

// Stores nothing itself. It asks the audio side for a preset and records where the answer belongs,
// so the bank's index and name and the selected preset are all noted before the call goes out.
CError* CPresetManager::onPresetAdd(CAttrMap& attrs)
{
    CAudioInterfaceClient* client = followedClient();
    const int32_t user = selectedUserBank();
    if (!client || user < 0 || m_registryId.isEmpty())
        return nullptr;
    CPresetRequest request;
    request.isStoreInBank = true;
    request.isInsertAtSelection = attrs.findOrInsertCStr("is-insert")->value.toBool();
    request.bankIndex = user;
    if (const CAudioPresetBank* bank = m_userBanks.bank(user)) {
        request.bankName = bank->name();
        const int32_t preset = selectedPreset();
        // A row beyond the end of the bank counts as no selection: row 5 in a bank of three
        // presets is recorded as -1.
        request.presetIndex = preset < bank->count() ? preset : -1;
    } else if (m_bankList || m_userBanks.count() > 0) {
        // With a bank list the target bank must exist. Without one, a missing bank is accepted
        // only while there are no user banks at all.
        return nullptr;
    }
    // Without a bank list and without banks, the answer makes the first
    // bank, with an empty name.
    const int32_t id = addRequest(request);
    client->requestPreset(m_registryListenerId, uint32_t(id), false, uint32_t(-1), uint32_t(selectedGroup()));
    return nullptr;
}

// Unlike onPresetAdd, this needs an existing preset to overwrite and never leads to a new bank.
// The preset's index and full name are recorded along with the bank's, so the answer can be
// matched to the very preset that was selected.
CError* CPresetManager::onPresetReplace()
{
    CAudioInterfaceClient* client = followedClient();
    const CAudioPresetBank* bank = m_userBanks.bank(selectedUserBank());
    const int32_t preset = selectedPreset();
    if (!client || !bank || m_registryId.isEmpty() || preset < 0 || preset >= bank->count())
        return nullptr;
    CPresetRequest request;
    request.isStoreInBank = true;
    request.isReplaceSelected = true;
    request.bankIndex = selectedUserBank();
    request.bankName = bank->name();
    request.presetIndex = preset;
    request.presetName = bank->preset(preset)->name();
    const int32_t id = addRequest(request);
    client->requestPreset(m_registryListenerId, uint32_t(id), false, uint32_t(-1), uint32_t(selectedGroup()));
    return nullptr;
}

// Presets of the factory bank cannot be renamed, so the edit is not started for them. Without a
// bank list there is no such row to test for.
CError* CPresetManager::onPresetCanRename()
{
    if (m_bankList && selectedBank() == CPresetUserBanks::kFactoryBank)
        return nullptr;
    if (CError* error = m_presetList->beginParagraphRename(-1, false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// A session preset is renamed through the client, which gets the typed text as it stands. A preset
// in a user bank is renamed in the stored banks, where its name also carries the registry part.
CError* CPresetManager::onPresetRename()
{
    const int32_t preset = selectedPreset();
    if (preset < 0)
        return nullptr;
    const CString text = m_presetList->wrapper()->getParagraph(preset).text;
    const int32_t bank = selectedBank();
    if (m_bankList && bank == CPresetUserBanks::kSessionBank) {
        if (CAudioInterfaceClient* client = followedClient())
            if (preset < m_sessionPresetNames.count())
                client->renamePreset(m_registryListenerId, preset, text);
        return nullptr;
    }
    const int32_t user = selectedUserBank();
    const CAudioPresetBank* held = m_userBanks.bank(user);
    if (!held || preset >= held->count())
        return nullptr;
    const CString bankName = held->name();
    const CString oldName = held->preset(preset)->name();
    updateBanks([&](CPtrArray<CAudioPresetBank>& banks) {
        // Both the bank and the preset must still bear the names they had when the text was read;
        // otherwise the new name could land on another preset that has moved to this index.
        if (!isSameEntry(banks, user, bankName, preset, oldName))
            return false;
        CString registry;
        CString shown;
        // Only the registry part of the old name is kept, and the string holding it is extended
        // into the new name: registry "abc" and typed text "New" give "abc:New". Losing that part
        // would make the registry check in onPerformPresetLoad or onPerformBankLoad refuse the
        // preset once saved to a file.
        splitBankPresetName(oldName, registry, shown);
        registry.append(CString(":"));
        registry.append(text);
        banks[user]->preset(preset)->setName(registry);
        return true;
    });
    return nullptr;
}

// The names are fetched before the update and compared inside it, because removal goes by index
// and would otherwise take whatever preset sits there by then.
CError* CPresetManager::onPresetDelete()
{
    const int32_t user = selectedUserBank();
    const int32_t preset = selectedPreset();
    const CAudioPresetBank* held = m_userBanks.bank(user);
    if (!held || preset < 0 || preset >= held->count())
        return nullptr;
    const CString bankName = held->name();
    const CString presetName = held->preset(preset)->name();
    updateBanks([&](CPtrArray<CAudioPresetBank>& banks) {
        if (!isSameEntry(banks, user, bankName, preset, presetName))
            return false;
        banks[user]->removePreset(preset);
        return true;
    });
    return nullptr;
}

// For the session and factory banks only preset names are at hand, so the preset is requested and
// becomes the default when the answer arrives. A user bank holds the whole preset, which is
// written at once.
CError* CPresetManager::onPresetSetDefault()
{
    const int32_t preset = selectedPreset();
    if (preset < 0)
        return nullptr;
    const int32_t bank = selectedBank();
    if (m_bankList && bank >= 0 && bank < CPresetUserBanks::kFirstUserBank) {
        CPresetRequest request;
        request.isSetDefault = true;
        requestListedPreset(bank, preset, request);
        return nullptr;
    }
    const CAudioPresetBank* user = m_userBanks.bank(selectedUserBank());
    if (user && preset < user->count())
        writeDefaultPreset(*user->preset(preset));
    return nullptr;
}

// Opens the dialog only; onPerformPresetLoad reads the file after a path has been chosen.
CError* CPresetManager::onPresetLoad()
{
    if (CError* error = openFileDialog(false, false, CString()))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CPresetManager::onPresetSave()
{
    const int32_t preset = selectedPreset();
    // With no row selected the suggestion falls back to the prefix alone.
    const CString shown = preset >= 0 ? m_presetList->wrapper()->getParagraph(preset).text : CString();
    if (CError* error = openFileDialog(true, false, defaultFileName(getAttrString("filename-prefix"), shown)))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// What happens to the preset depends on the selected bank: for the session bank it is activated
// through the client, and for a user bank it is inserted after the selected preset. The file is
// read and its registry checked before either, so a refused file changes nothing.
CError* CPresetManager::onPerformPresetLoad(CAttrMap& attrs)
{
    CString path;
    if (!chosenFilePath(attrs, path))
        return nullptr;
    CAudioPreset loaded;
    if (!readRecordFile(path, CAudioPreset::kRecordTag, [&](CMemoryReader& in) { return loaded.read(in); }))
        return runErrorEvent("error-preset-load");
    CString registry;
    CString shown;
    splitBankPresetName(loaded.name(), registry, shown);
    if (registry != m_registryId)
        return runErrorEvent("error-preset-load");

    const int32_t bank = selectedBank();
    if (m_bankList && bank == CPresetUserBanks::kSessionBank) {
        // A false result from the client is reported as "error-preset-type", separate from the
        // read and registry failures above. The group passed is -1, not the selected one.
        if (CAudioInterfaceClient* client = followedClient())
            if (!client->activatePreset(m_registryListenerId, loaded, -1))
                return runErrorEvent("error-preset-type");
        return nullptr;
    }
    // The session bank has been dealt with when there is a bank list; what remains below
    // kFirstUserBank, such as the factory bank, takes no preset from a file.
    if (bank < CPresetUserBanks::kFirstUserBank)
        return nullptr;
    const int32_t user = selectedUserBank();
    const CAudioPresetBank* held = m_userBanks.bank(user);
    // A missing bank is tolerated in one case: no bank list and no user banks yet, where the
    // callback makes the first bank.
    if (!held && (m_bankList || m_userBanks.count() > 0))
        return nullptr;
    const CString bankName = held ? held->name() : CString();
    const int32_t selected = selectedPreset();
    // Preset 2 of five gives 3, and the last one, 4, gives 5, which appends. No selection or no
    // bank gives 0.
    const int32_t at = selected >= 0 && held && selected < held->count() ? selected + 1 : 0;
    // Set only after the insertion, so the list selection does not move when the callback refuses
    // the change.
    bool stored = false;
    updateBanks([&](CPtrArray<CAudioPresetBank>& banks) {
        // Without a bank list, a first bank is made for the preset.
        if (!m_bankList && banks.count() == 0 && bankName.isEmpty())
            banks.add(new CAudioPresetBank());
        // Checked after the first bank may have been made, so a new bank passes through the same
        // test as an existing one before banks[user] is used.
        if (!isSameEntry(banks, user, bankName, -1, CString()))
            return false;
        CAudioPresetBank* target = banks[user];
        target->insertPreset(at < target->count() ? at : target->count())->assign(loaded);
        stored = true;
        return true;
    });
    if (stored)
        selectAndShow(m_presetList, at);
    return nullptr;
}

// Saves the preset selected when this runs, after the dialog, not the one selected when it was
// opened. Presets of the session and factory banks are requested from the audio side, with the
// path kept in the request; a user bank's preset is written directly.
CError* CPresetManager::onPerformPresetSave(CAttrMap& attrs)
{
    CString path;
    const int32_t preset = selectedPreset();
    if (!chosenFilePath(attrs, path) || preset < 0)
        return nullptr;
    const int32_t bank = selectedBank();
    if (m_bankList && bank >= 0 && bank < CPresetUserBanks::kFirstUserBank) {
        CPresetRequest request;
        request.isSavePresetFile = true;
        request.filePath = path;
        requestListedPreset(bank, preset, request);
        return nullptr;
    }
    const CAudioPresetBank* user = m_userBanks.bank(selectedUserBank());
    if (!user || preset >= user->count())
        return nullptr;
    // The preset is serialised into memory first, so a failure there happens before the file is
    // touched.
    CMemoryWriteBuffer out;
    if (CError* error = user->preset(preset)->write(out)) {
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
        return nullptr;
    }
    CMemoryBlock bytes;
    out.getData(bytes, true);
    if (CError* error = writeRecordFile(path, bytes, CAudioPreset::kRecordTag, "error-preset-save"))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
