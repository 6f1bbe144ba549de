#include "UI/CWindowOpener.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CTickCount.h"
#include "UI/CView.h"

namespace zyn {

namespace {

double g_openerTickOffset = 0.0;

// Passes asked for while one runs are run after it; a popup whose creation
// keeps asking for more must not hold the thread for ever.
constexpr int32_t kMaxDeferredPasses = 8;

} // namespace

CWindowOpener::~CWindowOpener()
{
    m_requests.clear();
}

double CWindowOpener::tickSeconds()
{
    return double(CTickCount::now64()) / 1000.0 + g_openerTickOffset;
}

void CWindowOpener::setTickOffsetForTests(double seconds)
{
    g_openerTickOffset = seconds;
}

int32_t CWindowOpener::indexOf(const CWindowOpenRequest* request) const
{
    for (int32_t i = 0; i < m_requests.count(); ++i)
        if (m_requests[i] == request)
            return i;
    return -1;
}

CError* CWindowOpener::addRequest(const CString& parent, const CString& tag, const CString& name,
                                  const CAttrMap& attributes, const CString& awaited, bool showErrors)
{
    CWindowOpenRequest* request = nullptr;
    for (CWindowOpenRequest* pending : m_requests)
        if (pending->parent == parent && pending->tag == tag) {
            request = pending;
            break;
        }
    if (!request)
        request = m_requests.add(new CWindowOpenRequest());
    request->parent = parent;
    request->tag = tag;
    request->name = name;
    request->attributes = attributes;
    request->showErrors = showErrors;
    request->awaited = awaited;
    request->requestedAt = tickSeconds();
    request->timeout = getAttrDouble("wait-timeout");
    ++request->generation;
    if (CError* error = onUpdateTimer())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowOpener::onUpdateTimer()
{
    // A request stored from inside a pass (a popup's creation reaching back
    // here) is taken by a pass of its own, after this one.
    if (m_isPassRunning) {
        m_isPassDeferred = true;
        return nullptr;
    }
    m_isPassRunning = true;
    CError* error = nullptr;
    for (int32_t pass = 0; pass < kMaxDeferredPasses; ++pass) {
        m_isPassDeferred = false;
        error = runPass();
        if (error || !m_isPassDeferred)
            break;
    }
    m_isPassRunning = false;
    if (error)
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* timerError = updateTimer())
        return CError::add(timerError, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowOpener::runPass()
{
    for (int32_t i = 0; i < m_requests.count();) {
        CWindowOpenRequest* request = m_requests[i];
        const uint32_t generation = request->generation;
        bool done = false;
        if (request->awaited.isEmpty() || !findObject(request->awaited)) {
            // The creation runs the popup's own code, which may store or
            // replace requests: it works on a copy, and the request is found
            // again by identity afterwards.
            const CWindowOpenRequest copy = *request;
            if (CError* error = openRequest(copy))
                return CError::add(error, ZYN_HERE, getFullName());
            done = true;
        }
        i = indexOf(request);
        if (i < 0) {
            i = 0; // gone meanwhile: the list is looked at again from the start
            continue;
        }
        // A request stored again while its older content opened stays.
        const bool replaced = request->generation != generation;
        const bool expired = request->timeout < tickSeconds() - request->requestedAt;
        if (!replaced && (done || expired)) {
            m_requests.removeAt(i);
            continue;
        }
        ++i;
    }
    return nullptr;
}

CError* CWindowOpener::openRequest(const CWindowOpenRequest& request)
{
    auto* parent = dynamic_cast<CView*>(request.parent.isEmpty() ? nullptr : findObject(request.parent));
    if (!parent)
        return nullptr;
    // The parent's full name is read now: the events below may remove it.
    const CString parentName = parent->getFullName();
    CObject* created = nullptr;
    if (CError* error = parent->createChild(created, request.tag, request.name, true, &request.attributes, nullptr)) {
        // A half-built popup must not stay behind (nor take the name of the
        // next try).
        if (created)
            CObject::destroyTree(created);
        if (request.showErrors) {
            parent->showErrorWindow(error, CString(), true);
            return nullptr;
        }
        return CError::add(error, ZYN_HERE, getFullName());
    }
    const CString createdName = created->getFullName();
    const bool isPopup = created->getAttrBool("is-popup-window");
    const CString createdWindow = created->getAttrString("window");
    if (isPopup) {
        CView* root = parent->rootAsView();
        const CString windowName = root ? root->getAttrString("window") : CString();
        if (CObject* window = windowName.isEmpty() ? nullptr : findObject(windowName)) {
            CAttrMap changed;
            changed.findOrInsertCStr("opener")->value = CAttrValue::fromVerbatimString(parentName);
            changed.findOrInsertCStr("popup")->value = CAttrValue::fromVerbatimString(createdName);
            if (CError* error = window->runEvent("popup-changed", changed))
                return CError::add(error, ZYN_HERE, getFullName());
        }
    }
    auto* opener = dynamic_cast<CView*>(findObject(parentName));
    if (!opener)
        return nullptr;
    CAttrMap createdEvent;
    createdEvent.setInt("is-popup", isPopup ? 1 : 0);
    createdEvent.findOrInsertCStr("window")->value = CAttrValue::fromVerbatimString(createdWindow);
    if (CError* error = opener->runEvent("popup-created", createdEvent))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowOpener::updateTimer()
{
    if (m_requests.isEmpty()) {
        if (m_timer) {
            unlistenObject(m_timer->getFullName(), "tick");
            m_timer->postReleaseToParent();
            m_timer = nullptr;
        }
        return nullptr;
    }
    if (m_timer)
        return nullptr;
    CAttrMap attrs;
    attrs.setInt("fps", getAttrInt("update-fps"));
    CObject* timer = nullptr;
    if (CError* error = createChild(timer, getAttrString("timer-tag"), CString("update-timer"), true, &attrs, nullptr)) {
        if (timer)
            CObject::destroyTree(timer);
        return CError::add(error, ZYN_HERE, getFullName());
    }
    m_timer = timer;
    listenObject(m_timer->getFullName(), "tick", "update-timer");
    return nullptr;
}

void CWindowOpener::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setEventHandler("update-timer", ZYN_EVENT_THUNK(CWindowOpener, onUpdateTimer));
}

} // namespace zyn
