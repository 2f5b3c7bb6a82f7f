#pragma once
// Feature 1: the ships. For now the shipyard's picture: the model of a ship type
// ("scenes/ships/Schiff<type>.xml", with its own camera "kamera" and light) drawn under the
// nation's flag into a viewport, in a scene of its own.

#include <vector>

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
  // One tick of the battle: the cannons fired in it light up and the older flashes fade.
  void StepBattle() override;
  void SetShips(IShipList* ships) override { m_ships = ships; }
  void SetDetail(int level) override { m_detail = level < 0 ? 0 : level > 2 ? 2 : level; }
  void SetItem(int index, bool visible, float x, float height, float y) override;
  void RenderPass(int pass, int reflection) override;
  void ReleaseScene() override;
  bool PickObject(int x, int y, uint32_t& id) override;

  static constexpr const char* kBattleSceneName = "VlkExt.SeaBattle";
  static constexpr int kMaxModels = 40, kMaxFlashes = 64, kFlashTicks = 4;
  // A cannon's flash: where, and the ticks it has shown.
  struct SFlash {
    float x, height, y;
    int age;
  };
  const std::vector<SFlash>& Flashes() const { return m_flashes; }
  // The ship models drawn by the last pass (the tests read it).
  int ShownShips() const { return m_shown; }

  IShipList* Ships() const { return m_ships; }
  int Detail() const { return m_detail; }
  struct SItem {
    bool visible = false;
    float x = 0, height = 0, y = 0;
  };
  const SItem& Item(int index) const { return m_items[index < 0 || index >= kItems ? 0 : index]; }

  // The flag colour of a nation.
  static glm::vec4 FlagColour(int nation);

 private:
  // The own scene holding the model of the type; false when it cannot be loaded.
  bool LoadModel(int shipType);
  // The battle's scene with its groups; false when its file does not load.
  bool MakeBattleScene();
  // A new copy of a scene file's model under the group, or nullptr.
  NSkarnel::INode* AddModel(NSkarnel::INode* group, const char* file);
  // A free ship model of the type, made when none is free; nullptr when the type cannot load.
  NSkarnel::INode* ShipModel(int type, std::vector<bool>& taken);
  // Places the battle's ships, markers, items and flashes for a frame.
  void Arrange();
  static void Show(NSkarnel::INode* node, bool shown, const glm::vec4& colour = glm::vec4(1.0f));

  NSkarnel::IScene* m_scene;
  NSkarnel::IRenderer* m_renderer;
  NSkarnel::IRenderer3D* m_renderer3D;
  int m_loaded = -1;
  int m_failed = -1;  // a type whose model did not load is not tried again every frame
  bool m_sceneMade = false;
  IShipList* m_ships = nullptr;
  int m_detail = 2;
  SItem m_items[kItems];
  bool m_battleMade = false, m_battleFailed = false;
  NSkarnel::INode* m_shipGroup = nullptr;
  NSkarnel::INode* m_markerGroup = nullptr;
  struct SModel {
    NSkarnel::INode* node;
    int type;
  };
  std::vector<SModel> m_models;
  std::vector<int> m_failedTypes;
  std::vector<NSkarnel::INode*> m_rings, m_courses, m_flashNodes, m_rocks;
  std::vector<SFlash> m_flashes;
  int m_shown = 0;
};

}  // namespace NVlkExt
