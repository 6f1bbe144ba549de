#pragma once

// An instance as the module builds it (the wrapper, its real audio side)
// with a small editor joined to it through the in-process connector pair,
// built from the fixture document "UIParamsEditor.xml". The client
// connector records every request the editor sends, the client every
// message of the audio side it runs, and test controls every report of
// their ui-params, all into one log so that their order shows.

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamStorage.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Other/CParamInterfaceClientConnectorUni.h"
#include "Platform/CCriticalSection.h"
#include "Platform/CMessageQueue.h"
#include "UI/CParamBridge.h"
#include "UI/CUIClock.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CValueList.h"
#include "UI/CView.h"

#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/Core/CStreamTestSupport.h"
#include "Tests/Wrapper/CWrapperTestInstance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zyn::test {

// One request of the editor: its name and the bytes after the name.
struct CRequest
{
    std::string name;
    Bytes payload;

    // The u32 field at a byte offset of the payload.
    uint32_t u32(size_t at) const
    {
        uint32_t v = 0;
        std::memcpy(&v, payload.data() + at, 4);
        return v;
    }
    double f64(size_t at) const
    {
        double v = 0;
        std::memcpy(&v, payload.data() + at, 8);
        return v;
    }
    // The counted UTF-8 string at a byte offset (8-bit text only).
    std::string text(size_t at) const
    {
        const uint32_t n = u32(at);
        return std::string(payload.begin() + long(at) + 4, payload.begin() + long(at) + 4 + n);
    }
};

// What the current test records: requests, and one log of events in order.
struct CUIParamsRecord
{
    std::vector<CRequest> requests;
    std::vector<std::string> log;

    static CUIParamsRecord*& current()
    {
        static CUIParamsRecord* record = nullptr;
        return record;
    }
    static void note(const std::string& line)
    {
        if (current())
            current()->log.push_back(line);
    }
};

// The in-process client connector, recording every request before it goes.
class CRecordingClientConnector : public CParamInterfaceClientConnectorUni
{
public:
    int sendToBase(CMemoryBlock& message) override
    {
        if (CUIParamsRecord* record = CUIParamsRecord::current()) {
            CMemoryReader in(message.data(), message.size());
            CString name;
            if (CError* e = in.readString(name))
                delete e;
            CRequest request;
            request.name = narrowText(name);
            const size_t at = 4 + request.name.size();
            request.payload.assign(message.data() + at, message.data() + message.size());
            record->requests.push_back(request);
            record->log.push_back("> " + request.name);
        }
        return CParamInterfaceClientConnectorUni::sendToBase(message);
    }
};

// The editor's interface client, noting each parameter message it runs.
class CRecordingInterfaceClient : public CAudioInterfaceClient
{
public:
    ZYN_MUST_CHECK CError* updateParamInfo() override
    {
        CUIParamsRecord::note("< update-param-info");
        return CAudioInterfaceClient::updateParamInfo();
    }
    ZYN_MUST_CHECK CError* updateParam() override
    {
        CUIParamsRecord::note("< update-param");
        return CAudioInterfaceClient::updateParam();
    }
};

inline std::string reportLine(const char* what, const CUIParam* param, int32_t first = 0, int32_t count = 0)
{
    std::string line = std::string(what) + " " + narrowText(param->getFullName());
    if (std::string(what) == "handle")
        line += " " + std::to_string(first) + " " + std::to_string(count);
    return line;
}

// A control in plain mode: every report of its ui-params goes to the log.
class CTestParamControl : public CObject, public CUIParamUpdateHandler
{
protected:
    void onRegisterUIParam(CUIParam* param) override { CUIParamsRecord::note(reportLine("register", param)); }
    void onActivateUIParam(CUIParam* param) override { CUIParamsRecord::note(reportLine("activate", param)); }
    void onDeactivateUIParam(CUIParam* param) override { CUIParamsRecord::note(reportLine("deactivate", param)); }
    ZYN_MUST_CHECK CError* onHandleUIParam(CUIParam* param, int32_t first, int32_t count) override
    {
        CUIParamsRecord::note(reportLine("handle", param, first, count));
        return nullptr;
    }
};

// A view in name-table mode: lists the blank-separated "param-names" in
// init; the changes it is told of go to the log as "update <index> <first>
// <count>". "own-reason" disables it for a reason of its own.
class CTestNameTableControl : public CView, public CUIParamUpdateHandler
{
public:
    ZYN_MUST_CHECK CError* init() override
    {
        if (CError* e = CView::init())
            return e;
        isMissingAllowed = getAttrBool("is-missing-allowed");
        const std::string names = narrowText(getAttrString("param-names"));
        size_t at = 0;
        while (at < names.size()) {
            size_t end = names.find(' ', at);
            if (end == std::string::npos)
                end = names.size();
            if (end > at)
                addParamName(CString(names.substr(at, end - at).c_str()), true);
            at = end + 1;
        }
        return nullptr;
    }
    ZYN_MUST_CHECK CError* setOwnReason(bool on)
    {
        ownReason = on;
        return updateDisabled();
    }
    bool ownReason = false;

protected:
    ZYN_MUST_CHECK CError* onUIParamUpdate(const CUIParamUpdateInfo& info) override
    {
        CUIParamsRecord::note("update " + std::to_string(info.index) + " " + std::to_string(info.first) + " " +
                              std::to_string(info.count));
        return nullptr;
    }
    bool isDisabledByControl() const override { return ownReason; }
};

// Notes every "param-change", "group-change" and "value-changed" it
// follows; a "value-changed" with the sender's "shared-attribute-value" as
// it stands when the event comes.
class CTestEventRecorder : public CObject
{
public:
    ZYN_MUST_CHECK CError* onValueChanged(CAttrMap& attrs)
    {
        const CObject* sender = findObject(attrs.findOrInsertCStr("sender")->value.toText());
        CUIParamsRecord::note("value-changed " +
                              (sender ? narrowText(sender->getAttrString("shared-attribute-value")) : "?"));
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onParamChange(CAttrMap& attrs)
    {
        CUIParamsRecord::note("param-change " + field(attrs, "group") + " " + field(attrs, "element-offset") + " " +
                              field(attrs, "element-count") + " " + field(attrs, "is-replacing"));
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onGroupChange(CAttrMap& attrs)
    {
        CUIParamsRecord::note("group-change " + field(attrs, "index"));
        return nullptr;
    }
    static void registerHandlers(CClassInfo& info)
    {
        CObject::registerHandlers(info);
        info.setEventHandler("param-change", ZYN_EVENT_DATA_THUNK(CTestEventRecorder, onParamChange));
        info.setEventHandler("group-change", ZYN_EVENT_DATA_THUNK(CTestEventRecorder, onGroupChange));
        info.setEventHandler("value-changed", ZYN_EVENT_DATA_THUNK(CTestEventRecorder, onValueChanged));
    }

private:
    static std::string field(CAttrMap& attrs, const char* name)
    {
        return narrowText(attrs.findOrInsertCStr(name)->value.toText());
    }
};

inline void registerUIParamsTestClasses()
{
    static const bool registered = [] {
        struct Row
        {
            const char* tag;
            CObject::Factory factory;
            CObject::HandlerTable handlers;
        };
        const Row rows[] = {
            {"test:recording-client-connector", &CObject::createInstance<CRecordingClientConnector>,
             &CParamInterfaceClientConnectorUni::registerHandlers},
            {"test:interface-client", &CObject::createInstance<CRecordingInterfaceClient>,
             &CAudioInterfaceClient::registerHandlers},
            {"test:param-control", &CObject::createInstance<CTestParamControl>, &CObject::registerHandlers},
            {"test:name-table-control", &CObject::createInstance<CTestNameTableControl>, &CView::registerHandlers},
            {"test:value-list", &CObject::createInstance<CValueList>, &CObject::registerHandlers},
            {"test:event-recorder", &CObject::createInstance<CTestEventRecorder>,
             &CTestEventRecorder::registerHandlers},
        };
        for (const Row& row : rows)
            EXPECT_EQ(takeMessage(CObject::registerCreator(CString(row.tag), row.factory, row.handlers)), "");
        return true;
    }();
    (void)registered;
}

// The instance, the editor on the fixture document and the record.
class CUIParamsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerUIParamsTestClasses();
        CUIParamsRecord::current() = &record;
        instance = makeInstance();
        ASSERT_NE(instance, nullptr);
        prepareInstance();
        openDocument();
    }

    // The editor on the fixture document, joined to the instance; the
    // record starts after it unless keepRecord.
    void openDocument(bool keepRecord = false)
    {
        // The interface clock stands still while the editor is open, a
        // little later than any editor's before: what its windows do
        // never depends on how long the program has run or how fast.
        const double start = CUIClock::now() + 10.0;
        CUIClock::set(start);
        CUIClock::hold(start);
        root = new CObject();
        root->initBase();
        root->setNotifyServer(new CNotifyServer());
        ASSERT_EQ(takeMessage(root->setAttrPtr("BaseConnectorRootPtr", instance->rootSlot())), "");
        ASSERT_EQ(takeMessage(root->loadDefinition(CString(documentName()), true)), "");
        client = find<CAudioInterfaceClient>("ui.interface-client");
        ASSERT_NE(client, nullptr);
        CObject* ui = root->findObject("ui");
        ASSERT_EQ(takeMessage(ui->createChild(recorder, "test:event-recorder", "recorder", false, nullptr, nullptr)),
                  "");
        if (keepRecord)
            return;
        record.requests.clear();
        record.log.clear();
    }

    void TearDown() override
    {
        if (root)
            CObject::destroyTree(root);
        root = nullptr;
        CMessageQueue::pump();
        CUIClock::release();
        instance.reset();
        CUIParamsRecord::current() = nullptr;
    }

    // Runs between the instance's start and the editor's: what a fixture
    // adds to the instance before the editor binds to it.
    virtual void prepareInstance() {}

    // The fixture document the editor is built from.
    virtual const char* documentName() const { return "UIParamsEditor.xml"; }

    template <class T>
    T* find(const char* path) const
    {
        return dynamic_cast<T*>(root->findObject(CString(path)));
    }
    CUIParam* param(const char* path) const { return find<CUIParam>(path); }
    CParamBridge* bridge(const char* path) const { return find<CParamBridge>(path); }

    // Follows an object's event with the recorder.
    void follow(const char* path, const char* event)
    {
        recorder->listenObject(root->findObject(CString(path))->getFullName(), CString(event), CString(event));
    }

    // "plugin.modMain.<name>" of the instance.
    CAudioParam* audioParam(const char* name) const
    {
        return instance->paramCollector()->getParam(CString((std::string("plugin.modMain.") + name).c_str()));
    }
    // The elements of one group of an audio parameter (real values).
    std::vector<double> audioValues(const char* name, int32_t group) const
    {
        CAudioParam* p = audioParam(name);
        CCriticalSectionLock hold(p->lock());
        const CAudioParamStorage& values = p->values();
        if (group >= values.groupCount())
            return {};
        const double* v = values.values(group);
        return std::vector<double>(v, v + int64_t(values.elementCount(group)) * values.layout().elementSize);
    }
    // The history titles after "Undo history start", as the client holds them.
    std::vector<std::string> history() const
    {
        std::vector<std::string> titles;
        for (int32_t i = 1; i < client->undoHistoryTitles().count(); ++i)
            titles.push_back(narrowText(*client->undoHistoryTitles()[i]));
        return titles;
    }
    // The names of the requests sent since the last clear.
    std::vector<std::string> requestNames() const
    {
        std::vector<std::string> names;
        for (const CRequest& r : record.requests)
            names.push_back(r.name);
        return names;
    }
    std::vector<CRequest> requestsNamed(const std::string& name) const
    {
        std::vector<CRequest> found;
        for (const CRequest& r : record.requests)
            if (r.name == name)
                found.push_back(r);
        return found;
    }
    // The log's messages of the interface and events of bridges, without the
    // controls' reports.
    std::vector<std::string> interfaceLog() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : record.log)
            if (line[0] == '<' || line[0] == '>' || line.rfind("param-change", 0) == 0)
                lines.push_back(line);
        return lines;
    }
    void clearRecord()
    {
        record.requests.clear();
        record.log.clear();
    }

    CUIParamsRecord record;
    std::unique_ptr<CTestWrapper> instance;
    CObject* root = nullptr;
    CAudioInterfaceClient* client = nullptr;
    CTestEventRecorder* recorder = nullptr;
};

} // namespace zyn::test
