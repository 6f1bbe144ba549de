/*
 * Loads palettes, image sets, brush sets and fonts into their elements and checks what each
 * element then holds. The helpers at the top write small resources as bytes, which the tests
 * register under "test/gfx/" names and hand over through the "file" attribute. Palette, image set
 * and brush set elements load as soon as that attribute is set, while a font reads the files of
 * its children when initChilds runs. Outcomes are read from the element, from the returned error
 * text and from captured trace lines, since a refused version shows up in the trace alone.
 */
#include "UI/CUIElementClassTable.h"
#include "UI/Controls/CUIControlsElementClassTable.h"
#include "UI/Resources/CBrushSetObject.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/CPaletteObject.h"

#include "Core/CAttrValue.h"
#include "Core/CElementClassTable.h"
#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/Other/CImageTestFixtures.h"
#include "Tests/Platform/CTempFolder.h"
#include "Tests/UI/CGfxResourceSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace zyn {
namespace {

// gtest runs SetUp before each test, so the static flag makes later calls return at once and the
// three tables are registered a single time per process.
void registerResourceClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The returned object belongs to the caller, and deleting it drops whatever it reports; delete
    // on a null result does nothing.
    delete CElementClassTable::registerAll();
    delete CUIElementClassTable::registerAll();
    delete CUIControlsElementClassTable::registerAll();
}

// A palette whose "Default" has the opacity given (to tell palettes apart).
Bytes paletteBytes(double opacity)
{
    CPalette palette;
    CColor color;
    color.setOpacity(opacity);
    std::vector<uint8_t> ramp(CColor::kRampBytes, 9);
    color.setRamp(ramp.data());
    palette.setColor("Default", color);
    return writtenBytes(palette);
}

// An image set with the ranges "Pushed" 11-11, "Hole" 5-5 and "Negative"
// starting at 2^32 - 1; images at 1 and 11, and at 0 when withZero is set.
// Images are told apart by their widths (the index + 1).
Bytes imageSetBytes(bool withZero)
{
    CByteBuilder b;
    b.u32(1).u32(3).str("Hole").u32(5).u32(5).str("Negative").u32(0xFFFFFFFF).u32(0).str("Pushed").u32(11).u32(11);
    // The highest index decides the size of the loaded set: images at 1 and 11 give an imageCount
    // of 12, gaps included. Index 5 of "Hole" therefore lies inside the count yet has no image.
    std::vector<uint32_t> indexes{1, 11};
    if (withZero)
        indexes.push_back(0);
    // The count has to be written after the optional push, or it would not match the records that
    // follow. With withZero set, the records run 1, 11, 0, so they are not in index order.
    b.u32(uint32_t(indexes.size()));
    for (uint32_t index : indexes) {
        b.u32(index).u32(1);
        // Index 0 gets width 1 and index 11 gets width 12. No image has width 0, which leaves 0
        // free to mean "null" in the lookup table further down.
        addLayerRecord(b, 0, 2, {opaqueVariant(1.0, int32_t(index + 1), 1, 2)});
    }
    return b.bytes;
}

// Each record starts with 1.0 + i, so two brushes begin with 1.0 and 2.0. The tests recognise the
// set by its brush count.
Bytes brushSetBytes(uint32_t brushes)
{
    CByteBuilder b;
    b.u32(1).u32(brushes);
    for (uint32_t i = 0; i < brushes; ++i)
        b.f64(1.0 + i).u32(0).u32(1).f64(1.0).u32(1).f64(0.5).u32(1).u8({255});
    return b.bytes;
}

// The version comes first and a loader stops there without an error, so the same bytes serve as a
// foreign palette, image set and brush set.
Bytes otherVersion()
{
    CByteBuilder b;
    b.u32(7).u32(0).u32(0);
    return b.bytes;
}

// Provides the parents "pal" and "is" under the shared root. Elements added to them get full names
// such as "pal.Military" and "is.button", which the trace, the error context and findImageSetImage
// use; an element directly under shared is just "brushes".
class CResourceObjectsTest : public CObjectTreeFixture
{
protected:
    void SetUp() override
    {
        // Has to come before any element is added, because tags such as "palette" and "imageset"
        // are resolved through the registered classes.
        registerResourceClasses();
        CObjectTreeFixture::SetUp();
        pal = add(shared, "pal", "core:object");
        is = add(shared, "is", "core:object");
    }

    // Gives null when the created object is not a T, for example when the tag is not registered
    // for that class.
    template <class T>
    T* element(CObject* parent, const char* name, const char* tag)
    {
        return dynamic_cast<T*>(add(parent, name, tag));
    }

    // Returns the error text, with "" for no error. A file of an unsupported version also gives
    // "", so a caller that needs to know whether the set changed has to look at the element or the
    // trace.
    static std::string setFile(CObject* object, const std::string& file)
    {
        return takeMessage(object->setAttrValue("file", CAttrValue::fromString(CString(file.c_str())), true));
    }

    CObject* pal = nullptr;
    CObject* is = nullptr;
};

// Loads the same element twice. The embedded palette lends its ramp: the colour does not own it,
// and its address is not below the start of the registered bytes. The palette read from disk has
// to own its ramp, as no resource outlives the load to point into.
TEST_F(CResourceObjectsTest, PaletteLoadsFromTheEmbeddedDirectoryInPlaceAndFromFilesByCopy)
{
    const uint8_t* embedded = addTestResource("test/gfx/p1.pal", paletteBytes(0.5));
    auto* palette = element<CPaletteObject>(pal, "Default", "palette");
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->palette(), nullptr);
    ASSERT_EQ(setFile(palette, "test/gfx/p1.pal"), "");
    ASSERT_NE(palette->palette(), nullptr);
    // This reference belongs to the first palette. After the second load the colour is fetched
    // from the element again instead of being read through it.
    const CColor& color = palette->palette()->defaultColor();
    EXPECT_EQ(color.opacity(), 0.5);
    EXPECT_FALSE(color.ownsRamp());
    EXPECT_GE(color.ramp(), embedded);

    CTempFolder folder;
    const std::filesystem::path file = folder.root() / "copy.pal";
    const Bytes bytes = paletteBytes(0.25);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the element opens the file.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_EQ(setFile(palette, file.string()), "");
    EXPECT_EQ(palette->palette()->defaultColor().opacity(), 0.25);
    EXPECT_TRUE(palette->palette()->defaultColor().ownsRamp());
}

// A failed load, or a set of another version (which reads as empty without
// error), never replaces the set an element holds.
TEST_F(CResourceObjectsTest, ElementsKeepTheirSetWhenANewOneFailsOrHasAnotherVersion)
{
    addTestResource("test/gfx/good.pal", paletteBytes(0.5));
    addTestResource("test/gfx/good.is", imageSetBytes(false));
    addTestResource("test/gfx/good.bs", brushSetBytes(2));
    addTestResource("test/gfx/v7", otherVersion());
    // A version word of 1 followed by a single byte: the version is accepted and the next
    // four-byte field runs out of data, which makes this a real load error rather than a version
    // mismatch.
    addTestResource("test/gfx/cut", Bytes{1, 0, 0, 0, 9});

    auto* palette = element<CPaletteObject>(pal, "Military", "palette");
    auto* images = element<CImageSetObject>(is, "button", "imageset");
    auto* brushes = element<CBrushSetObject>(shared, "brushes", "brushset");
    // One row per element class. holdsGood recognises the good set by a value that neither a fresh
    // nor an empty set would have: opacity 0.5, 12 images or 2 brushes.
    struct Case
    {
        CObject* object;
        const char* good;
        const char* fullName;
        const char* source;
        std::function<bool()> holdsGood;
    };
    const Case cases[] = {
        {palette, "test/gfx/good.pal", "pal.Military", "Sources/UI/Resources/CPaletteObject(",
         [&] { return palette->palette() && palette->palette()->defaultColor().opacity() == 0.5; }},
        {images, "test/gfx/good.is", "is.button", "Sources/UI/Resources/CImageSetObject(",
         [&] { return images->imageSet() && images->imageSet()->imageCount() == 12; }},
        {brushes, "test/gfx/good.bs", "brushes", "Sources/UI/Resources/CBrushSetObject(",
         [&] { return brushes->brushSet() && brushes->brushSet()->brushCount() == 2; }},
    };
    // The order matters: the good set goes in first, and each later attempt has to leave it in
    // place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullName);
        ASSERT_EQ(setFile(c.object, c.good), "");
        ASSERT_TRUE(c.holdsGood());

        // Created after the good load, so the comparison below sees just the line caused by the
        // foreign version.
        CTraceCapture trace;
        EXPECT_EQ(setFile(c.object, "test/gfx/v7"), "");
        EXPECT_TRUE(c.holdsGood());
        EXPECT_EQ(trace.lines, std::vector<std::string>{"Unsupported version 7 of 'test/gfx/v7'; the previous data "
                                                        "stays in use. // "
                                                        + std::string(c.fullName)});

        // takeLines is used here instead of setFile because the error is checked line by line.
        std::vector<std::string> lines =
            takeLines(c.object->setAttrValue("file", CAttrValue::fromString("test/gfx/cut"), true));
        ASSERT_FALSE(lines.empty());
        bool located = false;
        for (const std::string& line : lines) {
            // A line counts when it starts with the element's own source file and also carries its
            // full name. Both must be on the same line, though its place among the lines is left
            // open.
            const bool context = line.find("// " + std::string(c.fullName)) != std::string::npos;
            located = located || (line.rfind(c.source, 0) == 0 && context);
        }
        EXPECT_TRUE(located);
        EXPECT_TRUE(c.holdsGood());

        // An empty name changes nothing.
        EXPECT_EQ(setFile(c.object, ""), "");
        EXPECT_TRUE(c.holdsGood());
    }
}

// Each row looks up one range and compares the image width and the trace. The set "button" has no
// image 0 and "zero" has one, which separates a fallback that finds nothing from one that
// succeeds.
TEST_F(CResourceObjectsTest, FindImageSetImageResolvesRangesWithAndWithoutFallback)
{
    addTestResource("test/gfx/button.is", imageSetBytes(false));
    addTestResource("test/gfx/zero.is", imageSetBytes(true));
    ASSERT_EQ(setFile(element<CImageSetObject>(is, "button", "imageset"), "test/gfx/button.is"), "");
    ASSERT_EQ(setFile(element<CImageSetObject>(is, "zero", "imageset"), "test/gfx/zero.is"), "");
    element<CImageSetObject>(is, "unloaded", "imageset");
    // Layers of an embedded set point into the resource; they own no block.
    const CImageLayer* layer = findImageSetImage("is.button", "Pushed", false)->layer(0);
    EXPECT_TRUE(layer->isLent());
    EXPECT_FALSE(layer->ownsBlock());

    struct Case
    {
        const char* path;
        const char* range;
        bool fallback;
        int32_t width; // 0: null
        const char* traced;
    };
    // "Pushed" starts at 11, hence width 12. An unknown range such as "Tick" is traced and
    // resolves to image 0 even without fallback: width 1 in "zero", null in "button". "Hole" (5)
    // and "Negative" (0xFFFFFFFF, -1 when signed) are known ranges without an image, so they give
    // no trace and reach image 0 just when fallback is set.
    const Case cases[] = {
        {"is.button", "Pushed", false, 12, nullptr},
        {"is.button", "Tick", false, 0, "Range not found <Tick>"},
        {"is.button", "Tick", true, 0, "Range not found <Tick>"}, // no image 0 to fall back to
        {"is.button", "", false, 0, nullptr},
        {"is.button", "Hole", true, 0, nullptr},
        {"is.zero", "Tick", false, 1, "Range not found <Tick>"},
        {"is.zero", "Hole", false, 0, nullptr},
        {"is.zero", "Hole", true, 1, nullptr},
        {"is.zero", "Negative", false, 0, nullptr},
        {"is.zero", "Negative", true, 1, nullptr},
        {"is.unloaded", "", true, 0, nullptr},
        {"is.missing", "", true, 0, nullptr},
        {"is", "", true, 0, nullptr}, // another class
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.range + (c.fallback ? " with fallback" : ""));
        CTraceCapture trace;
        const CImage* image = findImageSetImage(c.path, c.range, c.fallback);
        if (c.width == 0) {
            EXPECT_EQ(image, nullptr);
        } else {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->layer(0)->width(), c.width);
        }
        // A null traced field demands that nothing was traced, so a silent miss and a reported one
        // are told apart.
        EXPECT_EQ(trace.lines, c.traced ? std::vector<std::string>{c.traced} : std::vector<std::string>{});
    }
}

// Builds a font with a glyph for code 65, which the tests look up again. The three line values
// come after the image data, in the order of the parameters.
Bytes fontBytes(uint32_t version, int32_t lineHeight, int32_t lineGap, int32_t capTop)
{
    CByteBuilder b;
    b.u32(version).u32(1).u32(0).u32(1).u32(65).u32(1);
    addLayerRecord(b, 0, 1, {opaqueVariant(1.0, 2, 2, 1)});
    b.u32(uint32_t(lineHeight)).u32(uint32_t(lineGap)).u32(uint32_t(capTop));
    return b.bytes;
}

// Adds three font files and an empty font element "title". Tests attach children with style()
// first and then call initChilds, which does the loading.
class CFontObjectTest : public CResourceObjectsTest
{
protected:
    void SetUp() override
    {
        CResourceObjectsTest::SetUp();
        addTestResource("test/gfx/regular.fnt", fontBytes(1, 14, 3, 3));
        addTestResource("test/gfx/bold.fnt", fontBytes(1, 17, 5, 5));
        addTestResource("test/gfx/v2.fnt", fontBytes(2, 20, 20, 20));
        font = element<CFontObject>(shared, "title", "font");
    }

    // Passing null for isFontStyle leaves the flag off altogether, which differs from setting it
    // to "false"; both kinds of child are ignored by the font.
    void style(const char* name, const char* file, const char* isFontStyle = "true")
    {
        CObject* child = add(font, name, "core:object");
        if (isFontStyle)
            delete child->setAttrValue("is-font-style", CAttrValue::fromString(isFontStyle), false);
        delete child->setAttrValue("file", CAttrValue::fromString(file), false);
    }

    CFontObject* font = nullptr;
};

// "Bold" names a missing file, so the empty error text also proves that an unflagged child is not
// loaded. The numbers 5 and -1 have to give null like the styles without a child.
TEST_F(CFontObjectTest, StylesComeFromFlaggedChildrenByName)
{
    style("regular", "test/gfx/regular.fnt");
    style("Bold", "test/gfx/missing.fnt", nullptr); // not a style: ignored
    style("bold", "test/gfx/bold.fnt");
    style("italic", "test/gfx/regular.fnt", "false");
    ASSERT_EQ(takeMessage(font->initChilds()), "");
    EXPECT_NE(font->font(CFontObject::kRegular), nullptr);
    EXPECT_NE(font->font(CFontObject::kBold), nullptr);
    for (int32_t s : {int32_t(CFontObject::kBoldItalic), int32_t(CFontObject::kItalic),
                      int32_t(CFontObject::kSuperscript), int32_t(5), int32_t(-1)})
        EXPECT_EQ(font->font(s), nullptr) << s;
    EXPECT_NE(font->font(CFontObject::kRegular)->glyph(65), nullptr);

    CFontLineMetrics metrics;
    // The results match the bold font, whose values exceed the regular ones (17 against 14, 5
    // against 3). The ascent is 17 - 5 = 12.
    ASSERT_TRUE(font->lineMetrics(1.0, metrics));
    EXPECT_EQ(metrics.lineHeight, 17);
    EXPECT_EQ(metrics.lineGap, 5);
    EXPECT_EQ(metrics.ascent, 12);
}

// Style names are case sensitive, so the flagged "Bold" is an error. Children are handled in the
// order they were added: "regular" is already loaded and stays, while "superscript" comes after
// the error and is not reached.
TEST_F(CFontObjectTest, UnknownStylesAndFailingLoadsEndTheSetUp)
{
    style("regular", "test/gfx/regular.fnt");
    style("Bold", "test/gfx/bold.fnt");
    style("superscript", "test/gfx/regular.fnt");
    const std::vector<std::string> lines = takeLines(font->initChilds());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Unknown font style 'Bold'.");
    EXPECT_EQ(lines[1].rfind("Sources/UI/Resources/CFontObject(", 0), 0u);
    EXPECT_NE(lines[1].find("// title"), std::string::npos);
    EXPECT_NE(font->font(CFontObject::kRegular), nullptr);
    EXPECT_EQ(font->font(CFontObject::kSuperscript), nullptr);
}

// A foreign version is no error here, so the set-up goes on and the style stays null.
TEST_F(CFontObjectTest, AFontOfAnotherVersionIsTracedAndLeftOut)
{
    style("regular", "test/gfx/regular.fnt");
    style("bold", "test/gfx/v2.fnt");
    CTraceCapture trace;
    ASSERT_EQ(takeMessage(font->initChilds()), "");
    EXPECT_EQ(font->font(CFontObject::kBold), nullptr);
    const std::string expected = "Unsupported version 2 of 'test/gfx/v2.fnt'; the previous data stays in use. // title";
    EXPECT_EQ(trace.lines, std::vector<std::string>{expected});
    CFontLineMetrics metrics;
    // Regular alone counts: 14 * 1.25 = 17.5 gives 18 and 3 * 1.25 = 3.75 gives 4, leaving an
    // ascent of 14. Had the version 2 font been kept, its height of 20 would have given 25.
    ASSERT_TRUE(font->lineMetrics(1.25, metrics));
    EXPECT_EQ(metrics.lineHeight, 18);
    EXPECT_EQ(metrics.lineGap, 4);
    EXPECT_EQ(metrics.ascent, 14);
}

// Unlike a foreign version, a failed load leaves a font object in the style's place. Code that
// uses a style after an error must therefore expect a font without images, not just null.
TEST_F(CFontObjectTest, AFailingLoadKeepsWhatWasRead)
{
    style("regular", "test/gfx/missing.fnt");
    EXPECT_NE(takeMessage(font->initChilds()), "");
    ASSERT_NE(font->font(CFontObject::kRegular), nullptr);
    EXPECT_EQ(font->font(CFontObject::kRegular)->imageCount(), 0);
}

} // namespace
} // namespace zyn
