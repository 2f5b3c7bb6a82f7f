#pragma once
// The sea part of the town view's 3D harbour: the coast with its surf, the water, the harbour
// scene's ships, the reflection, the sea environment and the particles. When a harbour battle
// is fought before the town, its coast line and obstacles are laid out from the coast too.

#include <cstdint>
#include <string>

#include "SeaBattle/ShipContainer.h"

class CSeaBattle;
namespace NVlkExt {
class ICoast;
class IShipScene;
class IReflectionTarget;
class ISeaEnvironment;
class IShipList;
}  // namespace NVlkExt

// What the set-up reads of the town view (the harbour scene fills it; tests fake it).
class IHarbourSeaTown {
 public:
  virtual ~IHarbourSeaTown() = default;
  // The town's file-name stem ("Havana"), its index in the town-name table (the map number)
  // and its harbour direction (0 .. 7).
  virtual std::string GetTownStem() = 0;
  virtual int GetMapNumber() = 0;
  virtual uint8_t GetHarbourDirection() = 0;
  // The harbour scene's origin in chart pixels.
  virtual void GetHarbourOrigin(int32_t& x, int32_t& y) = 0;
  virtual bool IsHarbourBattle() = 0;
  // The sea battle of a harbour battle, or none.
  virtual CSeaBattle* GetSeaBattle() = 0;
  // The town's handle value, the seed of the harbour obstacles.
  virtual uint32_t GetTownSeed() = 0;
  // The town view's hook once the sea parts stand.
  virtual void OnSeaReady() {}
  // How the ship scene reads the harbour's ships, when the container's keys are not the sea
  // battle's ships (the town view's scene ships); none: the container holds battle ships.
  virtual NVlkExt::IShipList* GetShipList() { return nullptr; }
};

class CHarbourSea {
 public:
  static constexpr const char* kSceneName = "Scene_Dravinel";
  static constexpr const char* kCoastFormat = "towns/Kuesten/%s_Coast.coa";
  static constexpr const char* kSurfImage = "towns/Kuesten/surf.yor";
  static constexpr int kReflectionWidth = 512, kReflectionHeight = 256;

  CHarbourSea() = default;
  ~CHarbourSea() { ReleaseCoast(); }
  CHarbourSea(const CHarbourSea&) = delete;
  CHarbourSea& operator=(const CHarbourSea&) = delete;

  // Builds the sea of the town the view shows; `ships` is the harbour scene's ship container
  // handed to the ship scene.
  void SetupCoast(IHarbourSeaTown& town, CShipContainer* ships);
  // Releases what SetupCoast made (the water, the particles, the features, the scene).
  void ReleaseCoast();
  // The scene object's two operations: one 40 ms step of the surf, and the drawing of the
  // harbour's ships. Both do nothing before a set-up.
  void Step();
  void Draw();

  int GetSceneMode() const { return m_iSceneMode; }
  bool IsReady() const { return m_bReady; }
  bool AreBattleItemsShown() const { return m_bBattleItemsShown; }
  NVlkExt::ICoast* GetCoast() const { return m_pCoast; }
  NVlkExt::IShipScene* GetShipScene() const { return m_pShipScene; }
  NVlkExt::IReflectionTarget* GetReflection() const { return m_pReflection; }
  NVlkExt::ISeaEnvironment* GetSeaEnvironment() const { return m_pEnvironment; }
  // The coast's placement of the last set-up: (x, z) of the scene.
  float GetCoastX() const { return m_fCoastX; }
  float GetCoastZ() const { return m_fCoastZ; }
  // A harbour battle's cannon positions as the set-up found them: the battle's slot n holding a
  // tower gives position n, every other slot (and every slot without a battle) (0, 0).
  static constexpr int kCannonPositions = 15;
  const float* GetCannonPosition(int index) const {
    return m_aCannons[index >= 0 && index < kCannonPositions ? index : 0];
  }

 private:
  void ReadCannonPositions(const CSeaBattle* battle);

  int m_iSceneMode = 0;
  bool m_bReady = false;
  bool m_bBattleItemsShown = false;
  bool m_bSetUp = false;
  NVlkExt::ICoast* m_pCoast = nullptr;
  NVlkExt::IShipScene* m_pShipScene = nullptr;
  NVlkExt::IReflectionTarget* m_pReflection = nullptr;
  NVlkExt::ISeaEnvironment* m_pEnvironment = nullptr;
  float m_fCoastX = 0, m_fCoastZ = 0;
  float m_aCannons[kCannonPositions][2] = {};
  uint32_t m_uCounter = 0;
  uint8_t m_aBlock[64] = {};
};

// The town view's single harbour sea.
CHarbourSea& GetHarbourSea();
