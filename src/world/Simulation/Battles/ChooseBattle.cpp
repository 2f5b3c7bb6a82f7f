/*
 * Sets up and runs the choice battle that asks the player how two met convoys should fight.
 * NewChooseBattle picks the automatic battle or a new CChooseBattle, whose Init enters both
 * convoys into it. Step asks the question once and keeps battle fast mode on while it waits.
 * OnAnswer lets both convoys go and starts the chosen follow-up, and the next Step removes the
 * finished element.
 */
#include "Simulation/Battles/ChooseBattle.h"

#include <new>

#include "Simulation/Battles/AutoBattle.h"
#include "Simulation/Battles/BattleHooks.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Konvoi.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"

// A function-local static, made on the first call and shared by every caller, so hooks set once
// are seen by each battle.
SBattleHooks& GetBattleHooks() {
  static SBattleHooks hooks;
  return hooks;
}

namespace {
// A missing convoy counts as not the player's.
bool IsPlayerConvoy(const CKonvoi* convoy) { return convoy && convoy->GetType() == CONVOY_PLAYER; }
}  // namespace

void NewChooseBattle(CConvoyHandle attacker, CConvoyHandle defender, CBattleHandle parent) {
  CKonvoi* a = attacker.Get();
  CKonvoi* d = defender.Get();
  // A player who attacks is always asked; one attacked on a running route is not.
  if (!IsPlayerConvoy(a) && (!IsPlayerConvoy(d) || d->HasActiveAutoTradeRoute())) {
    NewAutoBattle(attacker, defender, parent);
    return;
  }
  // With a side gone there is nothing to ask about.
  if (!a || !d) return;
  // std::nothrow turns a failed allocation into null, which the exception below reports; the
  // element is added to the battles before Init enters both convoys under its handle.
  auto* battle = new (std::nothrow) CChooseBattle();
  if (!battle) throw CException(0, "NewChooseBattle: CChooseBattle can not be created");
  AddBattle(battle);
  battle->Init(attacker, defender, parent);
}

void CChooseBattle::Init(CConvoyHandle attacker, CConvoyHandle defender, CBattleHandle parent) {
  CKonvoi& a = *attacker.Get();
  CKonvoi& d = *defender.Get();
  m_hParent = parent;
  m_hAttacker = a.GetOwner();
  m_hDefender = d.GetOwner();
  m_ahConvoys[0] = attacker;
  m_ahConvoys[1] = defender;
  a.EnterBattle(GetHandle());
  d.EnterBattle(GetHandle());
  // Only a battle without a parent picks escort ships; one started by another battle, as the coast
  // battle does, leaves the convoys as they are.
  if (parent.GetIndex() == NHandle::kNoIndex) {
    a.ChooseEscortShips();
    d.ChooseEscortShips();
  }
  m_uFinished = 0;
  GetSynchronisation().SetBattleFastMode(true);
}

bool CChooseBattle::Step() {
  if (m_uFinished) {
    RemoveBattleIfFinished(GetHandle());
    return false;
  }
  GetSynchronisation().SetBattleFastMode(true);
  // The question is asked once. Without a question service m_iQuestion stays unset and each later
  // step tries again.
  if (m_iQuestion != kNoQuestion) return true;
  const CKonvoi* a = m_ahConvoys[0].Get();
  const CKonvoi* mine = IsPlayerConvoy(a) ? a : m_ahConvoys[1].Get();
  // Fighting is offered (1) only when the player's convoy, attacker or defender, has a battle
  // ship.
  const uint32_t canFight = mine && mine->HasBattleShip() ? 1 : 0;
  if (IWorldQuestions* questions = GetWorldServices().questions)
    m_iQuestion = questions->AddQuestion(kQuestion, GetHandle().GetValue(), canFight, 0xFFFFFFFF);
  return true;
}

void CChooseBattle::OnAnswer(int32_t answer) {
  if (m_uFinished) return;
  const CConvoyHandle attacker = m_ahConvoys[0], defender = m_ahConvoys[1];
  const CBattleHandle parent = m_hParent;
  const CBaseElement* parentBattle = parent.Get();
  const CStadtHandle town = parentBattle ? parentBattle->GetTown() : CStadtHandle();
  // A convoy still in this battle goes back to the parent's town when the parent has one, else to
  // sea.
  m_ahConvoys[0] = m_ahConvoys[1] = CConvoyHandle();
  m_hAttacker = m_hDefender = CHaendlerHandle();
  for (CConvoyHandle handle : {attacker, defender}) {
    CKonvoi* convoy = handle.Get();
    if (!convoy || !(convoy->GetBattle() == GetHandle())) continue;
    if (town.Get())
      convoy->ReturnToTown(town);
    else
      convoy->ReturnToSea();
  }
  CKonvoi* a = attacker.Get();
  // With both convoys still there, a fight goes to the ship battle hook when one is set. A player
  // attacker calling off tells the parent kResultCalledOff. Any other answer, such as a player
  // defender evading, starts the automatic battle.
  if (a && defender.Get()) {
    if (answer == kAnswerFight) {
      if (const auto& ship = GetBattleHooks().newShipBattle) ship(attacker, defender, parent);
    } else if (IsPlayerConvoy(a)) {
      if (CBaseElement* p = parent.Get()) p->OnSubBattleResult(kResultCalledOff);
      a->ClearPlayerNotBefore();
    } else {
      NewAutoBattle(attacker, defender, parent);
    }
  }
  m_iQuestion = kNoQuestion;
  m_hParent = CBattleHandle();
  m_uFinished = 1;
}

void CChooseBattle::Save(MemStream& stream) {
  for (uint32_t value : {m_hAttacker.GetValue(), m_hDefender.GetValue(), m_ahConvoys[0].GetValue(),
                         m_ahConvoys[1].GetValue(), m_hParent.GetValue()})
    stream.WriteU32(value);
  stream.WriteU32(static_cast<uint32_t>(m_iQuestion));
  stream.WriteU8(m_uFinished);
}

void CChooseBattle::Load(MemStream& stream, uint32_t) {
  m_hAttacker.MemoryRead(stream);
  m_hDefender.MemoryRead(stream);
  m_ahConvoys[0].MemoryRead(stream);
  m_ahConvoys[1].MemoryRead(stream);
  m_hParent.MemoryRead(stream);
  stream.ReadU32();
  // The question store keeps nothing over a load: the question is asked again.
  m_iQuestion = kNoQuestion;
  m_uFinished = stream.ReadU8();
  if (m_uFinished > 1) throw CLoadExeption(kSource, kLineBadFinished);
}
