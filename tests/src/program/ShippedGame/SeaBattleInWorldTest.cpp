// A played sea battle in the shipped new game, headless: a battle element owning the sea battle
// holds the world through the synchronisation's ticks, each held tick reaching the engine
// extension's ship scene, until the pirates are lost and the battle ends; each loss reaches a
// mission's OnBattleShipStatus through the real mission events.

#include <gtest/gtest.h>

#include <string>

#include "../../world/SeaBattle/SeaBattleFixture.h"
#include "Base/ExtLoader.h"
#include "ScriptWorldFixture.h"
#include "Simulation/ConvoyCreate.h"
#include "support/RefusalCheck.h"
#include "vlkext/Extension.h"
#include "vlkext/Features.h"

namespace {

// The engine extension with a ship scene that counts the held ticks it is told of.
class CRecordingShips : public NVlkExt::IShipScene {
 public:
  bool DrawShipPicture(int, int, const NSkarnel::Viewport&) override { return false; }
  void StepBattle() override { ++steps; }
  void SetShips(NVlkExt::IShipList*) override {}
  void SetDetail(int) override {}
  void SetItem(int, bool, float, float, float) override {}
  void RenderPass(int, int) override {}
  void ReleaseScene() override {}
  int steps = 0;
};

class CRecordingExtension : public NVlkExt::IExtension {
 public:
  explicit CRecordingExtension(CRecordingShips& ships) : m_ships(ships) {}
  void* GetFeature(int index) override { return index == NVlkExt::kFeatureShipScene ? &m_ships : nullptr; }
  void ExitResources() override {}
  void InitResources() override {}
  int GetIntOption(const char*) override { return 0; }
  bool GetBoolOption(const char*) override { return false; }

 private:
  CRecordingShips& m_ships;
};

constexpr const char* kWatcher = R"(
BW = Script_Register('BattleWatch', 'TEST', MTYPE_GLOBAL)
function BW.OnInit(m) return 1 end
function BW.OnCreate(m) Global_InstallEventFilter(MEVENT_BATTLE_SHIP_STATUS) end
function BW.OnBattleShipStatus(m, ship, status) SEEN = (SEEN or '') .. ship .. ':' .. status .. ' ' end
)";

class SeaBattleInWorld : public scriptworld::CScriptWorldFixture {};

TEST_F(SeaBattleInWorld, APlayedBattleHoldsTheWorldToItsEndAndItsLossesReachTheMissions) {
  CRefusalCheck refusals;
  CRecordingShips ships;
  CRecordingExtension extension(ships);
  CCV2ExtLoader recording(&extension);
  CCV2ExtLoader*& loader = GetExtLoader();
  CCV2ExtLoader* shipped = loader;
  loader = &recording;

  GetMissionsEnv().DoString(kWatcher, "test");
  ASSERT_NE(GetMissionHandler()->CreateMission(CMissionCreateInfo(CStadtHandle(), CHaendlerHandle(), "BattleWatch")).Get(),
            nullptr);

  // The player's first convoy against two pirate frigates at sea.
  CKonvoi* mine = nullptr;
  for (CSchiffHandle ship : Player().GetShips())
    if (!mine && ship.Get()) mine = ship.Get()->GetConvoy().Get();
  ASSERT_NE(mine, nullptr);
  const CConvoyHandle pirates =
      CConvoyCreate::NewKonvoiAtSea(SeaPos(), CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_FREGATTE), CONVOY_PIRATE, 4);
  ASSERT_NE(pirates.Get(), nullptr);
  pirates.Get()->AddShip(CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_FREGATTE));
  pirates.Get()->UpdateComposition();
  pirates.Get()->FullyEquip();
  pirates.Get()->ChooseEscortShips();

  auto* element = new CTestSeaBattle;
  const CBattleHandle battle = AddBattle(element);
  element->convoys[0] = mine->GetHandle();
  element->convoys[1] = pirates;
  mine->EnterBattle(battle);
  pirates.Get()->EnterBattle(battle);
  element->battle.SetupArena(false, 255, 12);
  std::vector<CSchiffHandle> lost;
  for (const CConvoyHandle& convoy : element->convoys)
    for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
      if (convoy.Get()->GetShip(i)) {
        element->battle.AddShip(convoy.Get()->GetShipHandle(i), false);
        if (convoy == pirates) lost.push_back(convoy.Get()->GetShipHandle(i));
      }
  ASSERT_EQ(lost.size(), 2u);
  ASSERT_EQ(element->battle.GetPlayerShip(), element->battle.GetShip(0));
  EXPECT_EQ(GetSeaBattleOfBattle(battle), &element->battle);

  CSynchronisation& sync = GetSynchronisation();
  const uint32_t time = GetWelt().GetGameTime();
  int held = 0;
  for (int tick = 0; tick < 1000 && battle.Get(); ++tick) {
    sync.DoTick(false);
    if (battle.Get()) ++held;
    // The pirates are lost 21 ticks into the battle: they fall into a state the battle does not
    // know, and its next tick removes them.
    if (held == 21 && battle.Get())
      for (uint8_t slot = 0; slot < CSeaBattle::kSlots; ++slot)
        if (CShipLocal* ship = element->battle.GetShip(slot); ship && !ship->IsPlayers()) ship->SetState(99);
  }
  EXPECT_EQ(battle.Get(), nullptr);
  // 21 fighting ticks, one in which the pirates go, then 280 more of the won battle's end; the
  // last of them lets the world go on.
  EXPECT_EQ(held, 21 + 280);
  EXPECT_EQ(ships.steps, held);
  EXPECT_EQ(GetWelt().GetGameTime(), time + 1);
  EXPECT_EQ(sync.GetFastTickLength(), 25u);
  EXPECT_EQ(mine->GetState(), SHIPSTATE_ONSEA);

  std::string expected;
  for (CSchiffHandle ship : lost) expected += scriptworld::N(ship.GetValue()) + ":0 ";
  EXPECT_EQ(Call("return SEEN"), expected);
  EXPECT_EQ(refusals.Check(), std::vector<std::string>());
  loader = shipped;
}

}  // namespace
