// defc: compiles a readable definition document (XML) into the compiled form
// that the library embeds and loads in place, and back.
//
//   defc [--stats] <input.xml> <output>
//       Includes, macros and the schema the document names are resolved; with
//       a schema, its defaults are written and the document is validated.
//       --stats prints one line of what the output holds.
//   defc --decompile <compiled> <output.xml>
//       Readable XML that compiles to the same bytes.
//
// On any error it prints "<file>:<line>: error: <message>", exits with 1 and
// leaves no output file.

#include "CDefinitionCompiler.h"
#include "CDefinitionDecompiler.h"
#include "CDefinitionExpander.h"
#include "CDefinitionSchema.h"
#include "CDefinitionValidator.h"

#include "../common/CToolError.h"
#include "../common/CToolFile.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::cerr << "usage: defc [--stats] <input.xml> <output>\n"
                 "       defc --decompile <compiled> <output.xml>\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool stats = false;
    bool decompile = false;
    if (!args.empty() && args.front() == "--stats")
    {
        stats = true;
        args.erase(args.begin());
    }
    else if (!args.empty() && args.front() == "--decompile")
    {
        decompile = true;
        args.erase(args.begin());
    }
    if (args.size() != 2)
        return usage();
    const std::string& input = args[0];
    const std::string& output = args[1];
    try
    {
        if (decompile)
        {
            const std::string bytes = zyn::CToolFile::read(input);
            zyn::CToolFile::writeAtomically(output, zyn::CDefinitionDecompiler(input, bytes).decompile());
            return 0;
        }
        zyn::CDefinitionExpander expander;
        const auto root = expander.expand(input);
        if (!expander.schemaPath().empty())
        {
            const zyn::CDefinitionSchema schema = zyn::CDefinitionSchema::read(expander.schemaPath());
            schema.applyDefaults(*root);
            zyn::CDefinitionValidator(schema, *root).validate();
        }
        zyn::CDefinitionCompiler compiler(input);
        const std::string compiled = compiler.compile(*root);
        zyn::CToolFile::writeAtomically(output, compiled);
        if (stats)
            std::cout << input << ": " << compiler.statistics().line() << '\n';
        return 0;
    }
    catch (const zyn::CToolError& error)
    {
        std::cerr << error.what() << '\n';
    }
    catch (const std::exception& error)
    {
        std::cerr << input << ": error: " << error.what() << '\n';
    }
    return 1;
}
