/*
 * Keeps the captain records: skill levels with their 16.16 experience, names, nation and one
 * place, which is a convoy, a tavern character or the player's captives. The training functions
 * turn game events into experience through Gain and Train. SetConvoy, SetCaptive and Destroy move
 * him out through ReleaseFromConvoy before setting his new state, and they throw while his tavern
 * character still holds him. The two creation functions take a fresh record from the captain
 * table, shape it and give it a place. CreateTavernCaptain hands the record back when he can get
 * no place. Save and Load use one field order.
 */
#include "Simulation/Captain.h"

#include <algorithm>
#include <array>
#include <vector>

#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Names.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"

namespace {
// Game time in ticks; the barter interval and the end of a captivity are measured in it.
uint32_t Now() { return GetWelt().GetGameTime(); }
// Every random choice in this file comes from this one generator.
uint32_t NextRandom() { return GetSynchronisation().GetRandom().Next(); }

// Each nation's buccaneer names follow one another, so that two buccaneers of one nation
// sailing at once are told apart. Not saved: a game starts the rotation afresh.
std::array<uint8_t, 4> s_auNextBuccaneerName{};

// The NPC handler's answers, absent without it.
IWorldNpcs* Npcs() { return GetWorldServices().npcs; }
// False both when no NPC handler is connected and when the handle names no live character.
bool NpcLives(CNPCHandle npc) {
  IWorldNpcs* npcs = Npcs();
  return npcs && npcs->Exists(npc);
}

// The human player's captive list, or null when there is no player or no player data.
THandleList<CCaptainHandle>* PlayerCaptives() {
  CHaendler* player = GetPlayerHandle().Get();
  CPlayerData* data = player ? player->GetPlayerData() : nullptr;
  return data ? &data->GetCaptains() : nullptr;
}

// Experience gained at level l from a base amount: base / (l² + 1).
int32_t Gain(int64_t base, uint8_t level) { return static_cast<int32_t>(base / (int64_t{level} * level + 1)); }

// Adds experience to a skill below level 5 (the whole stored byte, so that a captive's
// navigation does not train); 100.0 of it raises the level and starts again at 0.
void Train(uint8_t& level, int32_t& experience, int32_t gain) {
  // A skill at 5 gains nothing. Experience past the threshold is dropped, not carried: 99.9 plus
  // 0.5 ends at the next level with 0.
  if (level >= CCaptain::kMaxLevel) return;
  experience += gain;
  if (experience < CCaptain::kFullExperience) return;
  experience = 0;
  ++level;
}

// A cleared record stamped with the current time as its time mark, so barter cannot train in its
// first 768 ticks. Null when the table is absent or gives no record.
CCaptain* NewRecord() {
  CCaptainTable* table = CCaptainHandle::GetTable();
  if (!table) return nullptr;
  CCaptain* captain = table->Insert().Get();
  if (!captain) return nullptr;
  captain->Clear();
  captain->SetTimeMark(Now());
  return captain;
}

// PickName fills two 16-bit indexes; only their low bytes are kept, one byte per name.
void DrawNames(CCaptain& captain, uint8_t nation, uint8_t random) {
  uint16_t first = 0, last = 0;
  GetNames().PickName(first, last, random, nation);
  captain.SetNameIndexes(static_cast<uint8_t>(first), static_cast<uint8_t>(last));
}
}  // namespace

// m_Self and m_uInUse are left alone; the table manages them.
void CCaptain::Clear() {
  m_Convoy = CConvoyHandle();
  m_TavernNpc = CNPCHandle();
  m_uTimeMark = 0;
  m_iNavigationExp = m_iCombatExp = m_iBarterExp = 0;
  m_uKindFlags = 0;
  m_uNavigation = m_uBarter = m_uCombat = 0;
  m_uFirstName = m_uLastName = m_uNation = kNone;
}

// Any id other than barter or combat gives the navigation byte, captive mark included; AlterSkill
// screens out ids above 2 first.
uint8_t& CCaptain::Level(uint8_t skill) {
  return skill == CSKILL_BARTER ? m_uBarter : skill == CSKILL_COMBAT ? m_uCombat : m_uNavigation;
}

uint8_t CCaptain::GetSkill(uint8_t skill) const {
  switch (skill) {
    case CSKILL_BARTER:
      return m_uBarter;
    case CSKILL_COMBAT:
      return m_uCombat;
    case CSKILL_NAVIGATION:
      // Bit 7 is stripped so that a captive's level reads 0..5.
      return m_uNavigation & ~kCaptiveMark;
    default:
      return 0;
  }
}

int32_t CCaptain::GetExperience(uint8_t skill) const {
  switch (skill) {
    case CSKILL_BARTER:
      return m_iBarterExp;
    case CSKILL_COMBAT:
      return m_iCombatExp;
    case CSKILL_NAVIGATION:
      return m_iNavigationExp;
    default:
      return 0;
  }
}

CKonvoi* CCaptain::GetConvoy() const { return m_Convoy.Get(); }

void CCaptain::SetLevels(uint8_t navigation, uint8_t barter, uint8_t combat) {
  m_uNavigation = navigation;
  m_uBarter = barter;
  m_uCombat = combat;
}

void CCaptain::SetNameIndexes(uint8_t first, uint8_t last) {
  m_uFirstName = first;
  m_uLastName = last;
}

// Levels 3, 2 and 1 give (6 + 1) × 5 = 35. The navigation byte is summed whole, so a captive's
// mark adds 128 before the byte wraps.
int32_t CCaptain::GetWages() const {
  const uint8_t sum = static_cast<uint8_t>(m_uNavigation + m_uBarter + m_uCombat);
  return (sum + 1) * 5;
}

// Per tick at sea: level 0 gains 65536 / 85 = 771 raw, about 8500 ticks a level; at level 2 the
// gain is 65536 / 5 / 85 = 154.
void CCaptain::TrainNavigation() { Train(m_uNavigation, m_iNavigationExp, Gain(65536, m_uNavigation) / 85); }

// The interval sum is taken in 64 bits so that a mark near the top of the 32-bit range cannot
// wrap. Each success restamps the mark. Level 0 gains 10.0 per departure (ten departures a level),
// level 1 gains 5.0.
void CCaptain::TrainBarter() {
  if (m_uBarter >= kMaxLevel || uint64_t{Now()} <= uint64_t{m_uTimeMark} + kBarterInterval) return;
  m_uTimeMark = Now();
  Train(m_uBarter, m_iBarterExp, Gain(655360, m_uBarter));
}

// Per round of battle: 458752 raw is 7.0 at level 0, so 15 rounds to level 1; at level 1 it is
// 3.5.
void CCaptain::TrainSkill() { Train(m_uCombat, m_iCombatExp, Gain(458752, m_uCombat)); }

// Only navigation keeps its captive mark through the change. Byte 0x83 with delta +4 gives 3 + 4 =
// 7, clamped to 5 and stored as 0x85.
void CCaptain::AlterSkill(uint8_t skill, int8_t delta) {
  if (skill > CSKILL_NAVIGATION) return;
  uint8_t& level = Level(skill);
  const uint8_t mark = skill == CSKILL_NAVIGATION ? (level & kCaptiveMark) : 0;
  const int32_t value = std::clamp<int32_t>((level & ~mark) + delta, 0, kMaxLevel);
  level = static_cast<uint8_t>(value | mark);
}

// 25599 is 99 × 256 + 255, so any high byte from 100 up gives first name 0; a low byte from 100 up
// gives last name 0.
void CCaptain::SetNames(uint16_t packed) {
  const uint8_t high = static_cast<uint8_t>(packed >> 8), low = static_cast<uint8_t>(packed);
  m_uFirstName = packed > 25599 ? 0 : high;
  m_uLastName = low >= 100 ? 0 : low;
}

void CCaptain::ResetBuccaneerNames() { s_auNextBuccaneerName.fill(0); }

// The counter is reduced modulo the nation's count before use. Nation 3 with counter 19 gets last
// name 49, and the counter returns to 0; nation 1 with counter 4 gets 14. The first name is left
// as it was.
void CCaptain::TakeBuccaneerName(uint8_t nation) {
  if (nation > 3) return;
  const uint8_t count = nation == 3 ? 20 : 10;
  uint8_t& next = s_auNextBuccaneerName[nation];
  next %= count;
  m_uLastName = static_cast<uint8_t>(nation * 10 + next);
  m_uNation = nation;
  next = static_cast<uint8_t>((next + 1) % count);
}

// Whether he commands the convoy is read before m_Convoy is cleared, so the convoy's CheckCaptain
// runs with this captain no longer pointing at it. Only a captain who does not command his convoy
// is looked for among the captives.
void CCaptain::ReleaseFromConvoy() {
  CKonvoi* convoy = m_Convoy.Get();
  const bool commands = convoy && convoy->GetCaptainHandle() == m_Self;
  m_Convoy = CConvoyHandle();
  if (commands) {
    convoy->CheckCaptain();
  } else if (IsCaptive()) {
    if (THandleList<CCaptainHandle>* captives = PlayerCaptives()) captives->Remove(m_Self);
  }
}

// A live character is only moved, whatever town is passed. Otherwise a town that is not live
// changes nothing; a live one first takes him out of his convoy, then asks for a new character,
// which stays unset without an NPC handler.
void CCaptain::PlaceInTavern(CStadtHandle town) {
  IWorldNpcs* npcs = Npcs();
  if (npcs && npcs->Exists(m_TavernNpc)) {
    npcs->SetTown(m_TavernNpc, town);
    return;
  }
  if (!town.Get()) return;
  ReleaseFromConvoy();
  m_TavernNpc = npcs ? npcs->CreateCaptain(town, m_Self) : CNPCHandle();
}

// His origin is noted before ReleaseFromConvoy clears m_Convoy: his tavern character (dropped
// here, its town kept), otherwise his former convoy. The convoy's displaced captain takes that
// convoy, or a tavern in the character's town, or is destroyed. A convoy that is not live changes
// nothing.
void CCaptain::SetConvoy(CConvoyHandle convoy) {
  CKonvoi* target = convoy.Get();
  if (!target) return;
  IWorldNpcs* npcs = Npcs();
  CNPCHandle fromNpc;
  CConvoyHandle fromConvoy;
  if (npcs && npcs->Exists(m_TavernNpc)) {
    if (npcs->GetCaptain(m_TavernNpc) == m_Self)
      throw CException(0, "Cannot set captain to convoy while an NPC holds reference to handle");
    fromNpc = m_TavernNpc;
    m_TavernNpc = CNPCHandle();
  } else if (m_Convoy.Get()) {
    fromConvoy = m_Convoy;
  }
  ReleaseFromConvoy();
  CCaptain* displaced = target->GetCaptainHandle().Get();
  // A captain given his own convoy again is not treated as displaced by himself.
  if (displaced && displaced != this) {
    if (fromConvoy.Get())
      displaced->SetConvoy(fromConvoy);
    else if (npcs && npcs->Exists(fromNpc))
      displaced->PlaceInTavern(npcs->GetTown(fromNpc));
    else
      displaced->Destroy();
  }
  m_Convoy = convoy;
  target->SetCaptain(m_Self);
}

// The nation becomes the beaten convoy's. The time mark is set 30 to 49 days ahead (random % 20 +
// 30). Without a convoy nothing changes.
void CCaptain::SetCaptive() {
  if (NpcLives(m_TavernNpc)) throw CException(0, "Cannot set tavern captain to be captive on a convoy!");
  const CKonvoi* convoy = m_Convoy.Get();
  if (!convoy) return;
  m_uNation = convoy->GetNationByte();
  m_uTimeMark = Now() + (NextRandom() % 20 + 30) * CWelt::kTicksPerDay;
  ReleaseFromConvoy();
  if (THandleList<CCaptainHandle>* captives = PlayerCaptives()) captives->AddUnique(m_Self);
  m_uNavigation |= kCaptiveMark;
}

// He leaves his convoy or the captives before the tavern check. The record is cleared and handed
// back to the table last.
void CCaptain::Destroy() {
  ReleaseFromConvoy();
  IWorldNpcs* npcs = Npcs();
  if (npcs && npcs->Exists(m_TavernNpc) && npcs->GetCaptain(m_TavernNpc) == m_Self)
    throw CException(0, "Cannot destroy captain while an NPC holds reference handle. Use NPCDestroy()");
  m_TavernNpc = CNPCHandle();
  Clear();
  if (CCaptainTable* table = CCaptainHandle::GetTable()) table->Remove(m_Self);
}

// A free slot writes only its handle and presence byte; Load reads the fields in exactly this
// order.
void CCaptain::Save(MemStream& stream) const {
  m_Self.MemoryWrite(stream);
  stream.WriteU8(m_uInUse);
  if (!m_uInUse) return;
  m_Convoy.MemoryWrite(stream);
  m_TavernNpc.MemoryWrite(stream);
  for (uint8_t b : {m_uNavigation, m_uBarter, m_uCombat, m_uFirstName, m_uLastName, m_uNation}) stream.WriteU8(b);
  stream.WriteU32(m_uTimeMark);
  stream.WriteI32(m_iNavigationExp);
  stream.WriteI32(m_iCombatExp);
  stream.WriteI32(m_iBarterExp);
  stream.WriteU16(m_uKindFlags);
}

void CCaptain::Load(MemStream& stream, uint32_t) {
  m_Self.MemoryRead(stream);
  const uint8_t inUse = stream.ReadU8();
  if (inUse > 1) throw CLoadExeption(kSource, kLineBadInUse);
  // Clear runs before any field is read, so a free slot comes back with the defaults.
  Clear();
  m_uInUse = inUse;
  if (!inUse) return;
  m_Convoy.MemoryRead(stream);
  m_TavernNpc.MemoryRead(stream);
  for (uint8_t* b : {&m_uNavigation, &m_uBarter, &m_uCombat, &m_uFirstName, &m_uLastName, &m_uNation})
    *b = stream.ReadU8();
  // No rule ever makes a level above 5; the texts take the levels as an index.
  if ((m_uNavigation & ~kCaptiveMark) > kMaxLevel || m_uBarter > kMaxLevel || m_uCombat > kMaxLevel)
    throw CLoadExeption(kSource, kLineBadLevel);
  m_uTimeMark = stream.ReadU32();
  m_iNavigationExp = stream.ReadI32();
  m_iCombatExp = stream.ReadI32();
  m_iBarterExp = stream.ReadI32();
  m_uKindFlags = stream.ReadU16();
}

// ---------------------------------------------------------------------------------------
// Creation

CCaptain* CreateTavernCaptain(CStadtHandle town, uint8_t skillPoints, uint8_t nation, uint16_t names) {
  if (!town.Get()) return nullptr;
  CCaptain* captain = NewRecord();
  if (!captain) return nullptr;
  // Each point raises a skill drawn from those still below 5; a skill found at 5 leaves the
  // draw without using the point.
  uint8_t levels[3] = {};  // navigation, barter, combat
  std::vector<uint8_t> candidates = {0, 1, 2};
  // Points are capped at 15, which is three skills of five levels. The loop also ends once all
  // three are at 5.
  for (uint32_t points = std::min<uint32_t>(skillPoints, 15); points > 0 && !candidates.empty();) {
    // With one skill left, no draw is made and that skill takes every remaining point.
    const size_t index = candidates.size() > 1 ? NextRandom() % candidates.size() : 0;
    uint8_t& level = levels[candidates[index]];
    if (level >= CCaptain::kMaxLevel) {
      candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
      continue;
    }
    ++level;
    --points;
  }
  captain->SetLevels(levels[0], levels[1], levels[2]);
  // A nation above 3 becomes 0 before names are drawn for it.
  if (nation > 3) nation = 0;
  captain->SetNation(nation);
  if (names == CCaptain::kDrawNames)
    DrawNames(*captain, nation, static_cast<uint8_t>(NextRandom() % 100));
  else
    captain->SetNameIndexes(static_cast<uint8_t>(names >> 8), static_cast<uint8_t>(names));
  captain->PlaceInTavern(town);
  if (captain->GetTavernNpc().GetIndex() != NHandle::kNoIndex) return captain;
  // No character offers him (no NPC handler): there is no place for him.
  captain->Destroy();
  return nullptr;
}

// Only types after CONVOY_NONE up to CONVOY_MISSION get a captain. A nation byte above 3 is
// replaced by the convoy's town's nation, or else by a random 0..3. The one draw r shapes both
// names and levels.
CCaptain* CreateConvoyCaptain(CConvoyHandle convoy) {
  const CKonvoi* c = convoy.Get();
  if (!c) return nullptr;
  const int32_t type = c->GetType();
  if (type <= CONVOY_NONE || type > CONVOY_MISSION) return nullptr;
  CCaptain* captain = NewRecord();
  if (!captain) return nullptr;
  const uint32_t r = NextRandom();
  uint8_t nation = c->GetNationByte();
  if (nation > 3) {
    const CStadt* town = c->GetTown();
    nation = town ? town->GetNation() : static_cast<uint8_t>(NextRandom() & 3);
  }
  const auto bit = [r](int n) { return static_cast<uint8_t>((r >> n) & 1); };
  // Military and pirate captains get levels 3, 3, 3 and no names; a pirate's nation stays none
  // from Clear. Island pirates get names but nation none: navigation and combat come from bits 4
  // and 8 of r, barter from r % 6. Others get nation, names and levels 0 or 1 from bits 0, 4 and
  // 8, so r = 0x111 gives 1, 1, 1.
  switch (type) {
    case CONVOY_MILITARY:
      captain->SetNation(nation);
      [[fallthrough]];
    case CONVOY_PIRATE:
      captain->SetKindFlags(CCaptain::kPirateOrMilitary);
      captain->SetLevels(3, 3, 3);
      break;
    case CONVOY_ISLAND_PIRATE:
      DrawNames(*captain, nation, static_cast<uint8_t>(r));
      captain->SetKindFlags(CCaptain::kIslandPirate);
      captain->SetLevels(bit(4), static_cast<uint8_t>(r % 6), bit(8));
      break;
    default:
      captain->SetNation(nation);
      DrawNames(*captain, nation, static_cast<uint8_t>(r));
      captain->SetLevels(bit(0), bit(4), bit(8));
      break;
  }
  // A fresh record comes from neither a convoy nor a tavern, so any captain the convoy already has
  // is destroyed.
  captain->SetConvoy(convoy);
  return captain;
}
