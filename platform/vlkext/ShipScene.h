#pragma once
// Feature 1: the ships. For now the shipyard's picture: the model of a ship type
// ("scenes/ships/Schiff<type>.xml", with its own camera "kamera" and light) drawn under the
// nation's flag into a viewport, in a scene of its own.

#include "skarnel/Renderer.h"
#include "skarnel/Renderer3D.h"
#include "skarnel/Scene.h"
#include "vlkext/Features.h"

namespace NVlkExt {

class CShipScene final : public IShipScene {
 public:
  static constexpr const char* kSceneName = "VlkExt.ShipPicture";

  CShipScene(NSkarnel::IScene* scene, NSkarnel::IRenderer* renderer, NSkarnel::IRenderer3D* renderer3D)
      : m_scene(scene), m_renderer(renderer), m_renderer3D(renderer3D) {}
  ~CShipScene() override;

  bool DrawShipPicture(int shipType, int nation, const NSkarnel::Viewport& viewport) override;
  // The sea battle's ships join this scene with the sea battle; until then a held tick has
  // nothing to move.
  void StepBattle() override {}

  // The flag colour of a nation.
  static glm::vec4 FlagColour(int nation);

 private:
  // The own scene holding the model of the type; false when it cannot be loaded.
  bool LoadModel(int shipType);

  NSkarnel::IScene* m_scene;
  NSkarnel::IRenderer* m_renderer;
  NSkarnel::IRenderer3D* m_renderer3D;
  int m_loaded = -1;
  int m_failed = -1;  // a type whose model did not load is not tried again every frame
  bool m_sceneMade = false;
};

}  // namespace NVlkExt
