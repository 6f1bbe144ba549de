// defc: compiles a readable definition document (XML) into the compiled form
// that the library embeds and loads in place.
//
//   defc <input.xml> <output>
//
// On any error it prints "<file>:<line>: error: <message>", exits with 1 and
// leaves no output file.

#include "CDefinitionCompiler.h"
#include "CXmlReader.h"

#include "../common/CToolError.h"
#include "../common/CToolFile.h"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: defc <input.xml> <output>\n";
        return 2;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];
    try
    {
        const std::string text = zyn::CToolFile::read(input);
        const auto root = zyn::CXmlReader(input, text).readDocument();
        const std::string compiled = zyn::CDefinitionCompiler(input).compile(*root);
        zyn::CToolFile::writeAtomically(output, compiled);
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
