/*
 * Checks how tags map to object factories and class infos, and how attribute values and events
 * reach the handlers registered for a class. The tests share the recorder fixture: objects are
 * added under its root, their handlers write to an event log, and returned errors are turned into
 * text lines for comparison. Registration is state shared beyond a single test, so the tests that
 * register a tag again expect a refusal and an unchanged registry.
 */
#include "Core/CClassInfo.h"
#include "Core/CElementClassTable.h"
#include "Core/CObject.h"

#include "Tests/Core/CObjectTestClasses.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace zyn {
namespace {

using CClassInfoTest = CRecorderFixture;

TEST_F(CClassInfoTest, DuplicateRegistrationFailsAndKeepsTheFirst)
{
    CObject::Factory before = nullptr;
    CClassInfo* info = nullptr;
    ASSERT_TRUE(CObject::findCreator("test:recorder", before, info));
    std::vector<std::string> lines = takeLines(
        CObject::registerCreator("test:recorder", &CObject::createInstance<CObject>, &CObject::registerHandlers));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Creator for 'test:recorder' has already been registered.");
    // rfind with start position 0 is a prefix test: the location line must begin with the source
    // path, with the extension already dropped. The line number after it is left open so that
    // edits there don't break the test.
    EXPECT_EQ(lines[1].rfind("Sources/Core/CObject( ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].find("//"), std::string::npos) << lines[1];
    CObject::Factory after = nullptr;
    CClassInfo* infoAfter = nullptr;
    ASSERT_TRUE(CObject::findCreator("test:recorder", after, infoAfter));
    EXPECT_EQ(after, before);
    EXPECT_EQ(infoAfter, info);
    // The refused call offered a plain CObject factory, so building a CRecorder here proves that
    // creation still uses the first one.
    CObject* added = add(root, "r", "test:recorder");
    EXPECT_EQ(typeid(*added), typeid(CRecorder));
}

TEST_F(CClassInfoTest, TheTableRegistersEveryRowOnceAndRefusesASecondRun)
{
    int rows = 0;
    // The table has no stored length; a row with a null factory ends it, so such a row must stay
    // last.
    for (const CElementClassRow* row = CElementClassTable::rows(); row->factory; ++row) {
        CObject::Factory factory = nullptr;
        CClassInfo* info = nullptr;
        EXPECT_TRUE(CObject::findCreator(row->tag, factory, info)) << row->tag;
        ++rows;
    }
    EXPECT_GT(rows, 0);
    std::vector<std::string> lines = takeLines(CElementClassTable::registerAll());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Creator for '" + std::string(CElementClassTable::rows()[0].tag) +
                            "' has already been registered.");
}

TEST_F(CClassInfoTest, CreationByTag)
{
    CObject* object = add(root, "o", "core:object");
    EXPECT_EQ(typeid(*object), typeid(CObject));
    EXPECT_EQ(narrowText(object->getTag()), "core:object");
    // Any attribute is stored without a handler; its one command releases children.
    EXPECT_EQ(object->setAttrValue("anything", CAttrValue::fromString("1"), false), nullptr);
    EXPECT_FALSE(object->findAttr("anything")->isQueued());
    EXPECT_EQ(object->getClassInfo()->eventHandlers.count(), 1);
    EXPECT_NE(object->getClassInfo()->eventHandlers.find("release-child-bridged"), nullptr);

    // Two tags of one class get two separate but equal class infos.
    CObject* one = add(root, "one", "test:recorder");
    CObject* two = add(root, "two", "test:recorder-twin");
    EXPECT_EQ(typeid(*one), typeid(*two));
    EXPECT_NE(one->getClassInfo(), two->getClassInfo());
    // Only the number of handlers is compared, not the handlers themselves.
    EXPECT_EQ(one->getClassInfo()->attrHandlers.count(), two->getClassInfo()->attrHandlers.count());

    // A tag without a class builds a plain object on the default class info.
    CObject* plain = add(root, "plain", "nowhere:tag");
    EXPECT_EQ(typeid(*plain), typeid(CObject));
    EXPECT_EQ(plain->getClassInfo(), &CClassInfo::defaultInfo());
}

TEST_F(CClassInfoTest, ADerivedClassReplacesItsBasesHandler)
{
    // The log shows both routes: "a" reaches the derived class's handler alone, while "b", which
    // it does not replace, still reaches the inherited one.
    CObject* object = add(root, "o", "test:override");
    EXPECT_EQ(object->setAttrValue("a", CAttrValue::fromInt(1), true), nullptr);
    EXPECT_EQ(object->setAttrValue("b", CAttrValue::fromInt(2), true), nullptr);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"override a=1", "attr b=2 on o"}));
}

TEST_F(CClassInfoTest, RunEvent)
{
    CRecorder* r = addRecorder(root, "r");
    CAttrMap attrs;
    attrs.setInt("x", 1);
    attrs.setInt("y", 2);
    EXPECT_EQ(r->runEvent("ping", attrs), nullptr);
    EXPECT_EQ(r->runEvent("ping-data"), nullptr);
    EXPECT_EQ(r->runEvent("ping-data", attrs), nullptr);
    // The number after ping-data is the attribute count: 0 when runEvent gets no map, 2 for x and
    // y.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"ping r", "ping-data 0", "ping-data 2"}));

    std::vector<std::string> lines = takeLines(r->runEvent("nope"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Unknown event 'nope'.");
    EXPECT_EQ(lines[1].rfind("Sources/Core/CObject( ", 0), 0u) << lines[1];
    // The last five characters are the context, a " // " separator followed by the object's name.
    EXPECT_EQ(lines[1].substr(lines[1].size() - 5), " // r");
}

} // namespace
} // namespace zyn
