#pragma once

#include "Tests/Audio/CAudioInterfaceTestSupport.h"

namespace zyn {

// The interface started as the wrapper starts it, with one editor open:
// client is that editor's interface client.
class CInterfaceEditorFixture : public CInterfaceFixture
{
protected:
    void SetUp() override
    {
        CInterfaceFixture::SetUp();
        if (HasFatalFailure())
            return;
        startInterface();
        client = openEditor().client;
    }

    CSpyInterfaceClient* client = nullptr;
};

} // namespace zyn
