// respack: the resource packer.
//
//   respack directory <manifest> <output.cpp>
//       writes the C++ source of a resource directory; the manifest lists one
//       "<name>\t<file>" a line, in table order.
//   respack record <tag> <input.txt> <output>
//       turns the readable text of an application-data item into one
//       compressed data record: tag "dstr" (a single value) or "alst" (a list).
//
// On any error it prints "<file>[:<line>]: error: <message>", exits with 1 and
// leaves no output file.

#include "CCompressedRecord.h"
#include "CDirectorySource.h"
#include "CListItemText.h"
#include "CStringItemText.h"

#include "../common/CToolError.h"
#include "../common/CToolFile.h"

#include <exception>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: respack directory <manifest> <output.cpp>\n"
                 "       respack record <dstr|alst> <input.txt> <output>\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    std::string input;
    try
    {
        if (mode == "directory" && argc == 4)
        {
            input = argv[2];
            zyn::CToolFile::writeAtomically(argv[3], zyn::CDirectorySource::generate(input));
            return 0;
        }
        if (mode == "record" && argc == 5)
        {
            const std::string tag = argv[2];
            input = argv[3];
            std::string payload;
            if (tag == "dstr")
                payload = zyn::CStringItemText::encode(zyn::CToolFile::read(input), input);
            else if (tag == "alst")
                payload = zyn::CListItemText::encode(zyn::CToolFile::read(input), input);
            else
                throw zyn::CToolError(input, "no readable form is known for records tagged '" + tag +
                                                 "' (dstr or alst)");
            zyn::CToolFile::writeAtomically(argv[4], zyn::CCompressedRecord::build(tag, payload));
            return 0;
        }
        return usage();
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
