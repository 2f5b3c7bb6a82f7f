/*
 * Reads screen files. Each non-blank line describes one drawable: class, name, left, top, width
 * and height, then flags and key=value properties. Its indentation (a tab or two blanks per level)
 * places it under the last drawable one level up. Parse builds an SScreenNode tree, and Open reads
 * the file from the archive and caches the tree under its folded path, so later Opens share one
 * const tree. SetCurrent selects a node for the typed getters, which read and mark its entries;
 * Unread reports what was never asked for, and Write turns a tree back into text.
 */
#include "plexa/PlexaFile.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>

#include "kestrand/Logging.h"
#include "plexa/ArchiveManager.h"
#include "plexa/StringManager.h"
#include "plexa/Text.h"

namespace NPlexa {
namespace {
// Trees outlive any one CPlexaFile: the map holds shared pointers to const nodes until ClearCache
// drops them.
std::map<std::string, std::shared_ptr<const SScreenNode>>& Cache() {
  static std::map<std::string, std::shared_ptr<const SScreenNode>> cache;
  return cache;
}


// A letter or underscore first, then letters, digits or underscores: "_a1" passes, while "1a" and
// "a-b" fail.
bool IsIdentifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

bool ParseInt(const std::string& s, long long& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  // Requiring more than two characters sends a bare "0x" to strtoll, which stops at the 'x', so
  // the end check fails.
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  out = hex ? static_cast<long long>(std::strtoull(s.c_str() + 2, &end, 16)) : std::strtoll(s.c_str(), &end, 10);
  // The whole string must be consumed with errno clear, so "12px" is rejected, as is a number
  // strtoll or strtoull cannot hold.
  return errno == 0 && end && *end == '\0' && end != s.c_str();
}

// Splits a line into tokens: blanks separate, quotes hold blanks, key="..." stays one token.
// False with a message for an unclosed quote or a control character.
bool Tokenize(const std::string& line, size_t start, std::vector<std::string>& tokens, std::string& error) {
  size_t i = start;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string token;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      const char c = line[i];
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
        error = "control character in the line";
        return false;
      }
      // Quotes toggle anywhere inside a token, so key="a b" becomes the single token key=a b with
      // the quotes dropped.
      if (c == '"') {
        quoted = !quoted;
        ++i;
        continue;
      }
      if (quoted && c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        token += line[i + 1];
        i += 2;
        continue;
      }
      token += c;
      ++i;
    }
    if (quoted) {
      error = "a quote is not closed";
      return false;
    }
    tokens.push_back(std::move(token));
  }
  return true;
}
}  // namespace

bool CPlexaFile::Parse(const std::string& input, const std::string& fileName) {
  m_fileName = fileName;
  m_error.clear();
  m_root.reset();
  m_current = nullptr;
  m_failed = false;
  auto fail = [&](int line, const std::string& message) {
    m_error = fileName + ":" + std::to_string(line) + ": " + message;
    NKestrand::Log().Printf(0, "Plexa: %s\n", m_error.c_str());
    m_root.reset();
    return false;
  };
  if (input.size() > kMaxFileSize) return fail(0, "the file is too large");
  std::string text = input;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

  auto root = std::make_shared<SScreenNode>();
  bool haveRoot = false;
  std::vector<SScreenNode*> stack;  // the open node of each level
  int nodes = 0, lineNumber = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    ++lineNumber;
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    // Lines may end in CR LF; the CR is dropped before the length check and tokenizing.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLineLength) return fail(lineNumber, "the line is too long");
    size_t indent = 0;
    int spaces = 0, level = 0;
    // A tab is one level and two blanks are one level, so "\t  Label" is level 2; a tab after an
    // odd number of blanks fails at once.
    while (indent < line.size() && (line[indent] == ' ' || line[indent] == '\t')) {
      if (line[indent] == '\t') {
        if (spaces % 2) return fail(lineNumber, "an odd number of blanks in the indentation");
        ++level;
      } else if (++spaces % 2 == 0) {
        ++level;
      }
      ++indent;
    }
    // Blank and comment lines are skipped before the odd-blank check, so "   # note" passes while
    // a drawable indented by three blanks fails.
    if (indent == line.size() || line[indent] == '#') continue;
    if (spaces % 2) return fail(lineNumber, "an odd number of blanks in the indentation");

    std::vector<std::string> tokens;
    std::string error;
    if (!Tokenize(line, indent, tokens, error)) return fail(lineNumber, error);
    if (tokens.size() < 6) return fail(lineNumber, "expected: class name left top width height");
    SScreenNode node;
    node.line = lineNumber;
    node.className = tokens[0];
    node.name = tokens[1];
    if (!IsIdentifier(node.className)) return fail(lineNumber, "'" + node.className + "' is not a class name");
    if (node.name.empty()) return fail(lineNumber, "the drawable has no name");
    long long v[4];
    for (int k = 0; k < 4; ++k)
      if (!ParseInt(tokens[2 + size_t(k)], v[k]))
        return fail(lineNumber, "'" + tokens[2 + size_t(k)] + "' is not a whole number");
    if (v[0] < -kMaxCoordinate || v[0] > kMaxCoordinate || v[1] < -kMaxCoordinate || v[1] > kMaxCoordinate)
      return fail(lineNumber, "the position lies outside the screen's range");
    if (v[2] < 0 || v[2] > kMaxSize || v[3] < 0 || v[3] > kMaxSize)
      return fail(lineNumber, "the size must lie between 0 and " + std::to_string(kMaxSize));
    node.x = int(v[0]);
    node.y = int(v[1]);
    node.width = int(v[2]);
    node.height = int(v[3]);
    for (size_t k = 6; k < tokens.size(); ++k) {
      const std::string& t = tokens[k];
      const size_t eq = t.find('=');
      // A token without '=' is a flag and must be an identifier. A token with '=' splits at the
      // first one, so "a=b=c" gives the key a and the value "b=c".
      if (eq == std::string::npos) {
        if (!IsIdentifier(t)) return fail(lineNumber, "'" + t + "' is neither a flag nor key=value");
        for (const auto& f : node.flags)
          if (f == t) return fail(lineNumber, "the flag '" + t + "' is given twice");
        node.flags.push_back(t);
        continue;
      }
      std::string key = t.substr(0, eq);
      if (!IsIdentifier(key)) return fail(lineNumber, "'" + key + "' is not a property name");
      for (const auto& p : node.properties)
        if (p.first == key) return fail(lineNumber, "the property '" + key + "' is given twice");
      node.properties.emplace_back(std::move(key), t.substr(eq + 1));
    }
    if (++nodes > kMaxNodes) return fail(lineNumber, "the file has too many drawables");

    if (level == 0) {
      if (haveRoot) return fail(lineNumber, "a screen file has one drawable at the outermost level");
      *root = std::move(node);
      haveRoot = true;
      // stack[k] is the node last placed at level k, starting from the root alone.
      stack.assign(1, root.get());
      continue;
    }
    if (!haveRoot) return fail(lineNumber, "the first drawable must not be indented");
    // A drawable may go at most one level below the last one placed: after the root the stack has
    // one entry, so level 1 fits and level 2 fails until a level-1 node exists.
    if (level > int(stack.size())) return fail(lineNumber, "indented deeper than one level below its parent");
    if (level >= kMaxDepth) return fail(lineNumber, "drawables nested too deeply");
    // Trimming to the level keeps only the parent and its ancestors, so no pointer left names an
    // earlier sibling when the new node is appended to parent->children.
    stack.resize(size_t(level));
    SScreenNode* parent = stack.back();
    parent->children.push_back(std::move(node));
    stack.push_back(&parent->children.back());
  }
  if (!haveRoot) return fail(lineNumber, "the file holds no drawable");
  // The tree is built in a local pointer and published only here; fail resets m_root, so a failed
  // parse never leaves half a tree.
  m_root = root;
  return true;
}

bool CPlexaFile::Open(const std::string& fileName) {
  m_error.clear();
  m_failed = false;
  m_current = nullptr;
  if (fileName.empty()) {
    m_error = "no screen file named";
    return false;
  }
  const std::string key = FoldPath(fileName);
  auto cached = Cache().find(key);
  if (cached != Cache().end()) {
    m_root = cached->second;
    m_fileName = fileName;
    return true;
  }
  std::string text, found;
  // A name without a directory is tried under scripts/ first, so "menu.txt" finds
  // "scripts/menu.txt" before "menu.txt". The name that was found becomes the file name in
  // messages.
  const bool bare = fileName.find('/') == std::string::npos && fileName.find('\\') == std::string::npos;
  if (bare && ReadArchiveFile(("scripts/" + fileName).c_str(), text))
    found = "scripts/" + fileName;
  else if (ReadArchiveFile(fileName.c_str(), text))
    found = fileName;
  else {
    m_error = fileName + ": the screen file is missing";
    NKestrand::Log().Printf(0, "Plexa: %s\n", m_error.c_str());
    m_root.reset();
    return false;
  }
  // Only parsed trees enter the cache, so a missing or faulty file is read and parsed again on
  // each Open.
  if (!Parse(text, found)) return false;
  Cache()[key] = m_root;
  return true;
}

void CPlexaFile::ClearCache() { Cache().clear(); }

void CPlexaFile::SetCurrent(const SScreenNode* node) {
  m_current = node;
  // There is one cleared mark per property and flag of the new node, so Unread speaks only of that
  // node.
  m_readProperties.assign(node ? node->properties.size() : 0, false);
  m_readFlags.assign(node ? node->flags.size() : 0, false);
}

const std::string* CPlexaFile::Find(const char* key) const {
  if (!m_current || !key) return nullptr;
  for (const auto& p : m_current->properties)
    if (p.first == key) return &p.second;
  return nullptr;
}

// Parse and Set keep property keys unique, so at most one mark is set.
void CPlexaFile::Mark(const char* key) {
  if (!m_current) return;
  for (size_t i = 0; i < m_current->properties.size(); ++i)
    if (m_current->properties[i].first == key) m_readProperties[i] = true;
}

bool CPlexaFile::Has(const char* key) const { return Find(key) != nullptr; }

// Getters still return their default after this, so reading goes on; each further fault logs too
// and replaces m_error.
void CPlexaFile::Error(const std::string& message) {
  m_failed = true;
  m_error = m_fileName + ":" + std::to_string(Line()) + ": " + message;
  NKestrand::Log().Printf(0, "Plexa: %s\n", m_error.c_str());
}

std::string CPlexaFile::GetString(const char* key, const std::string& def) {
  const std::string* v = Find(key);
  if (!v) return def;
  Mark(key);
  return *v;
}

std::u16string CPlexaFile::GetText(const char* key, const std::u16string& def) {
  const std::string* v = Find(key);
  if (!v) return def;
  Mark(key);
  // A value of only upper-case letters, digits and underscores, such as "MENU_OK", is a key for
  // the string manager; any other value, such as "Ok", is taken as UTF-8 text.
  bool isKey = !v->empty();
  for (char c : *v)
    if (!(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
      isKey = false;
  return isKey ? g_pStringMgr->GetText(v->c_str()) : Utf8ToUtf16(*v);
}

int CPlexaFile::GetInt(const char* key, int def, int min, int max) {
  const std::string* v = Find(key);
  if (!v) return def;
  Mark(key);
  long long n = 0;
  // Bounds are inclusive: with min 0 and max 10, "10" passes, while "11" and "ten" log an error
  // and give def.
  if (!ParseInt(*v, n) || n < min || n > max) {
    Error(std::string("the property ") + key + " needs a whole number from " + std::to_string(min) + " to " +
          std::to_string(max) + ", not '" + *v + "'");
    return def;
  }
  return int(n);
}

uint32_t CPlexaFile::GetColor(const char* key, uint32_t def) {
  const std::string* v = Find(key);
  if (!v) return def;
  Mark(key);
  std::string digits;
  if (v->size() > 1 && (*v)[0] == '#')
    digits = v->substr(1);
  else if (v->size() > 2 && (*v)[0] == '0' && ((*v)[1] == 'x' || (*v)[1] == 'X'))
    digits = v->substr(2);
  // "#102030" gives six digits and gets alpha 0xFF, making 0xFF102030. Eight digits are taken as
  // given, so "0x80102030" stays 0x80102030. A value without a prefix leaves digits empty and
  // fails.
  bool ok = (digits.size() == 6 || digits.size() == 8);
  for (char c : digits) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
  if (!ok) {
    Error(std::string("the property ") + key + " needs a colour such as 0xFF102030 or #102030, not '" + *v + "'");
    return def;
  }
  uint32_t c = uint32_t(std::strtoul(digits.c_str(), nullptr, 16));
  if (digits.size() == 6) c |= 0xFF000000u;
  return c;
}

bool CPlexaFile::GetBool(const char* key, bool def) {
  const std::string* v = Find(key);
  if (!v) return def;
  Mark(key);
  std::string s;
  // The value is lowered first, so "Yes", "ON" and "1" are true and "off" is false; anything else
  // logs and returns def.
  for (char c : *v) s += char(std::tolower(static_cast<unsigned char>(c)));
  if (s == "1" || s == "true" || s == "yes" || s == "on") return true;
  if (s == "0" || s == "false" || s == "no" || s == "off") return false;
  Error(std::string("the property ") + key + " needs 1 or 0, not '" + *v + "'");
  return def;
}

CPoint CPlexaFile::GetPoint(const char* key, CPoint def) {
  const std::string* v = Find(key);
  if (!v) return def;
  Mark(key);
  const size_t comma = v->find(',');
  long long x = 0, y = 0;
  // The value is split at the first comma: "10,-5" gives (10, -5), while "10,5,6" fails because
  // "5,6" is no whole number.
  if (comma == std::string::npos || !ParseInt(v->substr(0, comma), x) || !ParseInt(v->substr(comma + 1), y) ||
      x < -kMaxCoordinate || x > kMaxCoordinate || y < -kMaxCoordinate || y > kMaxCoordinate) {
    Error(std::string("the property ") + key + " needs a point x,y, not '" + *v + "'");
    return def;
  }
  return CPoint{int(x), int(y)};
}

CRect CPlexaFile::GetRect(const char* key, CRect def) {
  const std::string* v = Find(key);
  if (!v) return def;
  Mark(key);
  long long n[4];
  size_t start = 0;
  bool ok = true;
  for (int k = 0; k < 4 && ok; ++k) {
    // The first three parts end at a comma and the fourth takes the rest: "1,2,3" fails at the
    // third part, since no comma follows it, and "1,2,3,4,5" fails in the fourth.
    const size_t comma = k < 3 ? v->find(',', start) : v->size();
    ok = comma != std::string::npos && ParseInt(v->substr(start, comma - start), n[k]) && n[k] >= -kMaxCoordinate &&
         n[k] <= kMaxCoordinate;
    start = comma + 1;
  }
  // Width and height must not be negative; left and top may be.
  if (!ok || n[2] < 0 || n[3] < 0) {
    Error(std::string("the property ") + key + " needs left,top,width,height, not '" + *v + "'");
    return def;
  }
  return CRect::At(int(n[0]), int(n[1]), int(n[2]), int(n[3]));
}

bool CPlexaFile::HasFlag(const char* flag) {
  if (!m_current) return false;
  for (size_t i = 0; i < m_current->flags.size(); ++i)
    if (m_current->flags[i] == flag) {
      // Asking for a flag marks it read, so it drops out of Unread.
      m_readFlags[i] = true;
      return true;
    }
  return false;
}

std::vector<std::string> CPlexaFile::Unread() const {
  std::vector<std::string> unread;
  if (!m_current) return unread;
  for (size_t i = 0; i < m_current->properties.size(); ++i)
    if (!m_readProperties[i]) unread.push_back(m_current->properties[i].first);
  for (size_t i = 0; i < m_current->flags.size(); ++i)
    if (!m_readFlags[i]) unread.push_back(m_current->flags[i]);
  return unread;
}

void CPlexaFile::Set(const char* key, const std::string& value) {
  // Nothing is written unless m_writing names a node; an existing key is overwritten in place and
  // keeps its position.
  if (!m_writing || !key) return;
  for (auto& p : m_writing->properties)
    if (p.first == key) {
      p.second = value;
      return;
    }
  m_writing->properties.emplace_back(key, value);
}

void CPlexaFile::SetFlag(const char* flag) {
  if (!m_writing || !flag) return;
  for (const auto& f : m_writing->flags)
    if (f == flag) return;
  m_writing->flags.emplace_back(flag);
}

std::string CPlexaFile::Write(const SScreenNode& root) {
  std::string out;
  // A value is quoted when it is empty or holds a blank, quote, backslash or '#'. Quotes and
  // backslashes get a backslash in front, the same escapes Tokenize reads, so the text reads back
  // unchanged.
  auto quote = [](const std::string& s) {
    bool needs = s.empty();
    for (char c : s) needs = needs || c == ' ' || c == '\t' || c == '"' || c == '\\' || c == '#';
    if (!needs) return s;
    std::string q = "\"";
    for (char c : s) {
      if (c == '"' || c == '\\') q += '\\';
      q += c;
    }
    return q + "\"";
  };
  auto write = [&](auto&& self, const SScreenNode& n, int level) -> void {
    // Each level adds one tab, which Parse reads as one level; properties come before flags, and
    // children follow their parent depth first.
    out.append(size_t(level), '\t');
    out += n.className + " " + quote(n.name) + " " + std::to_string(n.x) + " " + std::to_string(n.y) + " " +
           std::to_string(n.width) + " " + std::to_string(n.height);
    for (const auto& p : n.properties) out += " " + p.first + "=" + quote(p.second);
    for (const auto& f : n.flags) out += " " + f;
    out += "\n";
    for (const auto& c : n.children) self(self, c, level + 1);
  };
  write(write, root, 0);
  return out;
}

}  // namespace NPlexa
