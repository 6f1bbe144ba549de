/*
 * Gives event tests something to observe. Probe objects append a line to a shared log whenever one
 * of their handlers runs, and a recording bridge keeps posted maps instead of delivering them. The
 * fixture builds a tree with one owner bound to the calling thread and one bound to another thread
 * id, so a test picks direct or bridged delivery by choosing the parent of a probe. The log then
 * shows in one sequence what ran and what was posted.
 */
#pragma once

#include "Core/CClassInfo.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CObjectEventBridge.h"
#include "Core/MustCheck.h"
#include "Platform/CThread.h"

#include "Tests/Core/CObjectTestClasses.h"

#include <string>
#include <vector>

namespace zyn {

// A listener whose handlers record into the event log; "unlisten-other"
// withdraws the subscription of its peer to the same sender and event.
class CProbe : public CObject
{
public:
    ZYN_MUST_CHECK CError* onPlain()
    {
        logEvent("plain " + narrowText(getFullName()));
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onOther()
    {
        logEvent("other " + narrowText(getFullName()));
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onData(CAttrMap& attrs)
    {
        logEvent("data " + narrowText(getFullName()) + " sender=" + text(attrs, "sender") +
                 " event=" + text(attrs, "event-name") + " value=" + text(attrs, "value"));
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onUnlistenOther()
    {
        // Logged first, so the line is there even when peer is this very object and the call below
        // withdraws its own subscription.
        logEvent("unlisten " + narrowText(getFullName()));
        if (peer)
            peer->unlistenObject(peerSender, peerEvent);
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onFail()
    {
        logEvent("fail " + narrowText(getFullName()));
        return CError::add(nullptr, ZYN_HERE, CString(), "@zynstr_Test_fail Handler failed.");
    }

    static void registerHandlers(CClassInfo& info)
    {
        CObject::registerHandlers(info);
        info.setEventHandler("plain", ZYN_EVENT_THUNK(CProbe, onPlain));
        info.setEventHandler("other", ZYN_EVENT_THUNK(CProbe, onOther));
        info.setEventHandler("data", ZYN_EVENT_DATA_THUNK(CProbe, onData));
        info.setEventHandler("unlisten-other", ZYN_EVENT_THUNK(CProbe, onUnlistenOther));
        info.setEventHandler("fail", ZYN_EVENT_THUNK(CProbe, onFail));
    }

    // An attribute absent from the map reads as "-", so a log line shows that nothing was set, as
    // in "sender=- event=- value=1".
    static std::string text(CAttrMap& attrs, const char* name)
    {
        auto* node = attrs.find(CString(name));
        return node ? narrowText(node->value.toText()) : "-";
    }

    // Not owned. While it is null, onUnlistenOther() just logs.
    CObject* peer = nullptr;
    CString peerSender;
    CString peerEvent;
};

// Records what is posted instead of carrying it to another thread.
class CRecordingBridge : public CObjectEventBridge
{
public:
    ZYN_MUST_CHECK CError* post(const CAttrMap& attrs) override
    {
        // Recorded and logged before failWith is looked at, so a post that fails still leaves its
        // map and its log line.
        posted.push_back(attrs);
        auto* listener = attrs.find(CString("listener"));
        logEvent("post " + (listener ? narrowText(const_cast<CAttrValue&>(listener->value).toText()) : "-"));
        return failWith ? CError::add(nullptr, ZYN_HERE, CString(), "@zynstr_Test_post Post failed.") : nullptr;
    }
    std::vector<CAttrMap> posted;
    bool failWith = false;
};

inline void registerEventTestClasses()
{
    // SetUp() comes here for each test, but the probe class is registered once per process. As the
    // function is inline, all sources that include it share this flag.
    static bool done = false;
    registerTestClasses();
    if (done)
        return;
    done = true;
    delete CObject::registerCreator("test:probe", &CObject::createInstance<CProbe>, &CProbe::registerHandlers);
}

// A tree with its own notify server: "here" is owned by the calling thread,
// "away" by another, both with recording bridges.
class CEventTreeFixture : public CObjectTreeFixture
{
protected:
    void SetUp() override
    {
        registerEventTestClasses();
        eventLog().clear();
        CObjectTreeFixture::SetUp();
        tree = new CObject();
        tree->initBase();
        tree->setNotifyServer(new CNotifyServer());
        here = add(tree, "here");
        here->setThreadBinding(CThread::currentId(), &hereBridge);
        away = add(tree, "away");
        // The id just has to differ from the calling thread's, so that listeners below "away" are
        // reached through the bridge. Both bridges are fixture members and therefore outlive the
        // tree, which TearDown() destroys.
        away->setThreadBinding(CThread::currentId() + 1, &awayBridge);
        sender = add(tree, "sender");
    }
    void TearDown() override
    {
        // Still null if SetUp() ended before the tree was made.
        if (tree)
            CObject::destroyTree(tree);
        CObjectTreeFixture::TearDown();
    }

    CProbe* probe(CObject* parent, const char* name)
    {
        // The cast holds because SetUp() has registered "test:probe" with a creator that makes
        // CProbe objects.
        return static_cast<CProbe*>(add(parent, name, "test:probe"));
    }

    CObject* tree = nullptr;
    CObject* here = nullptr;
    CObject* away = nullptr;
    CObject* sender = nullptr;
    CRecordingBridge hereBridge;
    CRecordingBridge awayBridge;
};

} // namespace zyn
