/*
 * Provides element classes that write their life steps, attribute handlers and events into one
 * shared log, so that tests can compare the exact order of calls. The classes are registered under
 * test tags, and the fixture creates them through the same addChild path as other objects. It
 * registers the tags before the tree is built and empties the log for each test.
 */
#pragma once

#include "Core/CClassInfo.h"
#include "Core/CElementClassTable.h"
#include "Core/CObject.h"
#include "Core/MustCheck.h"

#include "Tests/Core/CObjectTestSupport.h"

#include <string>
#include <vector>

namespace zyn {

// What the recording objects did, in order.
inline std::vector<std::string>& eventLog()
{
    // A static inside an inline function is one object for the whole program, so the test files
    // that include this header share the log.
    static std::vector<std::string> log;
    return log;
}

inline void logEvent(const std::string& line)
{
    eventLog().push_back(line);
}

// An element class that records its life steps and attribute handlers.
class CRecorder : public CObject
{
public:
    ~CRecorder() override { logEvent("delete " + narrowText(getFullName())); }

    void deinit() override
    {
        // Written before the base call, so an object's line comes before anything its own deinit
        // might log.
        logEvent("deinit " + narrowText(getFullName()));
        CObject::deinit();
    }
    void removeChild(CObject* child) override
    {
        logEvent("remove " + narrowText(child->getFullName()) + " from " + narrowText(getFullName()));
        CObject::removeChild(child);
    }

    ZYN_MUST_CHECK CError* attrA(CAttrValue& v) { return record("a", v); }
    ZYN_MUST_CHECK CError* attrB(CAttrValue& v) { return record("b", v); }
    ZYN_MUST_CHECK CError* attrC(CAttrValue& v) { return record("c", v); }
    ZYN_MUST_CHECK CError* attrFail(CAttrValue& v)
    {
        // Logged before the error is made, so a failed run also shows up in the log.
        if (CError* e = record("fail", v))
            return e;
        return CError::add(nullptr, ZYN_HERE, CString(), "@zynstr_Test_fail Handler failed.");
    }
    ZYN_MUST_CHECK CError* onPing()
    {
        logEvent("ping " + narrowText(getFullName()));
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onPingData(CAttrMap& attrs)
    {
        logEvent("ping-data " + std::to_string(attrs.count()));
        return nullptr;
    }

    static void registerHandlers(CClassInfo& info)
    {
        CObject::registerHandlers(info);
        info.setAttrHandler("a", ZYN_ATTR_THUNK(CRecorder, attrA));
        info.setAttrHandler("b", ZYN_ATTR_THUNK(CRecorder, attrB));
        info.setAttrHandler("c", ZYN_ATTR_THUNK(CRecorder, attrC));
        info.setAttrHandler("fail", ZYN_ATTR_THUNK(CRecorder, attrFail));
        info.setEventHandler("ping", ZYN_EVENT_THUNK(CRecorder, onPing));
        info.setEventHandler("ping-data", ZYN_EVENT_DATA_THUNK(CRecorder, onPingData));
    }

private:
    ZYN_MUST_CHECK CError* record(const char* name, CAttrValue& v)
    {
        logEvent(std::string("attr ") + name + "=" + narrowText(v.toText()) + " on " + narrowText(getFullName()));
        return nullptr;
    }
};

// A subclass that takes over the handler of "a" and adds nothing else.
class CRecorderOverride : public CRecorder
{
public:
    ZYN_MUST_CHECK CError* attrA2(CAttrValue& v)
    {
        logEvent("override a=" + narrowText(v.toText()));
        return nullptr;
    }
    static void registerHandlers(CClassInfo& info)
    {
        // The inherited handlers must go in first: the entry for a below then replaces the one
        // from CRecorder, while b, c and fail stay.
        CRecorder::registerHandlers(info);
        info.setAttrHandler("a", ZYN_ATTR_THUNK(CRecorderOverride, attrA2));
    }
};

// Registers the test tags once per process.
inline void registerTestClasses()
{
    // The registrations outlive a single test, while SetUp calls this function before each one.
    static bool done = false;
    if (done)
        return;
    done = true;
    delete CElementClassTable::registerAll();
    delete CObject::registerCreator("test:recorder", &CObject::createInstance<CRecorder>, &CRecorder::registerHandlers);
    // Same class and same handlers under a second tag, so a tag does not identify a class.
    delete CObject::registerCreator("test:recorder-twin", &CObject::createInstance<CRecorder>,
                                    &CRecorder::registerHandlers);
    delete CObject::registerCreator("test:override", &CObject::createInstance<CRecorderOverride>,
                                    &CRecorderOverride::registerHandlers);
    delete CObject::registerCreator("test:plain-class", &CObject::createInstance<CObject>, &CObject::registerHandlers);
}

// The tree fixture with the test classes and an empty log.
class CRecorderFixture : public CObjectTreeFixture
{
protected:
    void SetUp() override
    {
        registerTestClasses();
        eventLog().clear();
        CObjectTreeFixture::SetUp();
    }

    CRecorder* addRecorder(CObject* parent, const char* name)
    {
        // The cast is valid because this tag was registered with CRecorder as the class to create.
        // If add fails, the null it returns stays null.
        return static_cast<CRecorder*>(add(parent, name, "test:recorder"));
    }
};

} // namespace zyn
