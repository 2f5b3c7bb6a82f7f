#include "Simulation/Events/EventPeace.h"

#include <algorithm>
#include <memory>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Nation.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "kestrand/Exception.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventPeace::kClassId, []() -> CEventBase* { return new CEventPeace; });

constexpr uint8_t kPairNations[CEventPeace::kPairs][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
constexpr uint32_t kNoDate = 0xFFFF0000;

uint32_t Draw() { return GetWelt().GetRandom().Next(); }

// Both nations of a pair at war plan their navies.
void PlanNavies(uint8_t a, uint8_t b) {
  for (uint8_t n : {a, b})
    if (CNation* nation = GetWelt().GetNation(n)) nation->UpdateMilitaryQuota(false);
}

uint8_t RelationOf(uint8_t a, uint8_t b) {
  const CNation* nation = GetWelt().GetNation(a);
  return nation ? nation->GetRelation(b) : CNation::kPeace;
}
}  // namespace

int CEventPeace::PairIndex(uint8_t a, uint8_t b) {
  for (int i = 0; i < kPairs; ++i)
    if ((kPairNations[i][0] == a && kPairNations[i][1] == b) || (kPairNations[i][0] == b && kPairNations[i][1] == a))
      return i;
  return -1;
}

uint32_t CEventPeace::NextChangeDate(uint32_t now) { return now + (Draw() % 11 + 2) * 6400; }

CEventPeace* CEventPeace::Find() { return static_cast<CEventPeace*>(CEventIterator(kClassId).Next()); }

CEventHandle CEventPeace::Create() {
  auto event = std::make_unique<CEventPeace>();
  const uint32_t now = GetWelt().GetGameTime();
  for (int i = 0; i < kPairs; ++i) {
    const uint8_t a = kPairNations[i][0], b = kPairNations[i][1];
    event->m_auChangeDates[i] = NextChangeDate(now);
    GetWelt().SetNationRelation(a, b, static_cast<uint8_t>(Draw() & 1));
    if (RelationOf(a, b) == CNation::kWar) PlanNavies(a, b);
  }
  CEventPeace* peace = event.get();
  const CEventHandle handle = event->Schedule(peace->Earliest());
  event.release();
  peace->m_Self = handle;
  return handle;
}

uint32_t CEventPeace::Earliest() const { return *std::min_element(m_auChangeDates.begin(), m_auChangeDates.end()); }

uint32_t CEventPeace::ChangeDate(uint8_t a, uint8_t b) const {
  if (a >= CWelt::kNationCount || b >= CWelt::kNationCount || m_auChangeDates[0] == kNoDate) return 0;
  const int pair = PairIndex(a, b);
  if (pair < 0) throw CException(0, "CEventPeace::ChangeDate - invalid nation pair");
  return m_auChangeDates[pair];
}

void CEventPeace::SetRelation(uint8_t a, uint8_t b, uint8_t relation, uint32_t date) {
  const int pair = PairIndex(a, b);
  if (pair < 0) return;
  GetWelt().SetNationRelation(a, b, relation);
  // A date that has passed would be refused when the event is scheduled again, and the event
  // would be lost: it comes at the next tick instead.
  const uint32_t now = GetWelt().GetGameTime();
  m_auChangeDates[pair] = date > now ? date : now + 1;
  CEventSystem& system = GetEventSystem();
  if (system.RemoveElement(m_Self) != this) return;  // running: its Work gives the next date
  // Another pair's date may be this very tick, the event due but not yet run (another event of
  // the tick changed the relation first): it runs at the next tick rather than being refused.
  m_Self = Schedule(std::max(Earliest(), now + 1));
}

void CEventPeace::Save(MemStream& stream) const {
  m_Self.MemoryWrite(stream);
  for (uint32_t date : m_auChangeDates) stream.WriteU32(date);
  stream.WriteU32(m_uLastRaid);
  m_LastRaider.MemoryWrite(stream);
}

void CEventPeace::Load(MemStream& stream, uint32_t) {
  m_Self.MemoryRead(stream);
  for (uint32_t& date : m_auChangeDates) date = stream.ReadU32();
  m_uLastRaid = stream.ReadU32();
  m_LastRaider.MemoryRead(stream);
}

uint32_t CEventPeace::Work() {
  const uint32_t now = GetWelt().GetGameTime();
  for (int i = 0; i < kPairs; ++i) {
    if (m_auChangeDates[i] > now) continue;
    const uint8_t a = kPairNations[i][0], b = kPairNations[i][1];
    // War becomes peace, peace war; an alliance (only scripts make one) ends in peace.
    const uint8_t relation = RelationOf(a, b) == CNation::kPeace ? CNation::kWar : CNation::kPeace;
    GetWelt().SetNationRelation(a, b, relation);
    m_auChangeDates[i] = NextChangeDate(now);
    SendRaid(a, b);
    if (relation == CNation::kWar) PlanNavies(a, b);
  }
  return Earliest() - now;
}

void CEventPeace::SendRaid(uint8_t a, uint8_t b) {
  const CNation* nationA = GetWelt().GetNation(a);
  const CHaendlerHandle playerHandle = GetPlayerHandle();
  const CHaendler* player = playerHandle.Get();
  const uint32_t now = GetWelt().GetGameTime();
  if (!nationA || !nationA->IsAtWar(b) || !player || player->GetRank() <= 1 || m_uLastRaid + kRaidPause >= now) return;
  // The weight of the player's business on each side.
  int64_t f = 0, g = 0;
  CKontor::ForEachOfTrader(player->GetFirstKontor(), [&](const CKontor& office) {
    const CStadt* town = office.GetTownRecord();
    if (!town) return;
    const int64_t size = int64_t{office.GetBuilding().GetEnterprises()} + office.GetBuilding().GetResidential();
    if (town->GetNation() == a) f += size;
    if (town->GetNation() == b) g += size;
  });
  const bool aRaids = f * player->GetReputation(a) < g * player->GetReputation(b);
  const uint8_t raider = aRaids ? a : b, hunted = aRaids ? b : a;
  CConvoyHandle chosen;
  int32_t most = 0;
  for (CConvoyHandle handle : GetWelt().GetNation(raider)->GetMilitaryConvoys()) {
    const CKonvoi* convoy = handle.Get();
    if (!convoy) continue;
    // One buccaneer of the nation at a time.
    if (convoy->CConvoyEnlisted::GetType() == CONVOY_BUCCANEER) return;
    if (convoy->GetConvoyFlags() & kFormerBuccaneer) {
      chosen = handle;
      break;
    }
    const int32_t cannons = convoy->GetArmsAmount(NGoods::KANONEN);
    if (convoy->GetSeen() == 0 && cannons > most) {
      most = cannons;
      chosen = handle;
    }
  }
  CKonvoi* convoy = chosen.Get();
  if (!convoy) return;
  const uint8_t hired = static_cast<uint8_t>(Draw() % (player->GetRank() / 2u) + 1u);
  convoy->HireAsBuccaneer(hunted, hired);
  m_LastRaider = chosen;
  m_uLastRaid = now;
}
