/*
 * Builds and runs the fencing duel that a parent battle starts for the player. StartDuel checks
 * the duel page and the opponent's no-fencing flags, then creates the element through
 * NewDuelBattle. It calls Init a second time with the real strength ratio, because the opponent's
 * level is read from the handles that the first Init stored. Step opens the view and then waits in
 * kFencing until OnSubBattleResult passes the outcome to the parent. Close then ends the view,
 * books the duel on the player's account and finishes the element. Save and Load share one field
 * order.
 */
#include "Simulation/Battles/DuelBattle.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaShipState.h"
#include "Simulation/Battles/LandBattleSeams.h"
#include "Simulation/Captain.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "kestrand/Exception.h"

namespace {

// An unset player handle matches nobody, so a trader whose handle is also unset is not taken for
// the player.
bool IsPlayer(CHaendlerHandle trader) {
  const CHaendlerHandle player = GetPlayerHandle();
  return player.GetIndex() != NHandle::kNoIndex && trader == player;
}

// Who fights whom in a parent battle: the player's convoy is the parent's side of the player
// (convoy 1 when the player is not the attacker), the opponent's the other side; the ships
// are the boarding pair of an ocean battle, else the first ship of the player's convoy.
struct SParties {
  CConvoyHandle player;
  CConvoyHandle opponent;
  CSchiffHandle playerShip;
  CSchiffHandle opponentShip;
};

// The player's side is 0 when the player attacks, else 1. In an ocean battle the slots are scanned
// until the first empty one, only boarding ships count, and a later boarding ship of the same side
// replaces an earlier one. Otherwise the first occupied index of the player's convoy gives the
// player ship, and the opponent ship stays unset.
SParties PartiesOf(CBaseElement& parent) {
  SParties p;
  const int side = IsPlayer(parent.GetAttacker()) ? 0 : 1;
  p.player = parent.GetConvoy(side);
  p.opponent = parent.GetConvoy(1 - side);
  CSeaBattle* sea = parent.GetSeaBattle();
  if (parent.GetType() == BATTLE_OCEAN && sea) {
    for (uint8_t slot = 0; slot < CSeaBattle::kSlots; ++slot) {
      const CShipLocal* ship = sea->GetShip(slot);
      if (!ship) break;
      if (ship->GetState() != SEASHIP_BOARDING_ALT) continue;
      (ship->IsPlayers() ? p.playerShip : p.opponentShip) = ship->GetShipHandle();
    }
  } else if (const CKonvoi* convoy = p.player.Get()) {
    for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
      if (const CSchiff* ship = convoy->GetShip(i)) {
        p.playerShip = ship->GetHandle();
        break;
      }
  }
  return p;
}

// Null when the handle no longer resolves to a ship.
const CKonvoi* ConvoyOf(CSchiffHandle ship) {
  const CSchiff* s = ship.Get();
  return s ? s->GetConvoy().Get() : nullptr;
}

// Level 0 when there is no convoy or the convoy has no captain.
uint8_t CombatLevel(const CKonvoi* convoy) {
  const CCaptain* captain = convoy ? convoy->GetCaptainHandle().Get() : nullptr;
  return captain ? captain->GetSkill(CCaptain::CSKILL_COMBAT) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Looks and levels

void CDuelBattle::CaptainLooks(const CKonvoi& convoy, uint8_t (&looks)[3]) {
  const CCaptain* captain = convoy.GetCaptainHandle().Get();
  const int32_t type = convoy.GetType();
  // The first name is only the default for looks[0]; pirate and buccaneer convoys replace it
  // below.
  looks[0] = captain ? captain->GetFirstName() : 0;
  if (type == CONVOY_PIRATE || type == CONVOY_ISLAND_PIRATE) {
    IShipIslands* islands = GetShipSeams().islands;
    const CIslandHandle island = convoy.GetOwnerIsland();
    // For pirates the pirate name index is used only when the owner island has a harbour, else 0,
    // even when a captain exists.
    looks[0] = islands && islands->GetHarbour(island) ? islands->GetPirateNameIndex(island) : 0;
  } else if (type == CONVOY_BUCCANEER && captain) {
    // A buccaneer's surname byte is his buccaneer name index.
    looks[0] = captain->GetLastName();
  }
  looks[1] = captain ? captain->GetLastName() : 0;
  // Without a captain the nation falls back to the convoy's own nation byte.
  looks[2] = captain ? captain->GetNation() : convoy.GetNationByte();
}

uint8_t CDuelBattle::GuardKind(uint8_t townLevel) {
  // For example, town levels 0, 1 and 2 all give kind 0, level 5 gives 3, level 7 gives 5, and
  // every level above 7 stays at 5.
  return townLevel < 2 ? 0 : townLevel <= 7 ? static_cast<uint8_t>(townLevel - 2) : 5;
}

uint8_t CDuelBattle::GuardLevel(uint8_t townLevel) {
  // The guard value up to 3 stands; above it the second value, which grows by half.
  return townLevel <= 3 ? townLevel : static_cast<uint8_t>(std::min(3 + (townLevel - 3) / 2, 5));
}

// The sources are tried in order: opponent ship, then town, then island. So a harbour fight with
// an opponent ship uses that captain, not the guard.
uint8_t CDuelBattle::GetOpponentLevel() const {
  if (const CKonvoi* convoy = ConvoyOf(m_hOpponentShip)) return CombatLevel(convoy);
  if (const CStadt* town = m_hTown.Get()) return GuardLevel(town->GetWealthLevel());
  if (m_hIsland.Get()) return 4;
  return 0;
}

// Unlike the level and nation, the town is checked before the opponent ship. A computer trader
// counts as a pirate.
uint8_t CDuelBattle::GetOpponentKind() const {
  if (m_hTown.Get()) return kOpponentTown;
  const CKonvoi* convoy = ConvoyOf(m_hOpponentShip);
  if (!convoy) return kOpponentOther;
  switch (convoy->GetType()) {
    case CONVOY_AI_TRADER: return kOpponentPirate;
    case CONVOY_MILITARY:
    case CONVOY_TRANSPORT:
    case CONVOY_TREASURE:
    case CONVOY_MISSION: return kOpponentNavy;
    case CONVOY_BUCCANEER: return kOpponentBuccaneer;
    default: return (convoy->GetConvoyFlags() & CONVOY_FLAG_PIRATE) ? kOpponentPirate : kOpponentOther;
  }
}

// Same order of sources as GetOpponentLevel.
uint8_t CDuelBattle::GetOpponentNation() const {
  if (const CKonvoi* convoy = ConvoyOf(m_hOpponentShip)) return convoy->GetNation();
  if (const CStadt* town = m_hTown.Get()) return town->GetNation();
  if (m_hIsland.Get()) return 4;
  return 0;
}

int32_t CDuelBattle::GetDuelsWon() {
  const CHaendler* player = GetPlayerHandle().Get();
  return player ? player->GetAccount().GetDuelsWon() : 0;
}

bool CDuelBattle::HasPlayerAttribute3() { return GetGameInfo().m_uAttribute == 3; }

// 0 when the parent is gone.
int32_t CDuelBattle::GetPlace() const {
  const CBaseElement* parent = m_hParent.Get();
  return parent ? parent->GetType() : 0;
}

CHaendlerHandle CDuelBattle::GetAttacker() const { return GetPlayerHandle(); }

// ---------------------------------------------------------------------------------------
// Set-up

CBattleHandle NewDuelBattle(CBattleHandle parent, float ratio, uint32_t parameter) {
  // The element is registered before Init, so its handle exists while Init runs.
  auto* duel = new (std::nothrow) CDuelBattle();
  if (!duel) throw CException(0, "NewDuelBattle: CDuelBattle can not be created");
  const CBattleHandle handle = AddBattle(duel);
  duel->Init(parent, ratio, parameter);
  return handle;
}

// Returns the unset handle, with no element made, when the parent, the view or its duel page is
// missing, when the parent's island disables fencing, or when the opponent convoy carries
// CONVOY_FLAG_NO_FENCING.
CBattleHandle StartDuel(CBattleHandle parent) {
  CBaseElement* element = parent.Get();
  ILandBattleView* view = GetLandBattleView();
  if (!element || !view || !view->HasDuelPage()) return CBattleHandle();
  const SParties parties = PartiesOf(*element);
  if (const CPiratesIsland* island = element->GetIsland().Get();
      island && (island->GetFlags() & CPiratesIsland::kFencingDisabled))
    return CBattleHandle();
  // The opponent ship's convoy takes precedence; without that ship, the convoy on the opponent's
  // side is checked.
  const CKonvoi* opponent = parties.opponentShip.Get() ? ConvoyOf(parties.opponentShip) : parties.opponent.Get();
  if (opponent && (opponent->GetConvoyFlags() & CONVOY_FLAG_NO_FENCING)) return CBattleHandle();
  // The opponent's level as the element will see it: made first, then given its strength.
  const CBattleHandle handle = NewDuelBattle(parent, 1.0f, 0);
  auto* duel = static_cast<CDuelBattle*>(handle.Get());
  // A finished duel (its parent gone during Init) is handed back without a second Init.
  if (!duel || duel->IsFinished()) return handle;
  // For example, player combat level 3 against opponent level 1 gives 4 / 2 = 2.0; Init turns that
  // into sqrt(2) * 100 = 141, clamped to 130.
  const float ratio = static_cast<float>(CombatLevel(parties.player.Get()) + 1) /
                      static_cast<float>(duel->GetOpponentLevel() + 1);
  // The second Init resets every field again, looks and stamina included.
  duel->Init(parent, ratio, 0);
  return handle;
}

void CDuelBattle::Init(CBattleHandle parent, float ratio, uint32_t parameter) {
  CBaseElement* element = parent.Get();
  // With no parent the element is left finished, so IsFinished is true and Step removes it.
  if (!element) {
    m_hParent = CBattleHandle();
    m_uState = kFinished;
    return;
  }
  m_hParent = parent;
  m_hIsland = element->GetIsland();
  m_hTown = element->GetTown();
  m_uParameter = parameter;
  m_auStamina[0] = m_auStamina[1] = kStamina;
  m_uValue100 = 100;
  // The ratio 1.0 of the first Init gives 100. A ratio of 0.25 gives sqrt 0.5 * 100 = 50, raised
  // to kMinStrength 70.
  const auto factor = static_cast<uint32_t>(std::sqrt(std::fabs(ratio)) * 100.0f);
  m_uStrengthFactor = std::clamp(factor, kMinStrength, kMaxStrength);
  // The base is never below 100. A factor of 130 gives base 130, while a factor of 85 keeps base
  // 100.
  m_uStrengthBase = std::max<uint32_t>(m_uStrengthFactor, 100);
  m_auFlags[0] = m_auFlags[1] = 0;

  const SParties parties = PartiesOf(*element);
  // Both looks are zeroed first, so an opponent with no convoy, town or island shows all zeros.
  std::fill(std::begin(m_auPlayerLooks), std::end(m_auPlayerLooks), uint8_t{0});
  std::fill(std::begin(m_auOpponentLooks), std::end(m_auOpponentLooks), uint8_t{0});
  if (const CKonvoi* mine = parties.player.Get()) CaptainLooks(*mine, m_auPlayerLooks);
  if (const CKonvoi* theirs = parties.opponent.Get()) {
    CaptainLooks(*theirs, m_auOpponentLooks);
  } else if (const CStadt* town = m_hTown.Get()) {
    // A town guard's looks are the guard kind, the town's wealth level and the town's nation.
    m_auOpponentLooks[0] = GuardKind(town->GetWealthLevel());
    m_auOpponentLooks[1] = town->GetWealthLevel();
    m_auOpponentLooks[2] = town->GetNation();
  } else if (const CPiratesIsland* island = m_hIsland.Get()) {
    // An island opponent's looks are kind 5, the island's name index and nation 4.
    m_auOpponentLooks[0] = 5;
    m_auOpponentLooks[1] = island->GetNameIndex();
    m_auOpponentLooks[2] = 4;
  }
  m_hPlayerShip = parties.playerShip;
  m_hOpponentShip = parties.opponentShip;
  // kOpen makes the next Step hand the duel to the view.
  m_uState = kOpen;
}

// ---------------------------------------------------------------------------------------
// The step

bool CDuelBattle::Step() {
  // Returns false only from the closing and later states. kNew ends the element at once.
  switch (m_uState) {
    case kNew:
      m_uState = kFinished;
      return true;
    case kOpen:
      // Waiting first: a duel that cannot be shown reports its result while it is opened.
      m_uState = kFencing;
      // The state is set before EnterDuel, so a kClosing set by a result reported inside that call
      // is not overwritten.
      if (ILandBattleView* view = GetLandBattleView()) view->EnterDuel(GetHandle());
      return true;
    case kFencing:
      // The duel waits here until OnSubBattleResult moves it to kClosing.
      return true;
    case kClosing:
      Close();
      return false;
    default:
      RemoveBattleIfFinished(GetHandle());
      return false;
  }
}

void CDuelBattle::OnSubBattleResult(int32_t result) {
  // Result 0 is the player's win. The parent hears it before this element changes state.
  if (CBaseElement* parent = m_hParent.Get()) parent->OnSubBattleResult(result);
  m_uPlayerWon = result == 0 ? 1 : 0;
  m_uState = kClosing;
}

void CDuelBattle::Close() {
  ILandBattleView* view = GetLandBattleView();
  if (view) view->EndDuel();
  const CBaseElement* parent = m_hParent.Get();
  // The town is shown only after a won duel in a harbour battle, and it is entered only when the
  // player attacked.
  if (m_uPlayerWon && parent && parent->GetType() == BATTLE_HARBOUR)
    if (CStadt* town = parent->GetTown().Get()) {
      if (view) view->ShowTown(town->GetHandle());
      if (IsPlayer(parent->GetAttacker())) town->OnTraderEnters(GetPlayerHandle());
    }
  // The duel is booked as won or lost on the player's statistics.
  if (CHaendler* player = GetPlayerHandle().Get()) player->GetAccount().AddDuel(m_uPlayerWon != 0);
  m_uState = kFinished;
}

// ---------------------------------------------------------------------------------------
// Save and load

void CDuelBattle::Save(MemStream& stream) {
  // Eleven 32-bit values then nine bytes; Load must read them in exactly this order.
  for (uint32_t value : {m_hParent.GetValue(), m_hIsland.GetValue(), m_hTown.GetValue(), m_hPlayerShip.GetValue(),
                         m_hOpponentShip.GetValue(), m_uState, m_uStrengthBase, m_uStrengthFactor, m_uValue100,
                         m_auStamina[0], m_auStamina[1]})
    stream.WriteU32(value);
  for (uint8_t value : {m_auFlags[0], m_auFlags[1], m_auPlayerLooks[0], m_auPlayerLooks[1], m_auPlayerLooks[2],
                        m_auOpponentLooks[0], m_auOpponentLooks[1], m_auOpponentLooks[2], m_uPlayerWon})
    stream.WriteU8(value);
}

// The version is ignored; the layout is the one Save writes.
void CDuelBattle::Load(MemStream& stream, uint32_t) {
  m_hParent.MemoryRead(stream);
  m_hIsland.MemoryRead(stream);
  m_hTown.MemoryRead(stream);
  m_hPlayerShip.MemoryRead(stream);
  m_hOpponentShip.MemoryRead(stream);
  m_uState = stream.ReadU32();
  m_uStrengthBase = stream.ReadU32();
  m_uStrengthFactor = stream.ReadU32();
  m_uValue100 = stream.ReadU32();
  m_auStamina[0] = stream.ReadU32();
  m_auStamina[1] = stream.ReadU32();
  for (uint8_t* value : {&m_auFlags[0], &m_auFlags[1], &m_auPlayerLooks[0], &m_auPlayerLooks[1], &m_auPlayerLooks[2],
                         &m_auOpponentLooks[0], &m_auOpponentLooks[1], &m_auOpponentLooks[2], &m_uPlayerWon})
    *value = stream.ReadU8();
  // No duel page stays open over a load: a duel under way opens it again.
  if (m_uState == kFencing) m_uState = kOpen;
}
