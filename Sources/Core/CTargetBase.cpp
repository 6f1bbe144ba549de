/*
 * Resolves a path from an owner object on each lookup and keeps the owner's event connections
 * registered under the resolved name. init binds and moves the connections, connectEvent adds one,
 * and unlistenTargets withdraws them all. lookup compares its result with m_target, the last one
 * found, and runs the change command when they differ.
 */
#include "Core/CTargetBase.h"

#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CTrace.h"

namespace zyn {

namespace {

const char kViewAreaUpdate[] = "view-area-update";
const char kRequestViewAreaUpdates[] = "request-view-area-updates";

// Trace arguments are 8-bit.
CString narrowed(const CString& text)
{
    CString copy = text;
    copy.narrow();
    return copy;
}

} // namespace

CTargetBase::~CTargetBase()
{
    // Withdrawal calls into the owner, so a bound target must be destroyed or unlistened while its
    // owner still exists.
    unlistenTargets();
}

CString CTargetBase::currentPath() const
{
    // The attribute is read on each call, so a changed value takes effect at the next lookup
    // without another init.
    if (m_owner && !m_attrName.isEmpty())
        return m_owner->getAttrString(m_attrName);
    return m_path;
}

void CTargetBase::init(CObject* owner, const CString& path, const CString& changeCommand, CObject* notifyObject,
                       const CString& attrName)
{
    // The registrations in force are those made under targetName by the
    // previous owner; the path may have moved on since, so they are
    // withdrawn by that name rather than by the path's new resolution.
    CObject* previousOwner = m_owner;
    const CString previousName = m_targetName;

    m_attrName = attrName;
    m_changeCommand = changeCommand;
    m_notifyObject = notifyObject ? notifyObject : owner;
    m_path = path;
    m_owner = owner;
    isReportNotFound = false;
    // Forgetting the old result makes the next lookup that finds an object count as a change.
    m_target = nullptr;

    const CString newPath = currentPath();
    // The owner must not be null here; going back to unbound is the job of unlistenTargets.
    m_targetName = m_owner->resolveObjectName(newPath);

    // Moving from "a" to "b" withdraws each event under a's name, then registers it under b's.
    // With an empty new path only the withdrawal happens, but the entries stay recorded for a
    // later init.
    for (auto* entry = m_eventCommands.begin(); entry; entry = m_eventCommands.next(entry)) {
        if (previousOwner && !previousName.isEmpty())
            withdrawConnection(previousOwner, previousName, entry->key);
        if (!newPath.isEmpty())
            registerConnection(m_owner, m_targetName, entry->key, entry->value);
    }

    if (!m_changeCommand.isEmpty())
        runCommand(m_notifyObject, m_changeCommand);
    requestViewAreaUpdates();
}

void* CTargetBase::lookup()
{
    if (!m_owner) {
        if (isReportNotFound)
            reportNotFound(m_path);
        return nullptr;
    }
    const CString path = currentPath();
    // An object of another class casts to null and so counts as missing.
    void* candidate = m_cast(m_owner->findObject(path));
    if (candidate != m_target) {
        // Stored before notifying: a change command that calls get again then finds no difference
        // and does not recurse without end.
        m_target = candidate;
        notifyTargetChanged();
    }
    if (isReportNotFound && !m_target)
        reportNotFound(path);
    // Returns the member, not candidate, because the change command may have rebound the target or
    // looked it up again.
    return m_target;
}

void* CTargetBase::lookupChecked()
{
    if (void* found = lookup())
        return found;
    CTrace::write(CString::emptyString(), "NULL pointer usage detected!");
    if (m_owner)
        CTrace::write(CString::emptyString(), "Owner: %s", narrowed(m_owner->getFullName()).chars());
    CTrace::write(CString::emptyString(), "ObjectName: %s", narrowed(currentPath()).chars());
    return nullptr;
}

void CTargetBase::reportNotFound(const CString& path) const
{
    CTrace::write(CString::emptyString(), "Target object not found: %s (attr: %s)", narrowed(path).chars(),
                  narrowed(m_attrName).chars());
    if (m_owner)
        CTrace::write(CString::emptyString(), "Owner: %s", narrowed(m_owner->getFullName()).chars());
}

void CTargetBase::notifyTargetChanged()
{
    if (!m_changeCommand.isEmpty())
        runCommand(m_notifyObject, m_changeCommand);
    requestViewAreaUpdates();
}

void CTargetBase::requestViewAreaUpdates() const
{
    if (!m_isRequestViewAreaUpdates || !m_target)
        return;
    // m_target points to the target's class, which may be a mixed-in interface, so it must be
    // converted back before it is used as an object.
    if (CObject* object = m_toObject(m_target))
        runCommand(object, CString(kRequestViewAreaUpdates));
}

void CTargetBase::runCommand(CObject* object, const CString& command) const
{
    // A command's error ends here, since lookup and its callers have no way to return one.
    if (object)
        CError::logAndDelete(object->runEvent(command));
}

void CTargetBase::connectEvent(const CString& eventName, const CString& commandName)
{
    // Connecting the same event again replaces its command. While unbound, the entry just waits
    // for init to register it.
    m_eventCommands.findOrInsert(eventName)->value = commandName;
    if (m_owner) {
        const CString path = currentPath();
        if (!path.isEmpty()) {
            m_targetName = m_owner->resolveObjectName(path);
            registerConnection(m_owner, m_targetName, eventName, commandName);
        }
    }
    if (eventName == kViewAreaUpdate)
        m_isRequestViewAreaUpdates = true;
}

void CTargetBase::unlistenTargets()
{
    // The withdrawal needs the owner, the name and the command list, so it comes before they are
    // cleared. A second call finds an empty name and withdraws nothing.
    if (!m_targetName.isEmpty()) {
        if (m_owner) {
            for (auto* entry = m_eventCommands.begin(); entry; entry = m_eventCommands.next(entry))
                withdrawConnection(m_owner, m_targetName, entry->key);
        }
        m_targetName = CString();
    }
    m_attrName = CString();
    m_changeCommand = CString();
    m_notifyObject = nullptr;
    m_target = nullptr;
    isReportNotFound = false;
    m_eventCommands.clear();
    m_isRequestViewAreaUpdates = false;
    m_path = CString();
    m_owner = nullptr;
}

void CTargetBase::registerConnection(CObject* owner, const CString& sender, const CString& eventName,
                                     const CString& command)
{
    owner->listenObject(sender, eventName, command);
}

void CTargetBase::withdrawConnection(CObject* owner, const CString& sender, const CString& eventName)
{
    owner->unlistenObject(sender, eventName);
}

} // namespace zyn
