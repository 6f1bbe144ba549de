#pragma once

#include "Audio/VST/AEffEditor.h"
#include "Core/CString.h"

#include <cstdint>

namespace zyn {

class CObject;
class CWindowRenderer;

// The editor of one instance: the host asks for its rectangle, opens it in a
// window of its own, lets it idle (the editor renders then) and closes it.
// Opening builds the editor's object tree from the user-interface document
// beside the instance's audio tree, which it reaches only through the
// parameter interface; closing destroys that tree again.
class CAudioWrapperVSTEditor : public AEffEditor
{
public:
    static constexpr const char* kDocument = "UserInterface.xml";
    static constexpr const char* kRendererPath = "ui.main-window.window-renderer";

    // instanceRoot: the root of the instance's audio tree, which outlives
    // the editor. document: the user-interface document to load; tests name
    // fixtures.
    CAudioWrapperVSTEditor(AudioEffect* effect, CObject* instanceRoot, int32_t width, int32_t height,
                           const CString& document = CString(kDocument));
    ~CAudioWrapperVSTEditor() override;

    // Whether an instance offers its editor to the host. The one place that
    // decides: only when the user-interface document is in the resources,
    // and only where the platform shows windows (the Linux module's headless
    // backend would give an outside host an empty window). A test build of
    // the module offers its headless editor all the same.
    static bool isOffered();

    bool getRect(ERect** rect) override;
    bool open(void* parent) override;
    void close() override;
    void idle() override;
    bool onWheel(float distance) override;

    // The rectangle the next getRect hands out, from 0, 0; sizes beyond the
    // rectangle's 16-bit range are limited to it.
    void setSize(int32_t width, int32_t height);

    // The open editor's tree and main window renderer, or null; for tests.
    CObject* editorRoot() const { return m_editorRoot; }
    CWindowRenderer* windowRenderer() const { return m_renderer; }

private:
    void destroyEditorTree();

    ERect m_rect{};
    // The client connector reads the audio side's root through this
    // member's address ("BaseConnectorRootPtr"), so it stays put.
    CObject* m_instanceRoot;
    CObject* m_editorRoot = nullptr;
    CWindowRenderer* m_renderer = nullptr;
    CString m_document;
};

} // namespace zyn
