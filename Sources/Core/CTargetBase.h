#pragma once

#include "Core/CCheckedObject.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"

#include <cstdint>

namespace zyn {

class CObject;

// The class-independent body of CTarget<T>: a non-owning reference from an
// owner object to the object that a path names, looked up afresh on every
// use. The path is fixed or read from one of the owner's attributes. Holds
// the owner's event connections to the target, registered by the target's
// full name so that they outlive the object itself.
//
// All operations run on the thread that owns the owner's tree.
class CTargetBase : public CCheckedObject
{
public:
    CTargetBase(const CTargetBase&) = delete;
    CTargetBase& operator=(const CTargetBase&) = delete;
    ~CTargetBase() override;

    // Binds the target. A null notify object means the owner. Moves the
    // event registrations to the new path and runs the change command once.
    void init(CObject* owner, const CString& path, const CString& changeCommand = CString::emptyString(),
              CObject* notifyObject = nullptr, const CString& attrName = CString::emptyString());

    // Records that the target's event runs the owner's command, and
    // registers it when bound to a non-empty path.
    void connectEvent(const CString& eventName, const CString& commandName);

    // Runs the change command, then asks a found object for view-area
    // updates when a connection wants them.
    void notifyTargetChanged();

    // Withdraws the registrations and returns to the unbound state.
    void unlistenTargets();

    // The path in force now: the owner's attribute when one is named, else
    // the fixed path.
    CString currentPath() const;

    // Set by the owner after init when it wants not-found reports.
    bool isReportNotFound = false;

    CObject* owner() const { return m_owner; }
    const CString& targetName() const { return m_targetName; }
    const CString& attrName() const { return m_attrName; }
    bool isRequestViewAreaUpdates() const { return m_isRequestViewAreaUpdates; }
    const CStringMap<CString>& eventCommands() const { return m_eventCommands; }

protected:
    // The found object as the target's class (null when it is none), and
    // back from that to its object part.
    using CastFn = void* (*)(CObject* object);
    using ObjectFn = CObject* (*)(void* target);

    CTargetBase(CastFn cast, ObjectFn toObject) : m_cast(cast), m_toObject(toObject) {}

    // The lookup of get and getChecked, on the class-independent pointer.
    void* lookup();
    void* lookupChecked();

private:
    void reportNotFound(const CString& path) const;
    void runCommand(CObject* object, const CString& command) const;
    void requestViewAreaUpdates() const;
    static void registerConnection(CObject* owner, const CString& sender, const CString& eventName,
                                   const CString& command);
    static void withdrawConnection(CObject* owner, const CString& sender, const CString& eventName);

    CString m_attrName;
    CString m_changeCommand;
    CObject* m_notifyObject = nullptr;
    CString m_targetName;
    void* m_target = nullptr;
    CStringMap<CString> m_eventCommands;
    bool m_isRequestViewAreaUpdates = false;
    CString m_path;
    CObject* m_owner = nullptr;
    CastFn m_cast;
    ObjectFn m_toObject;
};

} // namespace zyn
