// The script functions of convoys, ships, captains, sea markers, pirates' islands and treasure
// maps on the shipped new game: Lua chunks run inside a test mission's handler, and their
// results, their error reports and the world after them are checked.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Frontend2D/Questions/QuestionStore.h"
#include "Simulation/Captain.h"
#include "Simulation/Events/LetterBase.h"
#include "Simulation/Events/MissionLetter.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Names.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "ScriptWorldFixture.h"

using namespace NGoods;
using namespace scriptworld;

namespace {

class ConvoyFunctions : public CScriptWorldFixture {
 protected:
  template <class H>
  static H HandleOf(const std::string& value) {
    H handle;
    handle.Assign(static_cast<uint32_t>(std::stoll(value)));
    return handle;
  }
  // A convoy of the player's made by the script, in the home town or at a sea position.
  CConvoyHandle PlayerConvoy(const std::string& place, const std::string& types) {
    const std::string value =
        Call("return Global_CreateTraderConvoy(" + N(GetPlayerHandle()) + ", " + place + ", " + types + ")");
    const CConvoyHandle convoy = HandleOf<CConvoyHandle>(value);
    EXPECT_NE(convoy.Get(), nullptr) << value;
    return convoy;
  }
  // A sea position `distance` map units from `from`, found on a circle around it.
  static CMapPos SeaPosAt(CMapPos from, int distance) {
    for (int step = 0; step < 360; ++step) {
      const double a = step * 3.14159265358979 / 180.0;
      const CMapPos p(static_cast<int16_t>(from.x + std::lround(distance * std::cos(a))),
                      static_cast<int16_t>(from.y + std::lround(distance * std::sin(a))));
      if (GetNavData()->IsSea(p) && std::lround(std::sqrt(double(p.DistanceSq(from)))) == distance) return p;
    }
    return from;
  }
  static std::string S(CConvoyHandle c) { return N(c.GetValue()); }
};

// Reading a convoy, its cargo, morale, flags, name and packets; bad ids and handles fail.
TEST_F(ConvoyFunctions, ConvoyQueriesCargoMoraleAndPackets) {
  const CConvoyHandle handle = PlayerConvoy(N(Home()), "{TYP_FLEUTE}");
  ASSERT_NE(handle.Get(), nullptr);
  CKonvoi& convoy = *handle.Get();
  const std::string c = S(handle);
  const CMapPos home = Home()->GetPos();
  Expect({
      {"return Convoy_GetOwner(" + c + ")", N(GetPlayerHandle())},
      {"return Convoy_GetType(" + c + ") .. Convoy_GetNumShips(" + c + ")", "11"},
      {"return Convoy_GetShipList(" + c + ").size", "1"},
      {"return Convoy_GetShipList(" + c + ")[0]", N(convoy.GetShipHandle(0).GetValue())},
      {"return Convoy_GetTown(" + c + ")", N(Home())},
      {"return Convoy_GetPos(" + c + ")", "{X=" + std::to_string(home.x) + ",Y=" + std::to_string(home.y) + "}"},
      {"return Convoy_GetDest(" + c + ").X", std::to_string(home.x)},
      {"return Convoy_GetDestTown(" + c + ") .. Convoy_GetNextTFTown(" + c + ") .. Convoy_GetDestIsland(" + c + ")",
       "-1-1-1"},
      {"return Convoy_GetSailors(" + c + ") == Convoy_GetMaxSailors(" + c + ")", "true"},
      {"return Convoy_GetMaxCannons(" + c + ")", std::to_string(convoy.GetCannonCapacity())},
      {"return Convoy_GetCaptain(" + c + ")", N(convoy.GetCaptainHandle().GetValue())},
      // Goods and arms ids beyond their tables, after every argument was read.
      {"return Convoy_GetGoodsAmount(" + c + ", 20)", "!LUAConvoy_GetGoodsAmount - Invalid goods number"},
      {"return Convoy_AlterGoodsAmount(" + c + ", 20, 1)", "!LUAConvoy_AlterGoods - Invalid goods number"},
      {"return Convoy_AlterGoodsAmount(" + c + ", 0, 'x')", "!Bad lua cast (int)"},
      {"return Convoy_GetWeapAmmoAmount(" + c + ", 6)", "!LUAConvoy_GetWeapAmmoAmount - Invalid ammo number"},
      {"return Convoy_AlterWeapAmmoAmount(" + c + ", 6, 1)", "!LUAConvoy_AlterWeapAmmoAmount - Invalid ammo number"},
      // Strict access: a stale handle and a town handle fail with the handle's text.
      {"return Convoy_GetType(" + N(handle.GetValue() + 0x200000u) + ")", "!CConvoyHandle::operator->() - object pointer is 0"},
      {"return Convoy_GetPos(" + N(Home()) + ")", "!CConvoyHandle::operator->() - object pointer is 0 at (65535 || 0)"},
      // Goods: the low 8 bits of the id; amount 0 removes nothing; removing stops at 0.
      {"Convoy_AlterGoodsAmount(" + c + ", 257, 5) return Convoy_GetGoodsAmount(" + c + ", 1)", "5"},
      {"Convoy_AlterGoodsAmount(" + c + ", 1, 0) return Convoy_GetGoodsAmount(" + c + ", 1)", "5"},
      {"Convoy_AlterGoodsAmount(" + c + ", 1, -3) return Convoy_GetGoodsAmount(" + c + ", 1)", "2"},
      {"Convoy_AlterGoodsAmount(" + c + ", 1, -9) return Convoy_GetGoodsAmount(" + c + ", 1)", "0"},
      {"Convoy_AlterWeapAmmoAmount(" + c + ", MUSKETEN, 7) return Convoy_GetWeapAmmoAmount(" + c + ", MUSKETEN)", "7"},
      {"Convoy_AlterWeapAmmoAmount(" + c + ", MUSKETEN, -2) return Convoy_GetWeapAmmoAmount(" + c + ", MUSKETEN)", "5"},
      {"return Convoy_GetRemainingCapacity(" + c + ")", std::to_string(convoy.GetFreeCapacity())},
      // A computer trader's convoy never takes a town from a script, whatever the town is.
      {"local t = Global_GetConvoyList(CONVOY_AI_TRADER, -1)[0] return Convoy_MoveToTown(t, 'no town')", "0"},
  });

  // Morale: whole points, 7 is the maximum 5, a negative value stays.
  EXPECT_EQ(Call("Convoy_SetMorale(" + c + ", 7) return 1"), "1");
  EXPECT_EQ(convoy.GetMorale().Get().GetRaw(), 5 * CFixed16::kOne);
  EXPECT_EQ(Call("Convoy_SetMorale(" + c + ", -2) return 1"), "1");
  EXPECT_EQ(convoy.GetMorale().Get().GetRaw(), -2 * CFixed16::kOne);

  // Flags and name.
  EXPECT_EQ(Call("Convoy_SetFlag(" + c + ", CONVOY_FLAG_FENCING + CONVOY_FLAG_SMUGGLE) Convoy_ClearFlag(" + c +
                 ", CONVOY_FLAG_SMUGGLE) return 1"),
            "1");
  EXPECT_EQ(convoy.GetConvoyFlags() & (CONVOY_FLAG_FENCING | CONVOY_FLAG_SMUGGLE), uint32_t{CONVOY_FLAG_FENCING});
  EXPECT_EQ(Call("Convoy_SetName(" + c + ", 'ID_MISSION_ACHIEVED') return 1"), "1");
  ASSERT_GE(convoy.GetNameIndex(), 0);

  // Packets: one per mission and packet byte, five at most; another mission's are not seen.
  Expect({
      {"Convoy_AddPacket(" + c + ", 7, PACKET_DOG) Convoy_AddPacket(" + c + ", 8, PACKET_DOG) return Convoy_TestPacket(" +
           c + ", 7, PACKET_DOG) .. Convoy_TestPacket(" + c + ", 8, PACKET_DOG)",
       "10"},
      {"for p = 0, 5 do Convoy_AddPacket(" + c + ", 1, p) end return Convoy_TestPacket(" + c + ", 1, PACKET_MEDICINE)",
       "1"},
  });
  EXPECT_EQ(convoy.GetPacketCount(), 5);
  CMissionPacket foreign;
  foreign.destination = CMissionHandle::Make(99, 1).GetValue();
  foreign.type = 3;
  foreign.extra = 9;
  EXPECT_EQ(Call("Convoy_RemovePacket(" + c + ", PACKET_DOG) return Convoy_TestPacket(" + c + ", 7, PACKET_DOG)"), "0");
  ASSERT_TRUE(convoy.AddPacket(foreign));
  EXPECT_EQ(Call("return Convoy_TestPacket(" + c + ", 3, 9)"), "0");
}

// Ships added by type and one by one; the battle ships armed by shares.
TEST_F(ConvoyFunctions, ConvoyShipsAndArms) {
  const CConvoyHandle eight = PlayerConvoy(Pos(SeaPos()), "{1, 1, 1, 1, 1, 1, 1, 1}");
  const CConvoyHandle one = PlayerConvoy(N(Home()), "{TYP_FLEUTE}");
  ASSERT_TRUE(eight.Get() && one.Get());
  Expect({
      {"Convoy_AddShips(" + S(eight) + ", {1, 1, 1, 1, 1}) return Convoy_GetNumShips(" + S(eight) + ")", "10"},
      {"Convoy_AddShips(" + S(one) + ", {1, 2, 'x', 3}) return Convoy_GetNumShips(" + S(one) + ")", "3"},
      // A type above 17 ends the list.
      {"Convoy_AddShips(" + S(one) + ", {4, 40, 4}) return Convoy_GetNumShips(" + S(one) + ")", "4"},
  });
  // The new ships lie in the convoy's town with it, and belong to its owner.
  for (uint32_t i = 1; i < 4; ++i) {
    EXPECT_EQ(one->GetShip(i)->GetOwner(), GetPlayerHandle()) << i;
    EXPECT_EQ(one->GetShip(i)->GetConvoy(), one) << i;
  }

  // A ship of the town's harbour joins and leaves the harbour's list; another convoy's ship and
  // a ship already on board are refused.
  const CSchiffHandle loose =
      HandleOf<CSchiffHandle>(Call("return Global_CreateShip(TYP_BRIGG, " + N(GetPlayerHandle()) + ", " + N(Home()) + ")"));
  ASSERT_NE(loose.Get(), nullptr);
  ASSERT_TRUE(Home()->GetShips().Contains(loose));
  const std::string taken = S(one) + ", " + N(eight->GetShipHandle(0).GetValue());
  Expect({
      {"Convoy_AddSingleShip(" + S(one) + ", " + N(loose.GetValue()) + ") return Convoy_GetNumShips(" + S(one) + ")", "5"},
      {"return Convoy_AddSingleShip(" + S(one) + ", " + N(loose.GetValue()) + ")", "!LUAConvoy_AddSingleShip - failed to add ship"},
      {"return Convoy_AddSingleShip(" + taken + ")", "!LUAConvoy_AddSingleShip - failed to add ship"},
  });
  EXPECT_FALSE(Home()->GetShips().Contains(loose));
  EXPECT_EQ(one->GetShipCount(), 5);
  EXPECT_EQ(eight->GetShipCount(), 10);

  // Without battle ships: no cannons, no sailors.
  CKonvoi& convoy = *one.Get();
  for (uint32_t i = 0; i < 5; ++i) convoy.GetShip(i)->SetBattleShip(false);
  EXPECT_EQ(Call("Convoy_SetArms(" + S(one) + ", 100, 100, 100, 10) return Convoy_GetSailors(" + S(one) +
                 ") .. Convoy_GetWeapAmmoAmount(" + S(one) + ", KANONEN)"),
            "00");
  // Five battle ships at most: the sixth is refused by the ship's own rule.
  std::string ships;
  for (uint32_t i = 0; i < 10; ++i) ships += (i ? ", " : "") + N(eight->GetShipHandle(i).GetValue());
  EXPECT_EQ(Call("local n = 0 for _, s in ipairs({" + ships + "}) do Ship_SetBattleShip(s, 1) n = n + Ship_IsBattleShip(s) "
                 "end return n"),
            "5");
  // Shares of 100 fill the battle ships' places; 10 shot of each kind per cannon.
  int32_t guns = 0, crew = 0;
  for (uint32_t i = 0; i < 10; ++i)
    if (eight->GetShip(i)->IsBattleShip()) {
      guns += eight->GetShip(i)->GetGuns();
      crew += eight->GetShip(i)->GetCrew();
    }
  ASSERT_GT(guns, 0);
  EXPECT_EQ(Call("Convoy_SetArms(" + S(eight) + ", 100, 100, 100, 10) return 1"), "1");
  EXPECT_EQ(eight->GetArmsAmount(KANONEN), guns);
  EXPECT_EQ(eight->GetCrew(), crew);
  EXPECT_EQ(eight->GetArmsAmount(ENTERMESSER), crew);
  for (uint8_t shot : {MASSIVKUGELN, STREUKUGELN, KETTENKUGELN}) EXPECT_EQ(eight->GetArmsAmount(shot), 10 * guns);
  // Shot is multiplied in 64 bits and capped at 32000; shares above 100 count as 100.
  EXPECT_EQ(Call("Convoy_SetArms(" + S(eight) + ", 500, 0, 0, 4294967295) return 1"), "1");
  EXPECT_EQ(eight->GetArmsAmount(KANONEN), guns);
  EXPECT_EQ(eight->GetArmsAmount(MASSIVKUGELN), 32000);
  EXPECT_EQ(eight->GetCrew(), 0);
}

// Courses and mission tasks, a convoy held by a battle, and the departure's handlers.
TEST_F(ConvoyFunctions, ConvoyCoursesTasksAndDepartureHandlers) {
  const CMapPos sea = SeaPos();
  const CConvoyHandle hunter = PlayerConvoy(Pos(sea), "{TYP_FREGATTE}");
  const CConvoyHandle far = PlayerConvoy(Pos(SeaPosAt(sea, 150)), "{TYP_FLEUTE}");
  const CConvoyHandle near = PlayerConvoy(Pos(SeaPosAt(sea, 50)), "{TYP_FLEUTE}");
  ASSERT_TRUE(hunter.Get() && far.Get() && near.Get());
  CKonvoi& convoy = *hunter.Get();
  const std::string h = S(hunter), now = N(GetWelt().GetGameTime());

  // A target 150 away is no target: the task ends at the convoy's next check.
  EXPECT_EQ(Call("Convoy_SetMTaskAttack(" + h + ", " + S(far) + ") return 1"), "1");
  EXPECT_EQ(convoy.GetTaskKind(), CKonvoi::kTaskAttack);
  EXPECT_FALSE(convoy.CheckMTaskExpired());
  EXPECT_EQ(convoy.GetTaskKind(), CKonvoi::kTaskNone);
  EXPECT_EQ(Call("Convoy_SetMTaskAttack(" + h + ", " + S(near) + ") return 1"), "1");
  EXPECT_EQ(convoy.GetAttackTarget(), near);

  // A circle of radius 0 is one of 75; a position without Y names the field.
  Expect({
      {"Convoy_SetMTaskCircle(" + h + ", " + Pos(sea) + ", 0, -1, 255, " + now + " + 500) return 1", "1"},
      {"return Convoy_SetMTaskCircle(" + h + ", {X = 1}, 0, -1, 255, 0)", "!variable 'Y' does not exist"},
      {"return Convoy_MoveToXY(" + h + ", {X = 1})", "!Bad lua cast (int)"},
  });
  EXPECT_EQ(convoy.GetTaskKind(), CKonvoi::kTaskCircle);
  EXPECT_EQ(convoy.GetTaskRadius(), 75);
  EXPECT_EQ(Call("Convoy_SetMTaskNone(" + h + ") return 1"), "1");
  EXPECT_EQ(convoy.GetTaskKind(), CKonvoi::kTaskNone);
  EXPECT_EQ(convoy.GetCourse(), nullptr);

  // Held by a battle: no course, no task.
  convoy.SetBattle(CBattleHandle::Make(0, 1));
  Expect({
      {"return Convoy_MoveToXY(" + h + ", " + Pos(SeaPosAt(sea, 40)) + ")", "0"},
      {"return Convoy_MoveToTown(" + h + ", " + N(Home()) + ")", "0"},
      {"Convoy_SetMTaskCircle(" + h + ", " + Pos(sea) + ", 0, -1, 255, " + now + " + 500) return 1", "1"},
  });
  EXPECT_EQ(convoy.GetTaskKind(), CKonvoi::kTaskNone);
  EXPECT_EQ(convoy.GetCourse(), nullptr);
  convoy.SetBattle(CBattleHandle());
  convoy.SetAtSea();
  EXPECT_EQ(Call("return Convoy_MoveToXY(" + h + ", " + Pos(SeaPosAt(sea, 40)) + ")"), "1");

  // A subscribed mission's OnConvoyLeaveTown runs inside the call that takes the convoy out.
  const CConvoyHandle docked = PlayerConvoy(N(Home()), "{TYP_FLEUTE}");
  ASSERT_NE(docked.Get(), nullptr);
  EXPECT_EQ(Call("LEFT = nil function GT.OnConvoyLeaveTown(m, c, t) LEFT = c .. ' ' .. t end "
                 "Convoy_InstallEventFilter(" + S(docked) + ", MEVENT_CONVOY_LEAVE_TOWN) "
                 "return Convoy_MoveToXY(" + S(docked) + ", " + Pos(sea) + ") .. ' ' .. tostring(LEFT)"),
            "1 " + S(docked) + " " + N(Home()));
  EXPECT_EQ(Call("Convoy_UnInstallEventFilter(" + S(docked) + ", MEVENT_CONVOY_LEAVE_TOWN) return 1"), "1");

  // A handler that deletes the convoy ends each call safely.
  CStadtHandle other;
  for (const CStadtHandle town : Towns())
    if (!(town == Home())) other = town;
  ASSERT_NE(other.Get(), nullptr);
  Call("function GT.OnConvoyLeaveTown(m, c, t) Global_DeleteConvoy(c) end");
  for (const std::string& order : {"Convoy_MoveToXY(%, " + Pos(sea) + ")", "Convoy_MoveToTown(%, " + N(other) + ")",
                                    "Convoy_SetMTaskStay(%, " + Pos(sea) + ", -1, 255, " + now + " + 500)"}) {
    const CConvoyHandle doomed = PlayerConvoy(N(Home()), "{TYP_FLEUTE}");
    ASSERT_NE(doomed.Get(), nullptr);
    std::string call = order;
    call.replace(call.find('%'), 1, S(doomed));
    SCOPED_TRACE(call);
    EXPECT_EQ(Call("Convoy_InstallEventFilter(" + S(doomed) + ", MEVENT_CONVOY_LEAVE_TOWN) " + call +
                   " return Global_ConvoyExists(" + S(doomed) + ")"),
              "0");
  }

  // A convoy with a wrecked ship is not ready to sail: the question it asks pauses the running
  // game, and a handler of that pause that deletes the convoy ends each call safely too. (The
  // store takes questions here without its menu.)
  IWorldQuestions* const questions = GetWorldServices().questions;
  GetWorldServices().questions = GetQuestionStore();
  Call("function GT.OnConvoyLeaveTown() end DOOMED = nil "
       "function GT.OnPauseGame(m, p) if DOOMED and Global_ConvoyExists(DOOMED) == 1 then Global_DeleteConvoy(DOOMED) end end "
       "Global_InstallEventFilter(MEVENT_PAUSEGAME)");
  for (const std::string& order : {"Convoy_MoveToXY(%, " + Pos(sea) + ")", "Convoy_MoveToTown(%, " + N(other) + ")",
                                    "Convoy_SetMTaskStay(%, " + Pos(sea) + ", -1, 255, " + now + " + 500)"}) {
    const CConvoyHandle doomed = PlayerConvoy(N(Home()), "{TYP_FLEUTE}");
    ASSERT_NE(doomed.Get(), nullptr);
    doomed->GetShip(0)->SetHull(1);
    GetQuestionStore()->Clear();
    GetSynchronisation().Resume();
    ASSERT_TRUE(GetSynchronisation().IsRunning());
    std::string call = order;
    call.replace(call.find('%'), 1, S(doomed));
    SCOPED_TRACE(call);
    EXPECT_EQ(Call("DOOMED = " + S(doomed) + " " + call + " return Global_ConvoyExists(" + S(doomed) + ")"), "0");
  }
  Call("Global_UnInstallEventFilter(MEVENT_PAUSEGAME) function GT.OnPauseGame() end");
  GetQuestionStore()->Clear();
  GetWorldServices().questions = questions;
}

// Ships and captains.
TEST_F(ConvoyFunctions, ShipsAndCaptains) {
  const CConvoyHandle handle = PlayerConvoy(N(Home()), "{TYP_FLEUTE, TYP_BRIGG}");
  ASSERT_NE(handle.Get(), nullptr);
  const CSchiff& brigg = *handle->GetShip(1);
  const std::string s = N(brigg.GetHandle().GetValue());
  CCaptain* captain = CreateConvoyCaptain(handle);
  ASSERT_NE(captain, nullptr);
  captain->SetLevels(1, 4, 2);
  const std::string k = N(captain->GetHandle().GetValue());
  Expect({
      {"return Ship_GetType(" + s + ") .. ' ' .. Ship_GetOwner(" + s + ") .. ' ' .. Ship_GetConvoy(" + s + ")",
       std::to_string(TYP_BRIGG) + " " + N(GetPlayerHandle()) + " " + S(handle)},
      // The first value of the call is the ship.
      {"return Ship_GetMaxCrew(" + s + ", 0) .. ' ' .. Ship_GetMaxCannons(" + s + ", 'x')",
       std::to_string(brigg.GetCrew()) + " " + std::to_string(brigg.GetGuns())},
      {"return Ship_GetType(" + S(handle) + ")", "!CSchiffHandle::operator->() - object pointer is 0"},
      {"return Ship_GetMaxCrew()", "!Bad lua cast (unsigned int)"},
      {"return Captain_GetName(" + k + ")", "{FN=" + std::to_string(captain->GetFirstName()) + ",LN=" +
                                                std::to_string(captain->GetLastName()) + "}"},
      {"return Captain_GetSkill(" + k + ", CSKILL_BARTER) .. Captain_GetSkill(" + k + ", 258)", "41"},
      {"return Captain_GetSkill(" + k + ", 3)", "!LUACaptain_GetSkill - invalid skill id"},
      // The skill is checked before the delta is read.
      {"return Captain_AlterSkill(" + k + ", 3, 'x')", "!LUACaptain_AlterSkill - invalid skill id"},
      // 255 is -1; the skills stay within 0..5.
      {"Captain_AlterSkill(" + k + ", CSKILL_COMBAT, 255) return Captain_GetSkill(" + k + ", CSKILL_COMBAT)", "1"},
      {"Captain_AlterSkill(" + k + ", CSKILL_BARTER, 3) return Captain_GetSkill(" + k + ", CSKILL_BARTER)", "5"},
      {"Captain_AlterSkill(" + k + ", CSKILL_NAVIGATION, -3) return Captain_GetSkill(" + k + ", CSKILL_NAVIGATION)", "0"},
      {"return Captain_GetSkill(" + N(Home()) + ", 0)", "!CCaptainHandle::operator->() - object pointer is 0"},
  });
}

// Sea markers, pirates' islands and treasure maps.
TEST_F(ConvoyFunctions, MarkersIslandsAndMaps) {
  const CMapPos sea = SeaPos();
  const CSeaMarkerHandle handle = HandleOf<CSeaMarkerHandle>(Call("return Global_CreateSeaMarker(0, " + Pos(sea) + ", " +
                                                                  N(GetWelt().GetGameTime() + 999) + ")"));
  ASSERT_NE(handle.Get(), nullptr);
  CSeaMarker& marker = *handle.Get();
  const std::string m = N(handle.GetValue());
  for (const auto& [radius, stored] : std::vector<std::pair<int, int>>{{250, 100}, {-5, 0}, {65636, 100}, {40, 40}}) {
    EXPECT_EQ(Call("SeaMarker_SetVisibilityRadius(" + m + ", " + std::to_string(radius) + ") return 1"), "1");
    EXPECT_EQ(marker.GetVisibilityRadius(), stored) << radius;
  }
  const std::string pirate = Call("return Global_CreatePiratePosMarker(2, " + Pos(SeaPosAt(sea, 30)) + ")");
  Expect({
      {"return SeaMarker_GetPos(" + m + ").Y", std::to_string(sea.y)},
      {"return SeaMarker_SetPirateData(" + m + ", 3)", "!LUASeaMarker_SetPirateData - invalid pirate id"},
      {"return SeaMarker_SetPirateData(" + pirate + ", 30)", "!LUASeaMarker_SetPirateData - invalid pirate id"},
      {"SeaMarker_SetPirateData(" + pirate + ", 256 + 29) SeaMarker_SetFX(" + m + ", SMFX_CHEST) SeaMarker_AutoExtendLifeSpan(" +
           m + ", 7) SeaMarker_InstallEventFilter(" + m + ", MEVENT_SEAMARKER_TRIGGER) return 1",
       "1"},
  });
  EXPECT_EQ(HandleOf<CSeaMarkerHandle>(pirate)->GetKindData()[0], 29);
  EXPECT_EQ(marker.GetEffect(), CSeaMarker::kFxChest);
  EXPECT_NE(marker.GetEventSource().GetMask(m_mission), 0u);

  // A handler of the deletion that deletes the marker again finds it going: the handler runs
  // once and the marker goes once.
  const CSeaMarkerHandle doomed = HandleOf<CSeaMarkerHandle>(
      Call("return Global_CreateSeaMarker(0, " + Pos(sea) + ", " + N(GetWelt().GetGameTime() + 999) + ")"));
  ASSERT_NE(doomed.Get(), nullptr);
  const std::string d = N(doomed.GetValue());
  EXPECT_EQ(Call("DELETED = 0 function GT.OnSeaMarkerDelete(m, s) DELETED = DELETED + 1 Global_DeleteSeaMarker(s) end "
                 "SeaMarker_InstallEventFilter(" + d + ", MEVENT_SEAMARKER_DELETE) Global_DeleteSeaMarker(" + d +
                 ") return DELETED"),
            "1");
  EXPECT_EQ(doomed.Get(), nullptr);
  Expect({{"function GT.OnSeaMarkerDelete() end return Global_DeleteSeaMarker(" + d + ")",
           "!LUAGlobal_DeleteSeaMarker - Error executing function!"}});

  // A pirates' island made by the script.
  const CIslandHandle island = HandleOf<CIslandHandle>(Call("return Global_CreatePiratesIsland()"));
  ASSERT_NE(island.Get(), nullptr);
  CPiratesIsland& record = *island.Get();
  const std::string i = N(island.GetValue());
  record.EnableAutoDiscovery(true);
  Expect({
      {"return Island_GetPos(" + i + ").X", std::to_string(record.GetPos().x)},
      {"Island_SetNameIndex(" + i + ", 7) Island_SetNameIndex(" + i + ", 30) return Island_GetNameIndex(" + i + ")", "7"},
      {"Island_SetDiscoveryProbability(" + i + ", 150) return 1", "1"},
      {"Island_Discover(" + i + ") return Island_IsKnown(" + i + ")", "1"},
      {"Island_SetStrength(" + i + ", 0) return Island_IsActive(" + i + ")", "0"},
      {"return Island_GetNumConvoys(" + i + ") .. ' ' .. Island_GetConvoyList(" + i + ").size .. ' ' .. Island_GetShipList(" +
           i + ").size",
       "0 0 0"},
      {"return Island_GetPos(" + N(island.GetValue() + 0x200000u) + ")", "!CIslandHandle::operator->() - object pointer is 0"},
      {"local n = Global_GetRandomPirateName() return n >= 0 and n < 30", "true"},
  });
  EXPECT_EQ(record.GetDiscovery() & CPiratesIsland::kProbabilityMask, 100u);
  EXPECT_NE(record.GetDiscovery() & CPiratesIsland::kAutoDiscovery, 0u);
  EXPECT_EQ(Call("Island_SetDelayStrength(" + i + ", 65536 + 9) Island_SetCannons(" + i + ", 300) Island_DisableFencing(" +
                 i + ") return 1"),
            "1");
  EXPECT_EQ(record.GetDelayStrength(), 9);
  EXPECT_EQ(record.CountTowers(), CPiratesIsland::kMaxTowers);
  EXPECT_NE(record.GetFlags() & CPiratesIsland::kFencingDisabled, 0);

  // A treasure map of eight pieces is completed by the ninth; a complete map stays; a letter of
  // another type is refused.
  const CLetterHandle letter = HandleOf<CLetterHandle>(Call("return Global_CreateMapLetter(" + Pos(sea) + ")"));
  auto* map = dynamic_cast<CLetterTreasureMap*>(letter.Get());
  ASSERT_NE(map, nullptr);
  for (uint8_t piece = 0; piece < 8; ++piece) map->AddPiece(piece);
  const std::string l = N(letter.GetValue());
  EXPECT_EQ(Call("MapLetter_AddRandomPiece(" + l + ") return 1"), "1");
  EXPECT_TRUE(map->IsComplete());
  EXPECT_EQ(Call("MapLetter_AddRandomPiece(" + l + ") return 1"), "1");
  EXPECT_EQ(map->GetPiecesHeld(), 511);
  const std::string log = Call("return Global_CreateLog('ID_MISSION_ACHIEVED', 'ID_MISSION_FAILED', 0)");
  Expect({{"return MapLetter_AddRandomPiece(" + log + ")", "!LUAMapLetter_AddRandomPiece - Letter has invalid type"},
          {"return MapLetter_AddRandomPiece(" + i + ")", "!CLetterHandle::operator->() - object pointer is 0"}});
}

}  // namespace
