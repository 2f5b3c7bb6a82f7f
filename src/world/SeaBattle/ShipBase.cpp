/*
 * Binds a sea-battle ship to its world ship, convoy and battle, and derives the side, home
 * direction, nation and kind bits from them once in BindShip. The tactic bits mark an outgunned
 * computer trader, a leaving convoy or the duel ship for the battle logic. SetOwner must come
 * before GetSlotShip answers anything but null. Crew losses pile up in a 16.16 accumulator, and
 * only whole sailors are taken from the world ship. SaveBinding and LoadBinding must keep the same
 * field order.
 */
#include "SeaBattle/ShipBase.h"

#include <algorithm>

#include "SeaBattle/LoadLines.h"
#include "SeaBattle/SeaBattleSeams.h"
#include "SeaBattle/ShipGeometry.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Captain.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownNames.h"
#include "kestrand/Exception.h"

namespace {
bool IsUnset(CHaendlerHandle h) { return h.GetIndex() == NHandle::kNoIndex; }

// Whether the ships of the convoy carry every fighting cannon of it and meet an escort of the
// other convoy with at least 20 % more cannons.
bool MeetsStrongerEscort(const CSchiff& ship, const CKonvoi& own, const CKonvoi* other) {
  // The ship must carry all of its convoy's battle cannons, so only a lone or chief gunship of the
  // convoy is compared.
  if (!other || ship.GetCannons() != own.GetBattleCannons()) return false;
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i) {
    const CSchiff* escort = other->GetShip(i);
    // The test stays in integers: with 20 cannons on the ship, an escort needs 24, since 24 × 10 =
    // 240 ≥ 20 × 12.
    if (escort && escort->IsBattleShip() && escort->GetCannons() * 10 >= ship.GetCannons() * 12) return true;
  }
  return false;
}
}  // namespace

CKonvoi* CShipBase::GetConvoy() const { return m_Convoy.Get(); }

CSchiff* CShipBase::GetWorldShip() const { return m_Ship.Get(); }

void CShipBase::BindShip(CSchiffHandle handle, bool duelShip) {
  CSchiff* record = handle.Get();
  CKonvoi* convoy = record ? record->GetConvoy().Get() : nullptr;
  // Thrown before any field changes, so a failed bind leaves the old binding intact.
  if (!convoy) throw CException(0, "CShipBase::wrong ship");
  const CBaseElement* battle = GetConvoyBattle(convoy->GetHandle()).Get();
  // A convoy in no battle returns here, before any field is written.
  if (!battle) return;

  m_Ship = record->GetHandle();
  m_Convoy = convoy->GetHandle();
  m_Battle = battle->GetHandle();
  m_uShipType = record->GetType();
  // The flags are rebuilt from nothing, so binding again drops every bit the earlier binding
  // derived.
  m_uSideFlags = m_uKindFlags = m_uTacticFlags = 0;
  m_uCrew = record->GetSailors();
  m_uArmedCrew = std::min(record->GetSailors(), record->GetCutlasses());

  // Where the ship comes from: the open-sea side of the town or island, or at sea the first
  // convoy's course (its opponent's from the other side).
  const uint8_t type = battle->GetType();
  if (type == BATTLE_HARBOUR) {
    m_uKindFlags |= kCoastArena;
    if (const CStadt* town = battle->GetTown().Get())
      m_uSideFlags = static_cast<uint8_t>((m_uSideFlags & ~15) | (NTownNames::GetHarbourDirection(town->GetTownNumber()) & 15));
  } else if (type == BATTLE_ISLAND) {
    m_uKindFlags |= kCoastArena;
    if (const CPiratesIsland* island = battle->GetIsland().Get())
      m_uSideFlags = static_cast<uint8_t>((m_uSideFlags & ~15) | island->GetHarbourDirection());
  } else {
    const CKonvoi* first = battle->GetConvoy(0).Get();
    uint32_t h = first ? first->GetHeading() : 0;
    // The second convoy comes from the opposite way: 8 of the 16 directions are added.
    if (!(battle->GetConvoy(0) == m_Convoy)) h += 8;
    // For example, a first-convoy heading of 3 gives (3 + 11) & 15 = 14, and the other convoy gets
    // (11 + 11) & 15 = 6.
    m_uSideFlags = static_cast<uint8_t>((m_uSideFlags & ~15) | ((h + 16 - 5) & 15));
  }
  const bool second = battle->GetConvoy(1) == m_Convoy;
  if (second) m_uSideFlags |= kSideBit;
  // Bits 0..4 (direction and side) are kept, and the nation fills bits 5..7.
  m_uSideFlags = static_cast<uint8_t>((m_uSideFlags & 0x1F) | (convoy->GetNationByte() << 5));

  const int32_t convoyType = convoy->GetType();
  const CKonvoi* opposing = battle->GetConvoy(second ? 0 : 1).Get();
  const CHaendlerHandle owner = record->GetOwner();
  // An ownerless ship takes its kind from the convoy type alone.
  if (IsUnset(owner)) {
    if (convoyType == CONVOY_PIRATE || convoyType == CONVOY_ISLAND_PIRATE) m_uKindFlags |= kPirates;
    if (convoyType == CONVOY_MILITARY || convoyType == CONVOY_BUCCANEER) m_uKindFlags |= kNavy;
    if (convoyType == CONVOY_TREASURE) m_uKindFlags |= kNeverFlees;
  } else if (owner == GetPlayerHandle()) {
    m_uKindFlags |= kPlayers;
    // The player's ships always show nation 5, whatever the convoy's nation byte says.
    m_uSideFlags = static_cast<uint8_t>((m_uSideFlags & 0x1F) | (kPlayerNation << 5));
  } else {
    m_uKindFlags |= kComputerTrader;
    if (MeetsStrongerEscort(*record, *convoy, opposing)) {
      m_uTacticFlags |= kOutgunned | kBoardingFavourable;
      // A single-ship convoy that meets a stronger escort also starts out retreating.
      if (convoy->GetShipCount() < 2) m_uTacticFlags |= kStartsRetreating;
    }
  }
  if (opposing) {
    const int32_t t = opposing->GetType();
    // The second side, a coast arena, or an armed kind of opposing convoy each count as facing an
    // armed foe.
    if (second || (m_uKindFlags & kCoastArena) || t == CONVOY_PIRATE || t == CONVOY_MILITARY ||
        t == CONVOY_BUCCANEER || t == CONVOY_TREASURE)
      m_uKindFlags |= kFacesArmedFoe;
  }
  m_uKindFlags |= kBound;
  if (convoy->GetConvoyFlags() & CONVOY_FLAG_INACTIVE) m_uTacticFlags |= kStartsLeaving;
  m_uCrewLoss = 0;
  m_uTowerColumn = m_uTowerRow = kNoGridCell;
  if (duelShip && !IsPlayers()) m_uTacticFlags |= kDuelShip;
}

void CShipBase::SetOwner(CSeaBattle* battle, const std::unique_ptr<CShipLocal>* slots) {
  if (m_pSeaBattle || m_pSlots) return;
  m_pSeaBattle = battle;
  m_pSlots = slots;
}

void CShipBase::SetupTowerBase(uint8_t column, uint8_t row) {
  m_uShipType = NShipGeometry::kTowerType;
  m_uSideFlags = kSideBit;
  m_uKindFlags = kCoastArena;
  m_uTacticFlags = kTowerUnplaced;
  m_uCrew = m_uArmedCrew = 0;
  m_uTowerColumn = column;
  m_uTowerRow = row;
}

CShipLocal* CShipBase::GetSlotShip(uint8_t slot) const {
  return m_pSlots && slot < CShipLocal::kSlots ? m_pSlots[slot].get() : nullptr;
}

void CShipBase::Capture() {
  if (CSchiff* record = GetWorldShip(); record && record->GetState() == SHIPSTATE_BATTLE) {
    record->SetBesieged();
    record->RemoveCrew(record->GetSailors(), 0);
  }
  m_uKindFlags &= static_cast<uint8_t>(~(kCoastArena | kPirates));
}

void CShipBase::Sink() {
  CSchiff* record = GetWorldShip();
  if (!record || record->GetHull() <= 0) return;
  record->SetHull(0);
  record->RemoveCrew(record->GetSailors(), record->GetCutlasses());
}

void CShipBase::AddCrewLoss(CFixed16 amount) {
  // The raw 16.16 value is added. For example, 1.5 sailors twice gives a raw 0x30000, which is 3
  // whole sailors.
  m_uCrewLoss += static_cast<uint32_t>(amount.GetRaw());
  const int16_t n = static_cast<int16_t>(m_uCrewLoss >> 16);
  // Less than one whole sailor pending, or a negative whole part, takes nothing yet.
  if (n < 1) return;
  CSchiff* record = GetWorldShip();
  if (!record) return;
  if (record->GetSailors() < n) {
    // A loss larger than the crew empties the ship, takes as many cutlasses as sailors, and drops
    // whatever loss is left.
    record->RemoveCrew(record->GetSailors(), record->GetSailors());
    m_uCrew = m_uArmedCrew = 0;
    m_uCrewLoss = 0;
    return;
  }
  // Half as many cutlasses as sailors leave: 3 sailors take 1 cutlass.
  record->RemoveCrew(n, (n & 255) / 2);
  m_uCrew = record->GetSailors();
  m_uArmedCrew = std::min(record->GetSailors(), record->GetCutlasses());
  // Only the whole part is taken off, so the fraction carries over to the next loss.
  m_uCrewLoss -= static_cast<uint32_t>(n) << 16;
}

void CShipBase::AddCrewLossFloat(float amount) {
  // Within what 16.16 holds; a loss that is no number is none.
  const float sailors = amount == amount ? std::clamp(amount, -32767.0f, 32767.0f) : 0.0f;
  // 32767 × 65536 still fits in an int32. For example, 2.25 sailors becomes a raw 147456.
  AddCrewLoss(CFixed16::FromRaw(static_cast<int32_t>(sailors * 65536.0f)));
}

uint8_t CShipBase::GetCaptainLevel() const {
  const CKonvoi* convoy = GetConvoy();
  const CCaptain* captain = convoy ? convoy->GetCaptainHandle().Get() : nullptr;
  return captain ? std::min(captain->GetSkill(CCaptain::CSKILL_COMBAT), uint8_t{5}) : 5;
}

uint8_t CShipBase::GetPlayerRank() {
  const CHaendler* player = GetPlayerHandle().Get();
  return player ? std::min(player->GetRank(), uint8_t{10}) : 0;
}

float CShipBase::GetMoraleFactor() const {
  const CKonvoi* convoy = GetConvoy();
  return convoy ? convoy->GetMorale().GetBattleFactor() : 1.0f;
}

float CShipBase::GetAgility() const {
  const CSchiff* record = GetWorldShip();
  return record ? record->GetAgil() * 0.01f : 0.0f;
}

uint8_t CShipBase::GetFleeClass() const {
  if (m_uKindFlags & kComputerTrader) return 9;
  if (m_uKindFlags & kPirates) return 10;
  return 11;
}

void CShipBase::SetBoardingFavourable(bool on) {
  m_uTacticFlags &= static_cast<uint8_t>(~kBoardingFavourable);
  // The favourable bit can only be set on a ship already marked outgunned.
  if (on && (m_uTacticFlags & kOutgunned)) m_uTacticFlags |= kBoardingFavourable;
}

void CShipBase::ShowTowerCondition(uint32_t hull, uint32_t maximum) const {
  ISeaBattleTownView* view = GetSeaBattleSeams().townView;
  if (!view) return;
  // Nothing left: no hull, or a maximum of 0 to measure by.
  float condition = 0;
  // The percent is computed in 64 bits so hull × 100 cannot overflow. A tower with any hull left
  // shows at least 1.1, never 0: 5 of 1000 gives 0, which is raised to 1.1.
  if (hull != 0 && maximum != 0) condition = std::max(static_cast<float>(uint64_t{hull} * 100 / maximum), 1.1f);
  view->SetObjectHealth(m_uTowerColumn, m_uTowerRow, condition);
}

void CShipBase::SaveBinding(MemStream& stream) const {
  m_Ship.MemoryWrite(stream);
  m_Convoy.MemoryWrite(stream);
  m_Battle.MemoryWrite(stream);
  stream.WriteU8(m_uShipType);
  stream.WriteU8(m_uSideFlags);
  stream.WriteU8(m_uKindFlags);
  stream.WriteU8(m_uTacticFlags);
  stream.WriteU16(m_uCrew);
  stream.WriteU16(m_uArmedCrew);
  stream.WriteU32(m_uCrewLoss);
  stream.WriteU8(m_uTowerColumn);
  stream.WriteU8(m_uTowerRow);
}

void CShipBase::LoadBinding(MemStream& stream) {
  m_Ship.MemoryRead(stream);
  m_Convoy.MemoryRead(stream);
  m_Battle.MemoryRead(stream);
  const uint8_t type = stream.ReadU8();
  // The type is checked before anything is stored in it, since the geometry tables are indexed by
  // type.
  if (type >= NShipGeometry::kTypes) throw CLoadExeption(NSeaBattleLoad::kSource, NSeaBattleLoad::kLineShipType);
  m_uShipType = type;
  m_uSideFlags = stream.ReadU8();
  m_uKindFlags = stream.ReadU8();
  m_uTacticFlags = stream.ReadU8();
  m_uCrew = stream.ReadU16();
  m_uArmedCrew = stream.ReadU16();
  m_uCrewLoss = stream.ReadU32();
  m_uTowerColumn = stream.ReadU8();
  m_uTowerRow = stream.ReadU8();
}
