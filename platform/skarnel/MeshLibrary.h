#pragma once
// The meshes of the engine, each file read once and kept while the engine runs: a game has a
// bounded set of models, and scenes come and go.

#include <map>
#include <memory>
#include <string>

#include "skarnel/Mesh.h"

namespace NSkarnel {

class CMeshLibrary {
 public:
  // The mesh of the data file, read on first use; nullptr with the reason in error.
  const CMesh* Get(const std::string& file, std::string* error);
  size_t Count() const { return m_meshes.size(); }
  template <class F>
  void ForEach(F&& f) const {
    for (const auto& [name, mesh] : m_meshes) f(*mesh);
  }

 private:
  std::map<std::string, std::unique_ptr<CMesh>> m_meshes;
};

// File names compare as the archives do: '\' and '/' alike, ASCII letters without case.
std::string FileKey(const std::string& file);

}  // namespace NSkarnel
