#include "UI/CStateSwitch.h"
#include "UI/CStyle.h"
#include "UI/CView.h"
#include "UI/CViewColorSlot.h"
#include "UI/CViewCommand.h"
#include "UI/CViewState.h"
#include "UI/CWindowCloser.h"
#include "UI/CWindowSharedData.h"

#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace zyn {
namespace {

using CUIElementClassTableTest = CViewTreeFixture;

template <class T>
bool isA(const CObject* object)
{
    return dynamic_cast<const T*>(object) != nullptr;
}

// Each tag of the view framework makes its own class, with the handler
// table of its row: a handler of the class's own, or none beyond the
// object model's default.
TEST_F(CUIElementClassTableTest, ViewFrameworkTagsMakeTheirClassesWithTheirHandlerTables)
{
    struct Case
    {
        const char* tag;
        bool (*isClass)(const CObject*);
        const char* ownAttr;  // an attribute handler of the class, or null for none at all
        const char* ownEvent; // an event handler beyond the default one, or null
    };
    const Case cases[] = {
        {"ui:view", &isA<CView>, "color", "popup-closed"},
        {"ui:view-command", &isA<CViewCommand>, nullptr, nullptr},
        {"ui:view-color-slot", &isA<CViewColorSlot>, nullptr, nullptr},
        {"ui:view-state", &isA<CViewState>, nullptr, nullptr},
        {"ui:style", &isA<CStyle>, "ui-textures", nullptr},
        {"ui:window-closer", &isA<CWindowCloser>, nullptr, "confirm-close-window"},
        {"ui:window-shared-data", &isA<CWindowSharedData>, "is-show-hints", nullptr},
        {"ui:state-switch", &isA<CStateSwitch>, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        CObject::Factory factory = nullptr;
        CClassInfo* info = nullptr;
        ASSERT_TRUE(CObject::findCreator(c.tag, factory, info)) << c.tag;
        std::unique_ptr<CObject> made(factory(*info));
        EXPECT_TRUE(c.isClass(made.get())) << c.tag;
        EXPECT_NE(info->eventHandlers.find("release-child-bridged"), nullptr) << c.tag;
        if (c.ownAttr) {
            EXPECT_NE(info->attrHandlers.find(c.ownAttr), nullptr) << c.tag;
        } else if (!c.ownEvent) {
            EXPECT_EQ(info->attrHandlers.begin(), nullptr) << c.tag;
        }
        if (c.ownEvent) {
            EXPECT_NE(info->eventHandlers.find(c.ownEvent), nullptr) << c.tag;
        }
    }
}

} // namespace
} // namespace zyn
