/*
 * Keeps the embedded resources in one map keyed by type name and numeric id; RegisterResource
 * fills it at start and FindResourceA hands out a pointer to the stored entry, which LoadResource
 * passes through unchanged and SizeofResource and LockResource read.
 */
#include "win/Resources.h"

#include <map>
#include <utility>

namespace win {
struct ResourceEntry {
  const unsigned char* data;
  size_t size;
};

namespace {
// A function-local static is built on first use, so registrations made during other files' static
// initialisation find the map already constructed.
std::map<std::pair<std::string, int>, ResourceEntry>& Table() {
  static std::map<std::pair<std::string, int>, ResourceEntry> table;
  return table;
}
}  // namespace

void RegisterResource(const char* type, int id, const unsigned char* data, size_t size) {
  // Registering the same type and id again replaces the earlier entry.
  Table()[{type, id}] = ResourceEntry{data, size};
}

HRSRC FindResourceA(HINSTANCE, int id, const char* type) {
  // A null type is looked up as the empty type name.
  auto it = Table().find({type ? type : "", id});
  return it == Table().end() ? nullptr : &it->second;
}

// The handle already points at the entry, so loading is the identity and the data is never copied.
HGLOBAL LoadResource(HINSTANCE, HRSRC resource) { return resource; }
DWORD SizeofResource(HINSTANCE, HRSRC resource) { return resource ? static_cast<DWORD>(resource->size) : 0; }
const void* LockResource(HGLOBAL resource) { return resource ? resource->data : nullptr; }
}  // namespace win
