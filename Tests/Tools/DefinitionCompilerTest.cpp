/*
 * Runs the definition compiler as a separate process on small XML inputs and checks its exit code,
 * its messages and the file it writes. The fixture writes the input into a scratch folder and
 * names the output beside it. Good output is compared byte for byte or through the dump, which
 * also checks the document's structure. Bad input must give a message with file and line and must
 * leave no new output.
 */
#include "Tests/Tools/CCompiledDefinitionDump.h"
#include "Tests/Tools/CScratchFolder.h"
#include "Tests/Tools/CToolProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

// Null when the build defines no path for the tool; SetUp then skips every test of the fixture.
const char* const kDefc = CToolProcess::definitionCompiler();

class DefinitionCompilerTest : public ::testing::Test
{
protected:
    // A skip here keeps the test body from running, so the null path never reaches a std::string.
    void SetUp() override
    {
        if (!kDefc)
            GTEST_SKIP() << "the definition compiler runs on the build machine; a cross-built test cannot start it";
    }

    // Each call uses the same two file names, so a second compile in one test replaces the input
    // and meets the output of the first.
    CToolProcess::Result compile(const std::string& xml)
    {
        const std::string input = scratch.write("input.xml", xml);
        return CToolProcess::run(kDefc, {input, scratch.path("out.bin")}, scratch);
    }

    // GoogleTest builds a new fixture object for each test, so no files carry over from one test
    // to the next.
    CScratchFolder scratch;
};

TEST_F(DefinitionCompilerTest, WritesTheDocumentLayoutByteForByte)
{
    // The strings are numbered as they first appear, after the empty one: 1 "template", 2 "p", 3
    // "o", 4 "a", 5 "1". The document's own tag "r" is not stored.
    ASSERT_EQ(compile("<r><template name='p'><o a='1'/></template></r>").exitCode, 0);
    const unsigned char expected[] = {
        6, 0, 0, 0,  // string count
        42, 0, 0, 0, // pool size: 6 offsets and 18 string bytes
        24, 0, 0, 0, 25, 0, 0, 0, 34, 0, 0, 0, 36, 0, 0, 0, 38, 0, 0, 0, 40, 0, 0, 0, // from the table's start
        0, 't', 'e', 'm', 'p', 'l', 'a', 't', 'e', 0, 'p', 0, 'o', 0, 'a', 0, '1', 0,
        0, 0, 0, 0,  // root tag: string 0
        0, 0, 0,     // root element: no attributes
        1, 0,        // one child
        1, 0, 2, 0,  // entry "template" "p"
        1, 3, 0,     // template record with root tag "o"
        13, 0, 0, 0, // body length
        3, 0, 0, 0,  // body: root tag again, then the element
        0, 1, 0, 4, 0, 5, 0, 0, 0};
    EXPECT_EQ(scratch.read("out.bin"), std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST_F(DefinitionCompilerTest, ReadsCarriageReturnLineEndsAndAByteOrderMark)
{
    // The line end inside the value becomes a single space, while the carriage return written as
    // &#13; survives. The byte order mark and the line ends between the tags leave nothing in the
    // tree.
    ASSERT_EQ(compile("\xEF\xBB\xBF<r>\r\n<c name='x' v='a\r\nb&#13;'/>\r</r>\r\n").exitCode, 0);
    const std::string bytes = scratch.read("out.bin");
    const CCompiledDefinitionDump document(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EXPECT_EQ(document.text(), "element\n  child c \"x\"\n    element\n      attr v = \"a b\r\"\n");
}

// Counts that the compiled form stores in 16 bits: the largest fits, one more is refused.
TEST_F(DefinitionCompilerTest, RefusesCountsBeyondTheirSixteenBitFields)
{
    // The children share one tag string, so the child count reaches its limit long before the
    // string pool could.
    const auto children = [](int count) {
        std::string xml = "<r>";
        for (int i = 0; i < count; ++i)
            xml += "<c/>";
        return xml + "</r>";
    };
    EXPECT_EQ(compile(children(65535)).exitCode, 0);
    const CToolProcess::Result tooMany = compile(children(65536));
    EXPECT_NE(tooMany.exitCode, 0);
    EXPECT_NE(tooMany.errorText.find("input.xml:1: error: <r> has more than 65535 children"), std::string::npos)
        << tooMany.errorText;

    // Strings: "", "c", "v" and one value per child; index 65535 is the last one.
    const auto strings = [](int total) {
        std::string xml = "<r>\n";
        for (int i = 0; i < total - 3; ++i)
            xml += "<c v='" + std::to_string(i) + "'/>\n";
        return xml + "</r>";
    };
    EXPECT_EQ(compile(strings(65536)).exitCode, 0);
    const CToolProcess::Result overflow = compile(strings(65537));
    EXPECT_NE(overflow.exitCode, 0);
    EXPECT_NE(overflow.errorText.find("input.xml:65535: error: more than 65536 distinct strings"), std::string::npos)
        << overflow.errorText;
    // Only the temporary file is checked, because the earlier successful compiles have already
    // left an out.bin.
    EXPECT_FALSE(scratch.exists("out.bin.tmp"));
}

// One bad input with the line and the message it must produce.
struct MalformedCase
{
    const char* what;
    const char* xml;
    int line;
    // Searched for anywhere in the error text, so a row may give just a part of the message.
    const char* message;
};

const MalformedCase kMalformed[] = {
    {"unclosed element", "<r>\n  <a>\n", 2, "element <a> is not closed"},
    {"mismatched end tag", "<r>\n  <a>\n</r>", 3, "end tag </r> does not match <a> opened on line 2"},
    {"end tag after the root", "<r/>\n</r>", 2, "end tag </r> has no matching start tag"},
    {"unclosed start tag", "<r>\n<a x='1'", 2, "start tag <a> is not closed"},
    {"unknown entity", "<r>\n<a v='&nbsp;'/></r>", 2, "unknown entity '&nbsp;'"},
    {"entity without semicolon", "<r v='&amp'/>", 1, "entity reference '&amp' is not closed with ';'"},
    {"bare ampersand", "<r v='a & b'/>", 1, "'&' must start an entity"},
    {"reference to NUL", "<r v='&#0;'/>", 1, "character reference to U+0000, which XML does not allow"},
    {"reference to a surrogate", "<r v='&#xD800;'/>", 1, "character reference to U+D800"},
    {"reference beyond Unicode", "<r v='&#x110000;'/>", 1, "character reference beyond U+10FFFF"},
    {"reference without digits", "<r v='&#x;'/>", 1, "malformed character reference"},
    {"duplicate attribute", "<r>\n<a x='1' y='2' x='3'/></r>", 2, "duplicate attribute 'x' on <a>"},
    {"unquoted value", "<r v=1/>", 1, "attribute value must be in double or single quotes"},
    {"attribute without value", "<r v/>", 1, "attribute 'v' has no '=' and value"},
    {"attributes run together", "<r a='1'b='2'/>", 1, "expected whitespace before the next attribute of <r>"},
    {"less-than in a value", "<r v='a<b'/>", 1, "'<' is not allowed in an attribute value"},
    {"unclosed value", "<r v='abc/>\n", 1, "attribute value is not closed"},
    {"text before the root", "hello <r/>", 1, "text outside the root element"},
    {"text after the root", "<r/>\n\nhello", 3, "text outside the root element"},
    {"text inside an element", "<r>\n<a>text</a></r>", 2, "text inside <a> is not supported"},
    {"second root", "<r/>\n<s/>", 2, "second root element <s>"},
    {"empty document", "", 1, "the document has no root element"},
    {"only a comment", "<!-- nothing -->\n", 2, "the document has no root element"},
    {"double hyphen in a comment", "<!-- a -- b -->\n<r/>", 1, "'--' is not allowed inside a comment"},
    {"unclosed comment", "<r/>\n<!-- open", 2, "comment is not closed"},
    {"CDATA section", "<r>\n<![CDATA[x]]></r>", 2, "CDATA sections are not supported"},
    {"document type", "<!DOCTYPE r>\n<r/>", 1, "document type declarations are not supported"},
    {"processing instruction", "<r>\n<?pi x?></r>", 2, "processing instructions are not supported"},
    {"late XML declaration", "\n<?xml version='1.0'?><r/>", 2, "the XML declaration must stand at the very start"},
    {"declaration of another encoding", "<?xml version='1.0' encoding='ISO-8859-1'?><r/>", 1,
     "only UTF-8 documents are supported"},
    {"declaration without version", "<?xml encoding='UTF-8'?><r/>", 1, "the XML declaration has no version"},
    {"invalid UTF-8", "<r>\n<a v='\xC3\x28'/></r>", 2, "the file is not valid UTF-8"},
    {"overlong UTF-8", "<r v='\xC0\xAF'/>", 1, "the file is not valid UTF-8"},
    {"control character", "<r>\n\n<a v='\x01'/></r>", 3, "control character U+0001 is not allowed"},
    {"missing element name", "<r>< a/></r>", 1, "expected an element name after '<'"},
    {"template without a name", "<r>\n<template><o/></template></r>", 2, "<template> needs a non-empty \"name\""},
    {"template with two roots", "<r><template name='t'>\n<o/><p/></template></r>", 1,
     "<template name=\"t\"> must hold exactly one element"},
    {"empty template", "<r><template name='t'/></r>", 1, "must hold exactly one element"},
    {"template with other attributes", "<r><template name='t' x='1'><o/></template></r>", 1,
     "<template> takes only a \"name\"; attribute 'x'"},
    {"named template root", "<r><template name='t'>\n<o name='n'/></template></r>", 2,
     "<o> cannot have a \"name\""},
    {"named document root", "<r name='n'/>", 1, "<r> cannot have a \"name\""},
    {"template as the document root", "<template name='t'><o/></template>", 1, "<template> cannot stand here"},
};

TEST_F(DefinitionCompilerTest, MalformedInputFailsWithFileAndLineAndWritesNothing)
{
    for (const MalformedCase& c : kMalformed)
    {
        // Names the row in a failure message, as all rows run in one test.
        SCOPED_TRACE(c.what);
        const CToolProcess::Result result = compile(c.xml);
        // Exactly 1 is expected: a tool ended by a signal gives a code above 128 in the shell, and
        // a run that could not be recorded gives -1.
        EXPECT_EQ(result.exitCode, 1);
        const std::string location = scratch.path("input.xml") + ":" + std::to_string(c.line) + ": error: ";
        // Searching backwards from position 0 can match only at the start, so the location must
        // open the error text.
        EXPECT_EQ(result.errorText.rfind(location, 0), 0u) << result.errorText;
        EXPECT_NE(result.errorText.find(c.message), std::string::npos) << result.errorText;
        // The rows share one folder, so a row that wrote an output would make the rows after it
        // fail here as well.
        EXPECT_FALSE(scratch.exists("out.bin"));
        EXPECT_FALSE(scratch.exists("out.bin.tmp"));
    }
}

TEST_F(DefinitionCompilerTest, MissingInputNamesTheFileAndWritesNothing)
{
    // Calls the tool directly, because compile() would first create the input.
    const CToolProcess::Result result =
        CToolProcess::run(kDefc, {scratch.path("absent.xml"), scratch.path("out.bin")}, scratch);
    EXPECT_EQ(result.exitCode, 1);
    // The message carries no line number, as no line was read.
    EXPECT_EQ(result.errorText.rfind(scratch.path("absent.xml") + ": error: cannot open for reading", 0), 0u)
        << result.errorText;
    EXPECT_FALSE(scratch.exists("out.bin"));
}

TEST_F(DefinitionCompilerTest, AFailedCompileLeavesAnEarlierOutputAsItWas)
{
    // The first compile must succeed to leave an output; the unclosed <r> then fails, and the
    // bytes must be the same as before.
    ASSERT_EQ(compile("<r/>").exitCode, 0);
    const std::string before = scratch.read("out.bin");
    EXPECT_EQ(compile("<r>").exitCode, 1);
    EXPECT_EQ(scratch.read("out.bin"), before);
}

} // namespace
} // namespace zyn
