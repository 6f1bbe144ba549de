#include "Core/CMemoryReader.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CTrace.h"
#include "Other/CParamInterfaceIds.h"
#include "Platform/CMessageQueue.h"
#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/Core/CSignalTick.h"
#include "Tests/Other/CParamInterfaceTestEnds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zyn {
namespace {

using test::CTestEnd;
using test::endLog;
using test::message;
using Lines = std::vector<std::string>;

// One editor: its root with its own notify server and the pointer to the
// instance's root, "ui" bound to this thread, the connector and the client.
struct CTestEditor
{
    CObject* root = nullptr;
    CParamInterfaceClientConnectorUni* connector = nullptr;
    CTestEnd* client = nullptr;
};

// An instance's audio root with a base connector and a base object, and
// editors made as the wrapper makes them.
class CParamInterfaceConnectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::registerTestEndClasses();
        endLog().clear();
        CMessageQueue::pump();
        shared = new CObject();
        shared->initBase();
        CObject::setSharedObject(shared);
        audioRoot = new CObject();
        audioRoot->initBase();
        audioRoot->setNotifyServer(new CNotifyServer());
        ASSERT_EQ(audioRoot->addChild(plugin, "core:object", "plugin", false), nullptr);
        ASSERT_EQ(takeMessage(plugin->createChild(baseConnector, "other:param-interface-base-connector-uni",
                                                  "interface-base-connector", false, nullptr, nullptr)),
                  "");
        ASSERT_EQ(takeMessage(plugin->createChild(base, "test:interface-end", "base", false, nullptr, nullptr)), "");
        base->baseConnector = baseConnector;
        baseConnector->setBaseObject(base);
    }

    void TearDown() override
    {
        for (CTestEditor& e : editors)
            CObject::destroyTree(e.root);
        editors.clear();
        CObject::destroyTree(audioRoot);
        CMessageQueue::pump();
        CObject::setSharedObject(nullptr);
        CObject::destroyTree(shared);
    }

    // Opens an editor; false with the error text when its tree fails.
    bool openEditor(std::string* error = nullptr, const char* path = "plugin.interface-base-connector",
                    bool rootPointer = true)
    {
        CTestEditor e;
        e.root = new CObject();
        e.root->initBase();
        e.root->setNotifyServer(new CNotifyServer());
        if (rootPointer) {
            EXPECT_EQ(e.root->setAttrPtr("BaseConnectorRootPtr", &audioRoot), nullptr);
        }
        CObject* ui = nullptr;
        EXPECT_EQ(e.root->addChild(ui, "ui:ui-event-bridge", "ui", false), nullptr);
        CAttrMap attrs;
        attrs.setText("base-connector", path);
        const std::string message = takeMessage(ui->createChild(
            e.connector, "other:param-interface-client-connector-uni", "interface-client-connector", false, nullptr,
            &attrs));
        if (!message.empty()) {
            if (error)
                *error = message;
            CObject::destroyTree(e.root);
            return false;
        }
        EXPECT_EQ(takeMessage(ui->createChild(e.client, "test:interface-end", "client", false, nullptr, nullptr)), "");
        e.client->clientConnector = e.connector;
        e.connector->setClientObject(e.client);
        editors.push_back(e);
        return true;
    }

    void closeEditor(size_t index)
    {
        CObject::destroyTree(editors[index].root);
        editors.erase(editors.begin() + std::ptrdiff_t(index));
    }

    CObject* shared = nullptr;
    CObject* audioRoot = nullptr;
    CObject* plugin = nullptr;
    CParamInterfaceBaseConnectorUni* baseConnector = nullptr;
    CTestEnd* base = nullptr;
    std::vector<CTestEditor> editors;
};

Bytes bytes(const CMemoryBlock& block)
{
    return Bytes(block.data(), block.data() + block.size());
}

TEST(CInterfaceMessageWriterTest, NameThenFieldsAsRawLittleEndianBytes)
{
    CInterfaceMessageWriter out("ab");
    out.putInt(1u);
    out.putInt(0xFFFFFFFFu);
    out.putDouble(0.5);
    out.putString("x\xe9");
    EXPECT_FALSE(out.failed());
    const Bytes expected = {2, 0, 0, 0, 'a', 'b',                            // name
                            1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,              // 1, -1
                            0, 0, 0, 0, 0, 0, 0xE0, 0x3F,                    // 0.5
                            3, 0, 0, 0, 'x', 0xC3, 0xA9};                    // "x\u00e9" in UTF-8
    EXPECT_EQ(bytes(out.block()), expected);
}

TEST(CInterfaceMessageWriterTest, StringsBeyondTheReadableLimitAreCutAtACharacterAndTraced)
{
    struct Case
    {
        const char* what;
        int32_t asciiBytes;
        bool endsInTwoByteCharacter;
        int32_t keptBytes;
        bool traced;
    };
    const Case cases[] = {
        {"at the limit", 61440, false, 61440, false},
        {"one byte over", 61441, false, 61440, true},
        {"a character across the limit", 61439, true, 61439, true},
    };
    for (const Case& c : cases) {
        std::string text(size_t(c.asciiBytes), 'a');
        CString s(text.c_str());
        if (c.endsInTwoByteCharacter)
            s.append(CString("\xe9"));
        CTraceCapture trace;
        CInterfaceMessageWriter out("n");
        out.putString(s);
        out.putInt(7u);
        CMemoryReader in(out.block().data(), out.block().size());
        CString name;
        CString read;
        uint32_t after = 0;
        ASSERT_EQ(in.readString(name), nullptr) << c.what;
        ASSERT_EQ(takeMessage(in.readString(read)), "") << c.what;
        ASSERT_EQ(in.readInt(after), nullptr) << c.what;
        EXPECT_EQ(read.length(), c.keptBytes) << c.what;
        EXPECT_EQ(after, 7u) << c.what;
        EXPECT_EQ(!trace.lines.empty(), c.traced) << c.what;
    }
}

TEST(CParamInterfaceIdsTest, IdsNameTheirClientAndStopBeforeTheNextClientsRange)
{
    struct Case
    {
        int32_t client;
        int32_t counter;
        bool formed;
        uint32_t id;
    };
    const Case cases[] = {
        {0, 0, true, 1u},
        {1, 1, true, 65538u},
        {2, 0, true, 131073u},
        {1, 65534, true, 131071u},
        {1, 65535, false, 0u},     // would be client 2's range
        {32767, 65534, true, 0x7FFFFFFFu},
        {32768, 0, false, 0u},     // would reach the sign bit
    };
    for (const Case& c : cases) {
        int32_t counter = c.counter;
        uint32_t id = 0;
        EXPECT_EQ(CParamInterfaceIds::next(c.client, counter, id), c.formed) << c.client << " " << c.counter;
        if (c.formed) {
            EXPECT_EQ(id, c.id);
            EXPECT_EQ(counter, c.counter + 1);
            EXPECT_EQ(CParamInterfaceIds::clientOf(id), c.client);
            EXPECT_TRUE(CParamInterfaceIds::isWellFormed(id));
        } else {
            EXPECT_EQ(counter, c.counter);
        }
    }
    EXPECT_EQ(CParamInterfaceIds::clientOf(CParamInterfaceIds::kNone), -1);
    EXPECT_FALSE(CParamInterfaceIds::isWellFormed(CParamInterfaceIds::kNone));
    EXPECT_FALSE(CParamInterfaceIds::isWellFormed(0x20000u));
}

TEST_F(CParamInterfaceConnectorTest, ClientIdsCountUpAndAreNeverReused)
{
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(editors[0].connector->clientId(), 0);
    EXPECT_EQ(editors[1].connector->clientId(), 1);
    EXPECT_EQ(editors[2].connector->clientId(), 2);
    closeEditor(1);
    EXPECT_EQ(baseConnector->clientCount(), 2);
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(editors[2].connector->clientId(), 3);
    EXPECT_EQ(baseConnector->clientCount(), 3);
}

// A reply posted inside the request waits for the request's end: the base
// has finished with it (and left its locks) before the client runs it.
TEST_F(CParamInterfaceConnectorTest, RepliesToARequestRunBeforeSendToBaseReturns)
{
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(openEditor());
    CMemoryBlock request = message("reply", {1, 7});
    const Bytes before = bytes(request);
    EXPECT_EQ(editors[1].connector->sendToBase(request), 1);
    EXPECT_EQ(endLog(), (Lines{"plugin.base reply 7", "plugin.base sent 7", "ui.client note 7"}));
    EXPECT_EQ(bytes(request), before);
    EXPECT_EQ(editors[0].connector->queuedCount(), 0);
}

TEST_F(CParamInterfaceConnectorTest, RefusedRequestsChangeNothingAndReportOnlyZero)
{
    ASSERT_TRUE(openEditor());
    struct Case
    {
        const char* what;
        CMemoryBlock request;
        bool withBase;
    };
    const Case cases[] = {
        {"no base object yet", message("reply", {0, 1}), false},
        {"a name without a command", message("no-such-request", {0, 1}), true},
        {"a failing command", message("fail"), true},
        {"a payload shorter than the command reads", message("reply", {0}), true},
        {"no name at all", CMemoryBlock(), true},
    };
    for (const Case& c : cases) {
        baseConnector->setBaseObject(c.withBase ? base : nullptr);
        CTraceCapture trace;
        CMemoryBlock request = c.request;
        EXPECT_EQ(editors[0].connector->sendToBase(request), 0) << c.what;
        EXPECT_TRUE(trace.lines.empty()) << c.what;
        EXPECT_TRUE(endLog().empty()) << c.what;
    }
}

TEST_F(CParamInterfaceConnectorTest, ABroadcastCopiesForAllButTheLastClient)
{
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(openEditor());
    // Queued from another thread, so that the three queues can be looked at.
    CMemoryBlock note = message("note", {5});
    std::thread([&] { baseConnector->sendToClient(-1, note); }).join();
    EXPECT_TRUE(note.isEmpty());
    for (const CTestEditor& e : editors)
        EXPECT_EQ(e.connector->queuedCount(), 1);
    test::pumpSignalTick();
    EXPECT_EQ(endLog(), (Lines{"ui.client note 5", "ui.client note 5", "ui.client note 5"}));

    // Nobody to send to: the sender keeps its message.
    endLog().clear();
    for (int32_t id : {9, 3}) {
        CMemoryBlock lost = message("note", {6});
        const Bytes kept = bytes(lost);
        baseConnector->sendToClient(id, lost);
        EXPECT_EQ(bytes(lost), kept) << id;
    }
    while (!editors.empty())
        closeEditor(0);
    CMemoryBlock none = message("note", {6});
    baseConnector->sendToClient(-1, none);
    EXPECT_FALSE(none.isEmpty());
    EXPECT_TRUE(endLog().empty());
}

TEST_F(CParamInterfaceConnectorTest, MessagesFromAnotherThreadWaitForTheOwnerThreadsTickAndRunOnceInOrder)
{
    ASSERT_TRUE(openEditor());
    std::thread([this] {
        for (uint32_t i = 1; i <= 5; ++i) {
            CMemoryBlock note = message("note", {i});
            baseConnector->sendToClient(0, note);
        }
        // The posting thread's own pump runs nothing of the editor.
        CMessageQueue::pump();
    }).join();
    EXPECT_TRUE(endLog().empty());
    EXPECT_EQ(editors[0].connector->queuedCount(), 5);
    test::pumpSignalTick();
    EXPECT_EQ(endLog(), (Lines{"ui.client note 1", "ui.client note 2", "ui.client note 3", "ui.client note 4",
                               "ui.client note 5"}));
    EXPECT_EQ(editors[0].connector->queuedCount(), 0);
    test::pumpSignalTick();
    EXPECT_EQ(endLog().size(), 5u);
}

// Two threads post at once, each its own numbered run: every message
// arrives once, each thread's in the order it sent them.
TEST_F(CParamInterfaceConnectorTest, MessagesOfTwoPostingThreadsEachArriveOnceInTheirOrder)
{
    ASSERT_TRUE(openEditor());
    constexpr uint32_t kEach = 300;
    auto sender = [this](uint32_t first) {
        for (uint32_t i = 0; i < kEach; ++i) {
            CMemoryBlock note = message("note", {first + i});
            baseConnector->sendToClient(0, note);
        }
    };
    std::thread a(sender, 1000u);
    std::thread b(sender, 5000u);
    // Drains meanwhile take what has come so far.
    for (int i = 0; i < 20; ++i)
        test::pumpSignalTick();
    a.join();
    b.join();
    test::pumpSignalTick();
    ASSERT_EQ(endLog().size(), size_t(2 * kEach));
    uint32_t nextA = 1000, nextB = 5000;
    for (const std::string& line : endLog()) {
        const uint32_t n = uint32_t(std::stoul(line.substr(line.rfind(' ') + 1)));
        uint32_t& next = n < 5000 ? nextA : nextB;
        EXPECT_EQ(n, next) << line;
        next = n + 1;
    }
}

// The queue's entries are made when the connector registers and never
// more. Once they all wait, a sender that must not allocate is refused and
// keeps its message; any other sender, and the owner thread itself, gets an
// entry made for its message, which goes again once the message has run.
TEST_F(CParamInterfaceConnectorTest, EntriesAreBoundedAndASenderWithoutHeapIsRefusedWhenTheyRunOut)
{
    ASSERT_TRUE(openEditor());
    const CInterfaceMessagePool& entries = editors[0].connector->entries();
    constexpr int32_t kEntries = CParamInterfaceClientConnector::kQueueBlocks;
    EXPECT_EQ(entries.nodeCount(), kEntries);
    int32_t refused = 0;
    bool refusedKept = true;
    std::thread([&] {
        for (uint32_t i = 0; i < uint32_t(kEntries) + 10; ++i) {
            CMemoryBlock note = message("note", {i});
            const Bytes sent = bytes(note);
            if (!baseConnector->trySendToClient(0, note)) {
                ++refused;
                refusedKept = refusedKept && bytes(note) == sent;
            }
        }
        for (uint32_t i = 0; i < 3; ++i) {
            CMemoryBlock note = message("note", {1000 + i});
            baseConnector->sendToClient(0, note);
        }
    }).join();
    EXPECT_EQ(refused, 10);
    EXPECT_TRUE(refusedKept);
    EXPECT_EQ(entries.nodeCount(), kEntries);
    // On the owner thread the sender may allocate: never refused.
    CMemoryBlock own = message("note", {2000});
    EXPECT_TRUE(baseConnector->trySendToClient(0, own));
    EXPECT_EQ(editors[0].connector->queuedCount(), kEntries + 4);

    test::pumpSignalTick();
    Lines expected;
    for (int32_t i = 0; i < kEntries; ++i)
        expected.push_back("ui.client note " + std::to_string(i));
    for (const char* n : {"1000", "1001", "1002", "2000"})
        expected.push_back(std::string("ui.client note ") + n);
    EXPECT_EQ(endLog(), expected);
    EXPECT_EQ(entries.nodeCount(), kEntries);
    EXPECT_EQ(entries.spareCount(), kEntries);

    // Full again, with entries made for single messages among them: closing
    // the editor frees what never ran.
    std::thread([&] {
        for (uint32_t i = 0; i < uint32_t(kEntries) + 5; ++i) {
            CMemoryBlock note = message("note", {i});
            baseConnector->sendToClient(0, note);
        }
    }).join();
    EXPECT_EQ(editors[0].connector->queuedCount(), kEntries + 5);
    closeEditor(0);
}

// A client told that a message for it found no room asks the base, once its
// queue has run, to send again what it missed: once however often it was
// told, and for itself only.
TEST_F(CParamInterfaceConnectorTest, AClientThatMissedAMessageAsksTheBaseOnceAfterItsQueueHasRun)
{
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(openEditor());
    std::thread([&] {
        CMemoryBlock note = message("note", {1});
        baseConnector->sendToClient(1, note);
        baseConnector->resendLater(1);
        baseConnector->resendLater(1);
        // No client of that id: nobody to tell.
        baseConnector->resendLater(7);
        CMemoryBlock later = message("note", {2});
        baseConnector->sendToClient(1, later);
    }).join();
    test::pumpSignalTick();
    EXPECT_EQ(endLog(), (Lines{"ui.client note 1", "ui.client note 2", "plugin.base resend 1"}));
    endLog().clear();
    test::pumpSignalTick();
    EXPECT_TRUE(endLog().empty());
    // Only the client's own thread runs its messages.
    EXPECT_TRUE(baseConnector->runsOnClientThread(1));
    bool elsewhere = true;
    std::thread([&] { elsewhere = baseConnector->runsOnClientThread(1); }).join();
    EXPECT_FALSE(elsewhere);
    EXPECT_FALSE(baseConnector->runsOnClientThread(7));
}

// A command whose request is answered at once: the answer runs before the
// request returns, but never ahead of what was queued before it, the rest of
// the command's own batch and what another thread posted meanwhile, so the
// client hears every message in the order it was queued (an automated value
// and the answer to an edit keep their order, and the last one stays).
TEST_F(CParamInterfaceConnectorTest, AnAnswerToACommandsRequestRunsBeforeTheRequestReturnsInTheQueuesOrder)
{
    ASSERT_TRUE(openEditor());
    base->beforeReply = [this] {
        std::thread([this] {
            CMemoryBlock note = message("note", {4});
            baseConnector->sendToClient(0, note);
        }).join();
    };
    std::thread([this] {
        for (CMemoryBlock m : {message("note", {1}), message("ask", {2}), message("note", {3})})
            baseConnector->sendToClient(0, m);
    }).join();
    test::pumpSignalTick();
    EXPECT_EQ(endLog(), (Lines{"ui.client note 1", "ui.client ask 2", "plugin.base reply 2", "plugin.base sent 2",
                               "ui.client note 3", "ui.client note 4", "ui.client note 2"}));
    EXPECT_EQ(editors[0].connector->queuedCount(), 0);
    base->beforeReply = nullptr;
}

TEST_F(CParamInterfaceConnectorTest, AFailingMessageDropsTheRestOfItsBatch)
{
    ASSERT_TRUE(openEditor());
    std::thread([this] {
        for (CMemoryBlock m : {message("note", {1}), message("bogus"), message("note", {3})})
            baseConnector->sendToClient(0, m);
    }).join();
    CTraceCapture trace;
    test::pumpSignalTick();
    EXPECT_EQ(endLog(), Lines{"ui.client note 1"});
    ASSERT_FALSE(trace.lines.empty());
    EXPECT_EQ(trace.lines[0], "Unknown event 'bogus'.");
    EXPECT_EQ(editors[0].connector->queuedCount(), 0);

    // Without a client object nothing runs and the queue is emptied.
    endLog().clear();
    editors[0].connector->setClientObject(nullptr);
    CMemoryBlock note = message("note", {4});
    baseConnector->sendToClient(0, note);
    EXPECT_TRUE(endLog().empty());
    EXPECT_EQ(editors[0].connector->queuedCount(), 0);
}

TEST_F(CParamInterfaceConnectorTest, DeferredMessagesOnTheOwnerThreadWaitForTheRequestsEndOrThePump)
{
    ASSERT_TRUE(openEditor());
    // Inside a request: run when the request returns.
    CMemoryBlock request = message("reply-later", {0, 8});
    EXPECT_EQ(editors[0].connector->sendToBase(request), 1);
    EXPECT_EQ(endLog(), (Lines{"plugin.base reply 8", "plugin.base sent 8", "ui.client note 8"}));

    // Outside a request: not inside the sender's call, but at the next pump.
    endLog().clear();
    CMemoryBlock note = message("note", {9});
    baseConnector->sendToClient(0, note, true);
    EXPECT_TRUE(endLog().empty());
    CMessageQueue::pump();
    EXPECT_EQ(endLog(), Lines{"ui.client note 9"});
}

TEST_F(CParamInterfaceConnectorTest, TheBaseConnectorIsFoundFromTheRootThePointerNames)
{
    std::string error;
    // Without the pointer the editor's own tree is searched.
    EXPECT_FALSE(openEditor(&error, "plugin.interface-base-connector", false));
    EXPECT_EQ(error, "Unable to find object 'plugin.interface-base-connector' ('.plugin.interface-base-connector')");

    // A text that converts to an address is not followed.
    {
        CObject* root = new CObject();
        root->initBase();
        root->setNotifyServer(new CNotifyServer());
        CAttrMap pointerText;
        pointerText.setText("BaseConnectorRootPtr", CString::fromInt(0x1000));
        ASSERT_EQ(root->applyAttrMap(pointerText, true), nullptr);
        CObject* ui = nullptr;
        ASSERT_EQ(root->addChild(ui, "ui:ui-event-bridge", "ui", false), nullptr);
        CAttrMap attrs;
        attrs.setText("base-connector", "plugin.interface-base-connector");
        CParamInterfaceClientConnectorUni* connector = nullptr;
        CTraceCapture trace;
        EXPECT_NE(takeMessage(ui->createChild(connector, "other:param-interface-client-connector-uni", "c", false,
                                              nullptr, &attrs)),
                  "");
        EXPECT_FALSE(trace.lines.empty());
        CObject::destroyTree(root);
    }

    // A path to an object of another class.
    EXPECT_FALSE(openEditor(&error, "plugin.base"));
    EXPECT_EQ(error, "Incompatible type of object 'plugin.base' ('plugin.base')");
    EXPECT_EQ(baseConnector->clientCount(), 0);
}

} // namespace
} // namespace zyn
