#pragma once
// The 3D part of the town view: the harbour's cannon towers with their scaffolding and spray,
// the swaying trees, the harbour water with its reflection and the ships at their berths. They
// live in engine scenes drawn with the tilted views' camera, so that they sit exactly on the
// town map. One object for the whole program (GetHarbourScene).

#include <array>
#include <cstdint>

#include "Frontend2D/TownView/Harbour/SceneShipManager.h"
#include "win/Rand.h"

namespace NSkarnel {
class INode;
}
class CLightningView;

class CHarbourScene {
 public:
  static constexpr const char* kPermaScene = "Scene_Harlo_Perma";
  static constexpr const char* kInvisible = "Harlo_Invisible";
  static constexpr const char* kScene = "Scene_Harlo";
  static constexpr const char* kVisible = "Harlo_Visible";
  static constexpr const char* kTowers = "Harlo_Kanonentuerme";
  static constexpr const char* kLight = "Harlo_MainLight";
  static constexpr const char* kSeaScene = "Scene_Dravinel";
  static constexpr const char* kTowerPreview = "Kanonenturm_Drag";
  static constexpr const char* kTreePreview = "Baum_Drag";
  static constexpr const char* kFolder = "Stadtansicht3D\\";
  static constexpr int kTreeModels = 13;
  static constexpr uint32_t kStepMilliseconds = 40;
  static constexpr float kTowerScale = 24.04163f;

  CHarbourScene();
  ~CHarbourScene();
  CHarbourScene(const CHarbourScene&) = delete;
  CHarbourScene& operator=(const CHarbourScene&) = delete;

  // The view whose map offset, centre and random generator the placements use (none: offset 0
  // and a generator of the scene's own).
  void SetView(CLightningView* view) { m_pView = view; }

  // Once per game: the permanent scene of models (tower, trees).
  void Build();
  // For each town, after the sea's set-up: the town's scene with the quay, the light, and the
  // nodes that hold the trees and towers.
  void Setup();
  void Release();
  // The sea's set-up released (water, reflection, harbour water, coast, the sea's scene).
  void ReleaseCoast();

  // A tower or tree on a cell (a preview moves the one preview node); the node or null when a
  // node or template it needs is missing.
  NSkarnel::INode* PlaceTower(int32_t column, int32_t row, bool preview);
  NSkarnel::INode* PlaceTree(int32_t column, int32_t row, int32_t model, bool preview);
  void RemoveTower(int32_t column, int32_t row, bool preview);
  void RemoveTree(int32_t column, int32_t row, bool preview);

  // The frame: the harbour battle's active cannon positions (bit n: position n; 0 without a
  // harbour battle) shown in the water, the 40 ms steps and the reflection; then the three draws
  // of the view's frame.
  void Update(uint16_t cannonMask = 0);
  void RenderCoast();
  void RenderWater();
  void RenderObjects();

  // The sea's set-up marks it: a harbour battle's reflection mode (1: the battle's water is
  // masked by stencil) and a fresh reflection.
  void OnSeaSetUp(int reflectionMode);

  CSceneShipManager& Ships() { return m_ships; }
  bool IsBuilt() const { return m_bBuilt; }
  int GetReflectionMode() const { return m_iReflectionMode; }
  int GetRefreshCountdown() const { return m_iRefresh; }
  uint32_t GetNextStepTime() const { return m_uNextStep; }
  // How often the reflection and the 40 ms step ran (tests and the benchmark read them).
  uint32_t GetReflectionDraws() const { return m_uReflectionDraws; }
  uint32_t GetSteps() const { return m_uSteps; }
  uint16_t GetCannonMask() const { return m_uCannonMask; }

 private:
  // The map point of a cell plus the view's map offset.
  void CellPoint(int32_t column, int32_t row, float& x, float& y) const;
  void Seed(uint32_t seed);
  int32_t NextRandom();
  void PositionTower(NSkarnel::INode* node, int32_t column, int32_t row);
  void PositionTree(NSkarnel::INode* node, int32_t column, int32_t row);
  // Hands the camera's matrices to the engine; true when view x projection changed since the
  // last call that compared.
  bool SetCamera(bool compare);
  void DrawReflection();
  void DrawTowers();
  void ApplyCannonMask(uint16_t mask);

  CLightningView* m_pView = nullptr;
  win::CRand m_random;
  uint32_t m_uNextStep = 0;
  bool m_bBuilt = false;
  bool m_bPermaBuilt = false;
  int m_iReflectionMode = 0;
  int m_iRefresh = 0;
  uint16_t m_uCannonMask = 0;
  std::array<float, 16> m_lastViewProjection{};
  uint32_t m_uReflectionDraws = 0, m_uSteps = 0;
  CSceneShipManager m_ships;
};

// The program's one harbour scene (made at program start).
CHarbourScene& GetHarbourScene();
