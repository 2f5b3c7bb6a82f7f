#pragma once
// The sea battle's lesser features: the cannon balls in flight (9), the whitecaps of the open sea
// (10), the islands and reefs around the arena or the harbour (7) and the gulls of the camera's
// fly-around (4). The balls, whitecaps and surf are soft billboards of the particle renderer; the
// environment and the gulls are scene files drawn in scenes of their own.

#include <cstdint>
#include <string>
#include <vector>

#include "skarnel/Renderer3D.h"
#include "skarnel/Scene.h"
#include "vlkext/Features.h"
#include "vlkext/ParticleDefinition.h"
#include "vlkext/ParticleLoader.h"
#include "vlkext/ParticleRenderer.h"

namespace NVlkExt {

class CBallRenderer final : public IBallRenderer {
 public:
  static constexpr int kMaxBalls = 4096;
  CBallRenderer(CParticleLoader& loader, CParticleRenderer& renderer) : m_loader(loader), m_renderer(renderer) {}
  ~CBallRenderer() override { Release(); }
  // The ball's size and colour are the first layer's of the definition file.
  bool Init(const char* file, IBallList* balls) override;
  void Render() override;
  void Release() override;
  // Billboards drawn by the last Render.
  size_t Drawn() const { return m_drawn; }

 private:
  CParticleLoader& m_loader;
  CParticleRenderer& m_renderer;
  IParticleDefinition* m_definition = nullptr;
  IBallList* m_balls = nullptr;
  float m_size = 0;
  glm::vec4 m_colour{0.0f};
  bool m_additive = false;
  size_t m_drawn = 0;
  std::vector<CParticleRenderer::SBillboard> m_billboards;
};

class CWhitecaps final : public IWhitecaps {
 public:
  static constexpr float kArena = 8000.0f;
  static constexpr int kMaxCaps = 4096;
  explicit CWhitecaps(CParticleRenderer& renderer) : m_renderer(renderer) {}
  // perCell caps in each of cells x cells squares of the arena, each living `life` steps of
  // 40 ms times 10 (5: two seconds) before it breaks anew elsewhere in its square.
  bool Init(int perCell, int cells, int life) override;
  void Step() override;
  void Render() override;
  void Release() override { m_caps.clear(); }
  size_t Count() const { return m_caps.size(); }

 private:
  struct SCap {
    float x, y;
    int cell, age;
  };
  float Random();  // 0 .. 1
  void Place(SCap& cap);

  CParticleRenderer& m_renderer;
  std::vector<SCap> m_caps;
  int m_cells = 0, m_life = 1;
  uint32_t m_random = 1;
  std::vector<CParticleRenderer::SBillboard> m_billboards;
};

// A scene file drawn in a scene of its own with the present transforms.
class COwnScene {
 public:
  COwnScene(NSkarnel::IScene* scene, NSkarnel::IRenderer3D* renderer3D, const char* name)
      : m_scene(scene), m_renderer3D(renderer3D), m_name(name) {}
  ~COwnScene() { Drop(); }
  // A new scene holding the file's nodes; false (and no scene) when it does not load.
  bool Make(const char* file, int copies = 1);
  void Render();
  void Drop();
  bool Exists() const { return m_made; }
  NSkarnel::INode* Copy(int i) const { return i >= 0 && i < static_cast<int>(m_copies.size()) ? m_copies[i] : nullptr; }

 protected:
  NSkarnel::IScene* m_scene;
  NSkarnel::IRenderer3D* m_renderer3D;
  std::string m_name;
  bool m_made = false;
  std::vector<NSkarnel::INode*> m_copies;
};

class CSeaEnvironment final : public ISeaEnvironment {
 public:
  CSeaEnvironment(NSkarnel::IScene* scene, NSkarnel::IRenderer3D* renderer3D)
      : m_own(scene, renderer3D, "VlkExt.SeaEnvironment") {}
  // Variants 0 .. 14 load "seabattle/Meer<variant>.xml"; the harbour "seabattle/Hafen.xml",
  // moved to the harbour's tile offset. False for another variant or a file that does not load.
  bool Init(int variant, int town, int columns, int rows, int offsetX, int offsetY) override;
  void Render() override { m_own.Render(); }
  void Release() override { m_own.Drop(); }
  bool Exists() const { return m_own.Exists(); }

 private:
  COwnScene m_own;
};

class CFlyObject final : public IFlyObject {
 public:
  static constexpr int kGulls = 3;
  CFlyObject(NSkarnel::IScene* scene, NSkarnel::IRenderer3D* renderer3D)
      : m_own(scene, renderer3D, "VlkExt.Fly"), m_renderer3D(renderer3D) {}
  void Start() override;
  void Step() override { m_time += 40; }
  // The gulls circle the point of the water the camera looks at.
  void Render() override;
  void Release() override { m_own.Drop(); }
  bool Exists() const { return m_own.Exists(); }

 private:
  COwnScene m_own;
  NSkarnel::IRenderer3D* m_renderer3D;
  uint32_t m_time = 0;
};

}  // namespace NVlkExt
