#pragma once

#include "CParamDefinitions.h"

#include <string>
#include <string_view>

namespace zyn {

// The readable form of preset banks, checked item by item against the
// parameter definitions of the shared tree. One entry a line:
//
//   # a comment; blank lines are ignored
//   registry <name>        the registry of the "plugin" template the presets
//                          are for (first entry): its hierarchy, id and name
//                          remapping lead from an item key to a definition
//   layout <key> real <min> <max> [single-group] [single-element]
//   layout <key> string [single-group] [single-element]
//                          a parameter the definitions lack: its layout and
//                          limits (plain numbers); refused for one they have
//   bank <name>            starts a bank; the name is the rest of the line
//   preset <name>          starts a preset; stored as "<id>:<name>"
//   item <key> default     an item holding its definition's default values
//   item <key> <values>    an item; the values are its first group
//       group <values>     an indented line adds the item's next group
//
// Values are written as the parameter's converter reads them (gains in dB,
// frequencies in Hz, enumerations as whole numbers) and stored as the
// converter stores them; strings are bare words or double-quoted texts
// (\" and \\ escapes). An item is refused when its key names no definition,
// when the definition is not storable, when a value does not read or lies
// outside the definition's limits, when it holds more groups or elements
// than the definition allows, or when a group gives fewer elements than the
// definition's default values. Each item's bytes are a parameter state block:
// the definition's path, then a storage stream of its layout.
class CPresetCompiler
{
public:
    explicit CPresetCompiler(const CParamDefinitions& definitions) : m_definitions(definitions) {}

    // The record of the one bank of the text ("abnk" content).
    std::string compileBank(std::string_view text, const std::string& fileName) const;
    // The bank count and every bank of the text ("alst" content).
    std::string compileList(std::string_view text, const std::string& fileName) const;

private:
    const CParamDefinitions& m_definitions;
};

} // namespace zyn
