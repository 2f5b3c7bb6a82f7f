/*
 * Runs the smuggler battle as a state machine stepped once per tick. NewSmugglerBattle pairs a
 * convoy lying in port with the first navy convoy in that town, and Check confirms the pairing
 * before both convoys enter the battle. The player is then asked whether to fight or evade.
 * Fighting sends both convoys to sea and starts the played ocean battle as a child. Evading starts
 * an automatic battle, and its plunder stage marks the smuggler as caught. Either child reports
 * through OnSubBattleResult, which moves the battle to kOutcome, where the side that holds the
 * town is put in port and the other at sea.
 */
#include "Simulation/Battles/SmugglerBattle.h"

#include <new>
#include <vector>

#include "Simulation/Battles/AutoBattle.h"
#include "Simulation/Battles/OceanBattle.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"

void NewSmugglerBattle(CConvoyHandle handle) {
  const CKonvoi* convoy = handle.Get();
  const CStadt* town = convoy ? convoy->GetTownHandle().Get() : nullptr;
  // Nothing is made for a convoy without a town, in a town with the kFounded state, or one not
  // lying in port.
  if (!town || town->HasState(NTownState::kFounded) || convoy->GetState() != SHIPSTATE_TOWN) return;
  for (const CConvoyHandle h : town->GetConvoys()) {
    const CKonvoi* navy = h.Get();
    if (!navy || navy->GetState() != SHIPSTATE_TOWN || navy->GetType() != CONVOY_MILITARY) continue;
    // Only the first navy convoy in port counts, and returning right after AddBattle keeps a
    // second battle from being made.
    auto* battle = new (std::nothrow) CSmugglerBattle();
    if (!battle) throw CException(0, "NewSmugglerBattle: CSmugglerBattle can not be created");
    battle->Init(handle, h);
    AddBattle(battle);
    return;
  }
}

void CSmugglerBattle::Init(CConvoyHandle smuggler, CConvoyHandle military) {
  m_hSmuggler = smuggler;
  m_hMilitary = military;
  const CKonvoi* convoy = smuggler.Get();
  m_hTown = convoy ? convoy->GetTownHandle() : CStadtHandle();
  m_hDefender = convoy ? convoy->GetOwner() : CHaendlerHandle();
  m_uState = kCheck;
  m_iQuestion = -1;
}

bool CSmugglerBattle::Step() {
  switch (m_uState) {
    case kCheck:
      Check();
      return m_uState == kAsk;
    case kAsk:
      // The question is added only once, with -1 meaning none is asked; Load resets it, so the
      // question is asked again. The third argument is 1 when the smuggler has a battle ship.
      if (m_iQuestion == -1) {
        const CKonvoi* smuggler = m_hSmuggler.Get();
        IWorldQuestions* questions = GetWorldServices().questions;
        if (questions)
          m_iQuestion = questions->AddQuestion(kQuestion, GetHandle().GetValue(), smuggler && smuggler->HasBattleShip() ? 1 : 0,
                                               0xFFFFFFFF);
      }
      return true;
    case kFight: {
      // Both convoys leave port before the ocean battle is made, with the navy as attacker, the
      // smuggler as defender and this battle as parent.
      for (const CConvoyHandle h : {m_hMilitary, m_hSmuggler})
        if (CKonvoi* c = h.Get()) c->ReturnToSea();
      NewShipBattle(m_hMilitary, m_hSmuggler, GetHandle());
      m_iQuestion = -1;
      m_uState = kFought;
      return true;
    }
    case kFought:
      // The ocean battle, newer, has reported by now; without it there is nothing to wait for.
      m_hMilitary = m_hSmuggler = CConvoyHandle();
      m_uState = kFinished;
      return false;
    case kEvade:
      Evade();
      return m_uState == kEvading;
    case kEvading: StepEvading(); return false;
    case kCaught:
      // While caught, the battle waits for the automatic battle to go away; a result reported in
      // the meantime moves it to kOutcome instead.
      if (!GetAutoBattle(m_hSubBattle)) {
        m_uState = kFinished;
        m_hMilitary = m_hSmuggler = CConvoyHandle();
      }
      return false;
    case kOutcome: Outcome(); return false;
    // kNew, kFinished and any unknown state only remove the battle once it is finished.
    default: RemoveBattleIfFinished(GetHandle()); return false;
  }
}

void CSmugglerBattle::Check() {
  CKonvoi* navy = m_hMilitary.Get();
  CKonvoi* smuggler = m_hSmuggler.Get();
  // Every condition is checked again at the first step; only a player convoy facing a navy convoy,
  // both in this town's port, starts the question.
  if (navy && smuggler && navy->GetTownHandle() == m_hTown && smuggler->GetTownHandle() == m_hTown &&
      navy->GetState() == SHIPSTATE_TOWN && smuggler->GetState() == SHIPSTATE_TOWN && navy->GetType() == CONVOY_MILITARY &&
      smuggler->GetType() == CONVOY_PLAYER) {
    navy->EnterBattle(GetHandle());
    smuggler->EnterBattle(GetHandle());
    m_uState = kAsk;
    return;
  }
  // On failure all handles are cleared, so GetConvoy and GetDefender report nothing.
  m_hMilitary = m_hSmuggler = CConvoyHandle();
  m_hTown = CStadtHandle();
  m_hDefender = CHaendlerHandle();
  m_uState = kFinished;
}

void CSmugglerBattle::OnAnswer(int32_t answer) {
  // An answer outside the question stage is ignored, so a late or repeated answer cannot change
  // the course.
  if (m_uState != kAsk) return;
  m_iQuestion = -1;
  m_uState = answer == kAnswerEvade ? kEvade : kFight;
}

void CSmugglerBattle::OnSubBattleResult(int32_t result) {
  if (m_uState == kFought) {
    // Any ocean battle result other than kSmugglerWon counts as a navy win.
    m_uNavyWins = result != kSmugglerWon ? 1 : 0;
  } else if (m_uState == kEvading || m_uState == kCaught) {
    // Every result that arrives while evading or caught counts as a navy win.
    m_uNavyWins = 1;
  } else {
    return;
  }
  m_uState = kOutcome;
}

void CSmugglerBattle::Evade() {
  const CConvoyHandle navy = m_hMilitary, smuggler = m_hSmuggler;
  const CStadtHandle town = m_hTown;
  // The handles stay cleared while the automatic battle is made and are restored only when it
  // exists, so a failed creation finishes the battle without convoys.
  m_hMilitary = m_hSmuggler = CConvoyHandle();
  m_hTown = CStadtHandle();
  for (const CConvoyHandle h : {navy, smuggler})
    if (CKonvoi* c = h.Get()) c->ReturnToSea();
  m_hSubBattle = NewAutoBattle(navy, smuggler, GetHandle());
  if (m_hSubBattle.GetIndex() == NHandle::kNoIndex) {
    m_uState = kFinished;
    return;
  }
  m_uState = kEvading;
  m_hMilitary = navy;
  m_hSmuggler = smuggler;
  m_hTown = town;
}

void CSmugglerBattle::StepEvading() {
  const CBaseElement* sub = GetAutoBattle(m_hSubBattle);
  if (!sub) {
    m_uState = kFinished;
    m_hMilitary = m_hSmuggler = CConvoyHandle();
    return;
  }
  // Nothing happens until the automatic battle reaches its plunder stage.
  if (static_cast<const CAutoBattle*>(sub)->GetState() != CAutoBattle::kPlunder) return;
  m_uState = kCaught;
  // Caught by the navy: each ship keeps a random part of at most three quarters of its sails.
  if (CKonvoi* smuggler = m_hSmuggler.Get())
    for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
      if (CSchiff* ship = smuggler->GetShip(i)) {
        const int32_t s = ship->GetSails();
        // kept is the bound of the random draw: sails 100 give 100 - 25 + 1 = 76, so the new sails
        // lie in 0..75; sails of 0 or below give 1, so they become 0.
        const uint32_t kept = static_cast<uint32_t>(s > 0 ? s - s / 4 + 1 : 1);
        ship->SetSails(static_cast<int32_t>(GetSynchronisation().GetRandom().Next() % kept));
      }
}

void CSmugglerBattle::Outcome() {
  CKonvoi* navy = m_hMilitary.Get();
  CKonvoi* smuggler = m_hSmuggler.Get();
  // The one that holds the town is in it, the other at sea.
  CKonvoi* inTown = m_uNavyWins ? navy : smuggler;
  CKonvoi* atSea = m_uNavyWins ? smuggler : navy;
  // Each convoy is moved only from the state it is expected to be in, and it enters this battle
  // before being moved.
  if (atSea && atSea->GetState() == SHIPSTATE_TOWN) {
    atSea->EnterBattle(GetHandle());
    atSea->ReturnToSea();
  }
  // The side that holds the town goes back in only while the town still exists.
  if (inTown && inTown->GetState() == SHIPSTATE_ONSEA && m_hTown.Get()) {
    inTown->EnterBattle(GetHandle());
    inTown->ReturnToTown(m_hTown);
  }
  m_hMilitary = m_hSmuggler = CConvoyHandle();
  m_uState = kFinished;
}

void CSmugglerBattle::Save(MemStream& stream) {
  // The write order must match Load; m_iQuestion is not written.
  for (uint32_t value : {m_hMilitary.GetValue(), m_hSmuggler.GetValue(), m_hTown.GetValue(), m_hDefender.GetValue(),
                         m_hSubBattle.GetValue(), m_uState})
    stream.WriteU32(value);
  stream.WriteU8(m_uNavyWins);
}

void CSmugglerBattle::Load(MemStream& stream, uint32_t) {
  m_hMilitary.MemoryRead(stream);
  m_hSmuggler.MemoryRead(stream);
  m_hTown.MemoryRead(stream);
  m_hDefender.MemoryRead(stream);
  m_hSubBattle.MemoryRead(stream);
  m_uState = stream.ReadU32();
  m_uNavyWins = stream.ReadU8();
  // A navy-wins byte above 1 fails the load.
  if (m_uNavyWins > 1) throw CLoadExeption(kSource, kLineBadFlag);
  m_iQuestion = -1;
}
