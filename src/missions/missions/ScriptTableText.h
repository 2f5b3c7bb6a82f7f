#pragma once
// The text form of a script table in a save: "{", then "[key] = value" pairs, one a line,
// indented by tabs, separated by ",", then "}". Keys are integers, floats and strings; values
// integers, floats, strings, booleans and tables. Pairs come sorted (numbers ascending, then
// strings bytewise), so equal tables give equal text; strings are escaped ("\\", "\"", "\n",
// "\r", "\t", "\ddd"). Functions and other values are left out; a table that holds itself or
// nests deeper than kMaxDepth is cut there with a log line.
//
// Reading takes exactly this form as data: it never runs the text, and refuses (CException)
// anything else, a nesting deeper than kMaxDepth included.

#include <string>
#include <string_view>

namespace NKestrand {
class CLuaState;
}

class CScriptTableText {
 public:
  static constexpr int kMaxDepth = 32;

  // The text of the value at `index` (a value that is no table gives the empty table).
  static std::string Write(NKestrand::CLuaState& state, int index);
  // `prefix` followed by a table text, and nothing after it: pushes the table. Throws
  // CException for anything else.
  static void Read(NKestrand::CLuaState& state, std::string_view text, std::string_view prefix);
};
