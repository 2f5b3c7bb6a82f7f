#pragma once
// The text form of a script table in a save: "{", then "[key] = value" pairs, one a line,
// indented by tabs, separated by ",", then "}". Keys are integers, floats and strings; values
// integers, floats, strings, booleans and tables. Pairs come sorted (numbers ascending, then
// strings bytewise), so equal tables give equal text; strings are escaped ("\\", "\"", "\n",
// "\r", "\t", "\ddd"). Integers keep their 64 bits; a float always shows a "." or an exponent,
// so that it reads back as a float. A table that the text reaches twice (shared, or holding
// itself) is written once, labelled ("@1 {" ... "}"), and every other place names the label
// ("@1"); reading gives the same sharing back. Functions and other values are left out; a
// table that nests deeper than kMaxDepth is cut there with a log line.
//
// Reading takes exactly this form as data (and the older one without labels, whose integers
// are all 32-bit): it never runs the text, and refuses (CException) anything else, a nesting
// deeper than kMaxDepth or a label that is not the next one included.

#include <cstddef>
#include <string>
#include <string_view>

namespace NKestrand {
class CLuaState;
}

class CScriptTableText {
 public:
  static constexpr int kMaxDepth = 64;
  // The most one table's text may take in a save (GLOBALS, or one mission's instance).
  static constexpr size_t kMaxSize = size_t{1} << 20;

  // The text of the value at `index` (a value that is no table gives the empty table) into
  // `out`; false, with `out` unspecified, when it would pass maxSize bytes.
  static bool Write(NKestrand::CLuaState& state, int index, std::string& out, size_t maxSize = kMaxSize);
  // The same as a result; past kMaxSize it throws CException.
  static std::string Write(NKestrand::CLuaState& state, int index);
  // `prefix` followed by a table text, and nothing after it: pushes the table. Throws
  // CException for anything else.
  static void Read(NKestrand::CLuaState& state, std::string_view text, std::string_view prefix);
};
