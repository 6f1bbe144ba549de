#pragma once

#include "Audio/CAudioElementClassTable.h"
#include "Audio/CAudioParamFilterDef.h"
#include "Core/CObject.h"
#include "Core/CResourceMap.h"
#include "Core/MustCheck.h"
#include "Core/ResourceDirectory.h"

#include "Tests/Core/CStreamTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zyn {

// An element to build below a parent: its tag, name, attribute texts and
// children, built with the life steps of a definition load.
struct CDefNode
{
    const char* tag;
    const char* name;
    std::vector<std::pair<const char*, const char*>> attrs;
    std::vector<CDefNode> children = {};
};

// The shared tree holding the compiled "AudioDefs.xml": converters under
// "audio.paramcvt" and the definition fixtures. Elements a test needs beyond
// the document are built below "audio.scratch".
class CAudioDefFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            CObject::Factory factory;
            CClassInfo* info;
            if (!CObject::findCreator("audio:param", factory, info)) {
                ASSERT_EQ(takeMessage(CAudioElementClassTable::registerAll()), "");
            }
            // Filter definitions of their own come later; the base is enough
            // to be gathered.
            ASSERT_EQ(takeMessage(CObject::registerCreator("test:param-filter",
                                                           &CObject::createInstance<CAudioParamFilterDef>,
                                                           &CObject::registerHandlers)),
                      "");
            ASSERT_EQ(takeMessage(CResourceMap::fill(g_resourceDirectory)), "");
            registered = true;
        }
        shared = new CObject();
        shared->initBase();
        CObject::setSharedObject(shared);
        ASSERT_EQ(takeMessage(shared->loadDefinition("AudioDefs.xml", false)), "");
        CObject* audio = shared->findObject("audio");
        ASSERT_NE(audio, nullptr);
        ASSERT_EQ(takeMessage(audio->addChild(scratch, "core:object", "scratch", false)), "");
    }

    void TearDown() override
    {
        CObject::setSharedObject(nullptr);
        CObject::destroyTree(shared);
    }

    template <class T>
    T* find(const char* path) const
    {
        T* found = dynamic_cast<T*>(shared->findObject(path));
        EXPECT_NE(found, nullptr) << path;
        return found;
    }

    // Builds the node below parent (scratch when null): attributes, init,
    // applyAttrs, the children, initChilds. The first error stops it.
    ZYN_MUST_CHECK CError* build(const CDefNode& node, CObject** made = nullptr, CObject* parent = nullptr)
    {
        CObject* object = nullptr;
        if (CError* e = (parent ? parent : scratch)->addChild(object, node.tag, node.name, false))
            return e;
        if (made)
            *made = object;
        for (const auto& [key, text] : node.attrs)
            if (CError* e = object->storeAttr(key, text, false))
                return e;
        if (CError* e = object->init())
            return e;
        if (CError* e = object->applyAttrs())
            return e;
        for (const CDefNode& child : node.children)
            if (CError* e = build(child, nullptr, object))
                return e;
        return object->initChilds();
    }

    // Builds the node and checks the outcome: success for an empty message,
    // else that message first and a last location line naming the element.
    // The object built, also when it failed.
    CObject* buildExpect(const CDefNode& node, const std::string& message)
    {
        CObject* made = nullptr;
        const std::vector<std::string> lines = takeLines(build(node, &made));
        if (message.empty()) {
            EXPECT_TRUE(lines.empty()) << node.name << ": " << lines.front();
        } else if (lines.empty()) {
            ADD_FAILURE() << node.name << " did not fail with " << message;
        } else {
            EXPECT_EQ(lines.front(), message) << node.name;
            const std::string context = " // audio.scratch." + std::string(node.name);
            EXPECT_TRUE(lines.back().ends_with(context)) << lines.back();
        }
        return made;
    }

    template <class T>
    T* buildOk(const CDefNode& node)
    {
        CObject* made = nullptr;
        EXPECT_EQ(takeMessage(build(node, &made)), "") << node.name;
        T* typed = dynamic_cast<T*>(made);
        EXPECT_NE(typed, nullptr) << node.name;
        return typed;
    }

    CObject* shared = nullptr;
    CObject* scratch = nullptr;
};

} // namespace zyn
