/*
 * Gives channel tests two ends that talk through their connectors and record what they did. A
 * named message runs the handler registered under that name, which reads its fields from the
 * message reader. An "ask" at a client sends "reply" to the base, whose handler sends "note" back,
 * so one command can cross the channel both ways. The handlers write to one shared log, where a
 * test can check the order of events across both sides.
 */
#pragma once

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CElementClassTable.h"
#include "Core/CError.h"
#include "Core/CMemoryBlock.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Other/CInterfaceMessageWriter.h"
#include "Other/COtherElementClassTable.h"
#include "Other/CParamInterfaceBaseConnectorUni.h"
#include "Other/CParamInterfaceClientConnectorUni.h"
#include "Other/CParamInterfaceEndpoint.h"
#include "Tests/Core/CStreamTestSupport.h"
#include "Tests/Core/CTestBridgeWindow.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace zyn::test {

// What the test ends ran, in order, on whichever side.
inline std::vector<std::string>& endLog()
{
    // A static in an inline function is one object for the whole program, so both ends and every
    // source file append to the same log. Nothing here empties it: entries stay until a test
    // clears them.
    static std::vector<std::string> log;
    return log;
}

// One end of a test channel. Its commands:
//   "note" u32          logs the value
//   "fail"              fails
//   "reply" u32 u32     (base) sends "note" with the value to that client,
//                       then logs that it sent it
//   "reply-later" ...   the same, deferred
//   "ask" u32           (client) sends "reply" for itself with the value
class CTestEnd : public CObject, public CParamInterfaceEndpoint
{
public:
    CObject* endpointObject() override { return this; }

    ZYN_MUST_CHECK CError* onNote()
    {
        uint32_t value = 0;
        if (CError* e = messageReader().readInt(value))
            return CError::add(e, ZYN_HERE);
        endLog().push_back(narrowText(getFullName()) + " note " + std::to_string(value));
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onFail() { return CError::add(nullptr, ZYN_HERE, CString(), "Command failed."); }
    // Reads client, then value, in the order onAsk writes them. A failed read returns before
    // anything is logged or sent. baseConnector must be set by then.
    ZYN_MUST_CHECK CError* reply(bool deferred)
    {
        uint32_t client = 0;
        uint32_t value = 0;
        if (CError* e = messageReader().readInt(client))
            return CError::add(e, ZYN_HERE);
        if (CError* e = messageReader().readInt(value))
            return CError::add(e, ZYN_HERE);
        // Logged before the send, with "sent" after it, so whatever the send runs in place shows
        // up between the two: a note handled at once gives "reply 7", "note 7", "sent 7".
        endLog().push_back(narrowText(getFullName()) + " reply " + std::to_string(value));
        // Both fields are already in locals, so messages the hook sets off cannot change the
        // client or the value used below.
        if (beforeReply)
            beforeReply();
        CInterfaceMessageWriter out("note", &baseConnector->messagePool());
        out.putInt(value);
        // onAsk writes the id as unsigned; the cast restores its sign, so 0xFFFFFFFF becomes -1
        // again.
        baseConnector->sendToClient(int32_t(client), out.block(), deferred);
        endLog().push_back(narrowText(getFullName()) + " sent " + std::to_string(value));
        return nullptr;
    }
    // At the base: a client asks for what it missed.
    void resendMissed(int32_t clientId) override
    {
        endLog().push_back(narrowText(getFullName()) + " resend " + std::to_string(clientId));
    }
    ZYN_MUST_CHECK CError* onReply() { return reply(false); }
    ZYN_MUST_CHECK CError* onReplyLater() { return reply(true); }
    ZYN_MUST_CHECK CError* onAsk()
    {
        uint32_t value = 0;
        if (CError* e = messageReader().readInt(value))
            return CError::add(e, ZYN_HERE);
        endLog().push_back(narrowText(getFullName()) + " ask " + std::to_string(value));
        CInterfaceMessageWriter out("reply");
        out.putInt(uint32_t(clientConnector->clientId()));
        out.putInt(value);
        clientConnector->sendToBase(out.block());
        return nullptr;
    }

    static void registerHandlers(CClassInfo& info)
    {
        // The base class adds its handlers first. The names below must equal the ones given to the
        // message writers, or a message finds no handler here.
        CObject::registerHandlers(info);
        info.setEventHandler("note", ZYN_EVENT_THUNK(CTestEnd, onNote));
        info.setEventHandler("fail", ZYN_EVENT_THUNK(CTestEnd, onFail));
        info.setEventHandler("reply", ZYN_EVENT_THUNK(CTestEnd, onReply));
        info.setEventHandler("reply-later", ZYN_EVENT_THUNK(CTestEnd, onReplyLater));
        info.setEventHandler("ask", ZYN_EVENT_THUNK(CTestEnd, onAsk));
    }

    CParamInterfaceBaseConnector* baseConnector = nullptr;
    CParamInterfaceClientConnector* clientConnector = nullptr;
    // At the base: runs as a reply is about to be sent.
    std::function<void()> beforeReply;
};

inline void registerTestEndClasses()
{
    // The initialiser runs once per process and later calls do nothing, so a failed registration
    // is reported only in the test that called first.
    static const bool done = [] {
        CObject::Factory factory;
        CClassInfo* info;
        // The tables may have been registered already by other test code, so one known class of
        // each is looked up first. factory and info only receive the result and are not used.
        if (!CObject::findCreator("core:object", factory, info)) {
            EXPECT_EQ(takeMessage(CElementClassTable::registerAll()), "");
        }
        if (!CObject::findCreator("other:param-interface-base-connector-uni", factory, info)) {
            EXPECT_EQ(takeMessage(COtherElementClassTable::registerAll()), "");
        }
        EXPECT_EQ(takeMessage(CObject::registerCreator("test:interface-end", &CObject::createInstance<CTestEnd>,
                                                       &CTestEnd::registerHandlers)),
                  "");
        registerTestBridgeWindowClass();
        return true;
    }();
    (void)done;
}

// A message built as the interface builds them.
inline CMemoryBlock message(const char* name, std::vector<uint32_t> fields = {})
{
    CInterfaceMessageWriter out(name);
    for (uint32_t f : fields)
        out.putInt(f);
    CMemoryBlock block;
    // Takes the writer's bytes over by exchanging them for the empty block, which then goes away
    // with the writer.
    block.swap(out.block());
    return block;
}

} // namespace zyn::test
