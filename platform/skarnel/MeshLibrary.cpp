/*
 * Caches meshes by normalised file name: Get reads and parses a file on its first request and
 * returns the same object after that.
 */
#include "skarnel/MeshLibrary.h"

#include "skarnel/Files.h"

namespace NSkarnel {

std::string FileKey(const std::string& file) {
  std::string key = file;
  // Example: Data\Ship.MSH becomes data/ship.msh.
  for (char& c : key) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

const CMesh* CMeshLibrary::Get(const std::string& file, std::string* error) {
  const std::string key = FileKey(file);
  auto found = m_meshes.find(key);
  if (found != m_meshes.end()) return found->second.get();
  std::string bytes;
  // Failures are not stored, so the next Get of the same file tries the disk again.
  if (!ReadDataFile(file, bytes)) {
    if (error) *error = "file not found";
    return nullptr;
  }
  auto mesh = std::make_unique<CMesh>();
  if (!mesh->Read(bytes, error)) return nullptr;
  return m_meshes.emplace(key, std::move(mesh)).first->second.get();
}

}  // namespace NSkarnel
