/*
 * Emulates the HKEY_CURRENT_USER registry in a text file in the settings folder. The file holds
 * bracketed key paths, each followed by its values as quoted text or typed hex bytes. Every call
 * loads the whole file into a Store and changes that copy. Calls that change anything write the
 * copy back whole through a temporary file, so only the open handles persist between calls. A
 * handle is a heap RegistryKey holding a full path, recorded in OpenKeys until RegCloseKey.
 */
#include "win/Registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "win/Folders.h"

namespace win {
struct RegistryKey {
  std::string path;  // from the root, e.g. "HKEY_CURRENT_USER\Software\..."
};

namespace {
const char kRoot[] = "HKEY_CURRENT_USER";

struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};
struct Key {
  std::string path;
  std::vector<Value> values;
};
using Store = std::vector<Key>;  // in file order

// Holds every handle handed out and not yet closed. FullPath and RegCloseKey refuse any pointer
// not in this set.
std::set<HKEY>& OpenKeys() {
  static std::set<HKEY> keys;
  return keys;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The file is line-based, so a name or text holding a newline or other control byte could not be
// written back as one line.
bool HasControl(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// The path of a key given as a handle and a sub-key (empty names between separators are
// dropped); refuses an unknown handle and a name that cannot be stored.
LSTATUS FullPath(HKEY key, const char* subKey, std::string& path) {
  // Joins only the non-empty pieces of the sub-key. A sub-key with a doubled and a trailing
  // backslash, "Software\\Game\", gives "HKEY_CURRENT_USER\Software\Game".
  if (key == HKEY_CURRENT_USER)
    path = kRoot;
  else if (OpenKeys().count(key))
    path = key->path;
  else
    return ERROR_INVALID_HANDLE;
  std::string rest = subKey ? subKey : "";
  if (HasControl(rest)) return ERROR_INVALID_PARAMETER;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) path.append(1, '\\').append(rest, start, end - start);
    start = end + 1;
  }
  return ERROR_SUCCESS;
}

// Searches linearly, ignoring case. The pointer is into the store and stays valid only until the
// store next grows or shrinks.
Key* Find(Store& store, const std::string& path) {
  for (auto& k : store)
    if (SameName(k.path, path)) return &k;
  return nullptr;
}

bool IsRoot(const std::string& path) { return path == kRoot; }
bool IsBelowRoot(const std::string& path) {
  // sizeof kRoot is 18 (the 17 letters plus the zero), so the first 18 characters must be the root
  // followed by one backslash.
  return IsRoot(path) || (path.compare(0, sizeof kRoot, std::string(kRoot) + "\\") == 0 && !HasControl(path));
}

// --- the text file -------------------------------------------------------------------

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A quoted text starting at s[pos]; pos ends after the closing quote.
bool Unquote(const std::string& s, size_t& pos, std::string& out) {
  if (pos >= s.size() || s[pos] != '"') return false;
  out.clear();
  for (++pos; pos < s.size(); ++pos) {
    char c = s[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\' && pos + 1 < s.size()) c = s[++pos];
    out += c;
  }
  return false;
}

// Texts of printable characters with one terminating zero are written as text; everything
// else as hex bytes with the type.
std::string FormatValue(const Value& v) {
  // The default value (empty name) is written as @=, because ParseValue refuses an empty quoted
  // name.
  std::string out = v.name.empty() ? "@=" : Quote(v.name) + "=";
  const bool text = v.type == REG_SZ && !v.data.empty() && v.data.back() == 0 &&
                    !HasControl(std::string(v.data.begin(), v.data.end() - 1));
  if (text) return out + Quote(std::string(v.data.begin(), v.data.end() - 1));
  char head[32];
  // A value of type 3 with bytes 1 and 0 becomes hex(3):01,00. A REG_SZ without a terminating zero
  // also takes this form.
  std::snprintf(head, sizeof head, "hex(%x):", unsigned(v.type));
  out += head;
  for (size_t i = 0; i < v.data.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", v.data[i]);
    out += byte;
  }
  return out;
}

bool ParseValue(const std::string& line, Value& v) {
  size_t pos = 0;
  if (line.compare(0, 2, "@=") == 0) {
    v.name.clear();
    // pos stops on the '=', so the shared check below consumes it.
    pos = 1;
  } else if (!Unquote(line, pos, v.name) || v.name.empty()) {
    return false;
  }
  if (pos >= line.size() || line[pos++] != '=') return false;
  if (pos < line.size() && line[pos] == '"') {
    std::string text;
    if (!Unquote(line, pos, text)) return false;
    v.type = REG_SZ;
    v.data.assign(text.begin(), text.end());
    v.data.push_back(0);
    return true;
  }
  unsigned type = 0;
  int used = 0;
  // %n fills used only when both "hex(" and "):" matched, so used 0 means the prefix is
  // incomplete.
  if (std::sscanf(line.c_str() + pos, "hex(%x):%n", &type, &used) != 1 || used == 0) return false;
  v.type = type;
  v.data.clear();
  for (pos += size_t(used); pos < line.size();) {
    unsigned byte = 0;
    int n = 0;
    // Each byte must be exactly two hex digits, separated by single commas, with no comma at the
    // end.
    if (std::sscanf(line.c_str() + pos, "%2x%n", &byte, &n) != 1 || n != 2) return false;
    v.data.push_back(BYTE(byte));
    pos += 2;
    if (pos < line.size() && (line[pos++] != ',' || pos == line.size())) return false;
  }
  return true;
}

// Lines that do not parse are dropped: the file is ours, but the user may have edited it.
Store Load() {
  Store store;
  std::ifstream f(RegistryFile());
  std::string line;
  Key* current = nullptr;
  while (std::getline(f, line)) {
    // A trailing '\r' is dropped, so a file with CRLF line endings still parses.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      const std::string path = line.substr(1, line.size() - 2);
      current = nullptr;
      // Values under a header outside HKEY_CURRENT_USER are skipped because current stays null. A
      // repeated header adds to the first key of that path.
      if (!IsBelowRoot(path)) continue;
      current = Find(store, path);
      if (!current) current = &store.emplace_back(Key{path, {}});
      continue;
    }
    Value v;
    if (!current || !ParseValue(line, v)) continue;
    auto& values = current->values;
    auto it = std::find_if(values.begin(), values.end(), [&](const Value& o) { return SameName(o.name, v.name); });
    // A repeated value name keeps its first place but takes the later line's contents.
    if (it != values.end())
      *it = v;
    else
      values.push_back(v);
  }
  return store;
}

bool Save(const Store& store) {
  const std::string path = RegistryFile();
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string text = "; Registry values of the program (HKEY_CURRENT_USER)\n";
  for (const auto& k : store) {
    text += "\n[" + k.path + "]\n";
    for (const auto& v : k.values) text += FormatValue(v) + "\n";
  }
  // The text goes to a .tmp file that is renamed over the old one, so a failed write leaves the
  // previous file in place and removes the temporary file.
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

HKEY NewHandle(const std::string& path) {
  // Each open makes a new handle, even for the same path, and each one must be closed separately.
  HKEY key = new RegistryKey{path};
  OpenKeys().insert(key);
  return key;
}
}  // namespace

std::string RegistryFile() { return SettingsFolder() + "/Kestrand Entertainment/Corvala 2 Sarn/registry.ini"; }

LSTATUS RegCreateKeyExA(HKEY key, const char* subKey, DWORD, char*, DWORD, DWORD, void*, HKEY* result,
                        DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  std::string path;
  if (LSTATUS status = FullPath(key, subKey, path)) return status;
  Store store = Load();
  // The root counts as existing without appearing in the file. The file is written only when the
  // key is new.
  const bool exists = IsRoot(path) || Find(store, path);
  if (!exists) {
    // The keys above it come into being with it.
    for (size_t i = path.find('\\'); i != std::string::npos; i = path.find('\\', i + 1))
      if (!Find(store, path.substr(0, i)) && !IsRoot(path.substr(0, i))) store.push_back({path.substr(0, i), {}});
    store.push_back({path, {}});
    if (!Save(store)) return ERROR_WRITE_FAULT;
  }
  *result = NewHandle(path);
  if (disposition) *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyExA(HKEY key, const char* subKey, DWORD, DWORD, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  std::string path;
  if (LSTATUS status = FullPath(key, subKey, path)) return status;
  Store store = Load();
  // Opening never creates a key, so a path absent from the file gives ERROR_FILE_NOT_FOUND.
  if (!IsRoot(path) && !Find(store, path)) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(path);
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  // A second close of the same handle fails here, as does any foreign pointer.
  if (!OpenKeys().erase(key)) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  std::string path;
  if (LSTATUS status = FullPath(key, nullptr, path)) return status;
  const std::string valueName = name ? name : "";
  if (HasControl(valueName) || (size && !data)) return ERROR_INVALID_PARAMETER;
  Store store = Load();
  Key* k = Find(store, path);
  if (!k) {
    // A handle whose key was deleted after it was opened gets ERROR_KEY_DELETED. Only the root is
    // added to the file on its first write.
    if (!IsRoot(path)) return ERROR_KEY_DELETED;
    k = &store.emplace_back(Key{path, {}});
  }
  Value v{valueName, type, std::vector<BYTE>(data, data + size)};
  auto it = std::find_if(k->values.begin(), k->values.end(), [&](const Value& o) { return SameName(o.name, valueName); });
  if (it != k->values.end())
    *it = std::move(v);
  else
    k->values.push_back(std::move(v));
  return Save(store) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LSTATUS RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  std::string path;
  if (LSTATUS status = FullPath(key, nullptr, path)) return status;
  // With data null and size set, the call only reports the size. A buffer that is too small gets
  // ERROR_MORE_DATA and the size needed, for example 3 for the text "on" with its zero.
  if (data && !size) return ERROR_INVALID_PARAMETER;
  Store store = Load();
  const Key* k = Find(store, path);
  if (!k) return IsRoot(path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
  const std::string valueName = name ? name : "";
  for (const auto& v : k->values) {
    if (!SameName(v.name, valueName)) continue;
    if (type) *type = v.type;
    const DWORD needed = DWORD(v.data.size());
    if (data) {
      if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
      }
      if (needed) std::memcpy(data, v.data.data(), needed);
    }
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegDeleteKeyA(HKEY key, const char* subKey) {
  std::string path;
  if (LSTATUS status = FullPath(key, subKey, path)) return status;
  // The root cannot be deleted, and neither can a key that still has keys below it.
  if (IsRoot(path)) return ERROR_ACCESS_DENIED;
  Store store = Load();
  Key* k = Find(store, path);
  if (!k) return ERROR_FILE_NOT_FOUND;
  const std::string below = path + "\\";
  for (const auto& other : store)
    if (other.path.size() > below.size() && SameName(other.path.substr(0, below.size()), below))
      return ERROR_ACCESS_DENIED;
  // The key's values go with it, and handles still open on it then get ERROR_KEY_DELETED.
  store.erase(store.begin() + (k - store.data()));
  return Save(store) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}
}  // namespace win
