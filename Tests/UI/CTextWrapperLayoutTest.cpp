// The text engine's layout with the authored base font: mark-up into runs,
// lines, wrapping, alignment, positions and the font metrics.
#include "Core/LibraryStartup.h"
#include "Other/CImage.h"

#include "Tests/UI/CScopedUiScale.h"
#include "Tests/UI/CTextTestSupport.h"

namespace zyn {
namespace {

// Checks how the text engine turns marked-up paragraphs into positioned runs and lines. A test
// builds an engine through the fixture, changes the settings under test, adds paragraphs and
// compares the resulting runs, lines or sizes with worked values. Layout happens on demand: some
// tests call updateLayout themselves, others rely on getParagraph or getContentSize to deliver
// current lines. With the base font a plain line is 17 high, 14 of ascent plus 3 of descent, and
// most of the vertical numbers build on that. Horizontal expectations come from advanceOf, so they
// follow the font instead of fixed widths.
class CTextWrapperLayoutTest : public CTextTreeFixture
{
protected:
    // An engine without a view, left-aligned at the top, with the base font.
    std::unique_ptr<CTextWrapper> engine(double width = 300.0)
    {
        auto wrapper = std::make_unique<CTextWrapper>(nullptr);
        // An empty message means the font object was accepted. EXPECT is used because the fatal
        // ASSERT macros only work in functions returning void; after a failure the engine is still
        // handed back.
        EXPECT_EQ(takeMessage(wrapper->setFontObject(fontObject())), "");
        wrapper->setTextAlignment(CTextWrapper::kAlignLeft);
        wrapper->setViewWidth(width);
        wrapper->setViewHeight(100.0);
        return wrapper;
    }
    // The runs' character indexes of every line, lines separated by "/".
    static std::string runIndexes(CTextWrapper& wrapper)
    {
        std::string text;
        // The line list is only valid after a layout, so it is brought up to date before walking
        // it.
        wrapper.updateLayout();
        for (const CTextLine* line = wrapper.firstLine(); line; line = line->next) {
            // The separator goes in front of a later line, so an empty last line still shows as a
            // trailing "/": "end[BR]" gives "0 1 2/". An empty first line would leave no mark.
            if (!text.empty())
                text += "/";
            for (int32_t i = 0; i < line->runs.count(); ++i)
                text += (i ? " " : "") + std::to_string(line->runs[i].charIndex);
        }
        return text;
    }
};

TEST_F(CTextWrapperLayoutTest, TheBaseFontGivesTheLineMetrics)
{
    auto wrapper = engine();
    EXPECT_EQ(wrapper->ascent(), 14.0);
    EXPECT_EQ(wrapper->descent(), 3.0);
    EXPECT_EQ(wrapper->capHeight(), 11.0);
    {
        // The scale holds for this block only, and the engine is built inside it so that it takes
        // the scaled font. The metrics come out whole: 14 * 1.25 = 17.5 becomes 18, 3.75 becomes 4
        // and 13.75 becomes 14.
        CScopedUiScale scale(1.25);
        auto scaled = engine();
        EXPECT_EQ(scaled->ascent(), 18.0);
        EXPECT_EQ(scaled->descent(), 4.0);
        EXPECT_EQ(scaled->capHeight(), 14.0);
    }
    EXPECT_EQ(takeMessage(wrapper->setFontObject(nullptr)), "Font object is empty.");
    EXPECT_EQ(wrapper->ascent(), 14.0) << "a refused font object changes nothing";
}

// Which characters become runs: tags give none, texts that are no tags are
// shown as they stand.
TEST_F(CTextWrapperLayoutTest, MarkupTurnsIntoRunsAndTheRestIsText)
{
    // Indexes count characters of the stored text, tags included, so gaps show where a tag was
    // taken out. In "x[B]bold[/B] plain" the tag fills 1 to 3 and "bold" starts at 4. A picture is
    // one run carrying the index of its opening bracket: the button tag is 33 characters long, so
    // the text after it starts at 33. A picture that cannot be found leaves its whole tag as text,
    // and the control character at index 3 of the last case gets no run.
    const struct
    {
        const char* text;
        const char* runs;
    } cases[] = {
        {"x[B]bold[/B] plain", "0 4 5 6 7 12 13 14 15 16 17"},
        {"a[X]b", "0 1 2 3 4"},
        {"x[", "0 1"},
        {"[B]x", "3"},
        {"[[B]x", "0 4"},
        {"a[b", "0 1 2"},
        {"[IMG=is.nothing#HR:Action]", "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25"},
        {"[IMG=is.button#ArrowRight:Action] go", "0 33 34 35"},
        {"one[BR]two", "0 1 2/7 8 9"},
        {"end[BR]", "0 1 2/"},
        {"tab\x01"
         "x",
         "0 1 2 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto wrapper = engine();
        wrapper->addParagraph(c.text);
        EXPECT_EQ(runIndexes(*wrapper), c.runs);
    }
}

// Whatever ends a line that is not wrapped (a "BR" tag, a line feed, the
// end of the text), the line is as wide as its advances: the last glyph's
// extra pixel is only kept at a wrap's break space.
TEST_F(CTextWrapperLayoutTest, AnUnwrappedLineIsAsWideAsItsAdvances)
{
    const double ab = advanceOf("ab");
    // The last case ends in a closing tag with nothing to close, which must not add to the width
    // either.
    for (const char* text : {"ab[BR]ab", "ab\nab", "ab\nab[/B]"}) {
        SCOPED_TRACE(text);
        auto wrapper = engine();
        wrapper->addParagraph(text);
        const CTextParagraph& paragraph = wrapper->getParagraph(0);
        ASSERT_EQ(paragraph.lines.count(), 2);
        EXPECT_EQ(paragraph.lines[0]->width, ab);
        EXPECT_EQ(paragraph.lines[1]->width, ab);
    }
}

TEST_F(CTextWrapperLayoutTest, StylesPickTheirFontAndColoursTheirIndex)
{
    auto wrapper = engine();
    // Eight characters are left once the tags are gone. "[/B]" ends bold while italic stays on, so
    // "j" has italic alone, and "[/C2]" returns to the enclosing colour 1 for "d" instead of to 0.
    wrapper->addParagraph("x[B]b[I]i[/B]j[SUP]s[/SUP][C1]a[C2]c[/C2]d[/C1]");
    const CTextLine& line = *wrapper->getParagraph(0).lines[0];
    // This has to stop the test on a mismatch, since the loop below reads eight runs without
    // checking the count again.
    ASSERT_EQ(line.runs.count(), 8);
    const CFont* regular = regularFont();
    const CFont* bold = boldFont();
    const CFont* superscript = fontObject()->font(CFontObject::kSuperscript);
    // Bold with italic has no font of its own: the regular one stands in,
    // not the bold one.
    const struct
    {
        const CFont* font;
        int32_t color;
    } expected[] = {{regular, 0},     {bold, 0},    {regular, 0}, {regular, 0},
                    {superscript, 0}, {regular, 1}, {regular, 2}, {regular, 1}};
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const CTextRun& run = line.runs[i];
        // charIndex points into the stored text with its tags, so the character is looked up there
        // and not in the visible text.
        const int32_t code = narrowText(wrapper->getParagraph(0).text)[size_t(run.charIndex)];
        EXPECT_EQ(run.image, expected[i].font->image(code));
        EXPECT_EQ(run.colorIndex, expected[i].color);
        EXPECT_TRUE(run.isGlyph);
    }
    EXPECT_EQ(line.runs[0].baseline, 14.0);
    // That is 14 - 5.5 = 8.5, measured downwards, so a smaller baseline sits higher.
    EXPECT_EQ(line.runs[4].baseline, 14.0 - 11.0 * 0.5) << "superscript sits half a capital higher";
}

TEST_F(CTextWrapperLayoutTest, PicturesKeepTheirSlotAndTheRuleLineIsFlat)
{
    auto wrapper = engine();
    // The modifier is added to the line height, which the rule line below shows separately from
    // its picture's height.
    wrapper->setLineHeightModifier(1.0);
    wrapper->addParagraph("[IMG=is.button#DynListCircle:ListItemMarker] item");
    wrapper->addParagraph(CTextWrapper::kRuleText);
    wrapper->addParagraph("[IMG=is.button#ArrowRight:]x");
    const CTextParagraph& item = wrapper->getParagraph(0);
    ASSERT_EQ(item.slotNames.count(), 1);
    EXPECT_EQ(narrowText(*item.slotNames[0]), "ListItemMarker");
    const CTextRun& bullet = item.lines[0]->runs[0];
    EXPECT_FALSE(bullet.isGlyph);
    // The index refers to the paragraph's slotNames, where the picture's name after the colon was
    // stored; -1 stands for no slot.
    EXPECT_EQ(bullet.slotIndex, 0);
    EXPECT_EQ(bullet.advance, bullet.image->layer(0)->width());

    const CTextParagraph& rule = wrapper->getParagraph(1);
    ASSERT_EQ(rule.lines.count(), 1);
    const CTextLine& ruleLine = *rule.lines[0];
    const double ruleHeight = ruleLine.runs[0].image->layer(0)->storedHeight();
    EXPECT_EQ(ruleLine.height, ruleHeight + 1.0) << "the rule picture's height and the modifier";
    EXPECT_EQ(ruleLine.x, 0.0);
    // The rule picture takes up no width in its line, so it adds nothing to the line's extent.
    EXPECT_EQ(ruleLine.runs[0].advance, 0.0);

    // An empty slot name is none.
    EXPECT_EQ(wrapper->getParagraph(2).slotNames.count(), 0);
    EXPECT_EQ(wrapper->getParagraph(2).lines[0]->runs[0].slotIndex, -1);
}

TEST_F(CTextWrapperLayoutTest, DisabledMarkerAndPasswordShapeTheStoredAndShownText)
{
    auto wrapper = engine();
    wrapper->addParagraph("[N/A]Bank");
    // The marker is matched by case: in lower case it stays in the text and the paragraph remains
    // enabled.
    wrapper->addParagraph("[n/a]Bank");
    EXPECT_TRUE(wrapper->getParagraph(0).isDisabled);
    EXPECT_EQ(narrowText(wrapper->getParagraph(0).text), "Bank");
    EXPECT_FALSE(wrapper->getParagraph(1).isDisabled);
    EXPECT_EQ(narrowText(wrapper->getParagraph(1).text), "[n/a]Bank");

    auto secret = engine();
    // Password mode also switches mark-up off: "[B]" shows as three asterisks instead of vanishing
    // as a tag.
    secret->setPassword(true);
    secret->addParagraph("[B]");
    const CTextLine& line = *secret->getParagraph(0).lines[0];
    ASSERT_EQ(line.runs.count(), 3);
    for (const CTextRun& run : line.runs)
        EXPECT_EQ(run.image, regularFont()->image('*'));
    EXPECT_EQ(narrowText(secret->getParagraph(0).text), "[B]") << "the stored text stays";
}

TEST_F(CTextWrapperLayoutTest, ParagraphsStackWithSpacingInside)
{
    auto wrapper = engine();
    wrapper->setParagraphSpacing(10.0);
    for (const char* text : {"one", "two", "three"})
        wrapper->addParagraph(text);
    wrapper->updateLayout();
    std::vector<double> tops, lineTops;
    for (int32_t i = 0; i < 3; ++i) {
        tops.push_back(wrapper->getParagraph(i).y);
        lineTops.push_back(wrapper->getParagraph(i).lines[0]->y);
    }
    // A paragraph's top is where the one before ended, and the spacing lies inside its own height,
    // above its first line. The first gets none: it spans 0 to 17, the second 17 to 44 with its
    // line at 27, and the third ends at 54 + 17 = 71.
    EXPECT_EQ(tops, (std::vector<double>{0, 17, 44}));
    EXPECT_EQ(lineTops, (std::vector<double>{0, 27, 54}));
    double width = 0, height = 0;
    wrapper->getContentSize(width, height);
    EXPECT_EQ(height, 71.0);
    EXPECT_EQ(width, advanceOf("three")) << "the widest line: a line ended by the text's end is its advances";
    // The lines are linked in reading order across paragraphs.
    EXPECT_EQ(wrapper->firstLine()->next, wrapper->getParagraph(1).lines[0]);
    EXPECT_EQ(wrapper->getParagraph(2).lines[0]->prev, wrapper->getParagraph(1).lines[0]);
}

TEST_F(CTextWrapperLayoutTest, EmptyTextsKeepOneLineOrNoneAsAsked)
{
    auto wrapper = engine();
    double width = -1, height = -1;
    wrapper->getContentSize(width, height);
    EXPECT_EQ(wrapper->paragraphCount(), 1) << "an empty text gains one empty paragraph";
    EXPECT_EQ(height, 17.0);
    EXPECT_EQ(linesOf(*wrapper), (std::vector<std::string>{"y0 h17 x0 w0:"}));

    auto list = engine();
    // With this set no paragraph is added to an empty text, yet the content height is still that
    // of one line.
    list->setAllowNoParagraphs(true);
    list->getContentSize(width, height);
    EXPECT_EQ(list->paragraphCount(), 0);
    EXPECT_EQ(width, 0.0);
    EXPECT_EQ(height, 17.0);
}

TEST_F(CTextWrapperLayoutTest, AlignmentPlacesLinesInTheWidth)
{
    const double w = advanceOf("abc");
    const struct
    {
        int32_t alignment;
        double x;
    } cases[] = {{CTextWrapper::kAlignCenter, (200.0 - w) * 0.5},
                 {CTextWrapper::kAlignLeft, 6.0},
                 {CTextWrapper::kAlignRight, 200.0 - 2.0 - 4.0 - w},
                 {CTextWrapper::kAlignJustify, 6.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        auto wrapper = engine(200.0);
        wrapper->setInsets(6.0, 4.0, 0.0, 0.0);
        wrapper->setTextAlignment(c.alignment);
        wrapper->addParagraph("abc");
        EXPECT_EQ(wrapper->getParagraph(0).lines[0]->x, c.x);
    }
}

TEST_F(CTextWrapperLayoutTest, VerticalCentringMovesTheLinesButNotTheirKeys)
{
    auto wrapper = engine();
    wrapper->setTextAlignmentV(0);
    wrapper->setViewHeight(40.0);
    wrapper->addParagraph("a");
    wrapper->addParagraph("b");
    wrapper->updateLayout();
    // Content 34 in 40: 3 pixels down.
    EXPECT_EQ(wrapper->getParagraph(0).lines[0]->y, 3.0);
    EXPECT_EQ(wrapper->getParagraph(1).lines[0]->y, 20.0);
    // Keys are kept without the centring offset, while findLineAtY takes shifted positions. With
    // the offset of 3, a y of 19.5 is 16.5 in key terms and still on the first line, 20 is exactly
    // 17 and on the second, and 2 lies above the text.
    EXPECT_EQ(wrapper->lineKeyAt(1), 17.0);
    EXPECT_EQ(wrapper->findLineAtY(19.5, false), wrapper->getParagraph(0).lines[0]);
    EXPECT_EQ(wrapper->findLineAtY(20.0, false), wrapper->getParagraph(1).lines[0]);
    EXPECT_EQ(wrapper->findLineAtY(2.0, false), nullptr);
}

// Wrapping: after the last space before the overflow; a word longer than
// the line stays whole; justified lines share out what is left over.
TEST_F(CTextWrapperLayoutTest, WrappingBreaksAtTheLastSpaceBeforeTheOverflow)
{
    const double aa = advanceOf("aa");
    const double space = advanceOf(" ");
    // Room for "aa aa" but not "aa aa aa".
    const double width = 2 * aa + space + 3;
    auto wrapper = engine(width);
    wrapper->setTextWrapped(true);
    wrapper->setTextAlignment(CTextWrapper::kAlignJustify);
    wrapper->addParagraph("aa aa aa aa");
    wrapper->addParagraph("aaaaaaaaaaaaaaaaaaaa");
    // The space at index 5 is the break and belongs to neither line. The twenty letters without a
    // space have nowhere to break and stay on one line.
    EXPECT_EQ(runIndexes(*wrapper), "0 1 2 3 4/6 7 8 9 10/0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19");
    const CTextParagraph& words = wrapper->getParagraph(0);
    ASSERT_EQ(words.lines.count(), 2);
    const CTextLine& first = *words.lines[0];
    EXPECT_EQ(first.firstChar, 0);
    EXPECT_EQ(words.lines[1]->firstChar, 6);
    EXPECT_EQ(first.width, 2 * aa + space + 1.0) << "the extent saved at the break space";
    // The width was chosen as two words, a space and 3 pixels, and the line takes up all but 2 of
    // it, so the single gap gets those 2.
    EXPECT_EQ(first.justifyGap, width - first.width) << "one space on the line before the break";
    EXPECT_EQ(words.lines[1]->justifyGap, 0.0) << "the paragraph's last line is not justified";
    EXPECT_GT(wrapper->getParagraph(1).lines[0]->width, width) << "a long word overflows";
}

TEST_F(CTextWrapperLayoutTest, StylesAfterAWrapAreThoseAtTheBreak)
{
    // The overflow is found inside the bold run; the characters read again
    // on the next line before "[B]" are regular.
    const double width = advanceOf("aaa b") + 2;
    auto wrapper = engine(width);
    wrapper->setTextWrapped(true);
    wrapper->addParagraph("aaa b[B]cc");
    ASSERT_EQ(runIndexes(*wrapper), "0 1 2/4 8 9");
    const CTextLine& second = *wrapper->getParagraph(0).lines[1];
    EXPECT_EQ(second.runs[0].image, regularFont()->image('b'));
    EXPECT_EQ(second.runs[1].image, boldFont()->image('c'));
}

TEST_F(CTextWrapperLayoutTest, ATooNarrowWrappedViewHasNoLines)
{
    auto wrapper = engine(10.0);
    // Insets of 5 and 4.5 leave only half a pixel of the 10. The paragraph then holds no lines,
    // but the content height still counts one line.
    wrapper->setInsets(5.0, 4.5, 0.0, 0.0);
    wrapper->setTextWrapped(true);
    wrapper->addParagraph("text");
    double width = 0, height = 0;
    wrapper->getContentSize(width, height);
    EXPECT_EQ(wrapper->getParagraph(0).lines.count(), 0);
    EXPECT_EQ(height, 17.0);
}

TEST_F(CTextWrapperLayoutTest, SettingsChangeTheNextLayout)
{
    auto wrapper = engine();
    wrapper->addParagraph("a");
    EXPECT_EQ(linesOf(*wrapper)[0].substr(0, 7), "y0 h17 ");
    // 17 + 3 = 20: the change reaches a paragraph that was already laid out.
    wrapper->setLineHeightModifier(3.0);
    EXPECT_EQ(linesOf(*wrapper)[0].substr(0, 7), "y0 h20 ");
    // Texts are cut to the paragraph length; a surrogate pair is never cut
    // in half.
    wrapper->setMaxParagraphLength(3);
    const char16_t units[] = {u'a', u'b', 0xD83D, 0xDE00, 0};
    CString wide;
    wide.resize(4, false);
    wide.widen();
    for (int32_t i = 0; i < 4; ++i)
        wide.wchars()[i] = units[i];
    wrapper->setParagraphText(0, wide);
    EXPECT_EQ(wrapper->getParagraph(0).text.length(), 2);
    wrapper->setParagraphText(0, "abcdef");
    EXPECT_EQ(narrowText(wrapper->getParagraph(0).text), "abc");
}

TEST_F(CTextWrapperLayoutTest, InsertedAndRemovedParagraphsKeepTheirQueuedTexts)
{
    auto wrapper = engine();
    wrapper->addParagraph("a");
    wrapper->addParagraph("b");
    wrapper->updateLayout();
    // A text stored, then a paragraph put before it: the text is laid out
    // where its paragraph went.
    wrapper->setParagraphText(1, "bb");
    wrapper->insertParagraph(0, "new");
    EXPECT_EQ(paragraphsOf(*wrapper), "new|a|bb");
    EXPECT_EQ(runIndexes(*wrapper), "0 1 2/0/0 1");
    wrapper->setParagraphText(2, "bbb");
    wrapper->removeParagraph(0);
    EXPECT_EQ(runIndexes(*wrapper), "0/0 1 2");
    // Lines carry their paragraph's index, which must be renumbered after the removal.
    EXPECT_EQ(wrapper->getParagraph(1).lines[0]->paragraphIndex, 1);
}

} // namespace
} // namespace zyn
