// The land battle's way into the game screen and the town view (ILandBattleView): its view
// modes and town, the soldier walkers it places, the player's clicks and the gates' strength,
// the bars' maxima, the destination cross and the battle's sounds at their places. It stands
// whenever the interface is part of the program.

#include "Base/SeamLink.h"
#include "Base/SfxPlayer.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/TownGateObject.h"
#include "Frontend2D/TownView/Walkers/SoldierWalker.h"
#include "Simulation/Battles/LandBattleSeams.h"
#include "win/Keys.h"

namespace {

class CLandBattleView : public ILandBattleView {
 public:
  void SetCurrentTown(CStadtHandle town) override {
    if (CGameScreen* screen = GetGameScreen()) screen->SetCurrentTown(town);
  }
  void SetViewMode(int32_t mode) override {
    if (CGameScreen* screen = GetGameScreen(); screen && screen->IsInitialised()) screen->SetViewMode(mode);
  }
  CStadtHandle GetShownTown() override {
    const CLightningView* view = GetLightningView();
    return view ? view->GetTown() : CStadtHandle();
  }
  void StartLandBattle() override {
    if (CLightningView* view = GetLightningView()) view->StartLandBattle();
  }
  void EndLandBattle() override {
    if (CLightningView* view = GetLightningView()) view->EndLandBattle();
  }
  ILandSoldier* AddWalker(int32_t x, int32_t y, uint8_t type) override {
    CLightningView* view = GetLightningView();
    CWalker* walker = view ? view->AddWalker(x, y, 0, type, kStartHeading, 0) : nullptr;
    return dynamic_cast<CSoldierWalker*>(walker);
  }
  void RemoveWalker(ILandSoldier* soldier) override {
    if (CWalker* held = Held(soldier)) GetLightningView()->RemoveWalker(*held);
  }
  bool HoldsSoldier(const ILandSoldier* soldier) override { return Held(soldier) != nullptr; }
  void SetMouseCallback(std::function<void(ILandSoldier*, int32_t, int32_t, int32_t)> callback) override {
    CLightningView* view = GetLightningView();
    if (!view) return;
    if (!callback) {
      view->SetMouseCallback(nullptr);
      return;
    }
    view->SetMouseCallback([callback](CWalker* walker, int32_t column, int32_t row, int32_t code) {
      callback(dynamic_cast<CSoldierWalker*>(walker), column, row, code);
    });
  }
  void SetGateCallback(std::function<int32_t(int32_t, int32_t)> callback) override {
    CLightningView* view = GetLightningView();
    if (!view) return;
    if (!callback) {
      view->SetGateCallback(nullptr);
      return;
    }
    view->SetGateCallback([callback](CTownObject& object, int32_t column, int32_t row) {
      const int32_t strength = callback(column, row);
      if (auto* gate = dynamic_cast<CTownGateObject*>(&object); gate && strength >= 0) gate->SetStrength(strength);
    });
  }
  void SetMaxHealth(int32_t value) override {
    if (CLightningView* view = GetLightningView()) view->SetMaxHealth(value);
  }
  void SetMaxStamina(int32_t value) override {
    if (CLightningView* view = GetLightningView()) view->SetMaxStamina(value);
  }
  void SetStaminaWarning(int32_t value) override {
    if (CLightningView* view = GetLightningView()) view->SetStaminaWarning(value);
  }
  void SetMaxGateValue(int32_t value) override {
    if (CLightningView* view = GetLightningView()) view->SetMaxGateValue(value);
  }
  void SetTargetCross(float x, float y) override {
    if (CLightningView* view = GetLightningView()) view->SetTargetCross(x, y);
  }
  void PlaySoundAt(int32_t effect, float x, float y) override {
    const CLightningView* view = GetLightningView();
    if (!view) return;
    PlaySfxAt(effect, int(x - view->GetCentreX()), int(y - view->GetCentreY()));
  }
  int32_t PollKey(int32_t vk) override { return uint16_t(win::GetAsyncKeyState(vk)); }

  // The played sea battles and the duel: the game screen's own methods.
  void EnterSeaBattle(CBattleHandle battle) override {
    if (CGameScreen* screen = Screen()) screen->EnterSeaBattle(battle);
  }
  void ReturnFromSeaBattle(CBattleHandle battle) override {
    if (CGameScreen* screen = Screen()) screen->ReturnFromSeaBattle(battle);
  }
  void EnterHarbourBattle(CStadtHandle town, CBattleHandle battle) override {
    if (CGameScreen* screen = Screen()) screen->EnterHarbourBattle(town, battle);
  }
  void ReturnToChart() override {
    if (CGameScreen* screen = Screen()) screen->ReturnToChart();
  }
  void EnterDuel(CBattleHandle battle) override {
    if (CGameScreen* screen = Screen()) screen->EnterDuel(battle);
  }
  void EndDuel() override {
    if (CGameScreen* screen = Screen()) screen->EndDuel();
  }
  // The harbour scene's ship markers are the town minimap's.
  void ClearHarbourMarkers() override {
    if (CLightningView* view = GetLightningView()) view->ClearMapMarkers();
  }
  void AddHarbourMarker(uint8_t slot) override {
    if (CLightningView* view = GetLightningView()) view->AddMapMarker(slot);
  }
  void SetHarbourMarker(uint8_t slot, int32_t x, int32_t y, int32_t kind) override {
    if (CLightningView* view = GetLightningView()) view->SetMapMarker(slot, x, y, kind);
  }
  bool HasDuelPage() override {
    IGameScreenBattle* battle = GetGameScreenPeers().battle;
    return Screen() && battle && battle->HasDuelPage();
  }

 private:
  // The view's live walker that is the soldier, null when the view holds none: it may have
  // emptied its list meanwhile, so the soldier is compared with the live walkers and never
  // looked into itself.
  static CWalker* Held(const ILandSoldier* soldier) {
    CLightningView* view = GetLightningView();
    if (!view || !soldier) return nullptr;
    CWalker* held = nullptr;
    view->ForEachWalker([&](CWalker& w) {
      if (!held && static_cast<const ILandSoldier*>(dynamic_cast<CSoldierWalker*>(&w)) == soldier) held = &w;
    });
    return held;
  }
  static CGameScreen* Screen() {
    CGameScreen* screen = GetGameScreen();
    return screen && screen->IsInitialised() ? screen : nullptr;
  }
  static constexpr uint8_t kStartHeading = 32;
};

CLandBattleView g_view;
const TSeamLink<ILandBattleView> g_link(GetLandBattleView(), &g_view);

}  // namespace
