#pragma once

#include "Core/CResourceMap.h"
#include "Core/MustCheck.h"

#include "Tests/Core/CObjectTestClasses.h"

#include <string>
#include <vector>

namespace zyn {

// A recorder that also logs its life steps.
class CLifeRecorder : public CRecorder
{
public:
    ZYN_MUST_CHECK CError* init() override
    {
        logEvent("init " + name());
        return CObject::init();
    }
    ZYN_MUST_CHECK CError* applyAttrs() override
    {
        logEvent("apply " + name());
        return CObject::applyAttrs();
    }
    ZYN_MUST_CHECK CError* initChilds() override
    {
        logEvent("childs " + name());
        return CObject::initChilds();
    }

private:
    std::string name() { return narrowText(getFullName()); }
};

// The test classes plus "test:life", and the test resource directory in the
// resource map, once per process.
inline void registerDefinitionTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerTestClasses();
    delete CObject::registerCreator("test:life", &CObject::createInstance<CLifeRecorder>,
                                    &CLifeRecorder::registerHandlers);
    delete CResourceMap::fill(g_resourceDirectory);
}

// The embedded bytes of a fixture document.
inline std::vector<uint8_t> documentBytes(const char* name)
{
    CResourceMap::SPayload payload;
    EXPECT_TRUE(CResourceMap::find(name, payload)) << name;
    return std::vector<uint8_t>(payload.data, payload.data + payload.size);
}

class CDefinitionFixture : public CRecorderFixture
{
protected:
    void SetUp() override
    {
        registerDefinitionTestClasses();
        CRecorderFixture::SetUp();
    }

};

} // namespace zyn
