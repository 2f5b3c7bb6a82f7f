// Every kind of character in the shipped new game, in the states a game leaves them in, saved,
// loaded and saved again byte for byte; and thousands of damaged copies of that section refused
// with a load error, never anything worse.

#include <gtest/gtest.h>

#include "ScriptWorldFixture.h"
#include "Simulation/Random.h"
#include "Simulation/SaveParts.h"
#include "Simulation/Towns/Stadt.h"
#include "missions/npc/CelebNPC.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCServices.h"

using namespace scriptworld;

namespace {

class NpcKindsSave : public CScriptWorldFixture {
 protected:
  static std::vector<uint8_t> Save() {
    return MemStream::SaveTwoPass([](MemStream& s) { SavePart(&SSaveParts::npcs).Save(s); });
  }
  static void Load(std::vector<uint8_t> section) {
    MemStream in(section.data(), section.size());
    SavePart(&SSaveParts::npcs).Load(in, 2000);
  }
};

TEST_F(NpcKindsSave, EveryKindSavesLoadsAndSavesTheSameAndDamageIsALoadError) {
  CNPCServices& services = GetNPCServices();
  const CStadtHandle home = Home();
  const CHaendlerHandle me = GetPlayerHandle();
  const std::string h = N(home), later = N(GetWelt().GetGameTime() + 900);
  // The mission figures, one of each request, a captain with chosen names, and a pirate.
  ASSERT_EQ(Call("local m = Global_CreateMarketNPC(" + h + ", " + later + ") NPC_SetTransferDir(m, 1) "
                 "NPC_AddGoods(m, 3, 10) NPC_AddGoods(m, 17, 5) "
                 "NPC_SetUnlimitedTransfer(Global_CreateMarketNPC(" + h + ", " + later + "), 4, 30) "
                 "Global_CreateTavernNPC(" + h + ", " + later + ") "
                 "Global_CreateCaptainNPC(" + h + ", {FN = 3, LN = 4}, 2, 6) return 1"),
            "1");
  ASSERT_TRUE(services.Exists(services.Create(CNPC::TYPE_PIRATE, home)));
  // The palace officials and the church's three, the prayers counted; the festival accepted,
  // its timer running.
  for (uint8_t type : {CNPC::TYPE_GENERAL, CNPC::TYPE_TREASURER, CNPC::TYPE_BMASTER, CNPC::TYPE_CHURCH_PRAY,
                       CNPC::TYPE_CHURCH_BLESS, CNPC::TYPE_CHURCH_DONATE})
    ASSERT_TRUE(services.Exists(services.GetWandering(type, home)));
  CNPC& pray = *GetNPCHandler()->GetElement(services.GetWandering(CNPC::TYPE_CHURCH_PRAY, home));
  pray.StartDialog(me);
  pray.ProcessAnswer(0, -1);
  pray.EndDialog(me);
  auto& festival = dynamic_cast<CCelebNPC&>(*GetNPCHandler()->GetElement(home.Get()->GetFestivalNPC()));
  festival.StartDialog(me);
  if (festival.GetDialogState() == CCelebNPC::kOffer) festival.ProcessAnswer(0, -1);
  festival.EndDialog(me);
  std::set<int32_t> kinds;
  for (const CNPC* npc = GetNPCHandler()->GetFirst(); npc; npc = GetNPCHandler()->GetNext(npc->GetHandle()))
    kinds.insert(npc->GetType());
  // The new game's governors with their daughters and its viceroys, too.
  EXPECT_EQ(kinds, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));

  const std::vector<uint8_t> good = Save();
  Load(good);
  EXPECT_EQ(Save(), good);

  CRandom random;
  random.Seed(8282);
  int refused = 0, loaded = 0;
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> damaged = good;
    switch (random.Next() % 3) {
      case 0:
        for (uint32_t n = random.Next() % 3 + 1; n > 0; --n) damaged[random.Next() % damaged.size()] = uint8_t(random.Next());
        break;
      case 1: damaged.resize(random.Next() % damaged.size()); break;
      default: {
        const size_t at = random.Next() % (damaged.size() - 1);
        damaged[at] = 0xFF;
        damaged[at + 1] = 0xFF;
        break;
      }
    }
    try {
      Load(damaged);
      ++loaded;
      Save();
    } catch (const CLoadExeption&) {
      ++refused;
    }
  }
  EXPECT_GT(refused, 500);
  EXPECT_GT(loaded, 100);
  Load(good);
  EXPECT_EQ(Save(), good);
}

}  // namespace
