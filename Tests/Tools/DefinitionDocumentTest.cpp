// The build-time parts of the definition compiler that serve large documents:
// includes, macros, the defaults schema, the validator, the statistics line
// and the decompiler.

#include "Tests/Tools/CCompiledDefinitionDump.h"
#include "Tests/Tools/CScratchFolder.h"
#include "Tests/Tools/CToolProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

// The outcome of a run is kept in last and out.bin; dump and expectRefusal read those, so they
// belong after compileFiles. gtest builds a fresh fixture for each test, which gives each its own
// folder, but the cases looped over inside one test share it, along with the files that earlier
// cases wrote.
class DefinitionDocumentTest : public ::testing::Test
{
protected:
    // A skip in SetUp keeps gtest from running the test body, so the bodies pass the compiler's
    // path on without testing it for null.
    void SetUp() override
    {
        if (!CToolProcess::definitionCompiler())
            GTEST_SKIP() << "the definition compiler runs on the build machine; a cross-built test cannot start it";
    }

    // Writes the files, compiles the first one; the exit code.
    int compileFiles(const std::vector<std::pair<std::string, std::string>>& files, bool stats = false)
    {
        // The whole set goes to disk before the compiler starts, since it opens included files and
        // the schema itself. A name may hold a subfolder, such as parts/one.xml.
        for (const auto& [name, text] : files)
            scratch.write(name, text);
        // Only the first file is named on the command line; the others matter only if it reaches
        // them by include or schema. The list must not be empty, as front() of an empty vector is
        // undefined.
        std::vector<std::string> arguments{scratch.path(files.front().first), scratch.path("out.bin")};
        if (stats)
            arguments.insert(arguments.begin(), "--stats");
        // Kept in a member, so a test can stream errorText into its own assertion and
        // expectRefusal can inspect the same run.
        last = CToolProcess::run(CToolProcess::definitionCompiler(), arguments, scratch);
        return last.exitCode;
    }

    // The compiled output as the test reader renders it.
    std::string dump() const
    {
        // Must stay a named local: the reader gets a bare pointer into it, which has to be valid
        // until text() has run.
        const std::string bytes = scratch.read("out.bin");
        return CCompiledDefinitionDump(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()).text();
    }

    // The compiler's dump of the same elements written by hand.
    std::string dumpOfPlain(const std::string& xml)
    {
        // A folder of its own keeps this run away from the test's out.bin, and the local result
        // leaves last as it was. So dump() and dumpOfPlain() can stand in one comparison,
        // whichever of the two is evaluated first.
        CScratchFolder other;
        other.write("plain.xml", xml);
        const CToolProcess::Result result =
            CToolProcess::run(CToolProcess::definitionCompiler(), {other.path("plain.xml"), other.path("p.bin")}, other);
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. After
        // a failed compile the code runs on and the dumps are compared all the same.
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        const std::string bytes = other.read("p.bin");
        return CCompiledDefinitionDump(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()).text();
    }

    // Expects a refusal whose first line is exactly "<file>:<line>: error: <message>".
    void expectRefusal(const std::string& file, int line, const std::string& message)
    {
        EXPECT_EQ(last.exitCode, 1);
        // Further lines may follow and are not compared. Without a line break find gives npos, and
        // substr then takes the whole text.
        const std::string firstLine = last.errorText.substr(0, last.errorText.find('\n'));
        // Full equality pins path, line and wording, so a message reworded in the compiler has to
        // be changed here too.
        EXPECT_EQ(firstLine, scratch.path(file) + ":" + std::to_string(line) + ": error: " + message);
        // compileFiles does not delete an earlier out.bin. In a loop over cases, one that compiles
        // by mistake can therefore make later ones fail here as well; the first failure is the one
        // to look at.
        EXPECT_FALSE(scratch.exists("out.bin"));
    }

    CScratchFolder scratch;
    CToolProcess::Result last;
};

// one.xml says two.xml, not parts/two.xml, so a path is resolved from the folder of the file that
// names it. The roots of the parts vanish and their children take the place of the include: a, b1,
// c1 with its d, c2, z. The xmlns:ui on a part's root must be let through, though the next test
// refuses an ordinary attribute there.
TEST_F(DefinitionDocumentTest, IncludesSpliceTheChildrenOfOtherFilesInPlace)
{
    ASSERT_EQ(compileFiles({{"doc.xml", "<r><a name='first'/>\n<include href='parts/one.xml'/><z name='last'/></r>"},
                            {"parts/one.xml", "<part xmlns:ui='x'><b name='b1'/><include href='two.xml'/></part>"},
                            {"parts/two.xml", "<part><c name='c1'><d/></c><c name='c2'/></part>"}}),
              0)
        << last.errorText;
    // Both sides are rendered from compiled output by the same reader, so the test does not depend
    // on the byte layout.
    EXPECT_EQ(dump(), dumpOfPlain("<r><a name='first'/><b name='b1'/><c name='c1'><d/></c><c name='c2'/>"
                                  "<z name='last'/></r>"));
}

struct IncludeRefusal
{
    const char* what;
    // The first entry is the compiled document; the others are there for it to include.
    std::vector<std::pair<std::string, std::string>> files;
    // The blamed file, which need not be the compiled one.
    const char* file;
    int line;
    std::string message; // "@" stands for the scratch folder
};

TEST_F(DefinitionDocumentTest, IncludeFaultsNameTheFileAndLineThatCausedThem)
{
    const IncludeRefusal cases[] = {
        {"a file including itself through another",
         {{"doc.xml", "<r>\n<include href='a.xml'/></r>"}, {"a.xml", "<p>\n\n<include href='doc.xml'/></p>"}},
         "a.xml", 3, "'@/doc.xml' includes itself"},
        {"an absolute path", {{"doc.xml", "<r><include href='/etc/passwd'/></r>"}}, "doc.xml", 1,
         "'/etc/passwd' must be a path relative to the file that names it"},
        {"a missing file", {{"doc.xml", "<r>\n<include href='none.xml'/></r>"}}, "doc.xml", 2,
         "cannot read the included file '@/none.xml'"},
        {"no href", {{"doc.xml", "<r><include/></r>"}}, "doc.xml", 1, "<include> needs a non-empty \"href\""},
        {"elements inside", {{"doc.xml", "<r><include href='a.xml'><x/></include></r>"}, {"a.xml", "<p/>"}},
         "doc.xml", 1, "<include> holds no elements"},
        {"an attribute on the included root", {{"doc.xml", "<r><include href='a.xml'/></r>"}, {"a.xml", "<p v='1'/>"}},
         "a.xml", 1, "the root of an included file takes no attribute ('v'): only its children are included"},
        {"a schema below the root", {{"doc.xml", "<r><x>\n<schema href='s.xml'/></x></r>"}}, "doc.xml", 2,
         "<schema> must be a child of the document's root"},
        {"a fault inside an included file", {{"doc.xml", "<r><include href='a.xml'/></r>"}, {"a.xml", "<p>\n<q></p>"}},
         "a.xml", 2, "end tag </p> does not match <q> opened on line 2"},
    };
    for (const IncludeRefusal& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The exit code is dropped here because expectRefusal checks it through last.
        compileFiles(c.files);
        std::string message = c.message;
        // The path of an empty name ends in a separator, which is cut off because the messages
        // write their own slash after the @. Just the first @ is replaced, so a message can hold
        // one.
        if (const size_t at = message.find('@'); at != std::string::npos)
            message.replace(at, 1, scratch.path("").substr(0, scratch.path("").size() - 1));
        expectRefusal(c.file, c.line, message);
    }
}

// A parameter takes the value given in the use, else its default: panel with id a gets Panel,
// while the second use inside pair passes Red. Uses within a macro body are expanded, with pair
// handing its left and right on as id. Elements inside a use land where the slot stands, and a use
// among them is expanded too, which puts nested inside a.
TEST_F(DefinitionDocumentTest, MacrosWriteTheirBodyWithParametersDefaultsAndSlot)
{
    // Braces around a parameter are plain text to the macro: with id a the title becomes
    // {a-title}.
    const char* const document = R"xml(<r>
<macro name="panel" params="id colour=Panel">
  <v name="$(id)" color="$(colour)" title="{$(id)-title}"><slot/></v>
</macro>
<macro name="pair" params="left right">
  <use macro="panel" id="$(left)"/>
  <use macro="panel" id="$(right)" colour="Red"><leaf/></use>
</macro>
<use macro="panel" id="a"><k name="inner"/><use macro="panel" id="nested"/></use>
<use macro="pair" left="p" right="q"/>
</r>)xml";
    ASSERT_EQ(compileFiles({{"doc.xml", document}}), 0) << last.errorText;
    EXPECT_EQ(dump(), dumpOfPlain(R"xml(<r>
<v name="a" color="Panel" title="{a-title}"><k name="inner"/>
  <v name="nested" color="Panel" title="{nested-title}"/></v>
<v name="p" color="Panel" title="{p-title}"/>
<v name="q" color="Red" title="{q-title}"><leaf/></v>
</r>)xml"));
}

// Some of these macros are never used, such as the one naming $(b) and the one listing a twice.
// They must be refused at the definition, not first at a use.
TEST_F(DefinitionDocumentTest, MacroFaultsAreRefusedWithTheirPlace)
{
    struct Case
    {
        const char* what;
        const char* xml;
        int line;
        // An @ is replaced by the full path of doc.xml, not by the folder as in the include cases.
        const char* message;
    };
    const Case cases[] = {
        {"use before definition", "<r>\n<use macro='m'/>\n<macro name='m'/></r>", 2,
         "macro 'm' is not defined before this <use>"},
        {"missing parameter", "<r><macro name='m' params='a b=2'><x v='$(a)$(b)'/></macro>\n<use macro='m' b='1'/></r>",
         2, "macro 'm' needs parameter 'a'"},
        {"unknown parameter", "<r><macro name='m'/>\n<use macro='m' colour='1'/></r>", 2,
         "macro 'm' has no parameter 'colour'"},
        {"body naming no parameter", "<r><macro name='m' params='a'>\n<x v='$(b)'/></macro></r>", 2,
         "macro 'm' uses '$(b)', which is none of its parameters"},
        {"two definitions", "<r><macro name='m'/>\n<macro name='m'/></r>", 2, "macro 'm' is defined twice (first on @:1)"},
        {"a macro using itself", "<r><macro name='m'><use macro='m'/></macro>\n<use macro='m'/></r>", 1,
         "macros nest deeper than 16 levels: does 'm' use itself?"},
        {"elements for a macro without slot", "<r><macro name='m'><x/></macro>\n<use macro='m'><y/></use></r>", 2,
         "macro 'm' has no <slot/> for the elements inside this <use>"},
        {"slot outside a macro", "<r>\n<slot/></r>", 2, "<slot/> stands only inside a macro"},
        {"a definition inside a macro", "<r><macro name='m'>\n<macro name='n'/></macro></r>", 2,
         "macro 'm' defines a macro inside itself: macros are defined at the top"},
        {"a parameter twice", "<r>\n<macro name='m' params='a a'/></r>", 2, "macro 'm' names parameter 'a' twice"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        compileFiles({{"doc.xml", c.xml}});
        std::string message = c.message;
        if (const size_t at = message.find('@'); at != std::string::npos)
            message.replace(at, 1, scratch.path("doc.xml"));
        expectRefusal("doc.xml", c.line, message);
    }
}

// A small schema: a window root must hold its renderer with two timers, and a
// popup a third; "ui.style" is fixed.
const char* const kSchema = R"(<schema>
  <class tag="core:object" class="CObject"/>
  <class tag="core:timer" class="CTimer"><attr name="fps" value=""/></class>
  <class tag="ui:view" class="CView">
    <attr name="error-tag" value="error-window"/>
    <attr name="constrain-y" value="-1"/>
  </class>
  <class tag="ui:frame" class="CFrame" extends="ui:view"><attr name="constrain-y" value="0"/></class>
  <class tag="ui:style" class="CStyle"/>
  <class tag="ui:window-renderer" class="CWindowRenderer"/>
  <keyword attr="window-alignment" tags="ui:view ui:frame" values="left right center"/>
  <path path="ui.style" class="CStyle"/>
  <renderer tag="ui:window-renderer" name="window-renderer" timer-tag="core:timer"
            timers="render-timer cursor-timer" popup-timers="deactivate-timer"/>
</schema>)";

const char* const kValidDocument = R"(<r>
<schema href="schema.xml"/>
<template name="core:timer"><core:timer/></template>
<template name="error-window">
  <ui:frame is-root-view="true" is-popup-window="true" title="{*/ui.style title}">
    <ui:window-renderer name="window-renderer">
      <core:timer name="render-timer"/><core:timer name="cursor-timer"/><core:timer name="deactivate-timer"/>
    </ui:window-renderer>
  </ui:frame>
</template>
<core:object name="ui">
  <ui:style name="style" color="Panel"/>
  <ui:view name="main" is-root-view="true" window-alignment="center" color="{*/ui.style color}" timer-tag="core:timer">
    <ui:window-renderer name="window-renderer">
      <core:timer name="render-timer" fps="30"/><core:timer name="cursor-timer" fps="3"/>
    </ui:window-renderer>
    <ui:frame name="panel" constrain-y="5" label="{*main color}"/>
  </ui:view>
</core:object>
</r>)";

// ui:frame extends ui:view, which sets constrain-y to -1; the frame's own 0 replaces that value
// but keeps the inherited place after error-tag.
TEST_F(DefinitionDocumentTest, SchemaDefaultsGoAheadOfTheAuthorsAttributesOfElementsAndTemplateRoots)
{
    ASSERT_EQ(compileFiles({{"doc.xml", kValidDocument}, {"schema.xml", kSchema}}), 0) << last.errorText;
    // The fragments searched for include line breaks and indentation, so an extra attribute
    // between the quoted lines breaks the match, as does a changed layout of the dump.
    const std::string text = dump();
    // A template root gets its class's defaults, inherited ones overridden by the class's own.
    EXPECT_NE(text.find("template ui:frame\n"
                        "      element\n"
                        "        attr error-tag = \"error-window\"\n"
                        "        attr constrain-y = \"0\"\n"
                        "        attr is-root-view = \"true\""),
              std::string::npos)
        << text;
    // An author's value is kept in its place and the default is not added.
    EXPECT_NE(text.find("child ui:frame \"panel\"\n"
                        "            element\n"
                        "              attr error-tag = \"error-window\"\n"
                        "              attr constrain-y = \"5\"\n"
                        "              attr label = \"{*main color}\"\n"),
              std::string::npos)
        << text;
    // Empty defaults are written too: the template lookup of code-made timers reads them.
    EXPECT_NE(text.find("child core:timer \"render-timer\"\n"
                        "                element\n"
                        "                  attr fps = \"30\"\n"),
              std::string::npos)
        << text;
    // The document's template is a bare core:timer, so this fps can come only from the schema.
    EXPECT_NE(text.find("child template \"core:timer\"\n    template core:timer\n      element\n        attr fps = \"\"\n"),
              std::string::npos)
        << text;
    // The schema directive leaves nothing behind, and the root takes no defaults.
    EXPECT_EQ(text.find("schema"), std::string::npos);
    // rfind with position 0 matches just at the start, which makes this a starts-with test. A
    // default on the root would put an attr line between the two quoted lines.
    EXPECT_EQ(text.rfind("element\n  child template", 0), 0u) << text;
}

TEST_F(DefinitionDocumentTest, TheValidatorRefusesEachFaultWithItsMessage)
{
    struct Case
    {
        const char* what;
        std::string from; // replaced once in the valid document
        std::string to;
        // Line in the changed document; the replacements keep the number of lines as it was.
        int line;
        std::string message;
    };
    // find takes the first match, so a fragment must be long enough to hit the intended place. The
    // renderer's tag occurs in the template and in main; running on to fps in the next line
    // selects main's. A template root without a name attribute is called by its template's name,
    // hence 'error-win'.
    const Case cases[] = {
        {"unknown tag", "<ui:frame name=\"panel\"", "<ui:frme name=\"panel\"", 17,
         "unknown tag <ui:frme>: the schema @ describes no class of that tag"},
        {"keyword value", "window-alignment=\"center\"", "window-alignment=\"middle\"", 13,
         "'window-alignment' of <ui:view> 'main' is 'middle'; expected one of: left, right, center"},
        {"a tag naming no template", "timer-tag=\"core:timer\"", "timer-tag=\"core:timr\"", 13,
         "'timer-tag' of <ui:view> 'main' names 'core:timr', which is no template of the document"},
        {"a default naming no template", "<template name=\"error-window\">", "<template name=\"error-win\">", 5,
         "'error-tag' of <ui:frame> 'error-win' names 'error-window', which is no template of the document"},
        {"missing fixed path", "name=\"style\"", "name=\"styles\"", 1, "fixed path 'ui.style' is missing (@:12 needs it)"},
        {"fixed path of another class", "<ui:style name=\"style\"", "<core:object name=\"style\"", 12,
         "fixed path 'ui.style' is <core:object>, of class CObject; it must be of class CStyle"},
        {"renderer not first", "<ui:window-renderer name=\"window-renderer\">\n      <core:timer name=\"render-timer\" fps",
         "<core:object name=\"first\"/><ui:window-renderer name=\"window-renderer\">\n      <core:timer "
         "name=\"render-timer\" fps",
         13,
         "window root <ui:view> 'main' must hold <ui:window-renderer name=\"window-renderer\"> as its first child"},
        {"renderer without its timer", "<core:timer name=\"cursor-timer\" fps=\"3\"/>", "", 14,
         "the renderer of window root <ui:view> 'main' lacks its timer <core:timer name=\"cursor-timer\">"},
        {"popup without its deactivation timer", "<core:timer name=\"deactivate-timer\"/>", "", 6,
         "the renderer of window root <ui:frame> 'error-window' lacks its timer <core:timer "
         "name=\"deactivate-timer\">"},
        {"live reference to no element", "{*/ui.style color}", "{*/ui.styles color}", 13,
         "live reference '{*/ui.styles color}' of <ui:view> 'main' names no element of the document"},
        {"live reference before its source", "color=\"{*/ui.style color}\" timer-tag",
         "color=\"{*/ui.main.panel label}\" timer-tag", 13,
         "live reference '{*/ui.main.panel label}' of <ui:view> 'main' comes before its source <ui:frame> 'panel' "
         "(line 17), which must come first"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that faults do not pile up.
        std::string document = kValidDocument;
        const size_t at = document.find(c.from);
        // Guards against a fragment that no longer occurs in the document: replace at npos would
        // throw.
        ASSERT_NE(at, std::string::npos);
        document.replace(at, c.from.size(), c.to);
        compileFiles({{"doc.xml", document}, {"schema.xml", kSchema}});
        std::string message = c.message;
        // The @:12 of the fixed path case is the path entry's line in kSchema, so moving that
        // entry changes the message.
        if (const size_t mark = message.find('@'); mark != std::string::npos)
            message.replace(mark, 1, scratch.path("schema.xml"));
        expectRefusal("doc.xml", c.line, message);
    }
}

// The document holds nothing but the schema reference, so a refusal can come only from the
// schema's own text.
TEST_F(DefinitionDocumentTest, SchemaFaultsNameTheSchemaFile)
{
    struct Case
    {
        const char* what;
        const char* schema;
        int line;
        const char* message;
    };
    // In the cycle, a names b before b is described, and the complaint is about the circle, not
    // about an unknown class. So a base may stand further down in the schema. Of two descriptions
    // of one class the second is blamed.
    const Case cases[] = {
        {"unknown base", "<schema>\n<class tag='a' class='A' extends='b'/></schema>", 2,
         "class 'a' extends 'b', which the schema does not describe"},
        {"a cycle of bases", "<schema>\n<class tag='a' class='A' extends='b'/>\n<class tag='b' class='B' extends='a'/></schema>",
         2, "class 'a' extends itself"},
        {"a class twice", "<schema><class tag='a' class='A'/>\n<class tag='a' class='A'/></schema>", 2,
         "class 'a' is described twice"},
        {"a default without value", "<schema><class tag='a' class='A'>\n<attr name='x'/></class></schema>", 2,
         "default 'x' of class 'a' has no \"value\""},
        {"an unknown entry", "<schema>\n<tag name='a'/></schema>", 2,
         "a schema holds <class>, <keyword>, <path> and <renderer>, not <tag>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        compileFiles({{"doc.xml", "<r><schema href='schema.xml'/></r>"}, {"schema.xml", c.schema}});
        expectRefusal("schema.xml", c.line, c.message);
    }
}

TEST_F(DefinitionDocumentTest, StatisticsLineCountsWhatTheOutputHolds)
{
    ASSERT_EQ(compileFiles({{"doc.xml", "<r><template name='t'><o a='' b='false'/></template>"
                                        "<c name='x' a='1' b='false'><d/></c></r>"}},
                           true),
              0);
    // Strings: "", a, b, false, template, t, o, c, x, 1, d.
    EXPECT_EQ(last.outputText, scratch.path("doc.xml") + ": " + std::to_string(scratch.read("out.bin").size()) +
                                   " bytes, 11 strings (pool 76 bytes), 2 root children, 4 elements, 1 templates, "
                                   "4 attribute pairs (1 empty, 2 \"false\")\n");
}

TEST_F(DefinitionDocumentTest, DecompiledOutputCompilesToTheSameBytes)
{
    ASSERT_EQ(compileFiles({{"doc.xml", kValidDocument}, {"schema.xml", kSchema}}), 0) << last.errorText;
    // Read now, because the next compileFiles overwrites out.bin.
    const std::string original = scratch.read("out.bin");
    scratch.write("in.bin", original + std::string("\x00", 1));
    // Special characters survive the round trip.
    ASSERT_EQ(compileFiles({{"special.xml", "<r><c name='a&amp;b' v='&lt;&quot;&#10;&#9;&#13;&gt;' w='\xCF\x86'/></r>"}}), 0);
    const std::string special = scratch.read("out.bin");

    const char* const defc = CToolProcess::definitionCompiler();
    // One document with templates and defaults, one with characters that need escaping: a raw line
    // break or tab in an attribute would be read back as a space.
    for (const std::string& bytes : {original, special})
    {
        scratch.write("in.bin", bytes);
        ASSERT_EQ(CToolProcess::run(defc, {"--decompile", scratch.path("in.bin"), scratch.path("back.xml")}, scratch)
                      .exitCode,
                  0);
        // The defaults are plain attributes in back.xml by now, so it needs no schema and nothing
        // may be added a second time.
        ASSERT_EQ(CToolProcess::run(defc, {scratch.path("back.xml"), scratch.path("again.bin")}, scratch).exitCode, 0)
            << scratch.read("back.xml");
        EXPECT_EQ(scratch.read("again.bin"), bytes) << scratch.read("back.xml");
    }

    // Damaged bytes are refused with the byte where reading stopped.
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // The explicit length 8 keeps the zero bytes, at which a plain literal would end. The second
    // message stops at its opening bracket because the position that follows depends on the
    // document's size.
    const Case cases[] = {
        {"cut short", original.substr(0, original.size() - 3), "it ends early"},
        {"bytes after the root", original + "x", "1 bytes follow the root element (byte "},
        {"a pool larger than the file", std::string("\x01\0\0\0\xff\xff\0\0", 8), "the string pool is larger than the file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        scratch.write("bad.bin", c.bytes);
        const CToolProcess::Result result =
            CToolProcess::run(defc, {"--decompile", scratch.path("bad.bin"), scratch.path("bad.xml")}, scratch);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.errorText.rfind(scratch.path("bad.bin") + ": error: not a compiled definition document: ", 0),
                  0u)
            << result.errorText;
        EXPECT_NE(result.errorText.find(c.message), std::string::npos) << result.errorText;
        EXPECT_FALSE(scratch.exists("bad.xml"));
    }
}

} // namespace
} // namespace zyn

namespace zyn {
namespace {

// The editor's own document compiles, passes its schema's validation, and
// its decompiled form compiles to the same bytes.
TEST_F(DefinitionDocumentTest, TheEditorDocumentValidatesAndSurvivesDecompiling)
{
    // The source tree is only read; what the test writes goes to the scratch folder.
    const std::string document = std::string(ZYN_TEST_DATA_DIR) + "/../../Resources/UserInterface/UserInterface.xml";
    const char* const defc = CToolProcess::definitionCompiler();
    const CToolProcess::Result compiled =
        CToolProcess::run(defc, {"--stats", document, scratch.path("ui.bin")}, scratch);
    ASSERT_EQ(compiled.exitCode, 0) << compiled.errorText;
    // The counts change whenever the document is edited, so just the wording is checked.
    EXPECT_NE(compiled.outputText.find(" root children, "), std::string::npos) << compiled.outputText;
    ASSERT_EQ(CToolProcess::run(defc, {"--decompile", scratch.path("ui.bin"), scratch.path("ui.xml")}, scratch).exitCode,
              0);
    // ui.xml lies in a folder without the files that the editor's document may include, so it has
    // to be complete in itself.
    ASSERT_EQ(CToolProcess::run(defc, {scratch.path("ui.xml"), scratch.path("again.bin")}, scratch).exitCode, 0);
    EXPECT_EQ(scratch.read("again.bin"), scratch.read("ui.bin"));
}

} // namespace
} // namespace zyn
