// gfxc: the graphics compiler. Turns the readable graphics sources into the
// embedded formats.
//
//   gfxc palette <colour names.txt> <theme.txt> <output.pal>
//   gfxc brushes <brushes.txt> <output.bs>
//   gfxc imageset <set.txt> <output.is>
//   gfxc font <font table.txt> <font name> <face folder> <output.fnt>
//
// On any error it prints "<file>[:<line>]: error: <message>", exits with 1 and
// leaves no output file.

#include "CBrushCompiler.h"
#include "CFontCompiler.h"
#include "CImageSetCompiler.h"
#include "CPaletteCompiler.h"

#include "../common/CByteBuffer.h"
#include "../common/CToolError.h"
#include "../common/CToolFile.h"

#include <exception>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: gfxc palette <names.txt> <theme.txt> <output.pal>\n"
                 "       gfxc brushes <brushes.txt> <output.bs>\n"
                 "       gfxc imageset <set.txt> <output.is>\n"
                 "       gfxc font <table.txt> <name> <face folder> <output.fnt>\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const std::string input = argc > 2 ? argv[2] : "";
    try
    {
        zyn::CByteBuffer out;
        std::string output;
        if (mode == "palette" && argc == 5)
        {
            zyn::CPaletteCompiler::compile(argv[2], argv[3]).write(out);
            output = argv[4];
        }
        else if (mode == "brushes" && argc == 4)
        {
            zyn::CBrushCompiler::compile(argv[2]).write(out);
            output = argv[3];
        }
        else if (mode == "imageset" && argc == 4)
        {
            zyn::CImageSetCompiler::compile(argv[2]).write(out);
            output = argv[3];
        }
        else if (mode == "font" && argc == 6)
        {
            zyn::CFontCompiler::compile(argv[2], argv[3], argv[4]).write(out);
            output = argv[5];
        }
        else
            return usage();
        zyn::CToolFile::writeAtomically(output, out.bytes());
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
