/*
 * Loads compiled fixture documents into object trees and checks what comes out: the order of life
 * steps, attribute types, template lookup and what a failure leaves behind. Loading builds
 * ordinary elements at once but keeps templates as holders, and createChild later turns a holder's
 * stored body into objects. The recorder classes write each step to the shared event log, which
 * several tests clear after loading so that only the creation under test is compared. Most tests
 * work below the fixture's root; the lookup test also loads into its shared object.
 */
#include "Core/CTemplateDef.h"

#include "Tests/CoreDefinitions/CDefinitionTestSupport.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace zyn {
namespace {

using Lines = std::vector<std::string>;

class CDefinitionLoaderTest : public CDefinitionFixture
{
protected:
    // A failed assertion ends this helper but not the calling test, so callers still check the
    // pointers they look up.
    void load(const char* name, bool initRoot = true)
    {
        ASSERT_EQ(takeMessage(root->loadDefinition(name, initRoot)), "");
    }

    CAttrValue* attr(CObject* o, const char* name) { return o->findAttr(name); }
};

TEST_F(CDefinitionLoaderTest, BuildsEachElementCompletelyInDocumentOrder)
{
    load("Loader.xml");
    // An element is finished before its next sibling starts: init, apply, its attributes, then its
    // children. The parent's "childs" step comes after all three items, so it can rely on them
    // being complete.
    EXPECT_EQ(eventLog(), (Lines{"init top", "apply top", "attr b=1-b on top", "attr a=1 on top", "init top.item",
                                 "apply top.item", "attr c=first on top.item", "childs top.item", "init top.item#1",
                                 "apply top.item#1", "childs top.item#1", "init top.item#2", "apply top.item#2",
                                 "childs top.item#2", "childs top"}));
    CObject* top = root->findChild("top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getLifeState(), CObject::kLoaded);
    EXPECT_EQ(root->getLifeState(), CObject::kLoaded);
    EXPECT_EQ(narrowText(root->getAttrString("root-attr")), "on-root");
    // Names taken by an earlier sibling get the next index, in the name too.
    EXPECT_EQ(narrowText(top->getChild(2)->getAttrString("name")), "item#2");
    EXPECT_EQ(narrowText(top->getChild(2)->getFullName()), "top.item#2");
    // Text beyond ASCII arrives as 16-bit text.
    CObject* text = top->findChild("text");
    ASSERT_NE(text, nullptr);
    const CString& value = text->getAttrString("value");
    ASSERT_EQ(value.length(), 4);
    EXPECT_TRUE(value.isWide());
    // 966 is above 255, so it would not survive in 8-bit storage.
    EXPECT_EQ(value.at(0), 966);
    // typeid compares the exact dynamic type, where a cast would accept a derived class as well.
    EXPECT_EQ(typeid(*text), typeid(CObject));
}

TEST_F(CDefinitionLoaderTest, AttributeTextsAreTypedAndDefaultsSkipped)
{
    load("Loader.xml");
    CObject* values = root->findChild("values");
    ASSERT_NE(values, nullptr);
    struct Case
    {
        const char* name;
        CAttrValue::Type type;
        const char* text;
    };
    // Only texts that read as whole numbers become integers here. "1.5" stays a string, and so do
    // "False" and "FALSE", since their spelling is not the lower-case word.
    const Case cases[] = {
        {"zero", CAttrValue::kInt, "0"},          {"five", CAttrValue::kInt, "5"},
        {"color", CAttrValue::kInt, "16711680"},  {"real", CAttrValue::kString, "1.5"},
        {"upper", CAttrValue::kString, "False"},  {"caps", CAttrValue::kString, "FALSE"},
    };
    for (const Case& c : cases) {
        CAttrValue* v = attr(values, c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->type(), c.type) << c.name;
        EXPECT_EQ(narrowText(v->toText()), c.text) << c.name;
    }
    // These two leave no attribute behind, rather than one holding a false or empty value, so code
    // reading them has to cope with null from findAttr.
    EXPECT_EQ(attr(values, "off"), nullptr);
    EXPECT_EQ(attr(values, "empty"), nullptr);
}

TEST_F(CDefinitionLoaderTest, TemplateHoldersAreRegisteredButNotBuilt)
{
    load("Loader.xml");
    CObject* first = root->findChild("panel");
    CObject* second = root->findChild("panel#1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (CObject* holder : {first, second}) {
        ASSERT_NE(holder->getTemplateDef(), nullptr);
        EXPECT_EQ(holder->getLifeState(), CObject::kLoaded);
        // The template has content, as creating from it shows in later tests, but the holder
        // itself gets none of it.
        EXPECT_EQ(holder->getChildCount(), 0);
        EXPECT_EQ(holder->getAttrs().count(), 2); // "name" and "full-name"
    }
    EXPECT_EQ(narrowText(first->getTemplateDef()->rootTag()), "test:life");
    EXPECT_EQ(narrowText(second->getTemplateDef()->rootTag()), "core:object");
    // A second template of a name is entered under its own suffixed name.
    CObject* made = nullptr;
    ASSERT_EQ(takeMessage(root->createChild(made, "panel", "p", true, nullptr, nullptr)), "");
    EXPECT_EQ(narrowText(made->getTag()), "test:life");
    CObject* other = nullptr;
    ASSERT_EQ(takeMessage(root->createChild(other, "panel#1", "q", true, nullptr, nullptr)), "");
    EXPECT_EQ(narrowText(other->getAttrString("second")), "yes");
}

TEST_F(CDefinitionLoaderTest, CreatingFromATemplateRunsItsAttributesThenTheCallersThenItsChildren)
{
    load("Loader.xml");
    CObject* host = add(root, "host");
    // Loading has already logged its own steps, which would come before the ones compared below.
    eventLog().clear();
    CAttrMap creation;
    creation.setText("b", "mine");
    CLifeRecorder* made = nullptr;
    ASSERT_EQ(takeMessage(host->createChild(made, "panel", "p", true, &creation, nullptr)), "");
    // "b" is logged once and already as "mine": the caller's value is in place before the handlers
    // run. The template's child is built only after both attributes, and the new object's own
    // "childs" step comes last.
    EXPECT_EQ(eventLog(), (Lines{"init host.p", "apply host.p", "attr b=mine on host.p", "attr a=from-template on host.p",
                                 "init host.p.inner", "apply host.p.inner", "attr c=inner on host.p.inner",
                                 "childs host.p.inner", "childs host.p"}));
    // The created object ends at kChildsInitialized, while the child built from the template body
    // has reached kLoaded.
    EXPECT_EQ(made->getLifeState(), CObject::kChildsInitialized);
    EXPECT_EQ(made->findChild("inner")->getLifeState(), CObject::kLoaded);

    // A template named after a class holds the defaults of that tag; a
    // "false" in it only overwrites an attribute that exists already.
    CAttrMap early;
    // These go in through the last argument and are set before the template's attributes, so the
    // template can overwrite them. Attributes passed as creation, like "b" above, take effect over
    // the template instead.
    early.setText("b", "early");
    CRecorder* recorder = nullptr;
    ASSERT_EQ(takeMessage(host->createChild(recorder, "test:recorder", "r", true, nullptr, &early)), "");
    EXPECT_EQ(narrowText(recorder->getAttrString("a")), "default");
    ASSERT_NE(recorder->findAttr("b"), nullptr);
    // The template's "false" replaced the text "early" and changed the attribute's type with it;
    // had "b" been absent, it would have been skipped.
    EXPECT_EQ(recorder->findAttr("b")->type(), CAttrValue::kBool);
    EXPECT_FALSE(recorder->getAttrBool("b"));

    // A root tag without a class gives a plain object of the requested tag.
    CTraceCapture trace;
    CObject* bare = nullptr;
    ASSERT_EQ(takeMessage(host->createChild(bare, "bare", "b", true, nullptr, nullptr)), "");
    EXPECT_EQ(narrowText(bare->getTag()), "bare");
    EXPECT_EQ(bare->getAttrInt("d"), 1);
    // The missing class is no error, only a trace line. That line names the template's root tag,
    // while the object keeps the requested tag "bare".
    EXPECT_EQ(trace.lines, Lines{"Creating CObject \"b\" (tag \"nowhere:thing\") // host"});
}

TEST_F(CDefinitionLoaderTest, TemplatesAreFoundUpTheTreeThenInTheSharedObject)
{
    ASSERT_EQ(takeMessage(shared->loadDefinition("Loader.xml", false)), "");
    // Two levels down, so the search has to pass "b", "a" and the root before it reaches the
    // shared object.
    CObject* deep = add(add(root, "a"), "b");
    EXPECT_TRUE(deep->hasTemplate("panel"));
    EXPECT_FALSE(deep->hasTemplate("other"));
    // The holder of "t" now hangs below "a", which is closer to deep than the shared object.
    ASSERT_EQ(takeMessage(root->findChild("a")->loadDefinition("Small.xml", false)), "");
    // The nearer template wins over the shared one.
    CObject* made = nullptr;
    ASSERT_EQ(takeMessage(deep->createChild(made, "t", "x", true, nullptr, nullptr)), "");
    EXPECT_EQ(narrowText(made->getTag()), "core:object");
    // Without templates the tag's own class is used.
    CObject* plain = nullptr;
    ASSERT_EQ(takeMessage(deep->addChild(plain, "panel", "y", false)), "");
    EXPECT_EQ(narrowText(plain->getTag()), "panel");
    // A removed holder is no longer found.
    CObject::destroyTree(shared->findChild("panel"));
    EXPECT_FALSE(deep->hasTemplate("panel"));
    // A missing template makes createChild fail here, whereas addChild above, called without
    // templates, fell back to the tag's class.
    EXPECT_EQ(takeMessage(deep->createChild(made, "panel", "z", true, nullptr, nullptr)),
              "Run-time template 'panel' does not exist.");
}

TEST_F(CDefinitionLoaderTest, WithoutInitRootTheReceiverKeepsItsStateAndHandlers)
{
    CRecorder* target = addRecorder(root, "target");
    ASSERT_EQ(takeMessage(target->loadDefinition("Loader.xml", false)), "");
    // The receiver stays in kCreated, so its life steps are still the caller's to run. The root
    // element's attributes are stored on it all the same, and the children below it are built
    // completely.
    EXPECT_EQ(target->getLifeState(), CObject::kCreated);
    EXPECT_EQ(narrowText(target->getAttrString("root-attr")), "on-root");
    EXPECT_EQ(target->findChild("top")->getLifeState(), CObject::kLoaded);
}

TEST_F(CDefinitionLoaderTest, AFailingChildIsDestroyedAndItsLaterSiblingsNeverBuilt)
{
    const Lines lines = takeLines(root->loadDefinition("Failing.xml", true));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Handler failed.");
    // One location line per level, each naming the object it passed through.
    const auto loaderLine = [](const std::string& line) {
        // Both ends are checked, since other location lines may come from the same source file or
        // name another object.
        return line.rfind("Sources/Core/CObjectDefinition(", 0) == 0 && line.ends_with(") // three");
    };
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), loaderLine)) << ::testing::PrintToString(lines);
    // The two finished siblings stay with the root, which the caller still owns. Nothing is rolled
    // back below a root that existed before the load.
    ASSERT_EQ(root->getChildCount(), 2);
    EXPECT_EQ(narrowText(root->getChild(1)->getFullName()), "two");
    EXPECT_EQ(root->findChild("three"), nullptr);
    // The root's own children step was never reached, so it remains in the state it had while its
    // elements were being built.
    EXPECT_EQ(root->getLifeState(), CObject::kAttrsApplied);
}

TEST_F(CDefinitionLoaderTest, ACopiedDocumentKeepsItsTemplatesAfterTheBufferIsGone)
{
    std::vector<uint8_t>* bytes = new std::vector<uint8_t>(documentBytes("Loader.xml"));
    ASSERT_EQ(takeMessage(root->loadDocument("copy", bytes->data(), int32_t(bytes->size()), false, true)), "");
    // The buffer has to go before createChild runs: the template body is read only then, so a
    // holder still pointing into the buffer would read freed memory.
    delete bytes;
    eventLog().clear();
    CObject* made = nullptr;
    ASSERT_EQ(takeMessage(root->createChild(made, "panel", "p", true, nullptr, nullptr)), "");
    EXPECT_EQ(narrowText(made->getAttrString("a")), "from-template");
    EXPECT_NE(made->findChild("inner"), nullptr);
}

TEST_F(CDefinitionLoaderTest, AMissingDocumentIsReported)
{
    // Loading directly returns the error to the caller; CApplication::init reports a missing
    // shared definition through the trace and succeeds.
    const Lines lines = takeLines(root->loadDefinition("NoSuchDefinition.xml", true));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(root->getChildCount(), 0);
}

} // namespace
} // namespace zyn
