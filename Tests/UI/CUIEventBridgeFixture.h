/*
 * Builds a fresh object tree for each event bridge test: a bridge element named ui with a probe
 * listener inside it, and a plain sender beside it. SetUp registers the window classes before the
 * tree exists and stops at a null bridge or window, so tests can use both pointers unchecked.
 * Events that reach the probe are read back from the shared event log, which SetUp empties.
 */
#pragma once

#include "Core/CStdEventBridge.h"
#include "Core/CUIEventBridge.h"
#include "Platform/CMessageQueue.h"
#include "UI/CWindowClass.h"

#include "Tests/Core/CEventTestClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {

// A tree whose "ui" element binds it to this thread, as the editor's does.
class CUIEventBridgeFixture : public CObjectTreeFixture
{
protected:
    void SetUp() override
    {
        registerEventTestClasses();
        eventLog().clear();
        CObjectTreeFixture::SetUp();
        ASSERT_EQ(CWindowClass::instance().init("Zynthar Brisal BSQ vst "), nullptr);
        // Messages left in this thread's queue are run before the new tree exists, so they cannot
        // reach it.
        CMessageQueue::pump();
        tree = new CObject();
        tree->initBase();
        tree->setNotifyServer(new CNotifyServer());
        ui = dynamic_cast<CStdEventBridge*>(add(tree, "ui", "ui:ui-event-bridge"));
        ASSERT_NE(ui, nullptr);
        bridge = ui->getBridge();
        ASSERT_NE(bridge->getWindow(), nullptr);
        sender = add(tree, "sender");
        listener = static_cast<CProbe*>(add(ui, "listener", "test:probe"));
    }
    void TearDown() override
    {
        CObject::destroyTree(tree);
        CMessageQueue::pump();
        CObjectTreeFixture::TearDown();
    }

    static CAttrMap valueMap(const char* value)
    {
        CAttrMap attrs;
        attrs.setText("value", value);
        return attrs;
    }

    CObject* tree = nullptr;
    CStdEventBridge* ui = nullptr;
    CUIEventBridge* bridge = nullptr;
    CObject* sender = nullptr;
    CProbe* listener = nullptr;
};

} // namespace zyn
