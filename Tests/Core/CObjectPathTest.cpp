/*
 * Looks up objects by path, by name prefix and through an attribute that holds a path. The fixture
 * builds a tree with repeated sibling names (x, x#1, x#2) and with two names that share a
 * beginning (ui, uix), and table rows are run against it from different starting objects. The
 * checked lookups are tested for their error text and also for what they leave in the output
 * pointer.
 */
#include "Core/CObject.h"

#include "Tests/Core/CObjectTestClasses.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

// root
//   a
//     b
//       c
//     x, x#1, x#2
//   ui
//     main-window
//   uix
//     a
// shared
//   font
//     base
class CObjectPathTest : public CRecorderFixture
{
protected:
    void SetUp() override
    {
        CRecorderFixture::SetUp();
        a = add(root, "a");
        b = add(a, "b");
        c = add(b, "c");
        for (int i = 0; i < 3; ++i)
            x[i] = add(a, "x");
        ui = add(root, "ui");
        mainWindow = add(ui, "main-window");
        uixA = add(add(root, "uix"), "a");
        base = add(add(shared, "font"), "base");
    }

    // Names an object for messages: its full name, or a marker.
    std::string nameOf(const CObject* o) const
    {
        // The root and the shared object both have an empty full name, so they need markers to be
        // told apart in the tables.
        if (!o)
            return "null";
        if (o == root)
            return "<root>";
        if (o == shared)
            return "<shared>";
        return narrowText(o->getFullName());
    }

    CObject* a = nullptr;
    CObject* b = nullptr;
    CObject* c = nullptr;
    CObject* x[3] = {};
    CObject* ui = nullptr;
    CObject* mainWindow = nullptr;
    CObject* uixA = nullptr;
    CObject* base = nullptr;
};

TEST_F(CObjectPathTest, FindObject)
{
    // A plain number after # must match the index in the name, so x#7 finds nothing. With a sign
    // it is a position among the siblings of that name, counted from the first for + and from the
    // last for -: of x, x#1 and x#2, #+1 and #-1 both give x#1, and #-0 gives x#2. Forms such as
    // 0x2 and $2 are read as 2.
    const struct { const char* from; const char* path; const char* expected; } cases[] = {
        {"a.b", "", "null"},
        {"a.b", ".", "a.b"},
        {"a.b", "..", "a.b"},
        {"a.b", "^", "a"},
        {"a.b", "^^", "<root>"},
        {"a", "^", "<root>"},
        {"", "^", "null"},
        {"a", ".b", "a.b"},
        {"a.b", "^x", "a.x"},
        {"a.b", "a.b", "a.b"},
        {"a.b", "/a.b", "a.b"},
        {"a.b", "a.b.c", "a.b.c"},
        {"a.b", "/", "null"},
        {"a.b", "/.", "<root>"},
        {"a.b", "a.b.", "null"},
        {"a.b", "a.b..", "a.b"},
        {"a.b.c", ".zz^c", "a.b.c"},
        {"a.b", ".zz^c", "null"},
        {"a.b", "ab^c", "null"},
        {"a.b", "c^", "null"},
        {"a.b.c", "^^^ui", "ui"},
        {"a.b.c", "^/ui.main-window", "ui.main-window"},
        {"a.b", "missing", "null"},
        {"a.b", "a.missing.b", "null"},
        {"a.b", "shared::", "null"},
        {"a.b", "shared::.", "<shared>"},
        {"a.b", "shared::font.base", "font.base"},
        {"a.b", "shared:", "null"},
        {"a", ".x", "a.x"},
        {"a", ".x#+0", "a.x"},
        {"a", ".x#0", "a.x"},
        {"a", ".x#2", "a.x#2"},
        {"a", ".x#-0", "a.x#2"},
        {"a", ".x#+1", "a.x#1"},
        {"a", ".x#-1", "a.x#1"},
        {"a", ".x#+3", "null"},
        {"a", ".x#-3", "null"},
        {"a", ".x#7", "null"},
        {"a", ".x#", "null"},
        {"a", ".x#+zz", "a.x"},
        {"a", ".x#0x2", "a.x#2"},
        {"a", ".x##2", "a.x#2"},
        {"a", ".x#$2", "a.x#2"},
        {"a", ".x#+-1", "a.x"},
        {"a", "a.x#1", "a.x#1"},
    };
    for (const auto& t : cases) {
        // An empty start stands for the root, which cannot be looked up by an empty path because
        // that finds nothing.
        CObject* from = *t.from ? root->findObject(t.from) : root;
        ASSERT_NE(from, nullptr) << t.from;
        EXPECT_EQ(nameOf(from->findObject(t.path)), t.expected) << "from " << t.from << " path " << t.path;
    }
}

TEST_F(CObjectPathTest, SharedPathsNameNothingWithoutSharedObject)
{
    CObject::setSharedObject(nullptr);
    EXPECT_EQ(b->findObject("shared::."), nullptr);
    EXPECT_EQ(b->findObject("shared::font.base"), nullptr);
    EXPECT_EQ(narrowText(b->resolveObjectName("shared::font")), "");
    EXPECT_FALSE(b->hasTemplate("font"));
    CObject::setSharedObject(shared);
}

// The result is the full name of the deepest object found, followed by the rest of the path. From
// a.b, a.b.q.r.s stops at a.b and adds .q.r.s. For q.r.s the search stops at the root, whose name
// is empty, so the result keeps its leading dot.
TEST_F(CObjectPathTest, ResolveObjectName)
{
    const struct { const char* from; const char* path; const char* expected; } cases[] = {
        {"a.b", "", ""},
        {"a.b", "a.q.c", "a.q.c"},
        {"a.b", "a.b.c", "a.b.c"},
        {"a.b", "a.b.q.r.s", "a.b.q.r.s"},
        {"a.b", "q.r.s", ".q.r.s"},
        {"a.b", "a.b.c.z", "a.b.c.z"},
        {"a.b", "^", "a"},
        {"a.b", ".", "a.b"},
        {"a.b", "^^^", ""},
        {"a.b", "/", ""},
        {"a.b", "shared::font.q", "font.q"},
        {"a.b", "shared::q.r^s", ".q.r^s"},
        {"a", ".x#9", "a.x#9"},
    };
    for (const auto& t : cases) {
        CObject* from = root->findObject(t.from);
        EXPECT_EQ(narrowText(from->resolveObjectName(t.path)), t.expected) << t.path;
    }
}

TEST_F(CObjectPathTest, NamePrefixTests)
{
    EXPECT_TRUE(mainWindow->isBelowName("ui"));
    EXPECT_FALSE(ui->isBelowName("ui"));
    // uix.a begins with the letters ui, but the prefix has to end at a whole name.
    EXPECT_FALSE(uixA->isBelowName("ui"));
    EXPECT_TRUE(ui->isSameOrBelowName("ui"));
    EXPECT_TRUE(mainWindow->isSameOrBelowName("ui"));
    EXPECT_FALSE(uixA->isSameOrBelowName("ui"));
    EXPECT_TRUE(root->isBelowName(""));
    EXPECT_TRUE(root->isSameOrBelowName(""));
}

TEST_F(CObjectPathTest, CheckedLookupsReportFindAndCastErrors)
{
    CRecorder* recorder = addRecorder(a, "rec");
    // A marker address that is only compared, so the test can tell an untouched output pointer
    // from one set to null. An object that is not found leaves it alone; one of the wrong type
    // sets it to null.
    CRecorder* found = reinterpret_cast<CRecorder*>(1);
    EXPECT_EQ(b->findObjectChecked(found, "a.rec"), nullptr);
    EXPECT_EQ(found, recorder);

    found = reinterpret_cast<CRecorder*>(1);
    std::vector<std::string> lines = takeLines(b->findObjectChecked(found, "a.q.z"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Unable to find object 'a.q.z' ('a.q.z')");
    EXPECT_EQ(lines[1].rfind("Sources/Core/CObject( ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 7), " // a.b");
    EXPECT_EQ(found, reinterpret_cast<CRecorder*>(1));

    lines = takeLines(b->findObjectChecked(found, ".c"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Incompatible type of object '.c' ('a.b.c')");
    EXPECT_EQ(found, nullptr);

    CObject* any = nullptr;
    EXPECT_EQ(b->findObjectChecked(any, ".c"), nullptr);
    EXPECT_EQ(any, c);
}

TEST_F(CObjectPathTest, LookupsByAttribute)
{
    CRecorder* recorder = addRecorder(a, "rec");
    // The path starts at the holder a.b.holder, so ^^rec climbs to a and finds a.rec, while ^c
    // finds the plain object a.b.c, which is no CRecorder. A null value means the attribute is
    // never set; when it is not required, missing and empty are both accepted without an error.
    const struct { const char* value; bool required; const char* message; bool found; } cases[] = {
        {nullptr, false, nullptr, false},
        {"", false, nullptr, false},
        {nullptr, true, "Object name attribute 'target' cannot be empty.", false},
        {"^^rec", true, nullptr, true},
        {"^nothing", false, "Name attribute 'target' refers to a non-existent object '^nothing' ('a.b.nothing')", false},
        {"^c", false, "Name attribute 'target' refers to object '^c' ('a.b.c') of incompatible type.", false},
    };
    for (const auto& t : cases) {
        CObject* holder = add(b, "holder");
        if (t.value) {
            EXPECT_EQ(holder->setAttrValue("target", CAttrValue::fromString(t.value), true), nullptr);
        }
        CRecorder* out = reinterpret_cast<CRecorder*>(1);
        std::vector<std::string> lines = takeLines(holder->findObjectByAttr(out, "target", t.required));
        if (t.message) {
            ASSERT_EQ(lines.size(), 2u) << t.message;
            EXPECT_EQ(lines[0], t.message);
            EXPECT_EQ(lines[1].rfind("Sources/Core/CObject( ", 0), 0u) << lines[1];
        } else {
            EXPECT_TRUE(lines.empty()) << lines[0];
        }
        if (t.found) {
            EXPECT_EQ(out, recorder);
        } else if (t.message && std::string(t.message).find("non-existent") != std::string::npos) {
            EXPECT_EQ(out, reinterpret_cast<CRecorder*>(1)); // left as it was
        } else {
            EXPECT_EQ(out, nullptr);
        }
        // The next row needs a holder without a target attribute from this one.
        CObject::destroyTree(holder);
    }
}

} // namespace
} // namespace zyn
