/*
 * Serves files from an archive set: an optional disc folder plus zip archives mounted through
 * PhysicsFS, with every name compared after normalising to lower case and '/'. A lookup tries the
 * disc folder either first or last, as set by arc_SetDiscFolder, and tries the zips in the order
 * they were added. A found file is read whole into memory, and ArcFile then reads from that buffer
 * at an int position. Mounts are shared by real path across sets and counted by users. Memory
 * mappings are cached per set and counted by references.
 */
#include "archive/Archive.h"

#include <dirent.h>
#include <physfs.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
// Names compare as lower case with '/' between folders and no leading "./" or '/'.
std::string Normalise(const char* name) {
  std::string out;
  if (!name) return out;
  for (const char* p = name; *p; ++p) {
    char c = (*p == '\\') ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    // Backslashes become '/' and a slash is dropped when it is leading or doubled, so
    // "\\Gfx//Ship.PNG" becomes "gfx/ship.png".
    if (c == '/' && (out.empty() || out.back() == '/')) continue;
    out += c;
  }
  while (out.compare(0, 2, "./") == 0) out.erase(0, 2);
  std::string clean;
  size_t start = 0;
  // The "<=" lets the part after the last slash be handled too, even when it is empty; empty and
  // "." parts are skipped, so "a/./b/" gives "a/b".
  while (start <= out.size()) {
    size_t slash = out.find('/', start);
    std::string part = out.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") return "";  // never leave the set's roots
    if (!part.empty() && part != ".") {
      if (!clean.empty()) clean += '/';
      clean += part;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return clean;
}

bool PhysfsReady() {
  // The function-local static runs the check once; if PhysicsFS fails to start, the result stays
  // false for the rest of the process and is never retried.
  static bool ok = PHYSFS_isInit() || PHYSFS_init(nullptr) != 0;
  return ok;
}

struct ZipArchive {
  std::string realPath;   // "" for an empty archive, which is never mounted
  std::string mountPoint;
  std::vector<std::string> stored;               // names as stored, archive order
  std::map<std::string, std::string> byKey;      // normalised name -> stored name
};

void Enumerate(const std::string& root, const std::string& dir, ZipArchive& zip) {
  std::string full = dir.empty() ? root : root + "/" + dir;
  char** list = PHYSFS_enumerateFiles(full.c_str());
  if (!list) return;
  std::vector<std::string> names;
  for (char** i = list; *i; ++i) names.emplace_back(*i);
  PHYSFS_freeList(list);
  // Names are sorted within each folder before recursing, so the stored order is sorted folder by
  // folder, with subfolders expanded where their names fall.
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    std::string rel = dir.empty() ? n : dir + "/" + n;
    PHYSFS_Stat st{};
    // An entry that PhysicsFS cannot stat is skipped, not treated as an error.
    if (!PHYSFS_stat((root + "/" + rel).c_str(), &st)) continue;
    if (st.filetype == PHYSFS_FILETYPE_DIRECTORY) {
      Enumerate(root, rel, zip);
    } else {
      zip.stored.push_back(rel);
      zip.byKey.emplace(Normalise(rel.c_str()), rel);  // the first of equal names wins
    }
  }
}

// Finds the real path of a normalised name below a disc folder, matching each part
// without regard to case.
bool FindOnDisc(const std::string& folder, const std::string& key, std::string& path) {
  // Each part of the key is matched by opening the folder built so far and scanning its entries. A
  // missing folder, or a part with no case-insensitive match, fails the whole search.
  if (folder.empty() || key.empty()) return false;
  std::string cur = folder;
  size_t start = 0;
  while (start <= key.size()) {
    size_t slash = key.find('/', start);
    std::string part = key.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    DIR* d = ::opendir(cur.c_str());
    if (!d) return false;
    std::string found;
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      std::string lower = n;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower == part) {
        found = n;
        // The key is lower case, so an exact match means an all-lower-case spelling. Without one,
        // the last case-insensitive match in readdir order is used.
        if (n == part) break;  // an exact match wins over other spellings
      }
    }
    ::closedir(d);
    if (found.empty()) return false;
    cur += "/" + found;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  struct stat st {};
  // The last part must name a regular file, so a key that names a folder is reported as not found.
  if (::stat(cur.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  path = cur;
  return true;
}

bool ReadDiscFile(const std::string& path, std::vector<uint8_t>& data) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  data.clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  std::fclose(f);
  return true;
}

// Makes each new mount point unique ("/arc1", "/arc2", ...); numbers are never reused, even after
// unmounting.
int g_mountCounter = 0;

// PhysicsFS mounts each file once for the whole process: sets that share an archive share
// its mount.
struct Mount {
  std::string point;
  int users = 0;
};
// Never destroyed: archive sets held by other static objects release their mounts during
// the program's exit, after this function's statics would be gone.
std::map<std::string, Mount>& Mounts() {
  static auto* mounts = new std::map<std::string, Mount>;
  return *mounts;
}

bool MountArchive(const std::string& real, std::string& point) {
  // operator[] creates the entry, so a failed mount must erase it again; otherwise a zero-user
  // entry would be left behind.
  auto& m = Mounts()[real];
  if (m.users == 0) {
    m.point = "/arc" + std::to_string(++g_mountCounter);
    if (!PHYSFS_mount(real.c_str(), m.point.c_str(), 1)) {
      Mounts().erase(real);
      return false;
    }
  }
  ++m.users;
  point = m.point;
  return true;
}

void UnmountArchive(const std::string& real) {
  auto it = Mounts().find(real);
  if (it == Mounts().end()) return;
  // PhysicsFS unmounts the file only when its last set releases it.
  if (--it->second.users == 0) {
    PHYSFS_unmount(real.c_str());
    Mounts().erase(it);
  }
}

// A zip archive without entries is only its 22-byte end record; PhysicsFS refuses it.
bool IsEmptyZip(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char b[23];
  size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  // Exactly 22 bytes are read (asking for 23 rules out a longer file), they start with the zip end
  // record's signature, and bytes 10–11 hold a total entry count of zero.
  return n == 22 && b[0] == 0x50 && b[1] == 0x4b && b[2] == 0x05 && b[3] == 0x06 && b[10] == 0 && b[11] == 0;
}
}  // namespace

struct ArcSet {
  std::string discFolder;
  bool discFirst = true;
  std::vector<std::unique_ptr<ZipArchive>> zips;
  struct Mapping {
    std::vector<uint8_t> data;
    int refs = 0;
  };
  std::map<std::string, Mapping> mapped;

  // The whole content of a file, searched in the set's order.
  bool Load(const char* name, std::vector<uint8_t>& data) const {
    std::string key = Normalise(name);
    if (key.empty()) return false;
    std::string disc;
    // With discFirst set, a disc file hides any zip entry of the same name.
    if (discFirst && FindOnDisc(discFolder, key, disc)) return ReadDiscFile(disc, data);
    for (const auto& z : zips) {
      auto it = z->byKey.find(key);
      if (it == z->byKey.end()) continue;
      PHYSFS_File* f = PHYSFS_openRead((z->mountPoint + "/" + it->second).c_str());
      // An entry that cannot be opened or fully read does not fail the lookup; the next zip is
      // tried.
      if (!f) continue;
      PHYSFS_sint64 len = PHYSFS_fileLength(f);
      // Lengths must stay below 2^31 because ArcFile positions and sizes are int.
      bool ok = len >= 0 && len < (1LL << 31);
      if (ok) {
        data.resize(static_cast<size_t>(len));
        ok = PHYSFS_readBytes(f, data.data(), static_cast<PHYSFS_uint64>(len)) == len;
      }
      PHYSFS_close(f);
      if (ok) return true;
    }
    if (!discFirst && FindOnDisc(discFolder, key, disc)) return ReadDiscFile(disc, data);
    return false;
  }
};

struct ArcFile {
  std::vector<uint8_t> data;
  // The read offset into data; arc_Read and arc_Seek keep it within 0..data.size().
  int pos = 0;
};

namespace {
struct NameCursor {
  size_t zip = 0;
  size_t index = 0;
  // Owns the text of the name last returned, which stays valid only until the next call on this
  // cursor.
  std::string current;
};
}  // namespace

// Returns null when PhysicsFS cannot be started.
ARC_HANDLE arc_CreateArchiveSet() { return PhysfsReady() ? new ArcSet : nullptr; }

void arc_ReleaseArchiveSet(ARC_HANDLE archive) {
  if (!archive) return;
  for (const auto& z : archive->zips)
    if (!z->realPath.empty()) UnmountArchive(z->realPath);
  delete archive;
}

bool arc_AddArchive(ARC_HANDLE archive, const char* path) {
  if (!archive || !path || !PhysfsReady()) return false;
  auto zip = std::make_unique<ZipArchive>();
  // The archive's own file name is matched without regard to case, like every other name.
  std::string real = path;
  struct stat st {};
  // Only a path that does not exist as written is searched for case-insensitively. For example,
  // "Data/SHIPS.zip" looks for "ships.zip" inside "Data"; a path with no slash searches ".".
  if (::stat(real.c_str(), &st) != 0) {
    size_t slash = real.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : real.substr(0, slash));
    std::string base = slash == std::string::npos ? real : real.substr(slash + 1);
    if (!FindOnDisc(dir, Normalise(base.c_str()), real)) return false;
  }
  if (IsEmptyZip(real)) {
    // An empty zip still counts in arc_ArchiveCount but contributes no names.
    archive->zips.push_back(std::move(zip));
    return true;
  }
  if (!MountArchive(real, zip->mountPoint)) return false;
  zip->realPath = real;
  Enumerate(zip->mountPoint, "", *zip);
  archive->zips.push_back(std::move(zip));
  return true;
}

void arc_SetDiscFolder(ARC_HANDLE archive, const char* folder, bool first) {
  if (!archive) return;
  archive->discFolder = folder ? folder : "";
  while (archive->discFolder.size() > 1 && archive->discFolder.back() == '/') archive->discFolder.pop_back();
  archive->discFirst = first;
}

int arc_ArchiveCount(ARC_HANDLE archive) { return archive ? static_cast<int>(archive->zips.size()) : 0; }

ARC_FILE arc_CreateFile(ARC_HANDLE archive, const char* name) {
  if (!archive) return nullptr;
  auto f = std::make_unique<ArcFile>();
  // On failure the unique_ptr frees the file before null is returned.
  if (!archive->Load(name, f->data)) return nullptr;
  return f.release();
}

void arc_ReleaseFile(ARC_FILE file) { delete file; }

int arc_Read(ARC_FILE file, void* buffer, int count) {
  if (!file || !buffer || count <= 0) return 0;
  int left = static_cast<int>(file->data.size()) - file->pos;
  // For example, with size 10, pos 8 and count 5: left is 2, so 2 bytes are copied and pos becomes
  // 10; the next read returns 0.
  int n = std::min(count, std::max(left, 0));
  if (n > 0) std::memcpy(buffer, file->data.data() + file->pos, static_cast<size_t>(n));
  file->pos += n;
  return n;
}

int arc_FileLength(ARC_FILE file) { return file ? static_cast<int>(file->data.size()) : 0; }
int arc_GetPos(ARC_FILE file) { return file ? file->pos : 0; }

int arc_Seek(ARC_FILE file, int position) {
  if (!file) return 0;
  file->pos = std::clamp(position, 0, static_cast<int>(file->data.size()));
  return file->pos;
}

bool arc_Exists(ARC_HANDLE archive, const char* name) {
  if (!archive) return false;
  std::string key = Normalise(name);
  if (key.empty()) return false;
  std::string disc;
  // The disc folder is checked whatever discFirst says. A zip entry counts as present even if it
  // could not be read.
  if (FindOnDisc(archive->discFolder, key, disc)) return true;
  for (const auto& z : archive->zips)
    if (z->byKey.count(key)) return true;
  return false;
}

// The caller must pass the cursor to arc_GetFileNameEnd, which deletes it.
void* arc_GetFirstFileStart(ARC_HANDLE archive) { return archive ? new NameCursor : nullptr; }

const char* arc_GetNextFileName(ARC_HANDLE archive, void* cursor) {
  auto* c = static_cast<NameCursor*>(cursor);
  if (!archive || !c) return nullptr;
  while (c->zip < archive->zips.size()) {
    const auto& stored = archive->zips[c->zip]->stored;
    if (c->index < stored.size()) {
      c->current = stored[c->index++];
      // Zip names are handed out with backslash separators, one zip after another.
      std::replace(c->current.begin(), c->current.end(), '/', '\\');
      return c->current.c_str();
    }
    ++c->zip;
    c->index = 0;
  }
  return nullptr;
}

void arc_GetFileNameEnd(ARC_HANDLE, void* cursor) { delete static_cast<NameCursor*>(cursor); }

// Repeated calls for the same normalised name share one buffer and only raise its count. The
// address stays valid until an equal number of arc_ReleaseMemMapped calls, because map nodes do
// not move.
const void* arc_CreateMemMapped(ARC_HANDLE archive, const char* name, const void** data, int* size) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  if (!archive) return nullptr;
  std::string key = Normalise(name);
  auto it = archive->mapped.find(key);
  if (it == archive->mapped.end()) {
    ArcSet::Mapping m;
    // A name that normalises to empty fails inside Load, so it is never cached.
    if (!archive->Load(name, m.data)) return nullptr;
    it = archive->mapped.emplace(key, std::move(m)).first;
  }
  ++it->second.refs;
  // An empty file still maps to a valid, non-null address.
  const void* p = it->second.data.empty() ? static_cast<const void*>(&it->second) : it->second.data.data();
  if (data) *data = p;
  if (size) *size = static_cast<int>(it->second.data.size());
  return p;
}

void arc_ReleaseMemMapped(ARC_HANDLE archive, const char* name) {
  if (!archive) return;
  auto it = archive->mapped.find(Normalise(name));
  if (it == archive->mapped.end()) return;
  // The last release erases the entry, and addresses handed out for it become invalid.
  if (--it->second.refs <= 0) archive->mapped.erase(it);
}

bool arc_IsArchiveName(const char* name) {
  if (!name || !*name) return false;
  const size_t length = std::strlen(name);
  // Only relative names are accepted: no leading separator, no drive colon, and nothing longer
  // than ARC_MAX_NAME_LENGTH.
  if (length > ARC_MAX_NAME_LENGTH || name[0] == '/' || name[0] == '\\' || std::strchr(name, ':')) return false;
  for (size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(name[i]) < 0x20 || name[i] == 0x7F) return false;
  // No ".." as a whole path part.
  size_t start = 0;
  // Both '/' and '\\' split parts, so "a\\..\\b" is rejected while "a..b" and "..a" pass.
  while (start <= length) {
    size_t end = start;
    while (end < length && name[end] != '/' && name[end] != '\\') ++end;
    if (end - start == 2 && name[start] == '.' && name[start + 1] == '.') return false;
    start = end + 1;
  }
  return true;
}
