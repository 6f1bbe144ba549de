#pragma once

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CStdEventBridge.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysFileDialog.h"
#include "UI/CFileDialog.h"
#include "UI/CFileDialogRequest.h"
#include "UI/CView.h"
#include "UI/CWindowClass.h"

#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {

// Listens to the requester's result events and logs each as its attributes,
// "name=value" in name order (without what the notify server adds: sender,
// event and listener), with the number of requests still pending when it ran.
class CFileDialogResultProbe : public CObject
{
public:
    ZYN_MUST_CHECK CError* onResult(CAttrMap& attrs)
    {
        std::string line;
        for (auto* node = attrs.begin(); node; node = attrs.next(node)) {
            const std::string name = narrowText(node->key);
            if (name == "sender" || name == "event-name" || name.rfind("listener", 0) == 0)
                continue;
            line += (line.empty() ? "" : " ") + name + "=" + narrowText(node->value.toText());
        }
        results.push_back(line);
        pendingWhenRun.push_back(CFileDialog::instance().pendingCount());
        last = attrs;
        return nullptr;
    }

    static void registerHandlers(CClassInfo& info)
    {
        CObject::registerHandlers(info);
        info.setEventHandler("result", ZYN_EVENT_DATA_THUNK(CFileDialogResultProbe, onResult));
    }

    std::vector<std::string> results;
    std::vector<int32_t> pendingWhenRun;
    CAttrMap last;
};

// An editor-like tree bound to this thread by its "ui" event bridge, with a
// requesting view and a probe that listens to the view's "on-load" and
// "on-save" events. Pumping the thread's messages runs the dialogs and then
// delivers their results.
class CFileDialogFixture : public CObjectTreeFixture
{
protected:
    static constexpr const char* kPrefix = "Zynthar Brisal BSQ vst ";

    void SetUp() override
    {
        registerViewTestClasses();
        static bool registered = false;
        if (!registered) {
            registered = true;
            delete CObject::registerCreator("test:file-dialog-probe", &CObject::createInstance<CFileDialogResultProbe>,
                                            &CFileDialogResultProbe::registerHandlers);
        }
        CObjectTreeFixture::SetUp();
        ASSERT_EQ(CWindowClass::instance().init(kPrefix), nullptr);
        ASSERT_EQ(CFileDialog::instance().init(kPrefix), nullptr);
        CMessageQueue::pump();
        pendingBefore = CFileDialog::instance().pendingCount();
        tree = new CObject();
        tree->initBase();
        tree->setNotifyServer(new CNotifyServer());
        CObject* ui = add(tree, "ui", "ui:ui-event-bridge");
        requester = dynamic_cast<CView*>(add(ui, "requester", "ui:view"));
        probe = dynamic_cast<CFileDialogResultProbe*>(add(ui, "probe", "test:file-dialog-probe"));
        ASSERT_NE(requester, nullptr);
        ASSERT_NE(probe, nullptr);
        probe->listenObject(requester->getFullName(), "on-load", "result");
        probe->listenObject(requester->getFullName(), "on-save", "result");
    }
    void TearDown() override
    {
        if (tree)
            CObject::destroyTree(tree);
        CMessageQueue::pump();
        CSysFileDialog::setCancelAtOnce(false);
        CObjectTreeFixture::TearDown();
    }

    static CFileDialogRequest request(int32_t mode, const char* eventName = "on-load")
    {
        CFileDialogRequest r;
        r.mode = mode;
        r.eventName = eventName;
        return r;
    }
    // "" or the message of createDialog's error.
    std::string create(const CFileDialogRequest& r)
    {
        return takeMessage(CFileDialog::instance().createDialog(requester, r));
    }
    // The requests of this test still pending.
    int32_t pending() const { return CFileDialog::instance().pendingCount() - pendingBefore; }

    static std::u16string wideText(const CString& text)
    {
        CString wide = text;
        wide.widen();
        return std::u16string(wide.wchars(), size_t(wide.length()));
    }
    static CString frameworkText(const std::u16string& text)
    {
        CString result;
        result.widen();
        result.resize(int32_t(text.size()), false);
        text.copy(result.wchars(), text.size());
        return result;
    }

    CObject* tree = nullptr;
    CView* requester = nullptr;
    CFileDialogResultProbe* probe = nullptr;
    int32_t pendingBefore = 0;
};

} // namespace zyn
