#pragma once

#include "Core/CString.h"
#include "Other/CFont.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CValueList.h"
#include "UI/Resources/CFontObject.h"

#include "Tests/UI/CViewTestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zyn {

// The shared tree of the text tests: the view tests' palettes and a text
// palette "pal.Text", the authored fonts under "font" and the image sets
// the mark-up names under "is".
class CTextTreeFixture : public CViewTreeFixture
{
protected:
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        static bool registered = false;
        if (!registered) {
            registered = true;
            addTestPalette("test/views/text.pal", {{"Background", 20, 24, 32},
                                                   {"PanelText", 220, 220, 220},
                                                   {"PanelAccent", 240, 160, 40},
                                                   {"PanelAlert", 230, 60, 60},
                                                   {"Hovered", 60, 70, 90},
                                                   {"Selection", 40, 90, 160},
                                                   {"SelectionText", 255, 255, 255},
                                                   {"Action", 250, 200, 60},
                                                   {"ListItemMarker", 120, 200, 120},
                                                   {"Disabled", 90, 90, 90},
                                                   {"DisabledText", 100, 100, 100}});
        }
        CObject* palette = add(shared->findObject("pal"), "Text", "palette");
        ASSERT_EQ(takeMessage(palette->setAttrValue("file", CAttrValue::fromString("test/views/text.pal"), true)), "");
        ASSERT_EQ(takeMessage(shared->loadDefinition("TextShared.xml", false)), "");
    }

    const CFontObject* fontObject(const char* name = "base") const
    {
        CString path("font.");
        path.append(name);
        return dynamic_cast<const CFontObject*>(shared->findObject(path));
    }
    const CFont* regularFont() const { return fontObject()->font(CFontObject::kRegular); }
    const CFont* boldFont() const { return fontObject()->font(CFontObject::kBold); }
    // The pen advance of the text in the regular (or bold) base font.
    double advanceOf(const char* text, bool bold = false) const
    {
        const CFont* font = bold ? boldFont() : regularFont();
        double sum = 0.0;
        for (const char* c = text; *c; ++c)
            sum += font->advance(uint8_t(*c));
        return sum;
    }
};

// "y17 h17 x10 w30: 0 1 2": a line's top, height, left, width and the
// character indexes of its runs.
inline std::string lineText(const CTextLine& line)
{
    char head[96];
    std::snprintf(head, sizeof head, "y%g h%g x%g w%g:", line.y, line.height, line.x, line.width);
    std::string text = head;
    for (const CTextRun& run : line.runs)
        text += " " + std::to_string(run.charIndex);
    return text;
}

// Every line of the engine in reading order.
inline std::vector<std::string> linesOf(CTextWrapper& wrapper)
{
    std::vector<std::string> lines;
    wrapper.updateLayout();
    for (const CTextLine* line = wrapper.firstLine(); line; line = line->next)
        lines.push_back(lineText(*line));
    return lines;
}

// The paragraphs' texts joined by "|", line feeds shown as "\n".
inline std::string paragraphsOf(CTextWrapper& wrapper)
{
    wrapper.updateLayout();
    std::string text;
    for (int32_t i = 0; i < wrapper.paragraphCount(); ++i) {
        if (i)
            text += "|";
        for (const char c : narrowText(wrapper.getParagraph(i).text))
            text += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return text;
}

// Sets the value list's texts.
inline std::string setListValues(CValueList* list, const std::vector<std::string>& texts)
{
    CPtrArray<CString> values;
    for (const std::string& text : texts)
        values.add(new CString(text.c_str()));
    return takeMessage(list->setValues(values));
}

} // namespace zyn
