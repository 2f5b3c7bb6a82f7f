// The script functions of the player, the nations, traders, towns, trading offices and houses
// on the shipped new game: Lua chunks run inside a test mission's handler, and their results,
// their error reports and the world after them are checked. A fuzz run calls every registered
// function of the object families with random arguments.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ScriptWorldFixture.h"
#include "Simulation/Captain.h"
#include "Simulation/Events/EventAnnexation.h"
#include "Simulation/Events/EventPlayerStatistic.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Nation.h"
#include "Simulation/NameSeams.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/TownSeams.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "support/NationWorld.h"
#include "support/TestNpc.h"

using namespace scriptworld;

namespace {

class ObjectFunctions : public CScriptWorldFixture {
 protected:
  // A town of the player's nation where he holds no licence, so its trade counter is stored.
  static CStadtHandle TownWithoutLicence() {
    for (const CStadtHandle t : Towns())
      if (!t->GetTradeCounter().HoldsLicence() && !t->HasFlags(NTownFlags::kGovernorSeat)) return t;
    return CStadtHandle();
  }
  static CStadtHandle GovernorSeat() {
    for (const CStadtHandle t : Towns())
      if (t->HasFlags(NTownFlags::kGovernorSeat)) return t;
    return CStadtHandle();
  }
  // The new game's characters leave the town, so that a test meets only its own.
  static void RemoveCharacters(CStadtHandle town) {
    const auto& list = town->GetNpcs();
    const std::vector<CNPCHandle> present(list.begin(), list.end());
    for (CNPCHandle npc : present) GetNPCServices().Destroy(npc);
  }
};

// The player, the nations and traders.
TEST_F(ObjectFunctions, PlayerNationsAndTraders) {
  CHaendler& player = Player();
  const std::string home = N(Home());
  player.SetReputation(0, 95);
  player.SetReputation(1, 9);
  player.SetReputation(2, 10);
  const CNation& france = *GetWelt().GetNation(1);
  Expect({
      // Rank: 16 is the highest; 17 changes nothing; a lower rank lowers the highest wealth.
      {"Player_SetRank(16) return Player_GetRank()", "16"},
      {"Player_SetRank(17) return Player_GetRank()", "16"},
      {"Player_SetRank(273) return Player_GetRank()", "16"},
      {"Player_SetRank(3) return Player_GetRank()", "3"},
      {"return Player_SetRank('x')", "!Bad lua cast (int)"},
      // Reputation: +10 from 95 stops at 100; 200 is -56 as a signed byte; nations 4 and 5 are
      // left alone.
      {"Player_AlterReputation(0, 10) return Player_GetReputation(0)", "100"},
      {"Player_AlterReputation(0, 200) return Player_GetReputation(0) .. ' ' .. Player_GetRepLevel(0)", "44 1"},
      {"Player_AlterReputation(4, 10) Player_AlterReputation(5, -10) return Player_GetReputation(4) .. ' ' .. "
       "Player_GetReputation(5)",
       "0 100"},
      // A nation is the whole value: 261 and 256 name none (not 5 and 0).
      {"return Player_GetReputation(261) .. ' ' .. Player_GetRepLevel(256) .. ' ' .. Player_GetRepLevel(5)", "0 0 3"},
      // Letters of marque need a reputation of 10.
      {"Player_SetLoM(1, 2) Player_SetLoM(2, 3) return Player_HasLoM(1, 2) .. Player_HasLoM(2, 3) .. Player_HasLoM(6, 3)",
       "010"},
      {"local g = Player_GetGold() Player_AlterGold(-500) return Player_GetGold() - g", "-500"},
      {"return Player_SetAnnexCounter(4, 'not read')", "!LUAPlayer_SetAnnexCounter - bad nation id"},
      {"Player_SetAnnexCounter(2, 65543) return 1", "1"},
      {"return Player_HasAnnexMission(1, 2)", "0"},
      {"local n = Player_GetName() return n.FN .. ' ' .. n.LN",
       std::to_string(player.GetFirstNameIndex()) + " " + std::to_string(player.GetLastNameIndex())},
      {"return Player_GetConvoyList().size .. ' ' .. Trader_GetConvoyList(" + N(GetPlayerHandle()) + ").size",
       std::to_string(player.GetConvoys().GetCount()) + " " + std::to_string(player.GetConvoys().GetCount())},
      {"return Trader_GetConvoyList(" + home + ")", "!CHaendlerHandle::operator->() - object pointer is 0"},
      {"return Player_GetOffice(" + N(GetPlayerHandle()) + ")", "-1"},
      {"return Player_HasLicence(-1)", "!CStadtHandle::operator->() - object pointer is 0"},
      // Nations: the low byte of the number counts.
      {"return Nation_GetNumTowns(260)", "!LUANation_GetNumTowns - bad nation number"},
      {"return Nation_GetNumTowns(257)", std::to_string(france.GetNumTowns())},
      {"return Nation_GetStrength(4)", "!LUANation_GetStrength - bad nation number"},
      {"return Nation_SetLuxuryShortage(256, 'not read')", "!LUANation_SetLuxuryShortage - bad nation id"},
      {"Nation_SetLuxuryShortage(2, 1) return 1", "1"},
  });
  EXPECT_EQ(player.GetRank(), 3);
  EXPECT_EQ(player.GetPlayerData()->GetAnnexCounter(2), 7);
  EXPECT_TRUE(GetWelt().GetNation(2)->HasLuxuryShortage());
  Expect({{"Nation_SetLuxuryShortage(2, 0) return 1", "1"}});
  EXPECT_FALSE(GetWelt().GetNation(2)->HasLuxuryShortage());
  const CKontor* office = FindKontor(GetPlayerHandle(), Home());
  EXPECT_EQ(Call("return Player_GetOffice(" + home + ")"), office ? N(office->GetHandle().GetValue()) : "-1");

  // Only the first annexation timer in due order answers.
  const uint32_t now = GetWelt().GetGameTime();
  const CEventHandle first = CEventAnnexation::Create(1, 2, now + 5000);
  const CEventHandle second = CEventAnnexation::Create(3, 0, now + 6000);
  EXPECT_EQ(Call("return Player_HasAnnexMission(1, 2) .. Player_HasAnnexMission(3, 0)"), "10");
  for (const CEventHandle timer : {first, second}) delete GetEventSystem().RemoveElement(timer);

  // The wealth brought up to date refreshes the statistics' current sample.
  CEventIterator statistics(CEventPlayerStatistic::kClassId);
  const auto* sample = static_cast<const CEventPlayerStatistic*>(statistics.Next());
  ASSERT_NE(sample, nullptr);
  Expect({{"Player_AlterGold(250000) Player_UpdateWealth() return 1", "1"}});
  EXPECT_EQ(sample->GetRecord(CEventPlayerStatistic::kCurrent).wealth, CEventPlayerStatistic::TakeRecord().wealth);
}

// The trade counter as a share of its limit: read first, so a percent that is no float keeps it.
TEST_F(ObjectFunctions, TradeCounterShares) {
  const CStadtHandle town = TownWithoutLicence();
  ASSERT_NE(town.Get(), nullptr);
  const std::string t = N(town);
  Expect({
      {"Player_SetTradeCounter(" + t + ", 150.0) return Player_GetTradeCounter(" + t + ")", "100.0"},
      {"Player_SetTradeCounter(" + t + ", 50.0) return Player_GetTradeCounter(" + t + ")", "50.0"},
      {"return Player_SetTradeCounter(" + t + ", 20)", "!Bad lua cast (double)"},
      {"return Player_GetTradeCounter(" + t + ")", "50.0"},
      {"Player_SetTradeCounter(" + t + ", -3.5) return Player_GetTradeCounter(" + t + ")", "0.0"},
  });
  EXPECT_EQ(town->GetTradeCounter().GetValue().GetRaw(), 0);
}

// A handler that ends the mission runs inside Player_SetRank; the call and the rest of the
// calling handler stay safe, and the mission ends after it.
TEST_F(ObjectFunctions, ALevelUpHandlerInsideSetRankMayEndTheMission) {
  Expect({{"function GT.OnPlayerLevelUp(m, rank) LEVEL = rank m.STATE = MSTATE_ENDED end "
           "Global_InstallEventFilter(MEVENT_PLAYER_LEVELUP) Player_SetRank(0) Player_SetRank(5) "
           "return LEVEL .. ' ' .. Player_GetRank()",
           "5 5"}});
  EXPECT_EQ(m_mission.Get(), nullptr);
}

// Towns.
TEST_F(ObjectFunctions, Towns) {
  CStadt& town = *Home().Get();
  const std::string t = N(Home());
  CWarenLager& goods = town.GetGoods();
  goods.AlterAmount(3, 1000 - goods.GetAmount(3));
  const CStadtHandle seat = GovernorSeat();
  ASSERT_NE(seat.Get(), nullptr);
  const std::string plain = N(TownWithoutLicence());
  Expect({
      {"return Town_GetGoodsAmount(" + t + ", 276)", "!LUATown_GetGoodsAmount - invalid goods id"},
      {"return Town_GetGoodsAmount(" + t + ", -236)", "!LUATown_GetGoodsAmount - invalid goods id"},
      {"return Town_GetGoodsAmountKg(" + t + ", 20)", "!LUATown_GetGoodsAmountKg - invalid goods id"},
      {"return Town_GetGoodsAmount(" + t + ", 259)", std::to_string(goods.GetUnits(3))},
      {"Town_AlterGoodsAmountKg(" + t + ", 3, 70000) return Town_GetGoodsAmountKg(" + t + ", 3)", "5464"},
      {"return Town_AlterGoodsAmount(" + t + ", 20, 1)", "!LUATown_AlterGoodsAmount - bas goods id"},
      {"return Town_AlterGoodsAmountKg(" + t + ", 276, 1)", "!LUATown_AlterGoodsAmountKg - bad goods id"},
      {"return Town_GetXAmount(" + t + ", 20, 'not read')", "!LUATown_GetXAmount - invalid goods id"},
      {"return Town_GetXAmount(" + t + ", 2, 4)", "!LUATown_GetXAmount - invalid xmark"},
      {"return Town_GetXAmount(" + t + ", 2, 1)", std::to_string(town.GetThreshold(2, 1))},
      {"return Town_AlterWeapAmmoAmount(" + t + ", 6, 1)", "!LUATown_AlterWeapAmmo - Invalid ammo id"},
      {"return Town_GetGoodsPrice(" + N(GetPlayerHandle()) + ", 2)", "!THandle::AssignValue - Bad value"},
      {"return Town_GetGoodsPrice('not read', 20)", "!LUATown_GetGoodsPrice - invalid goods number"},
      {"return Town_GetGoodsPrice(" + t + ", 2) > 0", "true"},
      {"return Town_CanProduce(" + t + ", 16) .. Town_CanProduce(" + t + ", 48)", "00"},
      {"return Town_SetNation(" + N(seat) + ", 'not read')", "!LUATown_SetNation - invalid city type"},
      {"local n = Town_GetNation(" + plain + ") Town_SetNation(" + plain + ", n) Town_SetNation(" + plain + ", 7) return Town_GetNation(" +
           plain + ") == n",
       "true"},
      // The whole part of the float counts.
      {"local a = Town_GetALQ(" + t + ") Town_AlterALQ(" + t + ", 0.9) local b = Town_GetALQ(" + t + ") Town_AlterALQ(" + t +
           ", -1.5) return (a - b) .. ' ' .. (b - Town_GetALQ(" + t + "))",
       "0.0 1.0"},
      {"return Town_AlterALQ(" + t + ", 2)", "!Bad lua cast (double)"},
      // Plague protection keeps the plague out until it is lifted.
      {"Town_SetPlagueProtection(" + t + ", 1) Town_SetPlague(" + t + ") local a = Town_IsPlague(" + t + ") Town_SetPlagueProtection(" +
           t + ", 0) Town_SetPlague(" + t + ") return a .. Town_IsPlague(" + t + ")",
       "01"},
      {"Town_SetLuxuryShortage(" + t + ") Town_SetStayAway(" + t + ", 1) Town_SetStrike(" + t + ", 512) return Town_IsStrike(" + t +
           ")",
       "1"},
      {"Town_EndLuxuryShortage(" + t + ") Town_SetStayAway(" + t + ", 0) Town_EndStrike(" + t + ") return Town_IsStrike(" + t + ")",
       "0"},
      {"return Town_IsGovernorTown(" + N(seat) + ") .. Town_IsPlayerTown(" + t + ") .. Town_IsKown(" + t + ")",
       std::string("10") + (town.IsKnown() ? "1" : "0")},
  });
  EXPECT_EQ(town.GetState() & (NTownState::kLuxuryShortage | NTownState::kStayAway), 0u);

  // Mode 1 and mode 2 split the count of all offices.
  const std::string counts =
      "local a, c, p = Town_GetProductionCount(" + t + ", 0), Town_GetProductionCount(" + t + ", 1), Town_GetProductionCount(" +
      t + ", 2) for g = 0, 15 do if a[g] ~= c[g] + p[g] then return g end end return COUNT(a)";
  Expect({{"function COUNT(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end " + counts, "16"}});

  // The sailors: a drift step of 0 leaves the player's count for the town alone.
  CPlayerData& data = *Player().GetPlayerData();
  data.SetTownSailors(Home(), 40);
  Expect({{"Town_AlterSailors(" + t + ", 0) Town_AlterSailors(" + t + ", 0) return 1", "1"}});
  EXPECT_EQ(data.GetTownSailors(Home()), 40);
  Expect({{"Town_AlterSailors(" + t + ", -100) return 1", "1"}});
  EXPECT_EQ(data.GetTownSailors(Home()), 0);
  // A town from 64 on (the shipped game has fewer: bare ones are added for the case) has no
  // counter of the player's: its own sailors change, his data not.
  std::vector<CStadtHandle> added;
  CStadtHandle far;
  while (!far.Get()) {
    added.push_back(CStadtHandle::GetTable()->Insert());
    ASSERT_NE(added.back().Get(), nullptr);
    if (added.back().GetIndex() >= CPlayerData::kSailorTowns) far = added.back();
  }
  const auto playerData = [&] { return MemStream::SaveTwoPass([&](MemStream& s) { data.Save(s); }); };
  const std::vector<uint8_t> before = playerData();
  const uint16_t sailors = far->GetSailorCount();
  Expect({{"Town_AlterSailors(" + N(far) + ", 25) return 1", "1"}});
  EXPECT_EQ(far->GetSailorCount(), sailors + 25);
  EXPECT_EQ(playerData(), before);
  for (const CStadtHandle h : added) CStadtHandle::GetTable()->Remove(h);

  // Twelve completed cannon towers count as ten; one under way does not count.
  std::vector<CHouseHandle> towers;
  for (uint8_t i = 0; i < 13; ++i) {
    towers.push_back(town.GetHouseList().Add(CKontorHandle(), NBuildings::kCannonTower, 0, 0, i, Home()));
    if (i < 12) town.GetHouseList().Get(towers.back())->Complete();
  }
  Expect({{"return Town_GetHarbourCannons(" + t + ") .. Town_HasBuilding(" + t + ", KANONENTURM, 1)", "101"}});
  for (const CHouseHandle h : towers) town.GetHouseList().RemoveHouse(h);

  // -5 percent is taken unsigned: everyone leaves.
  const CStadtHandle other = TownWithoutLicence();
  Expect({{"Town_RemoveCitizens(" + N(other) + ", -5) return Town_GetPopulation(" + N(other) + ")", "0"}});
}

// The functions that answer from the characters: the world's NPC services and the towns' view
// of them, played by the nations' fake, connected for the test.
class CTestCharacters {
 public:
  CTestCharacters() {
    GetWorldServices().npcs = &npcs;
    GetNameSeams().characters = &npcs;
    STownSeams seams = m_Saved;
    seams.npcs = &m_Towns;
    SetTownSeams(seams);
  }
  ~CTestCharacters() {
    for (const auto& [value, npc] : std::map<uint32_t, CFakeNpcs::SNpc>(npcs.npcs)) npcs.Destroy(CNPCHandle(value));
    SetTownSeams(m_Saved);
    GetNameSeams().characters = m_SavedNames;
    GetWorldServices().npcs = m_SavedNpcs;
  }
  CFakeNpcs npcs;

 private:
  // The towns see a captain for hire as one waiting in the tavern.
  class CTownView final : public ITownNpcs {
   public:
    explicit CTownView(CFakeNpcs& npcs) : m_Npcs(npcs) {}
    // The game's own characters (the festival organisers) are none of the fakes'.
    uint8_t GetType(CNPCHandle npc) const override { return m_Npcs.Exists(npc) ? static_cast<uint8_t>(m_Npcs.GetType(npc)) : 0; }
    uint8_t GetKind(CNPCHandle npc) const override {
      return m_Npcs.Exists(npc) && m_Npcs.GetType(npc) == IWorldNpcs::kCaptainForHire ? 3 : 0;
    }
    bool IsImportant(CNPCHandle) const override { return false; }
    CHaendlerHandle GetClient(CNPCHandle) const override { return CHaendlerHandle(); }

   private:
    CFakeNpcs& m_Npcs;
  };
  const STownSeams m_Saved = GetTownSeams();
  IWorldNpcs* const m_SavedNpcs = GetWorldServices().npcs;
  INameCharacters* const m_SavedNames = GetNameSeams().characters;
  CTownView m_Towns{npcs};
};

TEST_F(ObjectFunctions, WifeGovernorTavernAndCharacters) {
  const CStadtHandle seat = GovernorSeat(), plain = TownWithoutLicence();
  ASSERT_TRUE(seat.Get() && plain.Get());
  RemoveCharacters(seat);
  RemoveCharacters(plain);
  const std::string s = N(seat), p = N(plain);
  // Without governors, wives and captains: none is found, and a handle of none is a bad one.
  Expect({
      {"return Player_GetWife()", "-1"},
      {"return Town_GetGovernor(" + s + ") .. Town_GetGovernor(" + p + ")", "-1-1"},
      {"Town_DeleteTavernCaptains(" + p + ") return 1", "1"},
      {"return NPC_GetTown(" + N(CNPCHandle::Make(3, 2).GetValue()) + ")", "!LUANPC_GetTown - Bad npc handle ( 3 || 2 )"},
      {"return NPC_SetGoldStep(1, 'x', {})", "nil"},
  });

  CTestCharacters characters;
  CFakeNpcs& npcs = characters.npcs;
  const CNPCHandle governor = npcs.Create(CStadt::kGovernor, seat), bride = npcs.Create(CStadt::kGovernorFamily, plain),
                   waiting = npcs.Create(CStadt::kTavernCharacter, plain);
  std::vector<CNPCHandle> captains;
  for (int i = 0; i < 3; ++i) captains.push_back(npcs.Create(IWorldNpcs::kCaptainForHire, plain));
  Player().GetPlayerData()->SetWife(bride);
  const bool tavern = plain->HasState(NTownState::kTavernOpen);
  plain->SetStateBits(NTownState::kTavernOpen);
  const std::string b = N(bride.GetValue());
  Expect({
      {"return Player_GetWife()", b},
      {"return Town_GetGovernor(" + s + ") .. ' ' .. Town_GetGovernor(" + p + ")", N(governor.GetValue()) + " -1"},
      // The name, the town and its move: the town is read before a missing character fails.
      {"return NPC_GetName(" + b + ")", "{FN=" + std::to_string(bride.GetIndex()) + ",LN=7}"},
      {"return NPC_GetName(" + s + ")", "!LUANPC_GetName - Bad npc handle ( 65535 || 0 )"},
      {"return NPC_GetTown(" + b + ")", p},
      {"NPC_SetTown(" + b + ", " + s + ") return NPC_GetTown(" + b + ")", s},
      {"return NPC_SetTown(" + s + ", 'x')", "!Bad lua cast (int)"},
      {"return NPC_SetTown(" + s + ", " + p + ")", "!LUANPC_SetTown - Bad npc handle ( 65535 || 0 )"},
      // Three captains fill the tavern; deleting them frees it, and every other character stays.
      {"return Town_IsTavernFree(" + p + ")", "0"},
      {"Town_DeleteTavernCaptains(" + p + ") return Town_IsTavernFree(" + p + ")", "1"},
  });
  EXPECT_EQ(npcs.destroyed, captains);
  EXPECT_TRUE(npcs.Exists(waiting) && npcs.Exists(governor));
  plain->ClearStateBits(NTownState::kTavernOpen);
  EXPECT_EQ(Call("return Town_IsTavernFree(" + p + ")"), "0");
  if (tavern) plain->SetStateBits(NTownState::kTavernOpen);
  // A wife whose character is gone is none.
  npcs.Destroy(bride);
  EXPECT_EQ(Call("return Player_GetWife()"), "-1");
  Player().ClearWife();
}

// The same functions and the characters' own ones on real characters: the NPC handler that the
// program's components connected, with the test kind standing in for the kinds.
TEST_F(ObjectFunctions, TheCharactersFunctionsOnRealCharacters) {
  CTestNpcs kinds(CTestNpcs::kAllTypes, false);
  CNPCServices& services = GetNPCServices();
  ASSERT_EQ(GetWorldServices().npcs, &services);
  const CStadtHandle seat = GovernorSeat(), plain = TownWithoutLicence();
  RemoveCharacters(seat);
  RemoveCharacters(plain);
  const CNPCHandle governor = services.Create(CStadt::kGovernor, seat);
  const CNPCHandle bride = services.CreateGovernorFamily(governor);
  CTestNpcs::Get(bride)->marriageable = true;
  Player().SetWife(bride);
  ASSERT_EQ(Player().GetWife(), bride);
  const CNPCHandle waiting = services.Create(CStadt::kTavernCharacter, plain);
  std::vector<CNPCHandle> captains;
  for (int i = 0; i < 3; ++i) captains.push_back(services.CreateCaptain(plain, CCaptainHandle()));
  const bool tavern = plain->HasState(NTownState::kTavernOpen);
  plain->SetStateBits(NTownState::kTavernOpen);
  CTestNpc& npc = *CTestNpcs::Get(waiting);
  npc.SetName(3, 255);
  const std::string b = N(bride.GetValue()), w = N(waiting.GetValue()), s = N(seat), p = N(plain);
  const std::string gone = N(CNPCHandle::Make(waiting.GetIndex(), waiting.GetSerial() + 1).GetValue());
  Expect({
      {"return Player_GetWife()", b},
      {"return Town_GetGovernor(" + s + ")", N(governor.GetValue())},
      {"return NPC_GetName(" + w + ")", "{FN=3,LN=255}"},
      {"NPC_SetName(" + w + ", {FN = 260, LN = 7}) return NPC_GetName(" + w + ")", "{FN=4,LN=7}"},
      {"return NPC_SetName(" + w + ", {FN = 'x'})", "!Bad lua cast (int)"},
      {"return NPC_SetName(" + s + ", 'x')", "!LUANPC_SetName - Bad npc handle ( 65535 || 0 )"},
      {"return NPC_GetNation(" + w + ")", std::to_string(plain->GetNation())},
      {"NPC_SetNation(" + w + ", 4) NPC_SetNation(" + w + ", 258) return NPC_GetNation(" + w + ")",
       std::to_string(plain->GetNation())},
      {"NPC_SetNation(" + w + ", 2) return NPC_GetNation(" + w + ")", "2"},
      {"return NPC_SetNation(" + gone + ", 'x')", "!LUANPC_SetNation - Bad npc handle"},
      {"return NPC_GetNation(" + p + ")", "!LUANPC_GetNation - Bad npc handle ( 65535 || 0 )"},
      {"NPC_SetFlag(" + w + ", 10) NPC_ClearFlag(" + w + ", 2) NPC_SetPortrait(" + w + ", 300) return 1", "1"},
      {"return NPC_SetFlag(" + gone + ", 1)", "!CNPCHandle::operator->() - object pointer is 0"},
      {"return NPC_SetPortrait(" + w + ", 'x')", "!Bad lua cast"},
      {"NPC_SetTown(" + w + ", " + s + ") return NPC_GetTown(" + w + ")", s},
      // Three captains fill the tavern; deleting them frees it, and every other character stays.
      {"return Town_IsTavernFree(" + p + ")", "0"},
      {"Town_DeleteTavernCaptains(" + p + ") return Town_IsTavernFree(" + p + ")", "1"},
  });
  EXPECT_EQ(npc.GetFlags(), 8);
  EXPECT_EQ(npc.GetPortrait(), 300 % 256);
  for (const CNPCHandle c : captains) EXPECT_FALSE(services.Exists(c));
  EXPECT_TRUE(services.Exists(waiting) && services.Exists(governor));
  if (!tavern) plain->ClearStateBits(NTownState::kTavernOpen);
  services.Destroy(bride);
  EXPECT_EQ(Call("return Player_GetWife()"), "-1");
  Player().ClearWife();
}

// The tavern's functions on real captains for hire: three fill the tavern; clearing it sends
// each away with his captain, except the one the player talks to, who leaves when the talk ends.
TEST_F(ObjectFunctions, TheTavernsCaptainsOnRealCaptains) {
  CTestNpcs kinds({}, false);
  CNPCServices& services = GetNPCServices();
  const CStadtHandle plain = TownWithoutLicence();
  const bool tavern = plain->HasState(NTownState::kTavernOpen);
  plain->SetStateBits(NTownState::kTavernOpen);
  // Captains the town made itself leave first.
  for (CNPCHandle npc : std::vector<CNPCHandle>(plain->GetNpcs().begin(), plain->GetNpcs().end()))
    if (services.GetType(npc) == CStadt::kCaptain) services.Destroy(npc);
  std::vector<CCaptainHandle> captains;
  std::vector<CNPCHandle> characters;
  for (int i = 0; i < 3; ++i) {
    CCaptain* captain = CreateTavernCaptain(plain, 2, 0, CCaptain::kDrawNames);
    ASSERT_NE(captain, nullptr);
    captains.push_back(captain->GetHandle());
    characters.push_back(captain->GetTavernNpc());
  }
  CNPC& talking = *GetNPCHandler()->GetElement(characters[1]);
  talking.StartDialog(GetPlayerHandle());
  const std::string p = N(plain);
  Expect({
      {"return Town_IsTavernFree(" + p + ")", "0"},
      {"Town_DeleteTavernCaptains(" + p + ") return Town_IsTavernFree(" + p + ")", "1"},
  });
  EXPECT_FALSE(services.Exists(characters[0]) || services.Exists(characters[2]));
  EXPECT_EQ(captains[0].Get(), nullptr);
  EXPECT_EQ(captains[2].Get(), nullptr);
  ASSERT_TRUE(services.Exists(characters[1]));
  talking.EndDialog(GetPlayerHandle());
  EXPECT_FALSE(services.Exists(characters[1]));
  EXPECT_EQ(captains[1].Get(), nullptr);
  if (!tavern) plain->ClearStateBits(NTownState::kTavernOpen);
}

// Trading offices and houses.
TEST_F(ObjectFunctions, OfficesAndHouses) {
  const CKontor* office = FindKontor(GetPlayerHandle(), Home());
  ASSERT_NE(office, nullptr);
  const std::string o = N(office->GetHandle().GetValue()), t = N(Home());
  const CStadt& town = *Home().Get();
  size_t chain = 0;
  CKontor::ForEachInTown(town, [&](const CKontor&) { ++chain; });
  const std::vector<CHouseHandle> houses = town.GetHouseList().GetHandles();
  ASSERT_FALSE(houses.empty());
  const std::string house = N(houses.front().GetValue());
  const CHouse& first = *town.GetHouseList().Get(houses.front());
  Expect({
      {"return Office_GetGoodsAmount(" + o + ", -1)", "0"},
      {"return Office_GetGoodsAmount(" + o + ", 20)", "!LUAOffice_GetGoodsAmount - bad goods id"},
      {"return Office_GetGoodsAmountKg(" + o + ", 20)", "!LUAOffice_GetGoodsAmountKg - invalid goods id"},
      {"return Office_GetDailyProduction(" + o + ", 21)", "!LUAOffice_GetDailyProduction - bad goods id"},
      {"return Office_GetDailyRawMaterials(" + o + ", 22)", "!LUAOffice_GetDailyRawMaterials - bad goods id"},
      {"return Office_GetGoodsAmount(" + o + ", -253) == Office_GetGoodsAmount(" + o + ", 3)", "true"},
      {"return Office_AlterGoodsAmount(" + o + ", 20, 1)", "!LUAOffice_AlterGoods - bas goods id"},
      {"return Office_AlterGoodsAmountKg(" + o + ", 276, 1)", "!LUAOffice_AlterGoodsAmountKg - bad goods id"},
      // Added, nothing removed for 0, then removed; a low half that is negative removes.
      {"local a = Office_GetGoodsAmount(" + o + ", 3) Office_AlterGoodsAmount(" + o + ", 3, 5) Office_AlterGoodsAmount(" + o +
           ", 3, 0) local b = Office_GetGoodsAmount(" + o + ", 3) Office_AlterGoodsAmount(" + o + ", 3, -2) return (b - a) .. ' ' .. (b - Office_GetGoodsAmount(" +
           o + ", 3))",
       "5 2"},
      {"return Office_GetOwner(" + o + ")", N(GetPlayerHandle())},
      {"local n, k = 0, Town_GetFirstOffice(" + t + ") while k ~= -1 do n = n + 1 k = Office_GetNextTownOffice(k) end return n",
       std::to_string(chain)},
      {"return Office_GetNumWorkers(" + o + ", 19)", "0"},
      {"return Office_GetNumHouses(" + o + ") .. ' ' .. Office_GetNumWarehouses(" + o + ")",
       std::to_string(office->GetBuilding().GetResidential()) + " " + std::to_string(office->GetBuilding().GetWarehouses())},
      {"return Office_GetOwner(" + t + ")", "!CKontorHandle::operator->() - object pointer is 0"},
      // The house comes first.
      {"return House_GetType(" + house + ", " + t + ")", std::to_string(first.GetType())},
      {"return House_GetType(" + t + ", " + house + ")", "!CStadtHandle::operator->() - object pointer is 0"},
      {"return House_GetType(" + N(CHouseHandle::Make(4000, 1).GetValue()) + ", " + t + ")",
       "!TPtr::operator->() - m_pClient is NULL"},
  });
  for (const CHouseHandle h : houses) {
    const CKontor* owner = town.GetHouseList().Get(h)->GetOffice().Get();
    if (!owner) continue;
    EXPECT_EQ(Call("return House_GetOwner(" + N(h.GetValue()) + ", " + t + ")"), N(owner->GetOwner().GetValue()));
    break;
  }
}

// Every registered function of the object families with random arguments. The 12 rounds run in
// six shards, which ctest runs side by side.
constexpr int kObjectFuzzRounds = 12, kObjectFuzzShards = 6;
class ObjectFunctionsFuzz : public ObjectFunctions, public ::testing::WithParamInterface<int> {};

TEST_P(ObjectFunctionsFuzz, FuzzedCallsReturnOrAreReportedAndFailuresChangeNothing) {
  const std::vector<std::string> names =
      Registered({"Player_", "Nation_", "Trader_", "Town_", "Office_", "House_", "Convoy_", "Ship_", "Captain_", "NPC_",
                  "SeaMarker_", "MapLetter_", "Island_"});
  ASSERT_GT(names.size(), 160u);
  // About 2,000 calls in all: each failing one saves the world twice.
  const int shard = GetParam(), rounds = kObjectFuzzRounds / kObjectFuzzShards;
  const auto [calls, failures] = Fuzz(names, shard * rounds, (shard + 1) * rounds, 20261216);
  EXPECT_EQ(calls, names.size() * rounds);
  EXPECT_GT(failures, calls / 10);
  // Most random argument lists fail a check (convoys, ships and markers want live handles of
  // their own kind); enough calls still get through to reach the functions' changes.
  EXPECT_GT(calls - failures, calls / 25);
}

INSTANTIATE_TEST_SUITE_P(Rounds, ObjectFunctionsFuzz, ::testing::Range(0, kObjectFuzzShards));

}  // namespace
