// Dynamic lists: a value list seen as one, with item values after the
// separator; the binding of list attributes; the what's-new list.

#include "Tests/UILists/CListsTestSupport.h"
#include "UI/CDynListValueList.h"
#include "UI/CDynListWhatsNew.h"

#include <algorithm>

namespace zyn::test {
namespace {

using CDynListTest = CListsFixture;

TEST_F(CDynListTest, AValueListSeenAsADynamicList)
{
    auto* dyn = find<CDynListValueList>("ui.lists.valued-dyn");
    ASSERT_NE(dyn, nullptr);
    CPtrArray<CString> items;
    dyn->fetchItems(0, items);
    EXPECT_EQ(texts(items), (std::vector<std::string>{"Low", "High", "Mid", "Hex", "Neg", "Bad", "Huge"}));
    // A value text that is no 32-bit integer gives the item's position.
    const int32_t values[] = {10, 20, 2, 26, -3, 5, 6};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(dyn->getItemValue(0, i), values[i]) << i;
    EXPECT_EQ(dyn->findItemByValue(0, 20), 1);
    // A value that came from the position is found like a written one: 5 leads to "Bad" at
    // position 5. No item has 7, hence -1.
    EXPECT_EQ(dyn->findItemByValue(0, 5), 5);
    EXPECT_EQ(dyn->findItemByValue(0, 7), -1);
    EXPECT_EQ(dyn->getSubListId(0, 0), -1);
    EXPECT_EQ(dyn->getSubListId(-1, 0), 0);

    // A separator of several characters is skipped whole.
    auto* wide = find<CDynListValueList>("ui.lists.wide-dyn");
    ASSERT_NE(wide, nullptr);
    // The array still holds the seven items from above; fetchItems() replaces them rather than
    // adding to them. The colons left in "Rear::" belong to the title, and its value 7 is not its
    // position, 1.
    wide->fetchItems(0, items);
    EXPECT_EQ(texts(items), (std::vector<std::string>{"Front", "Rear::"}));
    EXPECT_EQ(wide->getItemValue(0, 0), 12);
    EXPECT_EQ(wide->getItemValue(0, 1), 7);
}

TEST_F(CDynListTest, StatesAreForgottenWhenTheValueListChanges)
{
    auto* dyn = find<CDynListValueList>("ui.lists.valued-dyn");
    CValueList* valued = list("valued");
    // The first reading finds the value list (announced as a change too).
    EXPECT_EQ(dyn->getItemValue(0, 0), 10);
    CUIParamsRecord record;
    // The recorder reaches the record through this global pointer. The record is a local, so the
    // pointer is reset before the test returns.
    CUIParamsRecord::current() = &record;
    CTestEventRecorder* recorder = nullptr;
    ASSERT_EQ(takeMessage(
                  root->findObject(CString("ui"))
                      ->createChild(recorder, CString("test:event-recorder"), CString("r"), false, nullptr, nullptr)),
              "");
    recorder->listenObject(dyn->getFullName(), CString("dynamic-list-updated"), CString("group-change"));
    CPtrArray<CString> changed;
    changed.add(new CString("Other|99"));
    ASSERT_EQ(takeMessage(valued->setValues(changed)), "");
    EXPECT_EQ(record.log.size(), 1u);
    // setValues keeps the texts whole: no separator is applied to them.
    EXPECT_EQ(dyn->getItemValue(0, 0), 99);
    // The list shrank from seven items to one. Position 1 gave 20 before and now lies past the
    // end, which gives -1; a value kept from the old texts would show up here.
    EXPECT_EQ(dyn->getItemValue(0, 1), -1);
    CUIParamsRecord::current() = nullptr;
}

// A dynamic list is bound as it is; for a value list, a child of the owner is created that
// presents it as a dynamic one. A path that gives no list leaves the target empty and is no error.
TEST_F(CDynListTest, ListAttributesNameEitherKindOfList)
{
    struct Case
    {
        const char* path;
        bool createsChild;
        bool resolves;
    };
    const Case cases[] = {
        {"ui.lists.valued", true, true},         {"ui.lists.valued-dyn", false, true}, {"", false, false},
        {"ui.lists.no-such-list", false, false}, {"ui.lists.swatch", false, false},
    };
    CObject* lists = root->findObject(CString("ui.lists"));
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CAttrMap attrs;
        attrs.setText(CString("item-list"), CString(c.path));
        attrs.setText(CString("dynlist-value-list-tag"), CString("ui:dynlist-value-list"));
        CObject* owner = nullptr;
        ASSERT_EQ(takeMessage(lists->createChild(owner, CString("core:object"),
                                                 CString(("owner" + std::to_string(n++)).c_str()), false, &attrs,
                                                 nullptr)),
                  "");
        CTarget<CDynListObject*> target;
        ASSERT_EQ(takeMessage(CDynListValueList::bindListTarget(owner, target, CString("item-list"), CString())), "");
        EXPECT_EQ(owner->getChildCount(), c.createsChild ? 1 : 0);
        if (c.createsChild) {
            EXPECT_EQ(narrowText(owner->getChild(0)->getAttrString("name")), "dynlist-value-list");
        }
        EXPECT_EQ(target.get() != nullptr, c.resolves);
    }
}

TEST_F(CDynListTest, WhatsNewFromTheSharedDefinitions)
{
    // A shared tree of its own: three version blocks with two, one and four
    // lines, and an object between the first two that is none.
    CObject* saved = CObject::sharedObject();
    CObject* shared = new CObject();
    shared->initBase();
    auto add = [](CObject* parent, const char* tag, const char* name, CAttrMap* attrs) {
        CObject* child = nullptr;
        EXPECT_EQ(takeMessage(parent->createChild(child, CString(tag), CString(name), false, attrs, nullptr)), "");
        return child;
    };
    const struct
    {
        const char* name;
        const char* version;
        int32_t lines;
    } blocks[] = {{"whatsnew-3", "3.0", 2}, {"other", "", 0}, {"whatsnew-2", "2.1", 1}, {"whatsnew-1", "1.0", 4}};
    for (const auto& b : blocks) {
        CAttrMap attrs;
        attrs.setText(CString("version"), CString(b.version));
        attrs.setText(CString("date"), CString("2026-01-02"));
        CObject* block = add(shared, "core:object", b.name, &attrs);
        // The change texts sit two levels down, as the "value" of a "content" inside each "p" of
        // the block.
        for (int32_t i = 0; i < b.lines; ++i) {
            CObject* p = add(block, "core:object", "p", nullptr);
            CAttrMap line;
            line.setText(CString("value"), CString(("line " + std::to_string(i)).c_str()));
            add(p, "content", "content", &line);
        }
    }
    CObject::setSharedObject(shared);
    CDynListWhatsNew whatsNew;
    CPtrArray<CString> items;
    whatsNew.fetchItems(0, items);
    const bool disabled = whatsNew.isItemDisabled(0, 0);
    // The former object is put back before the tree is destroyed, so the global is not left
    // pointing at freed objects. Both results were read before this, while the list could still
    // see the test's tree.
    CObject::setSharedObject(saved);
    CObject::destroyTree(shared);

    const std::string bullet = "[IMG=is.button#DynListCircle:ListItemMarker] ";
    const std::string rule = "[IMG=is.button#HR:Action]";
    // Twelve items: three headings, seven lines and two rules. A rule stands between blocks, so
    // none follows the last one, and "other" adds neither a heading nor a rule.
    EXPECT_EQ(texts(items),
              (std::vector<std::string>{"[B]Version 3.0, 2026-01-02[/B]", bullet + "line 0", bullet + "line 1", rule,
                                        "[B]Version 2.1, 2026-01-02[/B]", bullet + "line 0", rule,
                                        "[B]Version 1.0, 2026-01-02[/B]", bullet + "line 0", bullet + "line 1",
                                        bullet + "line 2", bullet + "line 3"}));
    EXPECT_FALSE(disabled);
}

TEST_F(CDynListTest, WhatsNewOfTheShippedHistory)
{
    // The product's own history: newest first, with no rule above it, and
    // a rule between the versions.
    CDynListWhatsNew whatsNew;
    CPtrArray<CString> items;
    // The list id 7 gives the history just as the id 0 does in the test above.
    whatsNew.fetchItems(7, items);
    const std::vector<std::string> all = texts(items);
    ASSERT_FALSE(all.empty());
    const std::string version = narrowText(CObject::sharedObject()->findObject(CString("project"))->getAttrString(
        CString("app-version")));
    // Ties the first heading to the "app-version" of the shared "project" object: raising that
    // version without a new block on top of the history fails here.
    EXPECT_EQ(all.front().rfind("[B]Version " + version + ", ", 0), 0u) << all.front();
    const std::string bullet = "[IMG=is.button#DynListCircle:ListItemMarker] ";
    const std::string rule = "[IMG=is.button#HR:Action]";
    std::vector<std::string> headings;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == rule) {
            // Must hold before item i + 1 is read, and also excludes a rule at the very end.
            ASSERT_LT(i + 1, all.size());
            EXPECT_EQ(all[i + 1].rfind("[B]Version ", 0), 0u) << "a rule stands only before a heading";
        } else if (all[i].rfind("[B]Version ", 0) == 0) {
            headings.push_back(all[i]);
        } else {
            EXPECT_EQ(all[i].rfind(bullet, 0), 0u) << all[i];
            EXPECT_GT(all[i].size(), bullet.size()) << "no empty change line";
        }
    }
    // The list starts with a heading, and a rule is directly followed by a heading, so one rule
    // fewer than headings means exactly one before each heading but the first. A single heading
    // would pass with no rule, which is why two are asked for below.
    EXPECT_EQ(std::count(all.begin(), all.end(), rule), std::ptrdiff_t(headings.size()) - 1);
    EXPECT_GE(headings.size(), 2u);
}

} // namespace
} // namespace zyn::test
