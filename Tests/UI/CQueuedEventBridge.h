#pragma once

#include "Core/CAttrMap.h"
#include "Core/CObject.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CString.h"

#include "Tests/Core/CStreamTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace zyn {

// Keeps what a tree posts to its own thread (released edit boxes and timers,
// window closes) until deliver, as the thread's event bridge does when its
// messages are pumped.
class CQueuedEventBridge : public CObjectEventBridge
{
public:
    ZYN_MUST_CHECK CError* post(const CAttrMap& attrs) override
    {
        posted.push_back(attrs);
        return nullptr;
    }
    void deliver(CObject* root)
    {
        while (!posted.empty()) {
            CAttrMap attrs = posted.front();
            posted.erase(posted.begin());
            CAttrMap::Node* listenerName = attrs.find(CString("listener"));
            const CString name = listenerName ? listenerName->value.toText() : CString();
            CObject* listener = name.isEmpty() ? root : root->findObject(name);
            CAttrMap::Node* id = attrs.find(CString("listener-id"));
            if (!listener || !id || id->value.toInt() != listener->getListenerId())
                continue;
            EXPECT_EQ(takeMessage(listener->runEvent(attrs.findOrInsertCStr("listener-proc")->value.toText(), attrs)),
                      "");
        }
    }
    std::vector<CAttrMap> posted;
};

} // namespace zyn
