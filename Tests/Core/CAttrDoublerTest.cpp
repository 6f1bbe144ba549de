/*
 * Checks an object that passes a value set on its "value" attribute on to the attribute named by
 * "attr" at a list of target objects. The fixture builds a chain below root and createDoubler
 * hangs the doubler d at its end, so that ^, ^^ and ^^^ in a target list mean q, p and g. p
 * records its attribute changes in eventLog(), which gives the tests the order of the writes; the
 * plain objects are checked through their attributes.
 */
#include "Core/CAttrDoubler.h"

#include "Tests/Core/CObjectTestClasses.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

// root
//   g         plain object
//     p       recorder
//       q     plain object
//         d   the doubler under test
class CAttrDoublerTest : public CRecorderFixture
{
protected:
    // The base fixture runs first, since root is needed for the first add. The log is emptied
    // last, so a test sees only events of its own.
    void SetUp() override
    {
        CRecorderFixture::SetUp();
        g = add(root, "g");
        p = addRecorder(g, "p");
        q = add(p, "q");
        eventLog().clear();
    }

    // Creates the doubler with its definition attributes (null: absent).
    ZYN_MUST_CHECK CError* createDoubler(const char* target, const char* attr, const char* value)
    {
        CAttrMap attrs;
        if (target)
            attrs.setText("target", target);
        if (attr)
            attrs.setText("attr", attr);
        if (value)
            attrs.setText("value", value);
        // Fills in doubler even when an error comes back, as the target list test relies on. The
        // caller has to delete the returned error.
        return q->createChild(doubler, "core:attr-doubler", "d", false, &attrs, nullptr);
    }

    CObject* g = nullptr;
    CObject* p = nullptr;
    CObject* q = nullptr;
    CAttrDoubler* doubler = nullptr;
};

TEST_F(CAttrDoublerTest, TargetListIsResolvedInInit)
{
    // Targets keep the order of the list, and repeated or outer spaces add no entry. A name that
    // isn't found ends the reading: "^ nothing ^^" keeps q, found before it, but never gets to p.
    const struct {
        const char* target;
        const char* error; // first error line, or empty
        std::vector<std::string> targets;
    } cases[] = {
        {nullptr, "No target objects specified.", {}},
        {"", "No target objects specified.", {}},
        {"   ", "No target objects specified.", {}},
        {"^^  ^", "", {"g.p", "g.p.q"}},
        {" ^^^ /g.p ", "", {"g", "g.p"}},
        {"^ nothing ^^", "Target object 'nothing' not found.", {"g.p.q"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target ? c.target : "(absent)");
        // Reset for each case, so that the null check below can't pass on the pointer of the case
        // before.
        doubler = nullptr;
        CError* error = createDoubler(c.target, "a", nullptr);
        EXPECT_EQ(error ? narrowText(error->line(0)) : "", c.error);
        if (error) {
            EXPECT_NE(narrowText(error->line(1)).find("Sources/Core/CAttrDoubler( "), std::string::npos);
        }
        delete error;
        ASSERT_NE(doubler, nullptr);
        std::vector<std::string> targets;
        for (int32_t i = 0; i < doubler->targetCount(); ++i)
            targets.push_back(narrowText(doubler->target(i)->getFullName()));
        EXPECT_EQ(targets, c.targets);
        // The next case creates a child named d under q again, so this one has to go first.
        CObject::destroyTree(doubler);
    }
}

TEST_F(CAttrDoublerTest, ValueIsCopiedToEachTargetInListOrder)
{
    CError* error = createDoubler("^^ ^^^", "a", "7");
    EXPECT_EQ(error, nullptr);
    delete error;
    // The deferred definition value reached both targets, the recorder's
    // handler ran at once.
    EXPECT_EQ(narrowText(g->getAttrString("a")), "7");
    // Only p appears, although g was written too, because g is a plain object without a recorder.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"attr a=7 on g.p"}));

    eventLog().clear();
    EXPECT_EQ(doubler->setAttrValue("value", CAttrValue::fromString("12"), true), nullptr);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"attr a=12 on g.p"}));
    EXPECT_EQ(g->getAttrInt("a"), 12);
    EXPECT_EQ(p->getAttrInt("a"), 12);
}

TEST_F(CAttrDoublerTest, FirstTargetErrorStopsTheCopy)
{
    // The list order is g, p, q. The recorder p answers a write to "fail" with an error, so the
    // copy ends in the middle of the list.
    CError* error = createDoubler("^^^ ^^ ^", "fail", nullptr);
    ASSERT_EQ(error, nullptr);
    error = doubler->setAttrValue("value", CAttrValue::fromString("x"), true);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(narrowText(error->line(0)), "Handler failed.");
    // The lines after the first are searched for one that starts with the doubler's source
    // location and also names the object g.p.q.d.
    bool doublerLocation = false;
    for (int32_t i = 1; i < error->lineCount(); ++i)
        doublerLocation |= narrowText(error->line(i)).find("Sources/Core/CAttrDoubler( ") == 0 &&
                           narrowText(error->line(i)).find("// g.p.q.d") != std::string::npos;
    EXPECT_TRUE(doublerLocation);
    delete error;
    // Nothing is rolled back: g, written before the error, keeps the new value, while q, which
    // comes after p, never gets the attribute.
    EXPECT_EQ(narrowText(g->getAttrString("fail")), "x");
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"attr fail=x on g.p"}));
    EXPECT_EQ(q->findAttr("fail"), nullptr);
}

TEST_F(CAttrDoublerTest, WithoutAttrNameTargetsStayUntouched)
{
    // Compared at the end, so a write to q under any new name would show as a higher count.
    const int32_t before = q->getAttrs().count();
    CError* error = createDoubler("^", nullptr, "5");
    EXPECT_EQ(error, nullptr);
    delete error;
    EXPECT_EQ(doubler->setAttrValue("value", CAttrValue::fromString("6"), true), nullptr);
    EXPECT_EQ(q->getAttrs().count(), before);
}

TEST_F(CAttrDoublerTest, VerbatimValueStaysVerbatimAtTheTargets)
{
    // g is an ancestor of q and holds what {secret} stands for when the braces are resolved.
    ASSERT_EQ(g->setAttrValue("secret", CAttrValue::fromString("leaked"), true), nullptr);
    CError* error = createDoubler("^", "copy", nullptr);
    ASSERT_EQ(error, nullptr);
    EXPECT_EQ(doubler->setAttrVerbatim("value", "{secret}", true), nullptr);
    EXPECT_EQ(narrowText(q->getAttrString("copy")), "{secret}");
    // The same text set the ordinary way arrives as "leaked", which proves that the verbatim mark,
    // and not a missing attribute, kept the braces above.
    EXPECT_EQ(doubler->setAttrValue("value", CAttrValue::fromString("{secret}"), true), nullptr);
    EXPECT_EQ(narrowText(q->getAttrString("copy")), "leaked");
}

} // namespace
} // namespace zyn
