/*
 * Starts a whole application on the linked resource directory and walks the shared object tree it
 * builds. The element class tables are first joined into one, since the application takes a single
 * table. After init the test looks objects up by dotted path, such as pal.Red or is.button, and
 * checks that each holds loaded data. The shared tree is destroyed explicitly at the end.
 */
#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/Core/CStreamTestSupport.h"

#include "Audio/CAudioElementClassTable.h"
#include "Core/CApplication.h"
#include "Core/CElementClassTable.h"
#include "Core/CObject.h"
#include "Core/ResourceDirectory.h"
#include "Other/CBrushSet.h"
#include "Other/CFont.h"
#include "Other/CFontLineMetrics.h"
#include "Other/CImage.h"
#include "Other/CImageSet.h"
#include "Other/CPalette.h"
#include "UI/CUIElementClassTable.h"
#include "UI/Controls/CUIControlsElementClassTable.h"
#include "UI/Resources/CBrushSetObject.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/CPaletteObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zyn {
namespace {

// The shared definition the library embeds builds its graphics children from
// the embedded graphics, and its audio part beside them, without a trace line.
TEST(SharedDataGraphicsTest, TheSharedTreeLoadsEveryPaletteBrushSetImageSetAndFont)
{
    std::vector<CElementClassRow> rows;
    for (const CElementClassRow* table :
         {CElementClassTable::rows(), CAudioElementClassTable::rows(), CUIElementClassTable::rows(),
          CUIControlsElementClassTable::rows()})
        for (const CElementClassRow* row = table; row->factory; ++row)
            rows.push_back(*row);
    // The joined table needs one end row of its own. No row may be added after this, because the
    // application receives a pointer into the vector.
    rows.push_back({nullptr, nullptr, nullptr});
    // Must exist before the application, so that lines traced during construction and init are
    // caught.
    CTraceCapture trace;
    auto app = std::make_unique<CApplication>(rows.data(), g_resourceDirectory);
    ASSERT_EQ(takeMessage(app->init()), "");
    // Exactly one line is expected; a complaint about a resource that failed to load would appear
    // as another.
    EXPECT_EQ(trace.lines, std::vector<std::string>{"Initializing application..."});
    CObject* shared = CObject::sharedObject();
    ASSERT_NE(shared, nullptr);

    const CObject* pal = shared->findObject(CString("pal"));
    ASSERT_NE(pal, nullptr);
    const char* const palettes[] = {"Military", "Default", "Red", "Blue", "Green"};
    for (const char* name : palettes)
    {
        // dynamic_cast of null gives null, so the one check below covers both a missing object and
        // one of the wrong class.
        const auto* object = dynamic_cast<const CPaletteObject*>(shared->findObject(CString((std::string("pal.") + name).c_str())));
        ASSERT_NE(object, nullptr) << name;
        ASSERT_NE(object->palette(), nullptr) << name;
        EXPECT_EQ(object->palette()->colorCount(), 849) << name;
    }

    const auto* brushes = dynamic_cast<const CBrushSetObject*>(shared->findObject(CString("bs.brushes")));
    ASSERT_NE(brushes, nullptr);
    ASSERT_NE(brushes->brushSet(), nullptr);
    EXPECT_EQ(brushes->brushSet()->brushCount(), 4);

    const char* const sets[] = {"autoscroll", "button", "buttonab", "buttonreal", "checkbox", "close", "csurface",
                                "editbox", "frame", "globallight", "groupcaption", "history", "instancename",
                                "listoutline", "palicon", "popup", "popup2", "ruler", "screenshots", "scroller",
                                "shadow", "shadowhard", "statusbar", "texture", "zynthar"};
    for (const char* name : sets)
    {
        const auto* object = dynamic_cast<const CImageSetObject*>(shared->findObject(CString((std::string("is.") + name).c_str())));
        ASSERT_NE(object, nullptr) << name;
        ASSERT_NE(object->imageSet(), nullptr) << name;
        EXPECT_GT(object->imageSet()->imageCount(), 0) << name;
    }
    // The name Pushed must resolve to image 11 of the set, compared by address. The cast needs no
    // null check, since the loop above has already asserted is.button and its image set.
    EXPECT_EQ(findImageSetImage(CString("is.button"), CString("Pushed"), false),
              dynamic_cast<const CImageSetObject*>(shared->findObject(CString("is.button")))->imageSet()->image(11));

    // Font objects and their styles: bold 0, regular 3, superscript 4.
    const struct
    {
        const char* object;
        bool hasSuperscript;
        int32_t lineHeight, lineGap, ascent;
    } fonts[] = {{"base", true, 14, 3, 11}, {"micro", false, 14, 3, 12}, {"micro-sm", false, 11, 3, 9},
                 {"small", false, 10, 3, 7}, {"title", false, 17, 5, 12}};
    for (const auto& f : fonts)
    {
        SCOPED_TRACE(f.object);
        const auto* object = dynamic_cast<const CFontObject*>(shared->findObject(CString((std::string("font.") + f.object).c_str())));
        ASSERT_NE(object, nullptr);
        EXPECT_NE(object->font(0), nullptr);
        EXPECT_NE(object->font(3), nullptr);
        // Comparing two booleans tests both directions: base must have a superscript font and the
        // other four must not.
        EXPECT_EQ(object->font(4) != nullptr, f.hasSuperscript);
        CFontLineMetrics metrics;
        // Fatal, because the metrics compared next are filled in by this call.
        ASSERT_TRUE(object->lineMetrics(1.0, metrics));
        EXPECT_EQ(metrics.lineHeight, f.lineHeight);
        EXPECT_EQ(metrics.lineGap, f.lineGap);
        EXPECT_EQ(metrics.ascent, f.ascent);
    }
    // Runs while app still exists, which is destroyed at the end of the scope; pointers taken from
    // the shared tree must not be used after it.
    CApplication::destroySharedObject();
}

} // namespace
} // namespace zyn
