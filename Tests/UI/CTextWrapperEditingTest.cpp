// The text engine's caret, selection and editing, driven by key sequences,
// the clipboard and the pointer.
#include "Platform/CClipboard.h"
#include "UI/CKeyCode.h"

#include "Tests/Platform/CSharedClipboardLock.h"
#include "Tests/UI/CTextTestSupport.h"

#include <string>

namespace zyn {
namespace {

// A key of a sequence: a character, or a named key in braces with "C-"
// (Ctrl) and "S-" (Shift) in front: "{C-Left}", "{S-End}", "{Undo}".
struct Key
{
    // Characters and named keys share this one number, which goes to handleKey as it is: a
    // character's own code, or a CKeyCode value.
    int32_t code;
    bool ctrl;
    bool shift;
};

// Turns a sequence into keys from left to right. A brace opens a named key and needs its closing
// brace; there is no notation for typing a brace itself.
std::vector<Key> keysOf(const std::string& text)
{
    // The last two entries are no keys of the keyboard: -1 is a code that names nothing, and
    // 0x2212 is the minus sign, a character that a single byte of the sequence cannot hold.
    static const struct
    {
        const char* name;
        int32_t code;
    } kNames[] = {{"Esc", CKeyCode::kEscape},     {"Del", CKeyCode::kDelete},
                  {"Bksp", CKeyCode::kBackspace}, {"Tab", CKeyCode::kTab},
                  {"Enter", CKeyCode::kEnter},    {"Home", CKeyCode::kHome},
                  {"End", CKeyCode::kEnd},        {"PgUp", CKeyCode::kPageUp},
                  {"PgDn", CKeyCode::kPageDown},  {"Left", CKeyCode::kLeft},
                  {"Right", CKeyCode::kRight},    {"Up", CKeyCode::kUp},
                  {"Down", CKeyCode::kDown},      {"SelAll", CKeyCode::kSelectAll},
                  {"Cut", CKeyCode::kCut},        {"Copy", CKeyCode::kCopy},
                  {"Paste", CKeyCode::kPaste},    {"Undo", CKeyCode::kUndo},
                  {"Redo", CKeyCode::kRedo},      {"Minus1", -1},
                  {"MinusSign", 0x2212}};
    std::vector<Key> keys;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') {
            // The cast keeps bytes above 127 positive; a signed char would turn them into negative
            // codes.
            keys.push_back({uint8_t(text[i]), false, false});
            continue;
        }
        const size_t end = text.find('}', i);
        std::string name = text.substr(i + 1, end - i - 1);
        Key key{0, false, false};
        // Prefixes are taken off one at a time, so both can stand together: "C-S-Left" sets ctrl,
        // then shift, and leaves "Left". The length check keeps a name of two characters from
        // being cut to nothing.
        while (name.size() > 2 && name[1] == '-') {
            (name[0] == 'C' ? key.ctrl : key.shift) = true;
            name = name.substr(2);
        }
        for (const auto& n : kNames)
            if (name == n.name)
                key.code = n.code;
        // A name missing from the table leaves the code at 0 and fails the test with that name.
        // The -1 of "Minus1" passes, as it differs from 0.
        EXPECT_NE(key.code, 0) << name;
        keys.push_back(key);
        // Leaves the index on the closing brace, and the loop's own step moves past it.
        i = end;
    }
    return keys;
}

std::string clipboardText()
{
    std::u16string units;
    if (!CClipboard::getText(units))
        return "<none>";
    std::string text;
    // Each unit is narrowed to one char, so this suits the ASCII texts used here and not wider
    // characters.
    for (const char16_t unit : units)
        text += unit == '\n' ? std::string("\\n") : unit == '\r' ? std::string("\\r") : std::string(1, char(unit));
    return text;
}

// The length is passed along with the units, so line feeds and other control characters in the
// text need no special care.
void setClipboard(const std::u16string& units)
{
    CClipboard::setText(units.data(), uint32_t(units.size()));
}
void setClipboard(const std::string& text)
{
    // Each char becomes one unit, with no decoding, which is right for ASCII texts.
    setClipboard(std::u16string(text.begin(), text.end()));
}

// How an engine under test is set up.
struct EngineSetup
{
    // 0 sets no limit. Otherwise it is the most units a paragraph may hold, mark-up included.
    int32_t maxLength = 0;
    // An empty text accepts any character; otherwise just the characters listed here can be typed
    // or pasted.
    const char* accept = "";
    bool readOnly = false;
};

// The engines run without a view: a test makes one with editor(), sends keys with type() or calls
// it directly, and reads the result through paragraphsOf and caretOf. Each engine belongs to the
// test that made it, so cases share no text, selection or undo history.
class CTextWrapperEditingTest : public CTextTreeFixture
{
protected:
    // The engines copy and paste through the system clipboard.
    void SetUp() override
    {
        // The lock was taken when the fixture was constructed. Without it the test stops here,
        // before anything can overwrite the clipboard another test is using.
        ASSERT_TRUE(m_clipboard.isHeld()) << "another test kept the clipboard";
        CTextTreeFixture::SetUp();
    }

    // Makes a focused engine with a font and a view of 300 by 100. The geometry tests count on
    // these numbers: lines are 17 high and paragraphs 10 apart, so the first line covers y 0 to 17
    // and the next paragraph starts at 27.
    std::unique_ptr<CTextWrapper> editor(const std::vector<std::string>& paragraphs,
                                         const EngineSetup& setup = EngineSetup{})
    {
        auto wrapper = std::make_unique<CTextWrapper>(nullptr);
        EXPECT_EQ(takeMessage(wrapper->setFontObject(fontObject())), "");
        wrapper->setTextAlignment(CTextWrapper::kAlignLeft);
        wrapper->setViewWidth(300.0);
        wrapper->setViewHeight(100.0);
        wrapper->setParagraphSpacing(10.0);
        wrapper->setMaxParagraphLength(setup.maxLength);
        wrapper->setAcceptChars(setup.accept);
        wrapper->setReadOnly(setup.readOnly);
        for (const std::string& text : paragraphs) {
            std::string stored;
            // A backslash followed by "n" becomes one line feed; the comma expression skips the
            // second character and yields the feed. The expected texts use the same notation, so
            // "ab\ncd" reads alike on both sides of a case.
            for (size_t i = 0; i < text.size(); ++i)
                stored += text.compare(i, 2, "\\n") == 0 ? (++i, '\n') : text[i];
            wrapper->addParagraph(stored.c_str());
        }
        // The focus comes last and selects nothing, so the caret is live once the engine is
        // returned. Tests of the focus itself blur the engine first.
        wrapper->onFocus(false, false);
        return wrapper;
    }
    // Sends the keys one by one. If escape is given, it ends up true when at least one of the keys
    // was reported as an escape; it is never reset here, so the caller starts it at false.
    static void type(CTextWrapper& wrapper, const std::string& keys, bool* escape = nullptr)
    {
        for (const Key& key : keysOf(keys)) {
            bool isEscape = false;
            wrapper.handleKey(key.code, key.ctrl, key.shift, isEscape);
            if (escape)
                *escape = *escape || isEscape;
        }
    }
    // "p:i" of the caret.
    static std::string caretOf(CTextWrapper& wrapper)
    {
        // The caret holds an index and a position but no paragraph, so the paragraph is looked up
        // from the line at its y. Where no line is found the result starts with "-".
        const CTextLine* line = wrapper.findLineAtY(wrapper.caret().y, false);
        return (line ? std::to_string(line->paragraphIndex) : std::string("-")) + ":" +
               std::to_string(wrapper.caret().index);
    }

private:
    // A member and not a local of SetUp, so that the clipboard stays reserved until the fixture is
    // destroyed, after the test body.
    test::CSharedClipboardLock m_clipboard;
};

TEST_F(CTextWrapperEditingTest, KeySequencesEditTheText)
{
    // Ctrl+Left stops at the start of a word: from 8 in "ab cd ef" to 6, then 3, then 0.
    // Ctrl+Right stops at the end of one, 2, 5 and 8, passing the blank in front first. That is
    // why Ctrl+Delete from 0 leaves " cd" with its blank, while Ctrl+Backspace from the end leaves
    // "ab ".
    const struct
    {
        const char* label;
        std::vector<std::string> paragraphs;
        // Paragraph and index of the caret before the keys. The index counts stored characters,
        // tags included: Right from 0 in "a[B]b[/B]" passes "a" and the tag behind it and lands on
        // 4.
        int32_t caretP, caretI;
        const char* keys;
        // Paragraphs are joined by "|", line feeds are written "\n". Enter on "abcd" at 2
        // therefore gives "ab|cd", two paragraphs, and Ctrl+Enter gives "ab\ncd", still one.
        const char* text;
        // Undo steps are taken before a blank is typed, not at each letter. "hello world" has one
        // step, holding "hello" with the caret at 5, so a second undo finds nothing. "a b c" has
        // two, "a" and "a b", and two redos bring the whole text back. Typing after an undo drops
        // what could be redone.
        const char* caret;
        // The accepted characters also decide about the minus sign U+2212: with "0123456789.,-" it
        // is stored as "-", but where letters are accepted as well it is refused, even though "-"
        // itself is in the list.
        EngineSetup setup;
    } cases[] = {
        {"Ctrl+Left from the end", {"ab cd ef"}, 0, 8, "{C-Left}", "ab cd ef", "0:6", EngineSetup{}},
        {"Ctrl+Left from a word start", {"ab cd ef"}, 0, 6, "{C-Left}", "ab cd ef", "0:3", EngineSetup{}},
        {"Ctrl+Left to the start", {"ab cd ef"}, 0, 3, "{C-Left}", "ab cd ef", "0:0", EngineSetup{}},
        {"Ctrl+Right stops before the space", {"ab cd ef"}, 0, 0, "{C-Right}", "ab cd ef", "0:2", EngineSetup{}},
        {"Ctrl+Right to the next space", {"ab cd ef"}, 0, 2, "{C-Right}", "ab cd ef", "0:5", EngineSetup{}},
        {"Ctrl+Right to the end", {"ab cd ef"}, 0, 5, "{C-Right}", "ab cd ef", "0:8", EngineSetup{}},
        {"Ctrl+Left between two spaces", {"ab  cd"}, 0, 4, "{C-Left}", "ab  cd", "0:3", EngineSetup{}},
        {"Ctrl+Backspace deletes the word", {"ab cd"}, 0, 5, "{C-Bksp}", "ab ", "0:3", EngineSetup{}},
        {"Ctrl+Delete deletes the word", {"ab cd"}, 0, 0, "{C-Del}", " cd", "0:0", EngineSetup{}},
        {"Ctrl+Right crosses into the next paragraph", {"ab", "cd"}, 0, 2, "{C-Right}", "ab|cd", "1:2", EngineSetup{}},
        {"Backspace at a paragraph's start joins it", {"ab", "cd"}, 1, 0, "{Bksp}", "abcd", "0:2", EngineSetup{}},
        {"Delete at a paragraph's end joins the next", {"ab", "cd"}, 0, 2, "{Del}", "abcd", "0:2", EngineSetup{}},
        {"Backspace at the very start", {"ab"}, 0, 0, "{Bksp}", "ab", "0:0", EngineSetup{}},
        {"typing inserts", {"ab"}, 0, 1, "xy", "axyb", "0:3", EngineSetup{}},
        {"Enter splits the paragraph", {"abcd"}, 0, 2, "{Enter}", "ab|cd", "1:0", EngineSetup{}},
        {"Ctrl+Enter breaks the line", {"abcd"}, 0, 2, "{C-Enter}", "ab\\ncd", "0:3", EngineSetup{}},
        {"Tab types four blanks", {"ab"}, 0, 1, "{Tab}", "a    b", "0:5", EngineSetup{}},
        {"End and Home", {"abc"}, 0, 1, "{End}", "abc", "0:3", EngineSetup{}},
        {"Home", {"abc"}, 0, 2, "{Home}", "abc", "0:0", EngineSetup{}},
        {"Ctrl+End goes to the last line", {"ab", "cd"}, 0, 0, "{C-End}", "ab|cd", "1:2", EngineSetup{}},
        {"a Shift selection is replaced by typing", {"abcd"}, 0, 1, "{S-End}x", "ax", "0:2", EngineSetup{}},
        {"select all, then type", {"ab", "cd"}, 0, 0, "{SelAll}z", "z", "0:1", EngineSetup{}},
        {"Up on the first line goes to its start", {"ab", "cd"}, 0, 1, "{Up}", "ab|cd", "0:0", EngineSetup{}},
        {"Down on the last line goes to its end", {"ab", "cd"}, 1, 1, "{Down}", "ab|cd", "1:2", EngineSetup{}},
        {"Down keeps the column", {"ab", "cd"}, 0, 1, "{Down}", "ab|cd", "1:1", EngineSetup{}},
        {"Right skips a tag", {"a[B]b[/B]"}, 0, 0, "{Right}", "a[B]b[/B]", "0:4", EngineSetup{}},
        {"Left skips a tag", {"a[B]b[/B]"}, 0, 9, "{Left}", "a[B]b[/B]", "0:4", EngineSetup{}},
        {"Escape changes nothing", {"ab"}, 0, 1, "{Esc}", "ab", "0:1", EngineSetup{}},
        {"a read-only text takes no keys", {"ab"}, 0, 1, "x{Bksp}{Enter}", "ab", "0:1", {0, "", true}},
        {"refused characters are not typed", {"12"}, 0, 2, "a3", "123", "0:3", {0, "0123456789", false}},
        {"the highest accepted character is typed", {""}, 0, 0, "-9.5+", "-9.5+", "0:5", {0, "0123456789.,-+", false}},
        {"a full paragraph takes no more", {"abcde"}, 0, 5, "x", "abcde", "0:5", {5, "", false}},
        {"nor in its middle", {"abcde"}, 0, 2, "x", "abcde", "0:2", {5, "", false}},
        {"a code that names no key does nothing", {"ab"}, 0, 1, "{Minus1}", "ab", "0:1", {0, "ab", false}},
        {"a minus sign is '-' where numbers are typed",
         {""},
         0,
         0,
         "{MinusSign}3.5",
         "-3.5",
         "0:4",
         {0, "0123456789.,-", false}},
        {"but refused where letters are", {"ab"}, 0, 1, "{MinusSign}", "ab", "0:1", {0, "ab0123456789-", false}},
        {"cut takes the selection", {"abcd"}, 0, 0, "{S-Right}{S-Right}{Cut}", "cd", "0:0", EngineSetup{}},
        {"undo takes back to the last blank", {""}, 0, 0, "hello world{Undo}", "hello", "0:5", EngineSetup{}},
        {"a second undo has nothing left", {""}, 0, 0, "hello world{Undo}{Undo}", "hello", "0:5", EngineSetup{}},
        {"redo brings the undone text back",
         {""},
         0,
         0,
         "hello world{Undo}{Redo}",
         "hello world",
         "0:11",
         EngineSetup{}},
        {"redo after all redone does nothing",
         {""},
         0,
         0,
         "hello world{Undo}{Redo}{Redo}",
         "hello world",
         "0:11",
         EngineSetup{}},
        {"undo twice, redo twice", {""}, 0, 0, "a b c{Undo}{Undo}{Redo}{Redo}", "a b c", "0:5", EngineSetup{}},
        {"typing after an undo ends the redo", {""}, 0, 0, "a b{Undo}x{Redo}", "ax", "0:2", EngineSetup{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto wrapper = editor(c.paragraphs, c.setup);
        // The caret is placed by index before the first key, since it is the starting point that
        // each expected result is worked out from.
        wrapper->setCaretIndex(c.caretP, c.caretI);
        type(*wrapper, c.keys);
        EXPECT_EQ(paragraphsOf(*wrapper), c.text);
        EXPECT_EQ(caretOf(*wrapper), c.caret);
    }
}

TEST_F(CTextWrapperEditingTest, PasteSplitsLinesAndKeepsToTheLimits)
{
    // "[BR]" becomes a line feed inside the paragraph, while a line end starts a new paragraph.
    // "a\n\nb\n" has empty pieces between and behind its line ends, and they make no paragraphs.
    // With a list of accepted characters the line feed is refused like a letter, so "1a2\n3" stays
    // in one paragraph as "123".
    const struct
    {
        const char* label;
        std::u16string clipboard;
        std::vector<std::string> paragraphs;
        int32_t caretI;
        const char* text;
        // With a limit of 5 and "abcd" present there is room for one unit, so "xyz" is cut to "x"
        // and not refused as a whole.
        EngineSetup setup;
    } cases[] = {
        {"breaks and paragraphs", u"one[BR]two\r\nthree", {""}, 0, "one\\ntwo|three", EngineSetup{}},
        {"empty pieces are dropped", u"a\n\nb\n", {""}, 0, "a|b", EngineSetup{}},
        {"into the middle", u"XY", {"ab"}, 1, "aXYb", EngineSetup{}},
        {"the paragraph's room", u"xyz", {"abcd"}, 4, "abcdx", {5, "", false}},
        {"refused characters, line feeds too", u"1a2\n3", {""}, 0, "123", {0, "0123456789", false}},
        {"a minus sign is '-' where numbers are pasted", u"\u22123.5", {""}, 0, "-3.5", {0, "0123456789.,-", false}},
        {"but refused where letters are", u"a\u2212b", {""}, 0, "ab", {0, "ab0123456789-", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        setClipboard(c.clipboard);
        auto wrapper = editor(c.paragraphs, c.setup);
        wrapper->setCaretIndex(0, c.caretI);
        type(*wrapper, "{Paste}");
        EXPECT_EQ(paragraphsOf(*wrapper), c.text);
        EXPECT_TRUE(wrapper->isSelectionEmpty());
    }
    // A paste brings in a bounded amount however much the clipboard holds.
    const std::string huge(size_t(CTextWrapper::kMaxPasteLength) + 100, 'x');
    // The engine below has no paragraph limit, so the 100 extra characters can be lost only to the
    // bound on pasting.
    setClipboard(huge);
    auto wrapper = editor({""});
    type(*wrapper, "{Paste}");
    EXPECT_EQ(wrapper->getParagraph(0).text.length(), CTextWrapper::kMaxPasteLength);
}

TEST_F(CTextWrapperEditingTest, CopyJoinsParagraphsAndMarksLineBreaks)
{
    // Paragraphs are joined with a carriage return and a line feed. A line feed inside a paragraph
    // is written as "[BR]" once several paragraphs are copied, because a plain one would come back
    // from a paste as a paragraph break. Within a single paragraph it is left as it is.
    const struct
    {
        const char* label;
        std::vector<std::string> paragraphs;
        int32_t caretP, caretI;
        const char* keys;
        const char* clipboard;
    } cases[] = {
        {"across paragraphs", {"x", "y"}, 0, 0, "{S-Down}{S-End}{Copy}", "x\\r\\ny"},
        {"a line feed across paragraphs is mark-up", {"a\\nb", "c"}, 0, 0, "{SelAll}{Copy}", "a[BR]b\\r\\nc"},
        {"a line feed within one paragraph stays", {"a\\nb"}, 0, 0, "{SelAll}{Copy}", "a\\nb"},
        {"mark-up is copied as it stands", {"a[B]b"}, 0, 0, "{SelAll}{Copy}", "a[B]b"},
        {"an empty selection copies nothing", {"ab"}, 0, 1, "{Copy}", "unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A known text goes in first, so that a copy that does nothing shows up as "unchanged" and
        // not as the result of the case before.
        setClipboard("unchanged");
        auto wrapper = editor(c.paragraphs);
        wrapper->setCaretIndex(c.caretP, c.caretI);
        type(*wrapper, c.keys);
        EXPECT_EQ(clipboardText(), c.clipboard);
    }
    // Password text is copied as stored, not as shown; a read-only text
    // still copies everything once selected.
    setClipboard("unchanged");
    auto secret = editor({"pass"}, {0, "", true});
    secret->setPassword(true);
    // Selection and copy are called directly, so the check does not depend on how a read-only text
    // treats keys.
    secret->selectAll(false);
    secret->copy();
    EXPECT_EQ(clipboardText(), "pass");
}

// The whole text (the view's Copy) reaches the clipboard as a selection of
// all of it does: one paragraph as stored, its line feeds included; "[BR]"
// only where paragraphs are joined.
TEST_F(CTextWrapperEditingTest, TheWholeTextIsCopiedAsASelectionOfAllOfIt)
{
    const struct
    {
        const char* label;
        std::vector<std::string> paragraphs;
        const char* clipboard;
    } cases[] = {
        {"one paragraph", {"ab"}, "ab"},
        {"one paragraph with line feeds", {"x\\ny\\nz"}, "x\\ny\\nz"},
        {"two paragraphs", {"ab", "cd"}, "ab\\r\\ncd"},
        {"two paragraphs with line feeds", {"a\\nb", "c\\nd"}, "a[BR]b\\r\\nc[BR]d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        setClipboard("unchanged");
        auto wrapper = editor(c.paragraphs);
        // No selection is made before this call: copyAll takes the text whatever is selected.
        wrapper->copyAll();
        EXPECT_EQ(clipboardText(), c.clipboard) << "the whole text";
        // The clipboard is reset between the halves; otherwise the text left by copyAll would let
        // the second check pass even if copy() did nothing.
        setClipboard("unchanged");
        wrapper->selectAll(false);
        wrapper->copy();
        EXPECT_EQ(clipboardText(), c.clipboard) << "a selection of all of it";
    }
}

TEST_F(CTextWrapperEditingTest, SelectAllCoversEveryParagraphWithThreeRectangles)
{
    auto wrapper = editor({"ab", "cd"});
    // The anchor ends up at the start of the first paragraph and the end behind "cd" in the last.
    // Both carry an index within their own paragraph, which is why the end's index is 2 and its
    // paragraph has to be found through y.
    wrapper->selectAll(true);
    EXPECT_EQ(wrapper->selectionAnchor().index, 0);
    EXPECT_EQ(wrapper->selectionEnd().index, 2);
    EXPECT_EQ(wrapper->findLineAtY(wrapper->selectionEnd().y, false)->paragraphIndex, 1);
    const double xEnd = wrapper->selectionEnd().x;
    EXPECT_EQ(xEnd, advanceOf("cd"));
    // Three rectangles describe any selection: its first line, the block between and its last
    // line. Here the first line covers y 0 to 17, the block the gap of 10 up to 27, and the last
    // line starts there.
    const CViewRect* rects = wrapper->selectionRects();
    EXPECT_EQ(rectText(rects[0]), "0 0 300 17") << "the first line from the anchor to the view's width";
    EXPECT_EQ(rectText(rects[1]), "0 17 300 10") << "the block between, over the paragraph spacing";
    EXPECT_EQ(rectText(rects[2]), rectText(CViewRect{0, 27, xEnd + 1, 17})) << "the last line up to the end";

    // On one line the rectangle reaches one pixel past the end.
    auto line = editor({"abcd"});
    line->setCaretIndex(0, 1);
    // Two steps from index 1 select "bc", so the rectangle runs from behind "a" to behind "c". It
    // is the first of the three, and the second is left at zero size.
    type(*line, "{S-Right}{S-Right}");
    const double x1 = advanceOf("a"), x3 = advanceOf("abc");
    EXPECT_EQ(rectText(line->selectionRects()[0]), rectText(CViewRect{x1, 0, x3 - x1 + 1, 17}));
    EXPECT_EQ(rectText(line->selectionRects()[1]), "0 0 0 0");

    // A read-only engine shows no selection.
    auto readOnly = editor({"ab"}, {0, "", true});
    readOnly->selectAll(false);
    // The selection exists and can be copied; just its rectangles stay empty.
    EXPECT_FALSE(readOnly->isSelectionEmpty());
    EXPECT_EQ(rectText(readOnly->selectionRects()[0]), "0 0 0 0");
}

TEST_F(CTextWrapperEditingTest, UndoStepsAreTakenBeforeChangesAndBounded)
{
    auto wrapper = editor({"ab"});
    wrapper->setCaretIndex(0, 0);
    // The step is recorded before it is known whether the key will change anything, so a Backspace
    // at index 0 counts as well.
    type(*wrapper, "{Bksp}");
    EXPECT_EQ(wrapper->undoSnapshotCount(), 1) << "a Backspace that deletes nothing still records a step";
    type(*wrapper, "xyz");
    EXPECT_EQ(wrapper->undoSnapshotCount(), 1) << "typed characters other than blanks take no step";

    // Many steps: the oldest go, the newest still undo.
    auto busy = editor({""});
    // Each round types a letter and a blank, and the blank takes one step. That makes 20 steps
    // more than the engine keeps, so the oldest 20 are dropped.
    for (int i = 0; i < CTextWrapper::kMaxUndoSnapshots + 20; ++i)
        type(*busy, "a ");
    EXPECT_EQ(busy->undoSnapshotCount(), CTextWrapper::kMaxUndoSnapshots);
    const int32_t before = busy->getParagraph(0).text.length();
    type(*busy, "{Undo}");
    // The newest step was taken just before the last blank, so undoing it removes exactly that one
    // character.
    EXPECT_EQ(busy->getParagraph(0).text.length(), before - 1);
    type(*busy, "{Redo}");
    EXPECT_EQ(busy->getParagraph(0).text.length(), before);
}

// Units of UTF-16 text, for the surrogate pairs.
CString wideText(const std::u16string& units)
{
    CString text;
    text.resize(int32_t(units.size()), false);
    // The text needs its 16-bit storage before units can be written through wchars(), so this
    // comes between sizing it and filling it.
    text.widen();
    for (size_t i = 0; i < units.size(); ++i)
        text.wchars()[i] = units[i];
    return text;
}

TEST_F(CTextWrapperEditingTest, SurrogatePairsStayWhole)
{
    // One character of two units. In "a", pair, "b" the pair takes indices 1 and 2, so the caret
    // at 3 stands right behind it; one Backspace must remove both units and leave the caret at 1.
    const std::u16string pair = u"\U0001F600";
    auto wrapper = editor({""});
    wrapper->setParagraphText(0, wideText(u"a" + pair + u"b"));
    wrapper->setCaretIndex(0, 3);
    type(*wrapper, "{Bksp}");
    EXPECT_EQ(paragraphsOf(*wrapper), "ab");
    EXPECT_EQ(caretOf(*wrapper), "0:1");

    wrapper->setParagraphText(0, wideText(pair + u"b"));
    wrapper->setCaretIndex(0, 2);
    type(*wrapper, "{Bksp}");
    EXPECT_EQ(paragraphsOf(*wrapper), "b") << "a pair that begins the text";
    EXPECT_EQ(caretOf(*wrapper), "0:0");

    wrapper->setParagraphText(0, wideText(u"a" + pair));
    wrapper->setCaretIndex(0, 1);
    // Delete from in front of the pair takes both halves too; removing one unit would leave half a
    // character behind.
    type(*wrapper, "{Del}");
    EXPECT_EQ(paragraphsOf(*wrapper), "a");

    wrapper->setParagraphText(0, wideText(u"a" + pair));
    // Index 2 would lie between the halves at 1 and 2.
    wrapper->setCaretIndex(0, 2);
    EXPECT_EQ(caretOf(*wrapper), "0:3") << "a caret between the halves moves behind the pair";

    // A full paragraph takes no first half without room for the second.
    auto full = editor({"abcd"}, {5, "", false});
    full->setCaretIndex(0, 4);
    bool escape = false;
    // Sent straight to the engine because a sequence cannot express this unit. It is the first
    // half of a pair: one unit would still fit, 4 of 5, but the second half would not, so nothing
    // is typed.
    full->handleKey(0xD83D, false, false, escape);
    EXPECT_EQ(full->getParagraph(0).text.length(), 4);
}

TEST_F(CTextWrapperEditingTest, ThePointerPlacesTheCaretAndExtendsTheSelection)
{
    auto wrapper = editor({"a[B]b[/B]", "cd"});
    // The result is 5 and not 9: the caret goes behind the last glyph, "b" at index 4, and stays
    // in front of the closing tag.
    wrapper->placeCaretAt(250.0, 5.0, false);
    EXPECT_EQ(caretOf(*wrapper), "0:5") << "right of the last glyph";
    // y 30 lies in the second paragraph, whose line covers 27 to 44. A click on the left half of a
    // glyph goes in front of it, one on the right half behind it.
    wrapper->placeCaretAt(advanceOf("c") * 0.4, 30.0, false);
    EXPECT_EQ(caretOf(*wrapper), "1:0") << "before the middle of a glyph";
    wrapper->placeCaretAt(advanceOf("c") * 0.6, 30.0, false);
    EXPECT_EQ(caretOf(*wrapper), "1:1") << "past its middle";
    // y 20 lies in the gap from 17 to 27, so the caret stays where the previous click put it.
    wrapper->placeCaretAt(5.0, 20.0, false);
    EXPECT_EQ(caretOf(*wrapper), "1:1") << "the blank between paragraphs places nothing";
    // A drag moves the selection's end; the caret stays.
    wrapper->hoverAt(250.0, 30.0, true);
    EXPECT_EQ(wrapper->selectionEnd().index, 2);
    EXPECT_EQ(caretOf(*wrapper), "1:1");

    // A read-only text places no caret on a click.
    auto label = editor({"ab"}, {0, "", true});
    // On an editable text a click this far right would give index 2; here the index stays 0.
    label->placeCaretAt(250.0, 5.0, false);
    EXPECT_EQ(label->caret().index, 0);
}

TEST_F(CTextWrapperEditingTest, SelectAllOnFocusHoldsUntilTheRelease)
{
    auto wrapper = editor({"abc"});
    // editor() has already focused the engine, so it is blurred first to let the next call count
    // as a new focus.
    wrapper->onBlur();
    wrapper->onFocus(true, true);
    EXPECT_TRUE(wrapper->isSelectAllPending());
    EXPECT_EQ(wrapper->selectionEnd().index, 3);
    // Press and drag leave everything selected.
    wrapper->placeCaretAt(1.0, 5.0, false);
    wrapper->hoverAt(2.0, 5.0, true);
    EXPECT_EQ(wrapper->selectionAnchor().index, 0);
    EXPECT_EQ(wrapper->selectionEnd().index, 3);
    // The release selects everything once more and ends the pending state.
    wrapper->selectParagraphAt(1.0, 5.0);
    EXPECT_FALSE(wrapper->isSelectAllPending());
    EXPECT_EQ(wrapper->selectionEnd().index, 3);
    // The next press places the caret.
    wrapper->placeCaretAt(1.0, 5.0, false);
    EXPECT_TRUE(wrapper->isSelectionEmpty());
    EXPECT_EQ(wrapper->caret().index, 0);
}

TEST_F(CTextWrapperEditingTest, FocusBlurAndTheBlink)
{
    auto wrapper = editor({"ab"});
    EXPECT_TRUE(wrapper->isCaretVisible());
    // The first tick after the focus leaves the caret on, the second hides it, so a freshly
    // focused field shows its caret for at least one whole interval.
    wrapper->onCursorTimer();
    EXPECT_TRUE(wrapper->isCaretVisible()) << "the tick after a focus is held";
    wrapper->onCursorTimer();
    EXPECT_FALSE(wrapper->isCaretVisible());
    type(*wrapper, "{Right}");
    wrapper->onCursorTimer();
    EXPECT_TRUE(wrapper->isCaretVisible()) << "a key holds the blink too";
    bool escape = false;
    // Escape shows up in two places: the flag handed back for this key, and the engine's own
    // cancelled state, which lasts until the next focus.
    type(*wrapper, "{Esc}", &escape);
    EXPECT_TRUE(escape);
    EXPECT_TRUE(wrapper->isEditCancelled());
    wrapper->onBlur();
    EXPECT_FALSE(wrapper->isCaretVisible());
    // A y of -1 marks a caret that is not placed on a line.
    EXPECT_EQ(wrapper->caret().y, -1.0);
    wrapper->onFocus(false, false);
    EXPECT_FALSE(wrapper->isEditCancelled()) << "a focus starts a new edit";
}

TEST_F(CTextWrapperEditingTest, HoverAndSelectedParagraphsSkipDisabledAndRuleItems)
{
    auto wrapper = editor({"one", "[N/A]two", CTextWrapper::kRuleText, "four"}, {0, "", true});
    wrapper->setParagraphHoverable(true);
    wrapper->setParagraphSelectable(true);
    // Positions come from the lines as laid out, with 2 added to land inside the text lines. The
    // rule's own y is used unchanged.
    const double second = wrapper->getParagraph(1).lines[0]->y + 2;
    const double rule = wrapper->getParagraph(2).lines[0]->y;
    const double fourth = wrapper->getParagraph(3).lines[0]->y + 2;
    // Hovering an ordinary item first sets the index to 3, so the -1 afterwards shows that a
    // disabled item clears the hover and does not just leave it alone.
    wrapper->hoverAt(5.0, fourth, false);
    EXPECT_EQ(wrapper->hoverParagraph(), 3);
    wrapper->hoverAt(5.0, second, false);
    EXPECT_EQ(wrapper->hoverParagraph(), -1) << "a disabled item is not hovered";
    wrapper->hoverAt(-1.0, fourth, false);
    EXPECT_EQ(wrapper->hoverParagraph(), -1) << "left of the view";
    // Disabled items and rules count as blank, just like places without text, so a click there can
    // be told from one on a usable item.
    EXPECT_TRUE(wrapper->isBlankAt(5.0, second));
    EXPECT_TRUE(wrapper->isBlankAt(5.0, rule));
    EXPECT_FALSE(wrapper->isBlankAt(5.0, fourth));

    EXPECT_TRUE(wrapper->setSelectedParagraph(3));
    EXPECT_FALSE(wrapper->setSelectedParagraph(1)) << "a disabled item keeps the selection where it is";
    EXPECT_EQ(wrapper->selectedParagraph(), 3);
    // True means that the index was stored, not that such a paragraph exists: there are four here.
    // Whoever sets it has to bring it into range afterwards.
    EXPECT_TRUE(wrapper->setSelectedParagraph(7)) << "the index is not checked against the count";
    wrapper->setParagraphSelectable(false);
    // With selection switched off even a valid, enabled paragraph is refused.
    EXPECT_FALSE(wrapper->setSelectedParagraph(0));
}

} // namespace
} // namespace zyn
