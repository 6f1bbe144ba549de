#pragma once

#include "Core/CElementClassTable.h"
#include "Core/CNotifyServer.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CResourceMap.h"
#include "Core/ResourceDirectory.h"
#include "Other/CPalette.h"
#include "Platform/CThread.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CUIElementClassTable.h"
#include "UI/Controls/CUIControlsElementClassTable.h"
#include "UI/CView.h"
#include "UI/CViewArea.h"
#include "UI/CViewColorSet.h"
#include "UI/Resources/CPaletteObject.h"

#include "Tests/Core/CObjectTestClasses.h"
#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/Other/CImageTestFixtures.h"
#include "Tests/Support/UI/CFillView.h"
#include "Tests/Support/UI/COffscreenRenderer.h"
#include "Tests/Support/UI/CSameThreadBridge.h"
#include "Tests/Support/UI/CSolidColor.h"
#include "Tests/UI/CGfxResourceSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace zyn {

// A view that draws image 0 of its image set (in its range) "image-dx"
// pixels right of its top-left corner, repeated across its area when "tile"
// is set.
class CImageView : public CView
{
public:
    void draw() override
    {
        const bool tiled = getAttrBool("tile");
        drawImage(0, true, lastTotalRect().x + getAttrDouble("image-dx"), lastTotalRect().y, lastStandardSlot(), 1.0,
                  tiled, tiled, false);
    }
};

struct SNamedColor
{
    const char* name;
    uint8_t red, green, blue;
};

// Enters a palette of solid colours as a resource of that name; "Default"
// is (1, 2, 3).
inline void addTestPalette(const std::string& resource, const std::vector<SNamedColor>& colors)
{
    CPalette palette;
    palette.setColor("Default", solidColor(1, 2, 3));
    for (const SNamedColor& c : colors)
        palette.setColor(c.name, solidColor(c.red, c.green, c.blue));
    addTestResource(resource, writtenBytes(palette));
}

// The tags of the view tests, the fixture documents and two palettes:
// "test/views/main.pal" and "test/views/alt.pal".
inline void registerViewTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerTestClasses();
    delete CElementClassTable::registerAll();
    delete CUIElementClassTable::registerAll();
    delete CUIControlsElementClassTable::registerAll();
    delete CObject::registerCreator("test:dynamic-palette", &CObject::createInstance<CDynamicPalette>,
                                    &CObject::registerHandlers);
    delete CObject::registerCreator("test:dynamic-color", &CObject::createInstance<CDynamicColor>,
                                    &CObject::registerHandlers);
    delete CObject::registerCreator("test:fill-view", &CObject::createInstance<CFillView>, &CView::registerHandlers);
    delete CObject::registerCreator("test:image-view", &CObject::createInstance<CImageView>,
                                    &CView::registerHandlers);
    delete CObject::registerCreator("test:offscreen-renderer", &CObject::createInstance<COffscreenRenderer>,
                                    &CWindowRenderer::registerHandlers);
    delete CResourceMap::fill(g_resourceDirectory);
    addTestPalette("test/views/main.pal", {{"Panel", 10, 20, 30},
                                            {"Background", 0, 0, 0},
                                            {"Red", 200, 0, 0},
                                            {"Red_Hover", 0, 200, 0},
                                            {"Blue", 0, 0, 200},
                                            {"BlueInner", 0, 100, 200},
                                            {"Disabled", 90, 90, 90},
                                            {"DisabledText", 60, 60, 60},
                                            {"White", 255, 255, 255}});
    addTestPalette("test/views/alt.pal", {{"Panel", 1, 1, 1}, {"Background", 50, 50, 50}, {"Red", 0, 0, 120},
                                           {"Blue", 120, 0, 0}});
}

// A shared tree holding the palettes "pal.Main" and "pal.Alt", and an editor
// root with its own notify server, owned by this thread, into which tests
// load fixture documents. Fixtures give their windows a "ui" object with the
// window shared data.
class CViewTreeFixture : public CObjectTreeFixture
{
protected:
    void SetUp() override
    {
        registerViewTestClasses();
        eventLog().clear();
        CObjectTreeFixture::SetUp();
        root->setNotifyServer(new CNotifyServer());
        root->setThreadBinding(CThread::currentId(), &bridge);
        CObject* pal = add(shared, "pal", "core:object");
        for (const auto& [name, file] : {std::pair{"Main", "test/views/main.pal"}, {"Alt", "test/views/alt.pal"}}) {
            CObject* palette = add(pal, name, "palette");
            EXPECT_EQ(takeMessage(palette->setAttrValue("file", CAttrValue::fromString(file), true)), "");
        }
    }

    // Loads a fixture document into the root; "" or the error's lines.
    std::string load(const char* document)
    {
        return takeMessage(root->loadDefinition(document, false));
    }

    template <class T = CView>
    T* view(const char* path) const
    {
        T* found = dynamic_cast<T*>(root->findObject(path));
        EXPECT_NE(found, nullptr) << path;
        return found;
    }

    // Sets an attribute from text, running its handler; "" or the message.
    static std::string set(CObject* object, const char* name, const char* text)
    {
        return takeMessage(object->setAttrValue(name, CAttrValue::fromString(text), true));
    }

    CSameThreadBridge bridge;
};

// "r g b" within tolerance of the expected channels (blends round halves).
inline ::testing::AssertionResult nearRgb(const std::string& actual, int r, int g, int b, int tolerance = 1)
{
    int ar = 0, ag = 0, ab = 0;
    if (std::sscanf(actual.c_str(), "%d %d %d", &ar, &ag, &ab) == 3 && std::abs(ar - r) <= tolerance &&
        std::abs(ag - g) <= tolerance && std::abs(ab - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << r << " " << g << " " << b;
}

// "x y w h" of a rectangle, for compact comparisons.
inline std::string rectText(const CViewRect& r)
{
    char text[128];
    std::snprintf(text, sizeof text, "%g %g %g %g", r.x, r.y, r.width, r.height);
    return text;
}

} // namespace zyn
