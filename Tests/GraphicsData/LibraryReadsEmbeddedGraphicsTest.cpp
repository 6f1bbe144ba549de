/*
 * Loads the linked palettes, image sets, fonts and brushes through the library's readers and
 * checks the resulting objects. The fixture fills the resource map, after which the tests load by
 * name and ask about counts, kept scale variants and ownership. A recurring check is that ramps,
 * pixels and stamps are lent from the loaded bytes and not owned by the object. The expected
 * counts are properties of the resource files, so changing a file can mean changing them here.
 */
#include "Tests/GraphicsData/CEmbeddedGraphics.h"
#include "Tests/GraphicsData/CEmbeddedResource.h"
#include "Tests/Other/CGfxTestSupport.h"

#include "Core/CMemoryReader.h"
#include "Core/CResourceMap.h"
#include "Core/ResourceDirectory.h"
#include "Other/CBrush.h"
#include "Other/CBrushSet.h"
#include "Other/CColor.h"
#include "Other/CFont.h"
#include "Other/CImage.h"
#include "Other/CImageLayer.h"
#include "Other/CImageSet.h"
#include "Other/CPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace zyn {
namespace {

class LibraryReadsEmbeddedGraphicsTest : public ::testing::Test
{
protected:
    // Must succeed before a test can load by name; a fatal failure in SetUp keeps the test body
    // from running.
    void SetUp() override { ASSERT_EQ(takeMessage(CResourceMap::fill(g_resourceDirectory)), ""); }
};

struct Resource
{
    std::string name;
    // A factory and not an object, because the reading test needs a fresh, empty set for each of
    // its three reads of the same resource.
    std::function<std::unique_ptr<CDataSet>()> make;
};

// Pairs each resource name with the class that reads it, so one loop can treat the four kinds
// alike through CDataSet.
std::vector<Resource> everyResource()
{
    std::vector<Resource> out;
    for (const std::string& name : CEmbeddedGraphics::palettes())
        out.push_back({CEmbeddedGraphics::paletteResource(name), [] { return std::make_unique<CPalette>(); }});
    for (const std::string& name : CEmbeddedGraphics::imageSets())
        out.push_back({CEmbeddedGraphics::imageSetResource(name), [] { return std::make_unique<CImageSet>(); }});
    for (const std::string& name : CEmbeddedGraphics::fonts())
        out.push_back({CEmbeddedGraphics::fontResource(name), [] { return std::make_unique<CFont>(); }});
    out.push_back({CEmbeddedGraphics::brushSetResource(), [] { return std::make_unique<CBrushSet>(); }});
    return out;
}

TEST_F(LibraryReadsEmbeddedGraphicsTest, EveryResourceLoadsByItsNameAndReadsToItsLastByteLentOrCopied)
{
    const std::vector<Resource> resources = everyResource();
    // 5 palettes + 25 image sets + 10 fonts + 1 brush set. The check catches a name dropped from a
    // list, which the loop below would silently pass over.
    ASSERT_EQ(resources.size(), 41u);
    for (const Resource& resource : resources)
    {
        SCOPED_TRACE(resource.name);
        std::unique_ptr<CDataSet> loaded = resource.make();
        EXPECT_EQ(takeMessage(loaded->loadResource(CString(resource.name.c_str()))), "");

        // The same bytes through a stream that lends and one that copies: both
        // read the file whole, up to its last byte.
        std::string_view payload;
        ASSERT_TRUE(CEmbeddedResource::find(resource.name, payload));
        const Bytes bytes(payload.begin(), payload.end());
        for (const bool lend : {true, false})
        {
            std::unique_ptr<CDataSet> set = resource.make();
            CMemoryReader lending(payload.data(), int32_t(payload.size()));
            CCopyingReader copying(bytes);
            // The cast gives both arms of the conditional the same base type, so the reference
            // binds to the chosen reader itself.
            CPosInputStream& stream = lend ? static_cast<CPosInputStream&>(lending) : copying;
            EXPECT_EQ(takeMessage(set->readStream(stream)), "") << (lend ? "lent" : "copied");
            uint64_t position = 0;
            EXPECT_EQ(takeMessage(stream.getPosition(position)), "");
            // No error alone would not reveal unread bytes at the end; the position must equal the
            // payload size exactly.
            EXPECT_EQ(position, payload.size()) << (lend ? "lent" : "copied");
        }
    }
}

TEST_F(LibraryReadsEmbeddedGraphicsTest, PalettesBorrowEveryRampAndResolveSeriesAndTheDefault)
{
    for (const std::string& name : CEmbeddedGraphics::palettes())
    {
        SCOPED_TRACE(name);
        CPalette palette;
        ASSERT_EQ(takeMessage(palette.loadResource(CString(CEmbeddedGraphics::paletteResource(name).c_str()))), "");
        EXPECT_EQ(palette.colorCount(), 849);
        EXPECT_EQ(palette.seriesCount(), 10);
        const CColor* fallback = palette.findPlainColor(CString("Default"));
        ASSERT_NE(fallback, nullptr);
        EXPECT_FALSE(fallback->ownsRamp());
        EXPECT_EQ(palette.defaultColor().borrowedRamp(), fallback->borrowedRamp()) << "the default shares the ramp";
        EXPECT_EQ(palette.defaultColor().opacity(), 1.0);
        // The second argument is a position within a series: 0.5 in Alarm lands on the entry named
        // Alarm|16, and 1.0 in LevelMeterZoneGradient_Hover on the one ending in |63. Pointers are
        // compared, so both lookups must reach the same colour object.
        EXPECT_EQ(palette.findColor(CString("Alarm"), 0.5), palette.findPlainColor(CString("Alarm|16")));
        EXPECT_EQ(palette.findColor(CString("LevelMeterZoneGradient_Hover"), 1.0),
                  palette.findPlainColor(CString("LevelMeterZoneGradient_Hover|63")));
        for (const char* colour : {"Panel", "PanelText", "Button_ActiveHoverHover", "PalIconRedText_Hover"})
        {
            const CColor* found = palette.findPlainColor(CString(colour));
            ASSERT_NE(found, nullptr) << colour;
            EXPECT_NE(found->borrowedRamp(), nullptr) << colour;
            EXPECT_FALSE(found->ownsRamp()) << colour;
        }
    }
}

TEST_F(LibraryReadsEmbeddedGraphicsTest, ImageSetsKeepTheVariantOfTheScaleAndLendTheirPixels)
{
    for (const double scale : {0.8, 1.0, 1.25})
        for (const std::string& name : CEmbeddedGraphics::imageSets())
        {
            SCOPED_TRACE(name + " at " + std::to_string(scale));
            CImageSet set;
            // Set before loading, so that the layers read next keep the variant for this scale.
            set.setScale(scale);
            ASSERT_EQ(takeMessage(set.loadResource(CString(CEmbeddedGraphics::imageSetResource(name).c_str()))), "");
            ASSERT_GT(set.imageCount(), 0);
            for (int32_t index = 0; index < set.imageCount(); ++index)
            {
                const CImage* image = set.image(index);
                // An index in the range may have no image; such gaps are allowed and skipped.
                if (!image)
                    continue;
                for (int32_t l = 0; l < image->layerCount(); ++l)
                {
                    const CImageLayer* layer = image->layer(l);
                    // Fatal, because the key checked next means something only when a variant was
                    // kept.
                    ASSERT_TRUE(layer->hasKeptVariant()) << index;
                    // The plug-in pictures carry scale 1 alone, which is
                    // the nearest at every scale.
                    EXPECT_EQ(layer->keptKey(), name == "screenshots" ? 1.0 : scale) << index;
                    EXPECT_TRUE(layer->isLent()) << index;
                    EXPECT_FALSE(layer->ownsBlock()) << index;
                }
            }
        }
}

TEST_F(LibraryReadsEmbeddedGraphicsTest, FramesFillWithTheRampPositionTheirCornersAreDrawnIn)
{
    // A frame fills its inside in the colour of image 5 of its range (the
    // bottom-right corner) at that layer's fill ramp position.
    const struct
    {
        const char* set;
        // Index within the whole set. Ranges that start at 1, 11 and 21 have their image 5 at 6,
        // 16 and 26, which is why button and buttonreal appear three times.
        int32_t image;
        int32_t fill;
    } cases[] = {
        {"frame", 6, 128},   {"editbox", 6, 96},     {"instancename", 6, 104}, {"popup", 6, 128},
        {"popup2", 6, 122},  {"statusbar", 6, 118},  {"shadow", 6, 128},       {"shadowhard", 6, 128},
        {"button", 6, 128},  {"button", 16, 104},    {"button", 26, 156},      {"buttonreal", 6, 128},
        {"buttonreal", 16, 100}, {"buttonreal", 26, 150},
    };
    for (const double scale : {0.8, 1.0, 1.25})
        for (const auto& c : cases)
        {
            CImageSet set;
            set.setScale(scale);
            ASSERT_EQ(takeMessage(set.loadResource(CString(CEmbeddedGraphics::imageSetResource(c.set).c_str()))), "");
            ASSERT_NE(set.image(c.image), nullptr);
            // The expected position does not depend on the scale: the variants of a corner must
            // agree on it, or a frame's inside would change colour with the scale.
            EXPECT_EQ(set.image(c.image)->layer(0)->fillRampPos(), c.fill) << c.set << " at " << scale;
        }
}

TEST_F(LibraryReadsEmbeddedGraphicsTest, FontsHaveAGlyphForEveryCodeAndNoneOutside)
{
    for (const std::string& name : CEmbeddedGraphics::fonts())
    {
        SCOPED_TRACE(name);
        CFont font;
        ASSERT_EQ(takeMessage(font.loadResource(CString(CEmbeddedGraphics::fontResource(name).c_str()))), "");
        // One slot per code from 0 to 8710, so the count is the highest code plus one, although
        // only 189 slots hold a glyph.
        EXPECT_EQ(font.imageCount(), 8711);
        int32_t glyphs = 0;
        for (uint32_t code = 0; code < 8711; ++code)
            if (const CImageLayer* glyph = font.glyph(code))
            {
                ++glyphs;
                EXPECT_TRUE(glyph->isLent()) << code;
                // Equal to its own floor means the advance is a whole number.
                EXPECT_EQ(font.advance(code), std::floor(font.advance(code))) << code;
            }
        EXPECT_EQ(glyphs, 189);
        // The edges of the table: 31 lies just below the space and has no glyph, 127 has no
        // advance, and 8710 is the last slot and is filled.
        EXPECT_EQ(font.glyph(31), nullptr);
        EXPECT_EQ(font.advance(127), 0.0);
        EXPECT_NE(font.glyph(8710), nullptr);
    }
}

TEST_F(LibraryReadsEmbeddedGraphicsTest, BrushesLendTheirStampsOfTheScaleInForce)
{
    CBrushSet set;
    ASSERT_EQ(takeMessage(set.loadResource(CString(CEmbeddedGraphics::brushSetResource().c_str()))), "");
    ASSERT_EQ(set.brushCount(), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        // No scale was set on this object, so the variant for 1.0 is expected.
        EXPECT_EQ(set.brush(i)->keptKey(), 1.0);
        EXPECT_TRUE(set.brush(i)->isLent());
        // The size grows with the square of the stamp side: brush 1 has side 4, so 256 * 4 * 4 =
        // 4096.
        EXPECT_EQ(set.brush(i)->stampsSize(), int32_t(256 * set.brush(i)->stampSize() * set.brush(i)->stampSize()));
    }
    // Compared exactly: the values must be the doubles nearest to 1.48 and 1.24, which a detour
    // through float would not preserve.
    EXPECT_EQ(set.brush(1)->width(), 1.48);
    EXPECT_EQ(set.brush(1)->stampSize(), 4u);
    EXPECT_EQ(set.brush(1)->hotSpot(), 1.24);
}

} // namespace
} // namespace zyn
