/*
 * Stores attributes on objects of a small tree and checks what reads back: the text after {...}
 * references expand, the type of the result, which handlers ran, and what links marked with * pass
 * on. Most stores go to o, since the value a reference finds depends on the position of the object
 * that holds it. Handler runs are compared through the shared event log, so several tests empty it
 * before the stores they watch.
 */
#include "Core/CObject.h"

#include "Tests/Core/CObjectTestClasses.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

// root              x = "rootx", title = "T0"
//   g               title = "GT", x = "gx", ptr = pointer
//     p             n = "title", w = "5", only-here = "P"
//       o           self = "old"   (the object whose attributes are set)
//       sib         title = "S"
// shared
//   project         app-name = "Brisal BSQ"
class CObjectAttrTest : public CRecorderFixture
{
protected:
    void SetUp() override
    {
        CRecorderFixture::SetUp();
        set(root, "x", "rootx");
        set(root, "title", "T0");
        g = add(root, "g");
        set(g, "title", "GT");
        set(g, "x", "gx");
        // A pointer adds no text but still counts as present: {ptr?d} in r17 gives an empty value,
        // not the default d.
        EXPECT_EQ(g->setAttrPtr("ptr", this), nullptr);
        p = add(g, "p");
        set(p, "n", "title");
        set(p, "w", "5");
        set(p, "only-here", "P");
        o = addRecorder(p, "o");
        set(o, "self", "old");
        sib = add(p, "sib");
        set(sib, "title", "S");
        set(add(shared, "project"), "app-name", "Brisal BSQ");
        eventLog().clear();
    }

    // The last argument true runs the attribute's handler within the store; with false it waits
    // for applyAttrs or runPendingHandlers.
    static void set(CObject* object, const char* name, const char* text)
    {
        EXPECT_EQ(object->setAttrValue(name, CAttrValue::fromString(text), true), nullptr);
    }

    CObject* g = nullptr;
    CObject* p = nullptr;
    CRecorder* o = nullptr;
    CObject* sib = nullptr;
};

// A plain name is searched from o upwards, so {x} gives g's gx and not the root's. With @ only the
// object itself counts, so {@x} is empty. Inner braces go first: {{n}} becomes {title} and then
// GT. Text after ? stands in for a missing value. A brace without a partner leaves the whole text
// as written, as in r11.
TEST_F(CObjectAttrTest, ReferencesExpandWhenStored)
{
    // Expanded text gets a type from its content, so {w} is stored as the integer 5, while the
    // literal 5 in r5 stays a string. A reference without an attribute name uses the name being
    // stored: {/^} in title climbs from p to g and gets GT, and {@} in self reads the old value
    // before it is replaced.
    const struct { const char* attr; const char* text; const char* expected; CAttrValue::Type type; } cases[] = {
        {"r1", "a{nothing}b", "ab", CAttrValue::kString},
        {"r2", "{nothing?7}", "7", CAttrValue::kInt},
        {"r3", "{nothing?}", "", CAttrValue::kEmpty},
        {"r4", "{w}", "5", CAttrValue::kInt},
        {"r5", "5", "5", CAttrValue::kString},
        {"r6", "{x}", "gx", CAttrValue::kString},
        {"r7", "{@x}", "", CAttrValue::kEmpty},
        {"r8", "{@x?d}", "d", CAttrValue::kString},
        {"r9", "{a?{w}}", "5", CAttrValue::kInt},
        {"r10", "{{n}}", "GT", CAttrValue::kString},
        {"r11", "{a} {", "{a} {", CAttrValue::kString},
        {"r12", "{a}{", "{a}{", CAttrValue::kString},
        {"r13", "{/^ title}", "GT", CAttrValue::kString},
        {"r14", "{@/^ title}", "", CAttrValue::kEmpty},
        {"r15", "{@/^ title?none}", "none", CAttrValue::kString},
        {"title", "{/^}", "GT", CAttrValue::kString},
        {"r16", "{/^?Panel}", "Panel", CAttrValue::kString},
        {"r17", "{ptr?d}", "", CAttrValue::kEmpty},
        {"self", "{@}-new", "old-new", CAttrValue::kString},
        {"r18", "{/shared::project app-name} Settings", "Brisal BSQ Settings", CAttrValue::kString},
        {"r19", "{/sib title}{/g.p.sib title}", "S", CAttrValue::kString},
        {"r20", "{/g.p.sib title}:{/^.sib title}", "S:S", CAttrValue::kString},
        {"r21", "{/nowhere title?dflt}", "dflt", CAttrValue::kString},
        {"r22", "{only-here}{/^ only-here}", "PP", CAttrValue::kString},
        {"r23", "}{x}{", "}{x}{", CAttrValue::kString},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(o->setAttrValue(c.attr, CAttrValue::fromString(c.text), true), nullptr);
        CAttrValue* stored = o->findAttr(c.attr);
        ASSERT_NE(stored, nullptr) << c.text;
        EXPECT_EQ(narrowText(o->getAttrString(c.attr)), c.expected) << c.text;
        EXPECT_EQ(stored->type(), c.type) << c.text;
    }
}

TEST_F(CObjectAttrTest, WideTextStaysWide)
{
    CString text("{x}-");
    text.widen();
    EXPECT_EQ(o->setAttrValue("wide", CAttrValue::fromString(text), true), nullptr);
    EXPECT_TRUE(o->getAttrString("wide").isWide());
    EXPECT_EQ(narrowText(o->getAttrString("wide")), "gx-");
}

TEST_F(CObjectAttrTest, SelfReferencesAndGrowingCyclesStop)
{
    // Verbatim text keeps its braces; pulling it in by reference must not
    // expand it either, so neither store loops or grows.
    EXPECT_EQ(p->setAttrVerbatim("s", "{s}", true), nullptr);
    EXPECT_EQ(p->setAttrVerbatim("s2", "{s2}{s2}", true), nullptr);
    EXPECT_EQ(narrowText(p->getAttrString("s")), "{s}");
    set(o, "t", "{s}");
    EXPECT_EQ(narrowText(o->getAttrString("t")), "{s}");
    set(o, "t2", "<{s2}>");
    EXPECT_EQ(narrowText(o->getAttrString("t2")), "<{s2}{s2}>");

    // A name is stored as written; a reference that yields itself, or
    // itself twice, stops after a bounded number of expansions.
    CObject* same = add(p, "{name}");
    EXPECT_EQ(same->setAttrValue("t", CAttrValue::fromString("{name}"), true), nullptr);
    EXPECT_EQ(narrowText(same->getAttrString("t")), "{name}");
    CObject* twice = add(p, "{name}{name}");
    EXPECT_EQ(twice->setAttrValue("t", CAttrValue::fromString("{name}"), true), nullptr);
    // {name} has 6 characters, and each expansion turns one such reference into two, adding 6: the
    // length goes 6, 12, 18 and so on until the limit.
    EXPECT_EQ(twice->getAttrString("t").length(), 6 * (1 + CObject::kMaxReferenceExpansions));
}

TEST_F(CObjectAttrTest, VerbatimTextIsNotExpandedWhenLinked)
{
    EXPECT_EQ(sib->setAttrVerbatim("label", "{*/^ title} {x}", true), nullptr);
    set(o, "a", "{*sib label}");
    EXPECT_EQ(narrowText(o->getAttrString("a")), "{*/^ title} {x}");
    // The handler is deferred here, yet the copy in o changes at once and also takes over the
    // verbatim mark.
    EXPECT_EQ(sib->setAttrVerbatim("label", "{x}!", false), nullptr);
    EXPECT_EQ(narrowText(o->getAttrString("a")), "{x}!");
    EXPECT_TRUE(o->findAttr("a")->isVerbatim());
    // No link from the verbatim text was made: p's title does not reach sib.
    set(p, "title", "changed");
    EXPECT_EQ(narrowText(sib->getAttrString("label")), "{x}!");
}

// b is stored twice but keeps its first place in the queue, so the handlers run c, b, a and not b,
// c, a.
TEST_F(CObjectAttrTest, DeferredHandlersRunLastStoredFirstAndOnce)
{
    for (const char* name : {"a", "b", "c", "b", "zzz"})
        EXPECT_EQ(o->setAttrValue(name, CAttrValue::fromString(name), false), nullptr);
    EXPECT_FALSE(o->findAttr("zzz")->isQueued());
    EXPECT_TRUE(eventLog().empty());
    EXPECT_EQ(o->applyAttrs(), nullptr);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"attr c=c on g.p.o", "attr b=b on g.p.o", "attr a=a on g.p.o"}));
    EXPECT_EQ(o->getLifeState(), CObject::kAttrsApplied);

    eventLog().clear();
    CAttrMap map;
    // The map is applied in name order, not in the order of these calls: a is queued before c, so
    // c runs first.
    map.setText("c", "3");
    map.setText("a", "1");
    EXPECT_EQ(o->applyAttrMap(map, true), nullptr);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"attr c=3 on g.p.o", "attr a=1 on g.p.o"}));
}

TEST_F(CObjectAttrTest, HandlerErrorsCarryLocationsAndLeaveTheValueStored)
{
    std::vector<std::string> lines = takeLines(o->setAttrInt("fail", 3, true));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Handler failed.");
    EXPECT_NE(lines.back().find("// g.p.o"), std::string::npos);
    // The value is stored before the handler runs, and an error does not take it back.
    EXPECT_EQ(o->getAttrInt("fail"), 3);

    // A failing drain drops the rest, which can be queued again afterwards.
    eventLog().clear();
    EXPECT_EQ(o->setAttrValue("a", CAttrValue::fromInt(1), false), nullptr);
    // Queued after a, so it runs first, and its error keeps a's handler from running with the
    // value 1.
    EXPECT_EQ(o->setAttrValue("fail", CAttrValue::fromInt(2), false), nullptr);
    EXPECT_FALSE(takeLines(o->runPendingHandlers()).empty());
    EXPECT_EQ(eventLog(), std::vector<std::string>{"attr fail=2 on g.p.o"});
    // If a still counted as queued after the failed run, this store would not queue it again and
    // a=5 would never be logged.
    EXPECT_EQ(o->setAttrValue("a", CAttrValue::fromInt(5), false), nullptr);
    EXPECT_EQ(o->runPendingHandlers(), nullptr);
    EXPECT_EQ(eventLog().back(), "attr a=5 on g.p.o");
}

TEST_F(CObjectAttrTest, TypedSettersAndPointerStores)
{
    EXPECT_EQ(o->setAttrReal("b", 0.1, true), nullptr);
    // Deferred and not run in this test, so c is absent from the log below although its value
    // reads back.
    EXPECT_EQ(o->setAttrInt("c", -7, false), nullptr);
    EXPECT_EQ(o->setAttrPtr("a", nullptr), nullptr);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"attr b=0.1000 on g.p.o", "attr a= on g.p.o"}));
    EXPECT_EQ(o->getAttrDouble("b"), 0.1);
    EXPECT_EQ(o->getAttrInt("c"), -7);
    EXPECT_EQ(o->getAttrPtr("missing"), nullptr);
    EXPECT_FALSE(o->getAttrBool("missing"));
    EXPECT_TRUE(o->getAttrString("missing").isEmpty());
    EXPECT_EQ(o->setAttrInt("", 1, true), nullptr);
    EXPECT_EQ(o->findAttr(""), nullptr);
}

TEST_F(CObjectAttrTest, LinksCopyLaterChangesOfTheSource)
{
    set(o, "a", "{*/^ title}");
    // Unlike the reference {/^ title}, the link does not climb on to g's GT: p has no title yet,
    // so the copy starts empty.
    EXPECT_EQ(narrowText(o->getAttrString("a")), "");
    set(o, "b", "{*sib title}");
    EXPECT_EQ(narrowText(o->getAttrString("b")), "S");
    eventLog().clear();
    // The source's own handler is deferred; the listener's runs at once.
    EXPECT_EQ(p->setAttrValue("title", CAttrValue::fromString("New"), false), nullptr);
    EXPECT_EQ(eventLog(), std::vector<std::string>{"attr a=New on g.p.o"});
    EXPECT_EQ(sib->setAttrInt("title", 9, true), nullptr);
    EXPECT_EQ(o->getAttrInt("b"), 9);

    // One word, no words, the object itself: no link.
    set(o, "c", "{*x}{*}{*/. self}");
    EXPECT_EQ(narrowText(o->getAttrString("c")), "");
    set(o, "self", "changed");
    EXPECT_EQ(narrowText(o->getAttrString("c")), "");

    // "scheme" gives no text but links.
    set(o, "c", "{*/^ scheme}");
    EXPECT_EQ(narrowText(o->getAttrString("c")), "");
    set(p, "scheme", "dark");
    EXPECT_EQ(narrowText(o->getAttrString("c")), "dark");
}

// Both links belong to o and name the same source attribute, so the second replaces the first. a
// keeps the S it copied when its link was made.
TEST_F(CObjectAttrTest, OnlyTheLastBindingOfASourceAttributeReceivesChanges)
{
    set(o, "a", "{*sib title}");
    set(o, "b", "{*sib title}");
    set(sib, "title", "T");
    EXPECT_EQ(narrowText(o->getAttrString("a")), "S");
    EXPECT_EQ(narrowText(o->getAttrString("b")), "T");
}

TEST_F(CObjectAttrTest, DestroyingEitherSideWithdrawsTheLink)
{
    set(o, "a", "{*sib title}");
    CObject* listener = add(p, "listener");
    set(listener, "copy", "{*/^.o self}");
    CObject::destroyTree(sib); // source gone: o no longer names it
    CObject::destroyTree(listener); // listener gone: o's stores reach nobody
    set(o, "self", "again");
    EXPECT_EQ(narrowText(o->getAttrString("self")), "again");
}

// Each object copies from the other, so the x stored in s1 reaches s2 and must not travel round
// without end.
TEST_F(CObjectAttrTest, LinkCyclesStop)
{
    CObject* s1 = add(p, "s1");
    CObject* s2 = add(p, "s2");
    set(s1, "v", "{*s2 v}");
    set(s2, "v", "{*s1 v}");
    set(s1, "v", "x");
    EXPECT_EQ(narrowText(s1->getAttrString("v")), "x");
    EXPECT_EQ(narrowText(s2->getAttrString("v")), "x");
}

TEST_F(CObjectAttrTest, NoLinkToReadOnlySource)
{
    // initChilds makes sib read-only while no shared object is set. The shared object is back
    // before the link is tried, so the empty result comes from sib's own state: not even its
    // present title S is copied.
    CObject::setSharedObject(nullptr);
    EXPECT_EQ(sib->initChilds(), nullptr);
    CObject::setSharedObject(shared);
    set(o, "a", "{*sib title}");
    EXPECT_EQ(narrowText(o->getAttrString("a")), "");
}

} // namespace
} // namespace zyn
