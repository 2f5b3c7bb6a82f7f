#pragma once
// The reader of the engine's scene files: XML files of nodes with meshes, transforms, key-frame
// paths, cameras and the scene's light and fog. The format is described in docs/engine.md.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "skarnel/MeshLibrary.h"
#include "skarnel/NamedScene.h"

namespace NSkarnel {

class CSceneFile {
 public:
  // Scene files and the meshes they name lie below this folder of the data.
  static constexpr const char* kFolder = "scenes/";
  static constexpr size_t kMaxFileSize = 4u << 20;
  static constexpr int kMaxDepth = 32;
  static constexpr size_t kMaxNodes = 4096;
  static constexpr size_t kMaxKeys = 1024;
  static constexpr size_t kMaxNameLength = 64;

  CSceneFile(CMeshLibrary& meshes, const SSceneContext* context) : m_meshes(meshes), m_context(context) {}

  // Reads the file (a name below kFolder). False with "file:line: reason" in error; nothing is
  // kept of a file that fails.
  bool Load(const std::string& file, std::string* error);
  // Reads a file's text; the name is only used in messages.
  bool Parse(const std::string& file, const std::string& text, std::string* error);

  // The top-level nodes of the file, to be added below the target node.
  std::vector<std::shared_ptr<CSceneNode>>& Nodes() { return m_nodes; }
  const std::optional<SEnvironment>& Environment() const { return m_environment; }

 private:
  CMeshLibrary& m_meshes;
  const SSceneContext* m_context;
  std::vector<std::shared_ptr<CSceneNode>> m_nodes;
  std::optional<SEnvironment> m_environment;
};

}  // namespace NSkarnel
