/*
 * Gives object tests a trace recorder and a fixture with a shared object and an empty root. A test
 * fills the root through add, and TearDown destroys whatever is still attached to it.
 */
#pragma once

#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CTrace.h"
#include "Core/CTraceListener.h"

#include "Tests/Core/CStreamTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {

// Collects trace lines while it lives.
class CTraceCapture : public CTraceListener
{
public:
    CTraceCapture() { CTrace::setListener(this); }
    ~CTraceCapture() override { CTrace::setListener(nullptr); }
    void onTraceLine(const CString& line) override { lines.push_back(narrowText(line)); }
    // How many lines hold the text.
    int32_t count(const std::string& text) const
    {
        int32_t n = 0;
        for (const std::string& line : lines)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    bool saw(const std::string& text) const { return count(text) > 0; }
    std::vector<std::string> lines;
};

// A shared object (so that built objects stay writable) and one tree root.
class CObjectTreeFixture : public ::testing::Test
{
protected:
    // The shared object is set before the root is made, and TearDown goes the other way round, so
    // the tree never outlives it.
    void SetUp() override
    {
        shared = new CObject();
        shared->initBase();
        CObject::setSharedObject(shared);
        root = new CObject();
        root->initBase();
    }

    void TearDown() override
    {
        CObject::destroyTree(root);
        CObject::setSharedObject(nullptr);
        CObject::destroyTree(shared);
    }

    // The default tag is not registered, which yields a plain CObject. A failure is reported
    // without ending the test, and the caller then gets the pointer addChild left, initially null.
    CObject* add(CObject* parent, const char* name, const char* tag = "core:test-plain")
    {
        CObject* child = nullptr;
        CError* e = parent->addChild(child, tag, name, false);
        EXPECT_EQ(e, nullptr) << (e ? narrowText(e->line(0)) : "");
        delete e;
        return child;
    }

    CObject* shared = nullptr;
    CObject* root = nullptr;
};

} // namespace zyn
