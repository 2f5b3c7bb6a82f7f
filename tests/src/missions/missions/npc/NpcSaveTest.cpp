// The NPC handler's section of a save: written and read again byte for byte, in and out of a
// conversation, the stand-in's bytes for an empty handler, and damaged sections refused with a
// load error and nothing else.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Simulation/Random.h"
#include "Simulation/SaveParts.h"
#include "Simulation/Towns/Stadt.h"
#include "support/DamagedSection.h"
#include "support/TestNpc.h"
#include "support/TraderWorld.h"

namespace {

class NpcSave : public ::testing::Test {
 protected:
  static std::vector<uint8_t> Save() {
    return MemStream::SaveTwoPass([](MemStream& s) { SavePart(&SSaveParts::npcs).Save(s); });
  }
  // Loads the section; the load error's line, or 0 when it loaded and read every byte.
  static int32_t Load(std::vector<uint8_t> section) {
    MemStream in(section.data(), section.size());
    try {
      SavePart(&SSaveParts::npcs).Load(in, 2000);
    } catch (const CLoadExeption& e) {
      EXPECT_EQ(CTestNpcs::Count(), 0u) << "a refused section leaves no character";
      return e.GetLine();
    }
    EXPECT_EQ(in.GetRemaining(), 0u);
    return 0;
  }
  // A mission's filter on the character, as a load gives it (no mission runs here).
  static void GiveFilter(CTestNpc& npc, uint32_t mask) {
    std::vector<uint8_t> filter = MemStream::SaveTwoPass([mask](MemStream& s) {
      s.WriteU16(1);
      s.WriteU32(mask);
      CMissionHandle::Make(2, 5).MemoryWrite(s);
      s.WriteString("Courier");
    });
    MemStream in(filter.data(), filter.size());
    npc.GetEventSource().MemoryRead(in, 2000);
  }
  // Three characters in two towns, one with a mission's filter, names and flags of their own,
  // the wandering general among them.
  void Populate() {
    CTestNpc* tavern = CTestNpcs::Make(CNPC::TYPE_TAVERN, town);
    tavern->value = 0xA1B2C3D4;
    tavern->SetFlag(CNPC::NPC_FLAG_GOV_IMPORTANT);
    tavern->SetPortrait(33);
    GiveFilter(*tavern, 0x8);
    CTestNpc* captain = CTestNpcs::Make(CNPC::TYPE_CAPTAIN, other);
    captain->SetDialogState(3);
    captain->SetName(7, CNPC::kNoName);
    general = GetNPCServices().GetWandering(CNPC::TYPE_GENERAL, town);
    GetNPCServices().Destroy(captain->GetHandle());
    CTestNpcs::Make(CNPC::TYPE_MARKET, other);
  }

  CTraderWorld world;
  CTestNpcs npcs;
  const CStadtHandle town = world.AddTown(1).GetHandle();
  const CStadtHandle other = world.AddTown(3).GetHandle();
  const CHaendlerHandle player = world.AddPlayer().GetHandle();
  CNPCHandle general;
};

TEST_F(NpcSave, AnEmptyHandlerWritesTheStandInsBytes) {
  SSaveParts& parts = GetSaveParts();
  ASSERT_EQ(parts.npcs, &GetNPCServices());
  const std::vector<uint8_t> real = Save();
  parts.npcs = nullptr;
  const std::vector<uint8_t> standIn = Save();
  parts.npcs = &GetNPCServices();
  EXPECT_EQ(real, standIn);
  EXPECT_EQ(real.size(), 10u);
  EXPECT_EQ(Load(real), 0);
}

TEST_F(NpcSave, TheSectionSavesLoadsAndSavesTheSameInAndOutOfAConversation) {
  Populate();
  const std::vector<uint8_t> first = Save();
  ASSERT_EQ(Load(first), 0);
  EXPECT_EQ(Save(), first);
  // The wandering general is found again and not made a second time.
  EXPECT_EQ(GetNPCServices().GetWandering(CNPC::TYPE_GENERAL, town), general);
  EXPECT_EQ(CTestNpcs::Count(), 3u);

  // In a conversation: the partner is written, and the load drops it (no window holds the
  // conversation any more); from then on the section saves as it loads.
  CTestNpc* talking = CTestNpcs::Get(GetNPCHandler()->GetFirst()->GetHandle());
  talking->StartDialog(player);
  const std::vector<uint8_t> during = Save();
  ASSERT_EQ(Load(during), 0);
  talking = CTestNpcs::Get(GetNPCHandler()->GetFirst()->GetHandle());
  EXPECT_EQ(talking->GetTrader(), CHaendlerHandle());
  const std::vector<uint8_t> after = Save();
  ASSERT_EQ(after.size(), during.size());
  std::vector<size_t> differing;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != during[i]) differing.push_back(i);
  EXPECT_LE(differing.size(), 4u);  // the partner's handle only
  EXPECT_EQ(after, first);
  ASSERT_EQ(Load(after), 0);
  EXPECT_EQ(Save(), after);
  // It loaded without partner, so it can be removed.
  GetNPCServices().Destroy(GetNPCHandler()->GetFirst()->GetHandle());
  EXPECT_EQ(CTestNpcs::Count(), 2u);
}

TEST_F(NpcSave, ARecordOfAnotherTypeOrSlotIsALoadError) {
  CTestNpcs::Make(CNPC::TYPE_TAVERN, town);
  CTestNpcs::Make(CNPC::TYPE_MARKET, town);
  const std::vector<uint8_t> good = Save();
  // Header (10 bytes), no free slots, the chain of the capacity's 10 slots; then slot 0: its
  // presence byte, the handler's type, the record's own handle and its element type.
  const size_t slot0 = 10 + 2 * 10, ownHandle = slot0 + 1 + 4, recordType = ownHandle + 4;
  ASSERT_EQ(good[slot0], 1);
  ASSERT_EQ(good[slot0 + 1], CNPC::TYPE_TAVERN);
  std::vector<uint8_t> damaged = good;
  damaged[recordType] = CNPC::TYPE_MARKET;
  EXPECT_EQ(Load(damaged), CNPC::kLineWrongType);
  damaged = good;
  damaged[ownHandle] = 1;  // names slot 1
  EXPECT_EQ(Load(damaged), CNPCHandler::kLineWrongIndex);
  damaged = good;
  damaged[ownHandle + 2] = 1;  // a town's handle: the unset character handle
  EXPECT_EQ(Load(damaged), CNPCHandler::kLineWrongIndex);
  damaged = good;
  damaged[slot0 + 1] = 40;  // no such kind
  EXPECT_EQ(Load(damaged), CNPCHandler::kLineUnknownType);
  EXPECT_EQ(Load(good), 0);
}

TEST_F(NpcSave, DamagedSectionsAreRefusedWithALoadErrorNeverAnythingElse) {
  Populate();
  GiveFilter(*CTestNpcs::Get(general), 0x40);
  const std::vector<uint8_t> good = Save();
  CRandom random;
  random.Seed(5252);
  int refused = 0, loaded = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> damaged = good;
    DamageSection(damaged, random);
    MemStream in(damaged.data(), damaged.size());
    try {
      SavePart(&SSaveParts::npcs).Load(in, 2000);
      ++loaded;
      // What loaded can be saved and used.
      Save();
      for (CNPC* npc = GetNPCHandler()->GetFirst(); npc; npc = GetNPCHandler()->GetNext(npc->GetHandle())) {
        std::u16string name;
        npc->GetName(name);
      }
    } catch (const CLoadExeption&) {
      ++refused;
      EXPECT_EQ(CTestNpcs::Count(), 0u);
    }
  }
  EXPECT_GT(refused, 1500);
  EXPECT_GT(loaded, 100);
}

}  // namespace
