/*
 * Converts a script table to its save text and back. CWriter makes two passes over the table.
 * CountPlaces counts how often each table is reached, using the sort order and depth cut of the
 * writing pass. Table and Value then write the pairs, labelling a table reached more than once
 * where it is first written and naming the label everywhere else. CReader is a recursive-descent
 * parser that builds the tables on the script stack, keeping a helper table of labelled tables
 * below the result. The Write and Read wrappers handle a value that is not a table, too much text,
 * and restoring the stack when reading fails.
 */
#include "missions/ScriptTableText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "kestrand/LuaState.h"

using NKestrand::CLuaStackTop;
using NKestrand::CLuaState;

namespace {

// Any byte below 0x20 that has no short escape, and 0x7F, is written as three decimal digits: byte
// 1 becomes "\001". Bytes from 0x80 upward pass through unchanged.
void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char code[8];
          std::snprintf(code, sizeof code, "\\%03u", unsigned{byte});
          out += code;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// A float that reads back as the same float: infinities as numbers too large to hold, and a
// "." or an exponent always, or the text would read back as an integer.
bool AppendFloat(std::string& out, double value) {
  // A NaN has no text, so its key or value is dropped by the caller.
  if (std::isnan(value)) return false;
  if (std::isinf(value)) {
    // On reading, strtod turns 1e999 back into the infinity.
    out += value > 0 ? "1e999" : "-1e999";
    return true;
  }
  char text[40];
  // 17 significant digits are enough for any double to read back unchanged.
  std::snprintf(text, sizeof text, "%.17g", value);
  out += text;
  // %g prints 2.0 as "2", so ".0" is added to make it read back as a float.
  if (!std::strpbrk(text, ".e")) out += ".0";
  return true;
}

// Thrown inside the writer once the text passes its size.
struct STooLarge {};

class CWriter {
 public:
  CWriter(CLuaState& state, size_t maxSize) : m_state(state), m_maxSize(maxSize) {}

  // The root starts with one place before the count, so a table that holds itself reaches 2 and is
  // labelled @1. The root is marked as written before its pairs are, so an unlabelled reference
  // back to it is dropped.
  void Document(std::string& out, int table) {
    table = m_state.AbsIndex(table);
    const void* root = m_state.ToPointer(table);
    m_places[root] = 1;
    CountPlaces(table, 0);
    m_written.insert(root);
    Label(out, root);
    Table(out, table, 0);
  }

 private:
  // Pairs whose keys have no text are skipped in both passes, so the counts match what is written.
  static bool HasKeyText(const NKestrand::SScriptKey& key) {
    return key.type == NKestrand::kLuaNumber || key.type == NKestrand::kLuaFloat || key.type == NKestrand::kLuaString;
  }

  // The first pass: how many places of the text each table takes, in the order and with the
  // cuts of the second, so that a table with more than one gets its label where it is written.
  void CountPlaces(int table, int depth) {
    for (const NKestrand::SScriptKey& key : m_state.SortedKeys(table)) {
      if (!HasKeyText(key)) continue;
      CLuaStackTop top(m_state);
      m_state.PushKey(key);
      m_state.GetTable(table);
      if (!m_state.IsTable(-1)) continue;
      // A table met again is counted once more and not descended into again, so cycles end. A
      // table first met past kMaxDepth is erased, because the writer cuts it at that same point.
      const auto [place, first] = m_places.try_emplace(m_state.ToPointer(-1), 1);
      if (!first) {
        ++place->second;
      } else if (depth + 1 > CScriptTableText::kMaxDepth) {
        m_places.erase(place);
      } else {
        CountPlaces(m_state.GetTop(), depth + 1);
      }
    }
  }

  // For example, with t = {a = s, b = s}, s has 2 places: it is written as "@1 {...}" under "a"
  // and as "@1" under "b".
  void Label(std::string& out, const void* identity) {
    // Labels are numbered in writing order, which is the order CReader requires.
    if (m_places[identity] < 2) return;
    const int label = static_cast<int>(m_labels.size()) + 1;
    m_labels[identity] = label;
    out += '@' + std::to_string(label) + ' ';
  }

  void Table(std::string& out, int table, int depth) {
    table = m_state.AbsIndex(table);
    out += "{\n";
    bool first = true;
    for (const NKestrand::SScriptKey& key : m_state.SortedKeys(table)) {
      CLuaStackTop top(m_state);
      // Each pair is built in its own string, so a pair whose key or value turns out to have no
      // text leaves nothing behind.
      std::string pair(static_cast<size_t>(depth) + 1, '\t');
      if (!Key(pair, key)) continue;
      m_state.PushKey(key);
      m_state.GetTable(table);
      if (!Value(pair, depth)) continue;
      // The separator goes before every pair but the first, so no comma trails the last one.
      if (!first) out += ",\n";
      out += pair;
      first = false;
      // The size is checked after each pair and inside nested tables. STooLarge stops the whole
      // walk and is caught in Write.
      if (out.size() > m_maxSize) throw STooLarge();
    }
    // An empty table at depth 0 gives "{\n\n}", the same text Write returns for a value that is
    // not a table.
    out += '\n';
    out.append(static_cast<size_t>(depth), '\t');
    out += '}';
  }

  bool Key(std::string& out, const NKestrand::SScriptKey& key) {
    out += '[';
    if (key.type == NKestrand::kLuaNumber || key.type == NKestrand::kLuaFloat) {
      if (key.integer)
        out += std::to_string(key.intValue);
      else if (!AppendFloat(out, key.floatValue))
        return false;
    } else if (key.type == NKestrand::kLuaString) {
      AppendString(out, key.text);
    } else {
      return false;
    }
    out += "] = ";
    return true;
  }

  // The value on top.
  bool Value(std::string& out, int depth) {
    switch (m_state.Type(-1)) {
      case NKestrand::kLuaNumber:
      case NKestrand::kLuaFloat:
        // Integers and floats share a type, so IsFloat decides which text form is used.
        if (m_state.IsFloat(-1)) return AppendFloat(out, m_state.ToFloat(-1));
        out += std::to_string(m_state.ToInteger(-1));
        return true;
      case NKestrand::kLuaString:
        AppendString(out, m_state.ToStringView(-1));
        return true;
      case NKestrand::kLuaBoolean:
        out += m_state.ToBoolean(-1) ? "true" : "false";
        return true;
      case NKestrand::kLuaTable: {
        const void* identity = m_state.ToPointer(-1);
        if (const auto label = m_labels.find(identity); label != m_labels.end()) {
          out += '@' + std::to_string(label->second);
          return true;
        }
        // A table written without a label is met once only while the collector rests.
        if (m_written.count(identity)) return false;
        // Only the first cut is logged for each writer.
        if (depth + 1 > CScriptTableText::kMaxDepth) {
          if (!m_cutLogged)
            NKestrand::Log().Printf(1, "SerializeLuaTable - tables nest deeper than %d: the pair is left out\n",
                                    CScriptTableText::kMaxDepth);
          m_cutLogged = true;
          return false;
        }
        // The table is marked and labelled before its pairs are written, so a reference to itself
        // inside it finds the label.
        m_written.insert(identity);
        Label(out, identity);
        // Table turns -1 into an absolute index, because the pushes inside it would shift a
        // relative one.
        Table(out, -1, depth + 1);
        return true;
      }
      default:
        return false;  // functions and other values have no text
    }
  }

  CLuaState& m_state;
  size_t m_maxSize;
  std::unordered_map<const void*, int> m_places;
  std::unordered_map<const void*, int> m_labels;
  std::unordered_set<const void*> m_written;
  bool m_cutLogged = false;
};

[[noreturn]] void Refuse(const char* what) { throw CException(0, std::string("CScriptTableText::Read - ") + what); }

class CReader {
 public:
  CReader(CLuaState& state, std::string_view text) : m_state(state), m_text(text) {}

  // The helper label table goes in below everything else. Once the result has been pushed above
  // it, removing the helper leaves the result in its place.
  void Document(std::string_view prefix) {
    if (m_text.substr(0, prefix.size()) != prefix) Refuse("unexpected start");
    m_pos = prefix.size();
    // The tables read under a label, by their number, below the result.
    m_state.NewTable();
    m_labels = m_state.GetTop();
    Blanks();
    TableValue(0);
    Blanks();
    if (m_pos != m_text.size()) Refuse("text after the table");
    m_state.Remove(m_labels);
  }

 private:
  void Blanks() {
    while (m_pos < m_text.size() &&
           (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
      ++m_pos;
  }
  bool Take(char c) {
    Blanks();
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Refuse("unexpected character");
  }
  // Unlike Take, At does not skip blanks, so "@" must be followed directly by the digits.
  bool At(char c) const { return m_pos < m_text.size() && m_text[m_pos] == c; }

  // "{...}", "@n {...}" (a table under the next label) or "@n" (a table read before).
  void TableValue(int depth) {
    int label = 0;
    if (At('@')) {
      ++m_pos;
      label = LabelNumber();
      Blanks();
      if (!At('{')) {
        // Labels are defined as 1, 2, 3 and so on, so every label up to m_count exists. "@3" after
        // only two definitions is refused.
        if (label > m_count) Refuse("unknown label");
        m_state.PushNumber(label);
        m_state.GetTable(m_labels);
        return;
      }
      // A definition must use exactly the next number: "@2 {" before "@1 {" is refused.
      if (label != m_count + 1) Refuse("labels out of order");
    }
    Table(depth, label);
  }

  int LabelNumber() {
    int label = 0;
    const size_t start = m_pos;
    while (At('0') || (m_pos < m_text.size() && m_text[m_pos] >= '1' && m_text[m_pos] <= '9')) {
      // At most 9 digits are read, so the value stays below 10^9 and label * 10 cannot overflow. A
      // 10th digit is refused.
      if (m_pos - start >= 9) Refuse("bad label");
      label = label * 10 + (m_text[m_pos++] - '0');
    }
    // "@0" and "@" with no digits end up here.
    if (label < 1) Refuse("bad label");
    return label;
  }

  void Table(int depth, int label) {
    // The root is read at depth 0, and every nested table at one more, which matches the writer's
    // cut.
    if (depth > CScriptTableText::kMaxDepth) Refuse("tables nest too deep");
    Expect('{');
    m_state.NewTable();
    const int table = m_state.GetTop();
    // A labelled table is stored before its pairs are read, so "@n" inside it can refer to itself.
    if (label) {
      m_count = label;
      m_state.PushNumber(label);
      m_state.PushValue(table);
      m_state.SetTable(m_labels);
    }
    // "{}" gives an empty table. "{[1] = 2,}" is refused, because after the comma a "[" is
    // expected.
    if (Take('}')) return;
    do {
      Expect('[');
      // Passing false keeps true and false out of keys; such a key falls through to Number and is
      // refused as a bad number.
      Scalar(false);
      if (m_state.IsNil(-1)) Refuse("bad key");
      Expect(']');
      Expect('=');
      Blanks();
      if (At('{') || At('@'))
        TableValue(depth + 1);
      else
        Scalar(true);
      // SetTable pops the key and the value, which leaves the table on top again for the next
      // pair.
      m_state.SetTable(table);
    } while (Take(','));
    Expect('}');
  }

  // A number, a string or (for values) a boolean, pushed.
  void Scalar(bool value) {
    Blanks();
    if (m_pos >= m_text.size()) Refuse("text ends early");
    const char c = m_text[m_pos];
    if (c == '"') return String();
    if (value && Word("true")) return m_state.PushBoolean(true);
    if (value && Word("false")) return m_state.PushBoolean(false);
    Number();
  }

  bool Word(std::string_view word) {
    if (m_text.substr(m_pos, word.size()) != word) return false;
    m_pos += word.size();
    return true;
  }

  // The digits must start right after an optional "-", so ".5" and "+1" are refused. Any ".", "e"
  // or "E" makes the token a float, and a sign is allowed only directly after an exponent mark.
  void Number() {
    const size_t start = m_pos;
    bool isFloat = false;
    if (m_pos < m_text.size() && m_text[m_pos] == '-') ++m_pos;
    const size_t digits = m_pos;
    while (m_pos < m_text.size()) {
      const char c = m_text[m_pos];
      if (c >= '0' && c <= '9') {
        ++m_pos;
      } else if (c == '.' || c == 'e' || c == 'E' ||
                 ((c == '+' || c == '-') && (m_text[m_pos - 1] == 'e' || m_text[m_pos - 1] == 'E'))) {
        isFloat = true;
        ++m_pos;
      } else {
        break;
      }
    }
    if (m_pos == digits || m_text[digits] < '0' || m_text[digits] > '9' || m_pos - start > 40) Refuse("bad number");
    const std::string token(m_text.substr(start, m_pos - start));
    char* end = nullptr;
    if (isFloat) {
      const double v = std::strtod(token.c_str(), &end);
      if (end != token.c_str() + token.size()) Refuse("bad number");
      return m_state.PushFloat(v);
    }
    errno = 0;
    const long long v = std::strtoll(token.c_str(), &end, 10);
    // ERANGE catches integers beyond 64 bits, such as 9223372036854775808.
    if (end != token.c_str() + token.size() || errno == ERANGE) Refuse("bad number");
    m_state.PushInteger(v);
  }

  // A raw line break is refused because the writer always escapes line breaks. "\ddd" takes
  // exactly three digits with a value of at most 255: "\001" gives byte 1, and "\256" is refused.
  void String() {
    ++m_pos;
    std::string text;
    while (true) {
      if (m_pos >= m_text.size()) Refuse("unterminated string");
      const char c = m_text[m_pos++];
      if (c == '"') break;
      if (c == '\n' || c == '\r') Refuse("line break in a string");
      if (c != '\\') {
        text += c;
        continue;
      }
      if (m_pos >= m_text.size()) Refuse("unterminated string");
      const char e = m_text[m_pos++];
      switch (e) {
        case '\\':
          text += '\\';
          break;
        case '"':
          text += '"';
          break;
        case 'n':
          text += '\n';
          break;
        case 'r':
          text += '\r';
          break;
        case 't':
          text += '\t';
          break;
        default: {
          // The check on m_pos + 2 ensures that the two remaining digits exist before they are
          // read.
          if (e < '0' || e > '9' || m_pos + 2 > m_text.size()) Refuse("bad escape");
          unsigned code = static_cast<unsigned>(e - '0');
          for (int k = 0; k < 2; ++k) {
            const char d = m_text[m_pos++];
            if (d < '0' || d > '9') Refuse("bad escape");
            code = code * 10 + static_cast<unsigned>(d - '0');
          }
          if (code > 255) Refuse("bad escape");
          text += static_cast<char>(code);
        }
      }
    }
    m_state.PushString(text);
  }

  CLuaState& m_state;
  std::string_view m_text;
  size_t m_pos = 0;
  // The absolute stack index of the helper label table. m_count is the highest label defined so
  // far.
  int m_labels = 0;
  int m_count = 0;
};

}  // namespace

bool CScriptTableText::Write(CLuaState& state, int index, std::string& out, size_t maxSize) {
  out.clear();
  if (!state.IsTable(index)) {
    out = "{\n\n}";
    return true;
  }
  CLuaStackTop top(state);
  // CWriter tells tables apart by pointer, and those pointers are compared for the whole walk
  // while the collector is paused.
  const NKestrand::CLuaCollectorPause pause(state);
  try {
    CWriter(state, maxSize).Document(out, index);
  } catch (const STooLarge&) {
    // Clearing the text means a failed Write leaves an empty string.
    out.clear();
    return false;
  }
  return true;
}

std::string CScriptTableText::Write(CLuaState& state, int index) {
  std::string out;
  if (!Write(state, index, out))
    throw CException(0, NKestrand::FormatString("CScriptTableText::Write - the text passes %zu bytes", kMaxSize));
  return out;
}

void CScriptTableText::Read(CLuaState& state, std::string_view text, std::string_view prefix) {
  const int top = state.GetTop();
  try {
    CReader(state, text).Document(prefix);
  } catch (...) {
    // Any failure, including one from the script state, cuts the stack back to its height on
    // entry, so partly read tables do not remain.
    state.SetTop(top);
    throw;
  }
  // Only the outermost table stays.
  state.SetTop(top + 1);
}
