#pragma once

#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CView.h"

#include <cstdint>

namespace zyn {

class CAudioInterfaceClient;
class CValueList;

// The element "ui:history": the undo history panel. The audio side keeps the
// history and sends it whole after every change; the interface client
// ("interface-client") holds the last copy and raises
// "undo-history-changed", on which the panel copies the entry texts into its
// ".history-list" (the change log that ".button-select" opens) and marks the
// current entry as that button's "selected-item". ".button-undo" and
// ".button-redo" are disabled where there is nothing to undo or redo.
//
// The panel never moves its own display: undo, redo and a pick in the change
// log each ask the audio side for a history position, and its answer updates
// the panel like any other change.
class CHistory : public CView
{
public:
    CHistory();
    ~CHistory() override;

    // Finds the buttons and the list, follows the client and shows its
    // history.
    ZYN_MUST_CHECK CError* initChilds() override;
    // Forgets the children, which go with the panel.
    void deinit() override;

    // --- handlers ---
    ZYN_MUST_CHECK CError* onPopupResult(CAttrMap& attrs) override;
    ZYN_MUST_CHECK virtual CError* onHistoryChange();
    ZYN_MUST_CHECK virtual CError* onRedoClicked();
    ZYN_MUST_CHECK virtual CError* onUndoClicked();

    // Disables undo at the start of the history and redo at its end; both
    // when the history is empty.
    ZYN_MUST_CHECK CError* updateButtons();

    CObject* undoButton() const { return m_undoButton; }
    CObject* selectButton() const { return m_selectButton; }
    CObject* redoButton() const { return m_redoButton; }
    CValueList* historyList() const { return m_historyList; }

    static void registerHandlers(CClassInfo& info);

private:
    // The current entry as the select button shows it; 0 when unset.
    int32_t shownPosition() const;
    void requestPosition(int64_t position);

    CObject* m_undoButton = nullptr;
    CObject* m_selectButton = nullptr;
    CObject* m_redoButton = nullptr;
    CValueList* m_historyList = nullptr;
    CTarget<CAudioInterfaceClient*> m_client;
};

} // namespace zyn
