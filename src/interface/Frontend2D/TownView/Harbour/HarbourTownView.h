#pragma once
// The harbour scene, its ships and the fire as the rest of the game reaches them: the town
// view's harbour seam, the ships' list of scene ships for a harbour, the town that the sea's
// set-up reads, and the harbour battle fought before the town as the view's mouse reaches it.
// One object, connected as the component "HarbourScene".

#include "Frontend2D/SeaBattle/HarbourSea.h"
#include "Frontend2D/TownView/TownViewSeams.h"
#include "Simulation/Ships/ShipSeams.h"

class CHarbourTownView final : public ITownViewHarbour,
                               public IHarbourScenes,
                               public IHarbourSeaTown,
                               public ITownViewSeaBattle {
 public:
  // ITownViewHarbour
  void Update(CLightningView& view) override;
  void RenderCoast(CLightningView& view) override;
  void RenderWater(CLightningView& view) override;
  void RenderObjects(CLightningView& view) override;
  void DrawFires(CLightningView& view) override;
  bool DrawsCurrentScene() const override;
  void AddFire(CLightningView& view, uint32_t id, float x, float y, float z, float base) override;
  void RemoveFire(CLightningView& view, uint32_t id) override;
  void BuildScene(CLightningView& view) override;
  void SetupScene(CLightningView& view) override;
  void ReleaseScene(CLightningView& view) override;
  void PlaceObject(CLightningView& view, int32_t type, int32_t column, int32_t row, int32_t variant,
                   bool preview) override;
  void RemoveObject(CLightningView& view, int32_t type, int32_t column, int32_t row) override;
  void AddSmoke(CLightningView& view, float x, float y, float z, uint32_t startColour, uint32_t endColour) override;
  void AddDustCloud(CLightningView& view, float x, float y) override;
  void SetSceneNodeVisible(CLightningView& view, const char* object, const char* node, bool visible) override;
  void RemovePreview(CLightningView& view, int32_t type) override;
  void SetSceneShipSelection(CStadtHandle town, uint32_t shipOrConvoy, int32_t state) override;
  bool GetSceneShipPosition(CStadtHandle town, CConvoyHandle convoy, float& x, float& z) override;

  // IHarbourScenes: a handle onto the scene's one manager; dropping it empties the manager.
  std::unique_ptr<ISceneShipManager> CreateShipList() override;

  // IHarbourSeaTown: the visited town as the sea's set-up reads it.
  std::string GetTownStem() override;
  int GetMapNumber() override;
  uint8_t GetHarbourDirection() override;
  void GetHarbourOrigin(int32_t& x, int32_t& y) override;
  bool IsHarbourBattle() override;
  CSeaBattle* GetSeaBattle() override;
  uint32_t GetTownSeed() override;
  NVlkExt::IShipList* GetShipList() override;

  // ITownViewSeaBattle: the harbour battle the view is bound to, and the town's rain.
  void ResetRain() override;
  void StartRain() override;
  void StopRain() override;
  bool IsRainActive() override;
  void DrawRain(CLightningView& view, float seconds) override;
  void OnLeftPress(CLightningView& view, const NPlexa::CPoint& point) override;
  void SetSteeringTarget(CLightningView& view, float worldX, float worldY) override;
  void FollowView(CLightningView& view, float worldX, float worldY, float zoom) override;
  bool GetPlayerShipPosition(CBattleHandle battle, float& x, float& y) override;
  bool GetShipPosition(CBattleHandle battle, uint8_t slot, float& x, float& y) override;
  void SelectShip(CBattleHandle battle, CSchiffHandle ship) override;

 private:
  CLightningView* m_pView = nullptr;
};

CHarbourTownView& GetHarbourTownView();
