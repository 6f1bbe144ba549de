#pragma once

#include <string>
#include <string_view>

namespace zyn {

// The readable form of a list application-data item ("alst"): banks of presets
// whose items are parameter states. One entry a line:
//
//   # a comment; blank lines are ignored
//   bank <name>               starts a bank; the name is the rest of the line
//   preset <name>             starts a preset in the current bank
//   item <key> <values...>    an item of the current preset
//       <values...>           an indented line continues the item above
//
// An item's bytes are its values in order: "u32 <n>" and "i32 <n>" (decimal,
// 4 bytes little-endian), "f64 <x>" (8 bytes IEEE binary64, finite),
// "str \"<text>\"" (a stream string; \" \\ \n \t escapes) and "hex <digits>"
// (raw bytes). The payload is the bank count and the banks, a preset's items in
// ascending key order as the readers expect.
class CListItemText
{
public:
    static std::string encode(std::string_view text, const std::string& fileName);
};

} // namespace zyn
