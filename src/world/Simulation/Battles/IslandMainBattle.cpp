/*
 * Runs the player's attack on a pirates' island as a state machine driven by Step, OnAnswer and
 * OnSubBattleResult. TestIslandMainBattle finds the island under the convoy, and Init binds the
 * convoy and the island and moves to the question. A yes answer leads to FightNextDefender, which
 * sets up choice battles against the island's convoys; any result other than 1 ends the attack,
 * and an island with no convoy left leads to the island battle. Release and CallHome then free the
 * convoy and send the island's convoys home. Only the handles and the state are saved, so the
 * question is asked again after a load.
 */
#include "Simulation/Battles/IslandMainBattle.h"

#include <new>
#include <vector>

#include "Simulation/Battles/ChooseBattle.h"
#include "Simulation/Battles/HarbourBattle.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "kestrand/Exception.h"

// Only the player's own convoy at sea is tested; with no player the handle carries the no-index
// value and the test ends here.
void TestIslandMainBattle(CConvoyHandle handle) {
  const CKonvoi* convoy = handle.Get();
  const CHaendlerHandle player = GetPlayerHandle();
  if (!convoy || player.GetIndex() == NHandle::kNoIndex || convoy->GetOwner() != player ||
      convoy->GetState() != SHIPSTATE_ONSEA)
    return;
  const CMapPos pos = convoy->GetPos();
  CIslandHandle found;
  // The walk keeps the first known island whose position equals the convoy's exactly; once found
  // is set, later islands are skipped.
  GetWelt().Islands().WalkTakingNextAfter([&](CIslandHandle h) {
    const CPiratesIsland* island = h.Get();
    if (found.Get() || !island || !island->IsKnown()) return;
    const CMapPos at = island->GetPos();
    if (at.x == pos.x && at.y == pos.y) found = h;
  });
  if (!found.Get()) return;
  // A nothrow new turns a failed allocation into a CException rather than a bad_alloc.
  auto* battle = new (std::nothrow) CIslandMainBattle();
  if (!battle) throw CException(0, "TestIslandMainBattle: CIslandMainBattle can not be created");
  // The element is added before Init, which binds the convoy to it through GetHandle.
  AddBattle(battle);
  battle->Init(handle, found);
}

// Both handles must resolve: the convoy and the island are used without a null check.
void CIslandMainBattle::Init(CConvoyHandle convoy, CIslandHandle island) {
  m_hIsland = island;
  m_hConvoy = convoy;
  CKonvoi* c = convoy.Get();
  m_hAttacker = c->GetOwner();
  c->SetBattle(GetHandle());
  CPiratesIsland* i = island.Get();
  // An island without towers gets one, so the island battle that may follow has a tower to fight.
  if (i->CountTowers() == 0) i->SetCannonTowers(1);
  i->UnloadConvoys();
  m_uState = kAsk;
}

// Step returns true while the attack waits or fights, and false from the release state on; kNew
// means Init never ran, so the element finishes at once.
bool CIslandMainBattle::Step() {
  switch (m_uState) {
    case kNew: m_uState = kFinished; return true;
    case kAsk:
      // The question is added only once; m_iQuestion stays set until OnAnswer clears it, so later
      // ticks just wait.
      if (m_iQuestion == -1) {
        IWorldQuestions* questions = GetWorldServices().questions;
        m_iQuestion = questions ? questions->AddQuestion(kQuestionAttack, GetHandle().GetValue(), 0, 0) : -1;
        // Nobody to ask: the attack is not made.
        if (!questions) m_uState = kRelease;
      }
      return true;
    case kDefenders: FightNextDefender(); return true;
    case kIslandBattle: StartIslandBattle(); return true;
    case kRelease: Release(); return false;
    case kCallHome: CallHome(); return false;
    default: RemoveBattleIfFinished(GetHandle()); return false;
  }
}

void CIslandMainBattle::OnAnswer(int32_t answer) {
  if (m_uState != kAsk) return;
  m_iQuestion = -1;
  // Answer 0 means attack; any other answer releases the convoy without a fight.
  m_uState = answer == 0 ? kDefenders : kRelease;
}

void CIslandMainBattle::OnSubBattleResult(int32_t result) {
  // Anything but the attacker's win against the defender ends the attack.
  if (m_uState == kDefenders && result != 1) m_uState = kRelease;
}

// A missing island or convoy ends the attack; when FormConvoy yields no defender, the towers are
// next.
void CIslandMainBattle::FightNextDefender() {
  CPiratesIsland* island = m_hIsland.Get();
  CKonvoi* convoy = m_hConvoy.Get();
  if (!island || !convoy) {
    m_uState = kRelease;
    return;
  }
  island->UnloadConvoys();
  const CConvoyHandle defender = island->FormConvoy();
  if (!defender.Get()) {
    m_uState = kIslandBattle;
    return;
  }
  // The convoy is freed from this element only while it is still bound here, and the choice battle
  // is given this element's handle.
  if (convoy->GetBattle() == GetHandle()) convoy->ReturnToSea();
  NewChooseBattle(m_hConvoy, defender, GetHandle());
}

// The handle is cleared before NewIslandBattle, so Release leaves a convoy now held by the island
// battle alone; when that battle does not start, the handle is restored and Release returns the
// convoy to sea.
void CIslandMainBattle::StartIslandBattle() {
  const CConvoyHandle convoy = m_hConvoy;
  if (CKonvoi* c = convoy.Get()) {
    m_hConvoy = CConvoyHandle();
    if (c->GetBattle() == GetHandle()) c->ReturnToSea();
    if (!NewIslandBattle(convoy, m_hIsland)) m_hConvoy = convoy;
  }
  m_uState = kRelease;
}

// The convoy takes hull damage 1; a convoy left without ships is deleted, otherwise it goes back
// to sea only if it is still bound to this element.
void CIslandMainBattle::Release() {
  const CConvoyHandle handle = m_hConvoy;
  if (CKonvoi* convoy = handle.Get()) {
    m_hConvoy = CConvoyHandle();
    m_hAttacker = CHaendlerHandle();
    convoy->ApplyHullDamage(1);
    if (convoy->GetShipCount() == 0)
      CConvoyCreate::DeleteKonvoi(handle);
    else if (convoy->GetBattle() == GetHandle())
      convoy->ReturnToSea();
  }
  m_uState = kCallHome;
}

void CIslandMainBattle::CallHome() {
  if (CPiratesIsland* island = m_hIsland.Get()) {
    const CMapPos home = island->GetPos();
    // The list is copied first, so the loop does not walk the island's own container while convoys
    // are sent off; each convoy not already headed to the island's position sails back.
    const std::vector<CConvoyHandle> convoys(island->GetIslandConvoys().begin(), island->GetIslandConvoys().end());
    for (const CConvoyHandle h : convoys) {
      CKonvoi* convoy = h.Get();
      // One still fighting is left to its battle.
      if (!convoy || convoy->GetBattle().GetIndex() != NHandle::kNoIndex) continue;
      const CMapPos to = convoy->GetDestination();
      if (to.x != home.x || to.y != home.y) convoy->SailToIsland(m_hIsland);
    }
    if (CPiratesIsland* still = m_hIsland.Get()) still->UnloadConvoys();
  }
  m_uState = kFinished;
}

// Four words, in the order Load reads them back: island, convoy, attacker, state.
void CIslandMainBattle::Save(MemStream& stream) {
  stream.WriteU32(m_hIsland.GetValue());
  stream.WriteU32(m_hConvoy.GetValue());
  stream.WriteU32(m_hAttacker.GetValue());
  stream.WriteU32(m_uState);
}

void CIslandMainBattle::Load(MemStream& stream, uint32_t) {
  m_hIsland.MemoryRead(stream);
  m_hConvoy.MemoryRead(stream);
  m_hAttacker.MemoryRead(stream);
  m_uState = stream.ReadU32();
  // The question store keeps nothing over a load: the attack is asked again.
  m_iQuestion = -1;
}
