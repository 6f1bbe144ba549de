// presetc: the preset compiler.
//
//   presetc bank <definitions.xml> <source.txt> <output>
//       compiles the readable text of one preset bank into a bank resource:
//       one compressed data record tagged "abnk".
//   presetc list <definitions.xml> <source.txt> <output>
//       compiles the readable text of banks into a preset-list item of the
//       application-data stores: one compressed data record tagged "alst".
//
// Every item is checked against the parameter definitions of the readable
// shared definitions (see CPresetCompiler.h). On any error it prints
// "<file>[:<line>]: error: <message>", exits with 1 and leaves no output.

#include "CParamDefinitions.h"
#include "CPresetCompiler.h"

#include "../common/CToolError.h"
#include "../common/CToolFile.h"
#include "../respack/CCompressedRecord.h"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc != 5 || (mode != "bank" && mode != "list")) {
        std::cerr << "usage: presetc bank|list <definitions.xml> <source.txt> <output>\n";
        return 2;
    }
    const std::string source = argv[3];
    try {
        const zyn::CParamDefinitions definitions(argv[2]);
        const zyn::CPresetCompiler compiler(definitions);
        const std::string text = zyn::CToolFile::read(source);
        const std::string record = mode == "bank"
                                       ? zyn::CCompressedRecord::build("abnk", compiler.compileBank(text, source))
                                       : zyn::CCompressedRecord::build("alst", compiler.compileList(text, source));
        zyn::CToolFile::writeAtomically(argv[4], record);
        return 0;
    } catch (const zyn::CToolError& error) {
        std::cerr << error.what() << '\n';
    } catch (const std::exception& error) {
        std::cerr << source << ": error: " << error.what() << '\n';
    }
    return 1;
}
