#pragma once
// A land battle for the land-battle panel's tests, pictures and benchmark: the game menu's world
// with its town on a shipped plot and 300 soldiers, the player's convoy of 900 sailors with 450
// sabres and 450 muskets waiting outside it, the bar with the land-battle panel, and a town view
// that makes the soldiers as figures of its own (drawn as small coloured men), frees them when
// the battle takes them away and relays the player's ground clicks.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/LandBattleInterface.h"
#include "Frontend2D/TownView/Walkers/SoldierWalker.h"
#include "Simulation/Battles/LandBattle.h"
#include "Simulation/Battles/LandBattleSeams.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "plexa/RenderData.h"
#include "support/GameMenuWorld.h"

namespace landstage {

// A soldier drawn as a small man: the coat in the side's colour (sabres red, muskets blue).
class CFigureWalker : public CSoldierWalker {
 public:
  CFigureWalker(uint8_t type, int* draws) : CSoldierWalker(type), m_draws(draws) {}
  static uint32_t Coat(uint8_t type) { return type == 36 || type == 38 ? 0xFFC02020u : 0xFF2040C0u; }
  void DrawAt(NPlexa::CRenderData& render, int x, int y) override {
    ++*m_draws;
    // Standing on the point, as the town view's figures do.
    render.FillRect(NPlexa::CRect{y - 32, x - 4, y - 24, x + 4}, 0xFFE8B080u);
    render.FillRect(NPlexa::CRect{y - 24, x - 6, y - 8, x + 6}, Coat(GetType()));
    render.FillRect(NPlexa::CRect{y - 8, x - 5, y, x + 5}, 0xFF303040u);
  }

 private:
  int* m_draws;
};

class CSoldierView : public ILandBattleView {
 public:
  void SetCurrentTown(CStadtHandle t) override { town = t; }
  void SetViewMode(int32_t mode) override { modes.push_back(mode); }
  CStadtHandle GetShownTown() override { return town; }
  void StartLandBattle() override {}
  void EndLandBattle() override {}
  ILandSoldier* AddWalker(int32_t x, int32_t y, uint8_t type) override {
    soldiers.push_back(std::make_unique<CFigureWalker>(type, &draws));
    soldiers.back()->SetPosition(x, y);
    return soldiers.back().get();
  }
  // The town view frees the soldier at once.
  void RemoveWalker(ILandSoldier* soldier) override {
    soldiers.erase(std::remove_if(soldiers.begin(), soldiers.end(),
                                  [soldier](const auto& s) { return static_cast<ILandSoldier*>(s.get()) == soldier; }),
                   soldiers.end());
  }
  bool HoldsSoldier(const ILandSoldier* soldier) override {
    return std::any_of(soldiers.begin(), soldiers.end(),
                       [soldier](const auto& s) { return static_cast<const ILandSoldier*>(s.get()) == soldier; });
  }
  // The view empties its list by itself (it leaves the town for a duel), the battle unaware.
  void DropAll() { soldiers.clear(); }
  void SetMouseCallback(std::function<void(ILandSoldier*, int32_t, int32_t, int32_t)> c) override { mouse = std::move(c); }
  void SetGateCallback(std::function<int32_t(int32_t, int32_t)>) override {}
  void SetMaxHealth(int32_t) override {}
  void SetMaxStamina(int32_t) override {}
  void SetStaminaWarning(int32_t) override {}
  void SetMaxGateValue(int32_t) override {}
  void SetTargetCross(float, float) override {}
  void PlaySoundAt(int32_t, float, float) override {}
  int32_t PollKey(int32_t) override { return 0; }
  size_t Live() const { return soldiers.size(); }

  CStadtHandle town;
  std::vector<int32_t> modes;
  std::vector<std::unique_ptr<CFigureWalker>> soldiers;
  std::function<void(ILandSoldier*, int32_t, int32_t, int32_t)> mouse;
  int draws = 0;
};

struct SLandBattleStage {
  gamemenu::SGameMenuWorld w;
  CSoldierView view;
  ILandBattleView* previousView = nullptr;
  CBattleHandle battle;
  CConvoyHandle convoy;

  // False when the battle could not begin.
  bool Build() {
    w.Build();
    GetWelt().SetTime(1000);
    CStadt& town = *w.town.Get();
    town.SetupHouseMap(0, false);
    town.SetSoldiers(300);
    previousView = GetLandBattleView();
    GetLandBattleView() = &view;
    GetGameMenuParts().landBattle = [] { return std::make_unique<CLandBattleInterface>(); };
    w.menu->ShowInterfaceBar(true);
    CKonvoi& c = w.world->AddTraderConvoy(w.player, w.town, {TYP_LINIENSCHIFF, TYP_LINIENSCHIFF, TYP_LINIENSCHIFF, TYP_LINIENSCHIFF, TYP_LINIENSCHIFF, TYP_LINIENSCHIFF});
    c.RemoveSailors(c.GetCrew());
    c.AddSailors(900);
    if (c.GetCrew() != 900) return false;
    c.AddArms(0, 450);
    c.AddArms(1, 450);
    c.SendOutsideTown();
    convoy = c.GetHandle();
    battle = NewLandBattle(convoy);
    return battle != CBattleHandle();
  }
  void Tear() {
    // The battle and its soldiers go before the view that made them.
    if (GetBattleArray() && battle.Get()) GetBattleArray()->Remove(battle);
    w.Tear();
    GetLandBattleView() = previousView;
  }
  CLandBattle* Battle() const { return dynamic_cast<CLandBattle*>(GetLandBattle(battle)); }
  CLandBattleInterface* Panel() const {
    CInterfaceBar* bar = w.menu ? w.menu->GetInterfaceBar() : nullptr;
    return bar ? static_cast<CLandBattleInterface*>(bar->GetLandBattleInterface()) : nullptr;
  }
  // The view enters the battle and the bar shows the panel; the battle asks for the troops.
  // False when it did not get there.
  bool ToTroops() {
    if (!Battle()) return false;
    Battle()->Step();
    w.peers.landBattle = battle;
    w.menu->ShowLandBattleInterface(battle);
    if (!Panel()) return false;
    Battle()->Step();
    return Battle()->GetState() == CLandBattle::kTroops;
  }
  bool Answer(int32_t muskets) {
    Battle()->OnAnswer(muskets);
    Battle()->Step();
    if (Battle()->GetState() != CLandBattle::kFighting) return false;
    Panel()->Update();
    return true;
  }
  bool ToFight(int32_t muskets) { return ToTroops() && Answer(muskets); }
  // One frame of the view: every soldier's call into the battle.
  void ViewFrame() {
    for (auto& soldier : view.soldiers) soldier->CallCallback();
  }
  void Kill(int32_t unit) {
    CLandUnit& u = Battle()->GetArmy(0)->units[unit];
    u.TakeHit(u.hp);
  }
  // The player's click on the ground of a cell (the view's house-map coordinates).
  bool ClickGround(SPathPos cell) {
    if (!view.mouse) return false;
    const int32_t sum = cell.x + cell.y - 127;
    const int32_t half = (sum - (sum & 1)) / 2;
    const int32_t houseY = 2 * half + (sum & 1);
    const int32_t houseX = cell.x - half - (sum & 1);
    view.mouse(nullptr, houseX, houseY, 2);
    return true;
  }
  // Steps the battle until it is gone, each question answered with 0.
  bool StepToEnd() {
    for (int i = 0; i < 20000 && Battle(); ++i) {
      if (Battle()->GetQuestion() != -1) Battle()->OnAnswer(0);
      Battle()->Step();
    }
    return Battle() == nullptr;
  }
  void RemoveBattle() { GetBattleArray()->Remove(battle); }
};

}  // namespace landstage
