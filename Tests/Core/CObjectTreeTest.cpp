/*
 * Follows objects through their life: naming among siblings, creation with attributes, life
 * states, listener ids, and destruction on direct call or on request. Most tests build a few
 * children below the root and compare names, states or the event log. Tests that need a notify
 * server make their own root, give it the server before adding children and destroy that tree
 * themselves.
 */
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CTemplateDef.h"

#include "Tests/Core/CObjectTestClasses.h"

#include <gtest/gtest.h>

#include <memory>

namespace zyn {
namespace {

using CObjectTreeTest = CRecorderFixture;

std::vector<std::string> childNames(const CObject* parent)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < parent->getChildCount(); ++i)
        names.push_back(narrowText(parent->getChild(i)->getAttrString("name")));
    return names;
}

TEST_F(CObjectTreeTest, ChildNamesAreUniqueAmongSiblings)
{
    // A taken name gets the highest index used so far plus one: after item#5, the first plain item
    // is still free, and the second becomes item#6. Index 0 and an unreadable index such as #x
    // both mean the bare name. Negative indexes count up as well, so a second item#-2 becomes
    // item#-1.
    const struct { std::vector<const char*> requested; std::vector<std::string> expected; } cases[] = {
        {{"item", "item", "item"}, {"item", "item#1", "item#2"}},
        {{"item#5", "item", "item"}, {"item#5", "item", "item#6"}},
        {{"item#0", "item"}, {"item", "item#1"}},
        {{"item#x", "item#x"}, {"item", "item#1"}},
        {{"item#-2", "item#-2"}, {"item#-2", "item#-1"}},
        {{"a", "b", "a"}, {"a", "b", "a#1"}},
    };
    for (const auto& c : cases) {
        // Each row runs below a root, where full names have no prefix, and below p, where they
        // start with p and a dot.
        for (bool underRoot : {true, false}) {
            CObject* parent = underRoot ? root : add(root, "p");
            CObject* holder = parent;
            if (underRoot) {
                // A fresh root per case keeps the counters apart.
                holder = new CObject();
                holder->initBase();
            }
            for (const char* name : c.requested)
                add(holder, name);
            EXPECT_EQ(childNames(holder), c.expected) << c.requested[0];
            for (int32_t i = 0; i < holder->getChildCount(); ++i) {
                const CObject* child = holder->getChild(i);
                const std::string expectedFull =
                    narrowText(holder->getFullName()).empty() ? c.expected[i] : narrowText(holder->getFullName()) + "." + c.expected[i];
                EXPECT_EQ(narrowText(child->getFullName()), expectedFull);
                EXPECT_EQ(narrowText(child->getAttrString("full-name")), expectedFull);
            }
            CObject::destroyTree(holder);
        }
    }
}

TEST_F(CObjectTreeTest, NumericNameIsStoredAsInt)
{
    CObject* child = add(root, "12");
    // The name 12 is kept as a number, yet reading it as text and finding the child by text must
    // still work.
    EXPECT_EQ(child->findAttr("name")->type(), CAttrValue::kInt);
    EXPECT_EQ(narrowText(child->getAttrString("name")), "12");
    EXPECT_EQ(root->findChild("12"), child);
}

TEST_F(CObjectTreeTest, RemovedIndexesAreNotHandedOutAgain)
{
    CObject* p = add(root, "p");
    add(p, "item");
    CObject* second = add(p, "item");
    add(p, "item");
    // This removes item#1. The next item becomes item#3 and does not fill the gap, but asking for
    // item#1 by its full name still gets it. Numbering starts again only after the children are
    // gone.
    CObject::destroyTree(second);
    EXPECT_EQ(childNames(p), (std::vector<std::string>{"item", "item#2"}));
    add(p, "item");
    EXPECT_EQ(childNames(p), (std::vector<std::string>{"item", "item#2", "item#3"}));
    add(p, "item#1");
    EXPECT_EQ(childNames(p).back(), "item#1");
    while (p->getChildCount())
        CObject::destroyTree(p->getChild(0));
    EXPECT_EQ(p->findChild("item"), nullptr);
    add(p, "item");
    EXPECT_EQ(childNames(p), (std::vector<std::string>{"item"}));
}

// Each object is deinitialised before its children, then the children go one by one from the last
// to the first. A child's whole subtree is finished before the child itself is removed and
// deleted, so b1 is gone before b leaves x. The lines still show full names such as x.c after the
// removal. The root is a plain object and logs nothing, so no line reports x being removed from
// it.
TEST_F(CObjectTreeTest, DestroyTreeDeinitsTopDownAndDeletesChildrenLastFirst)
{
    CRecorder* x = addRecorder(root, "x");
    addRecorder(x, "a");
    CRecorder* b = addRecorder(x, "b");
    addRecorder(b, "b1");
    addRecorder(x, "c");
    CRecorder* parent = addRecorder(root, "holder");
    (void)parent;
    eventLog().clear();
    CObject::destroyTree(x);
    const std::vector<std::string> expected = {
        "deinit x",   "deinit x.c",          "remove x.c from x", "delete x.c", "deinit x.b",
        "deinit x.b.b1", "remove x.b.b1 from x.b", "delete x.b.b1", "remove x.b from x", "delete x.b",
        "deinit x.a", "remove x.a from x",   "delete x.a",        "delete x",
    };
    EXPECT_EQ(eventLog(), expected);
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"holder"}));
}

TEST_F(CObjectTreeTest, ListenerIdsFollowCreationOrderWithinAServer)
{
    CObject* tree = new CObject();
    tree->initBase();
    // The server has to be in place before children are added: they take it over from the tree and
    // draw their ids 0, 1, 2 from it. An object in a tree without a server gets -1, as below
    // shared.
    tree->setNotifyServer(new CNotifyServer());
    CObject* first = add(tree, "first");
    CObject* second = add(first, "second");
    EXPECT_EQ(tree->getListenerId(), 0);
    EXPECT_EQ(first->getListenerId(), 1);
    EXPECT_EQ(second->getListenerId(), 2);
    EXPECT_EQ(second->getNotifyServer(), tree->getNotifyServer());
    EXPECT_EQ(second->getRoot(), tree);
    EXPECT_EQ(add(shared, "s")->getListenerId(), -1);
    // The root deletes its server after its descendants; a detached child
    // does not (the sanitizer build reports a double delete or a leak).
    CObject::destroyTree(second);
    CObject::destroyTree(tree);
}

TEST_F(CObjectTreeTest, LifeStatesOfRunTimeCreation)
{
    CObject* created = nullptr;
    EXPECT_EQ(root->createChild(created, "core:object", "made", false, nullptr, nullptr), nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->getLifeState(), CObject::kChildsInitialized);
    EXPECT_FALSE(created->isReadOnly());
}

TEST_F(CObjectTreeTest, ObjectsInitialisedWithoutSharedObjectBecomeReadOnly)
{
    CObject* child = add(root, "child");
    EXPECT_EQ(child->setAttrInt("v", 1, true), nullptr);
    CObject::setSharedObject(nullptr);
    // Without a shared object this call makes the child read-only for good; setting the shared
    // object again does not undo it.
    EXPECT_EQ(child->initChilds(), nullptr);
    CObject::setSharedObject(shared);
    EXPECT_TRUE(child->isReadOnly());
    CObject* grandchild = reinterpret_cast<CObject*>(1);
    EXPECT_EQ(takeLines(child->addChild(grandchild, "core:object", "g", false)).front(),
              "Error adding child to read-only object.");
    EXPECT_EQ(grandchild, reinterpret_cast<CObject*>(1));
    // Stores on a read-only object report no error but change nothing: v keeps its 1 and w is
    // never created. Adding a child, by contrast, does return an error.
    EXPECT_EQ(child->setAttrInt("v", 2, true), nullptr);
    EXPECT_EQ(child->setAttrValue("w", CAttrValue::fromString("x"), true), nullptr);
    EXPECT_EQ(child->getAttrInt("v"), 1);
    EXPECT_EQ(child->findAttr("w"), nullptr);
}

TEST_F(CObjectTreeTest, CreateChildErrors)
{
    CObject* p = add(root, "p");
    CRecorder* out = reinterpret_cast<CRecorder*>(1);
    // With true the second argument names a run-time template instead of a tag. The lookup fails
    // before anything is created, so out keeps its marker address.
    std::vector<std::string> lines = takeLines(p->createChild(out, "missing", "m", true, nullptr, nullptr));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Run-time template 'missing' does not exist.");
    EXPECT_EQ(lines[1].rfind("Sources/Core/CObject(", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" ) // p"), std::string::npos) << lines[1];
    EXPECT_EQ(out, reinterpret_cast<CRecorder*>(1));

    lines = takeLines(p->createChild(out, "core:object", "m", false, nullptr, nullptr));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Object of invalid class created (child tag 'core:object', child name 'm').");
    // Here an object was created but is not a CRecorder, so out becomes null and the parent must
    // not keep the unwanted child.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(p->getChildCount(), 0);
}

TEST_F(CObjectTreeTest, CreationAttributesWinAndEachHandlerRunsOnceWithTheFinalValue)
{
    CObject* p = add(root, "p");
    // These attributes go in before the creation map, which is why {b} in c can already read
    // early. The creation map then replaces the value of a, whose handler is queued once and so
    // sees only final.
    CAttrMap early;
    early.setText("a", "early");
    early.setText("b", "early");
    CAttrMap creation;
    creation.setText("a", "final");
    creation.setText("c", "{b}-seen");
    CRecorder* made = nullptr;
    EXPECT_EQ(p->createChild(made, "test:recorder", "r", false, &creation, &early), nullptr);
    ASSERT_NE(made, nullptr);
    // Queued first in name order (a, b), then c from the creation map: last first.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"attr c=early-seen on p.r", "attr b=early on p.r",
                                                    "attr a=final on p.r"}));
}

TEST_F(CObjectTreeTest, UnregisteredTagsBuildPlainObjectsWithANotice)
{
    // Must exist before the first object is created, since p has an unregistered tag too and gives
    // the first line. The tags template and content give no notice. The parent's full name ends
    // the line for thing but not for top, because the root's name is empty.
    CTraceCapture trace;
    CObject* p = add(root, "p");
    CObject* plain = add(p, "thing", "nowhere:tag");
    add(p, "t", "template");
    add(p, "c", "content");
    add(root, "top", "nowhere:top");
    EXPECT_EQ(typeid(*plain), typeid(CObject));
    EXPECT_EQ(narrowText(plain->getTag()), "nowhere:tag");
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"Creating CObject \"p\" (tag \"core:test-plain\")",
                                                      "Creating CObject \"thing\" (tag \"nowhere:tag\") // p",
                                                      "Creating CObject \"top\" (tag \"nowhere:top\")"}));
}

// Records what is posted instead of carrying it to another thread.
class CFakeBridge : public CObjectEventBridge
{
public:
    // Keeps a copy of the request, so a test can run it later, even after the object that sent it
    // is gone.
    ZYN_MUST_CHECK CError* post(const CAttrMap& attrs) override
    {
        posted.push_back(attrs);
        return nullptr;
    }
    std::vector<CAttrMap> posted;
};

TEST_F(CObjectTreeTest, ReleaseRequestDestroysOnlyTheChildThatAsked)
{
    CFakeBridge bridge;
    CObject* tree = new CObject();
    tree->initBase();
    tree->setNotifyServer(new CNotifyServer());
    CObject* owner = add(tree, "ui");
    // Requests from objects below owner go out through this bridge. It is declared before the tree
    // and the tree is destroyed at the end of the test, so the bridge outlives its users.
    owner->setThreadBinding(7, &bridge);
    CObject* parent = add(owner, "panel");
    CObject* child = add(parent, "item");
    CObject* other = add(parent, "other");

    child->postReleaseToParent();
    ASSERT_EQ(bridge.posted.size(), 1u);
    CAttrMap request = bridge.posted[0];
    EXPECT_EQ(narrowText(request.find("sender")->value.toText()), "ui.panel.item");
    EXPECT_EQ(narrowText(request.find("listener")->value.toText()), "ui.panel");
    EXPECT_EQ(narrowText(request.find("listener-proc")->value.toText()), "release-child-bridged");
    EXPECT_EQ(request.find("listener-id")->value.toInt(), parent->getListenerId());

    // The child was replaced by another object of the same name: kept.
    CObject::destroyTree(child);
    // The new object has the same full name as the sender in the old request. Running that request
    // must not destroy it, so a matching name alone is not enough.
    CObject* replacement = add(parent, "item");
    EXPECT_EQ(parent->runEvent("release-child-bridged", request), nullptr);
    EXPECT_EQ(parent->findChild("item"), replacement);

    // A request naming an object that is not a child of the receiver: kept.
    CAttrMap foreign;
    // ui.panel.other exists below owner, but as a grandchild, and the receiver releases only its
    // direct children. The second request names the receiver itself and is ignored in the same
    // way.
    foreign.setText("sender", "ui.panel.other");
    EXPECT_EQ(owner->runEvent("release-child-bridged", foreign), nullptr);
    EXPECT_EQ(parent->findChild("other"), other);
    foreign.setText("sender", "ui.panel");
    EXPECT_EQ(parent->runEvent("release-child-bridged", foreign), nullptr);
    EXPECT_EQ(owner->findChild("panel"), parent);

    // The request of the replacement itself destroys it with its subtree.
    add(replacement, "inner");
    replacement->postReleaseToParent();
    ASSERT_EQ(bridge.posted.size(), 2u);
    EXPECT_EQ(parent->runEvent("release-child-bridged", bridge.posted[1]), nullptr);
    EXPECT_EQ(parent->findChild("item"), nullptr);
    EXPECT_EQ(childNames(parent), std::vector<std::string>{"other"});
    CObject::destroyTree(tree);
}

// No object above the child has a thread binding, so there is no bridge to post to, and the root
// has no parent to ask. Both calls do nothing, and the child stays in the tree.
TEST_F(CObjectTreeTest, ReleaseRequestWithoutThreadOwnerIsNotPosted)
{
    CFakeBridge bridge;
    CObject* child = add(add(root, "p"), "c");
    child->postReleaseToParent();
    root->postReleaseToParent();
    EXPECT_TRUE(bridge.posted.empty());
    EXPECT_EQ(root->findObject("p.c"), child);
    // An empty request (run as a plain command) releases nothing.
    EXPECT_EQ(root->runEvent("release-child-bridged"), nullptr);
    EXPECT_EQ(root->findObject("p.c"), child);
}

} // namespace
} // namespace zyn
