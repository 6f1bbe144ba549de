/*
 * Builds the editor's object tree when the host opens the editor, and tears it down through
 * destroyEditorTree on close, on a failed load and in the destructor. A set m_editorRoot marks the
 * editor as open, while m_renderer follows only once the document has loaded, so idle and wheel
 * calls do nothing until then. The rectangle doesn't depend on the tree and can be asked for while
 * the editor is closed.
 */
#include "Audio/VST/CAudioWrapperVSTEditor.h"

#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CResourceMap.h"
#include "Core/CSystem.h"
#include "Platform/CDesktop.h"
#include "UI/CWindowRenderer.h"

#include <algorithm>

namespace zyn {

namespace {

int16_t editorRectSide(int32_t value)
{
    // Limited before the narrowing cast: 40000 becomes 32767 instead of wrapping to a negative
    // side, and -5 becomes 0.
    return int16_t(std::clamp<int32_t>(value, 0, INT16_MAX));
}

#ifdef ZYN_OFFER_HEADLESS_EDITOR
constexpr bool kOfferHeadlessEditor = true;
#else
constexpr bool kOfferHeadlessEditor = false;
#endif

} // namespace

CAudioWrapperVSTEditor::CAudioWrapperVSTEditor(AudioEffect* effect, CObject* instanceRoot, int32_t width,
                                               int32_t height, const CString& document)
    : AEffEditor(effect), m_instanceRoot(instanceRoot), m_document(document)
{
    setSize(width, height);
}

CAudioWrapperVSTEditor::~CAudioWrapperVSTEditor()
{
    destroyEditorTree();
}

bool CAudioWrapperVSTEditor::isOffered()
{
    CResourceMap::SPayload document;
    if (!CResourceMap::find(CString(kDocument), document))
        return false;
    return CDesktop::showsWindows() || kOfferHeadlessEditor;
}

void CAudioWrapperVSTEditor::setSize(int32_t width, int32_t height)
{
    m_rect.top = 0;
    m_rect.left = 0;
    m_rect.bottom = editorRectSide(height);
    m_rect.right = editorRectSide(width);
}

bool CAudioWrapperVSTEditor::getRect(ERect** rect)
{
    if (!rect)
        return false;
    *rect = &m_rect;
    return true;
}

bool CAudioWrapperVSTEditor::open(void* parent)
{
    // A second open without a close leaves the running tree and its window as they are.
    if (m_editorRoot)
        return false;
    setSystemWindow(parent);
    CObject* root = nullptr;
    if (CError* error = CApplication::initRootObject(root, CString())) {
        CSystem::showErrorWindow(CError::add(error, ZYN_HERE));
        setSystemWindow(nullptr);
        return false;
    }
    // The editor still opens without them: its parts that need them report
    // their own errors.
    if (CError* error = root->setAttrPtr(CString("BaseConnectorRootPtr"), &m_instanceRoot))
        CError::logAndDelete(CError::add(error, ZYN_HERE));
    if (CError* error = root->setAttrPtr(CString("ParentWindow"), parent))
        CError::logAndDelete(CError::add(error, ZYN_HERE));
    if (CError* error = root->storeAttr(CString("plugin-tech"), CString("VST PlugIn Technology by Steinberg"), true))
        CError::logAndDelete(CError::add(error, ZYN_HERE));
    // Set before the load: the tree's windows and the host's calls during it
    // find the tree open.
    m_editorRoot = root;
    if (CError* error = root->loadDefinition(m_document, false)) {
        destroyEditorTree();
        setSystemWindow(nullptr);
        // Shown last, when the editor is already back in its closed state, so a host call arriving
        // meanwhile finds no half-loaded tree.
        CSystem::showErrorWindow(CError::add(error, ZYN_HERE, m_document));
        return false;
    }
    // The cast gives null both when nothing lies at the path and when the object there is of
    // another class; either way the open is undone, without an error window.
    m_renderer = dynamic_cast<CWindowRenderer*>(root->findObject(CString(kRendererPath)));
    if (!m_renderer) {
        destroyEditorTree();
        setSystemWindow(nullptr);
        return false;
    }
    return true;
}

void CAudioWrapperVSTEditor::close()
{
    destroyEditorTree();
    setSystemWindow(nullptr);
}

void CAudioWrapperVSTEditor::idle()
{
    if (m_renderer)
        m_renderer->onEditorIdle();
}

bool CAudioWrapperVSTEditor::onWheel(float distance)
{
    // Only the sign counts: -0.5 and -3 both pass true, while 0 and 2 pass false.
    return m_renderer ? m_renderer->onHostWheel(distance < 0.0f) != 0 : false;
}

void CAudioWrapperVSTEditor::destroyEditorTree()
{
    // Forgotten before the tree goes, so nothing its destruction sets off
    // reaches a half-destroyed tree through the editor.
    CObject* root = m_editorRoot;
    m_editorRoot = nullptr;
    m_renderer = nullptr;
    // Null after an earlier close or failed load, so a close followed by the destructor destroys
    // the tree once.
    if (root)
        CObject::destroyTree(root);
}

} // namespace zyn
