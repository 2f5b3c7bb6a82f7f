/*
 * Runs the life of one house record. Init packs type, owner class and presence into the kind byte,
 * and the built bits and number into the state byte; CheckFinished and StepLevel advance the
 * record over game time, and the drawing methods turn it into town-view objects. Farm methods keep
 * a ring of houses through m_Link and take the house table as a parameter, because records hold
 * only handles. TransferTo and LeaveFarm change office and membership, and Save and Load write the
 * presence byte first.
 */
#include "Simulation/Towns/House.h"

#include <algorithm>
#include <vector>

#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/BuildingSeams.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/HouseList.h"
#include "Simulation/Towns/StadtGebaeude.h"
#include "Simulation/Towns/TownSeams.h"

using namespace NBuildings;

namespace {
uint8_t s_LevelDelay = 1;

uint32_t Now() { return TownWorld().GetGameTime(); }

// Calls f(house) for each other member of a farm ring, starting after `self`; a damaged ring
// (a link to a missing house, or one that never returns) ends the walk.
template <class List, class F>
void ForEachInRing(List& list, CHouseHandle self, F&& f) {
  auto* start = list.Get(self);
  if (!start) return;
  CHouseHandle next = start->GetLink();
  // The guard allows only as many steps as the table has records, so a ring whose links loop
  // without returning to self still ends.
  for (size_t guard = list.Count(); guard > 0 && !(next == self); --guard) {
    auto* member = list.Get(next);
    if (!member) return;
    // The next link is read before f runs, so the walk follows the ring as it was even if f
    // rewrites this member's link.
    const CHouseHandle after = member->GetLink();
    if (!f(*member)) return;
    next = after;
  }
}
}  // namespace

uint8_t CHouse::GetLevelDelay() { return s_LevelDelay; }
void CHouse::SetLevelDelay(uint8_t days) { s_LevelDelay = days; }

uint8_t OwnerClassOf(CKontorHandle office) {
  const CKontor* record = office.Get();
  if (!record) return CHouse::kNoOffice;
  const CHaendlerHandle player = GetPlayerHandle();
  return player.GetIndex() != NHandle::kNoIndex && record->GetOwner() == player ? CHouse::kPlayerOffice
                                                                                 : CHouse::kComputerOffice;
}

void CHouse::Init(CKontorHandle office, uint8_t type, uint8_t row, uint8_t column, uint8_t number) {
  m_Office = office;
  const uint8_t ownerClass = OwnerClassOf(office);
  const uint8_t days = GetBuildDays(type);
  // A type with zero build days starts built with its progress already shown; otherwise it is due
  // days × 256 ticks from now, e.g. 3 days gives now + 768.
  if (days == 0) {
    m_uState = kBuiltBit | kProgressShownBit;
    m_uDue = 0;
  } else {
    m_uState = 0;
    m_uDue = Now() + days * kTicksPerDay;
  }
  // Bits 3 and up hold the type and bits 1–2 the owner class; bit 0, the presence bit set by the
  // table, is kept.
  m_uKind = static_cast<uint8_t>((type << 3) | (ownerClass << 1) | (m_uKind & 1));
  m_uRow = row;
  m_uColumn = column;
  // A new farm house is a farm of one: it has number 1 and a link to its own handle, which closes
  // a ring of one.
  if (IsFarmType(type)) {
    SetNumber(1);
    m_Link = m_Handle;
  } else {
    m_Link = CHouseHandle();
    SetNumber(number);
  }
}

void CHouse::Complete() {
  m_uState = static_cast<uint8_t>(m_uState | kBuiltBit | kProgressShownBit);
  m_uDue = 0;
}

bool CHouse::IsFarmField() const { return GetNumber() == 0 && IsFarmType(GetType()); }

bool CHouse::CheckFinished(bool showProgress, CStadtHandle town) {
  if (IsBuilt() || Now() < m_uDue) return false;
  if (showProgress)
    if (ITownView* view = GetViewShowing(town)) {
      const uint32_t total = GetBuildDays(GetType()) * kTicksPerDay;
      view->ShowProgress(m_uRow, m_uColumn, total, total);
    }
  m_uState = static_cast<uint8_t>(m_uState | kBuiltBit | kProgressShownBit);
  CKontor* office = m_Office.Get();
  if (!office) return true;
  // Only the player's houses post a news message; every house with an office refreshes that office
  // and reports false.
  if (OwnerClassOf(m_Office) == kPlayerOffice)
    TownNews().AddMessage(6, static_cast<int32_t>(office->GetTown().GetValue()), GetType(), -1);
  office->Refresh();
  return false;
}

uint32_t CHouse::GetDaysLeft() const {
  const uint32_t now = Now();
  if (IsBuilt() || m_uDue <= now) return 0;
  // Rounds up to whole days: 300 ticks left give (300 + 255) / 256 = 2.
  return (m_uDue - now + kTicksPerDay - 1) / kTicksPerDay;
}

int32_t CHouse::GetProgress(uint32_t& elapsed, uint32_t& total) const {
  total = GetBuildDays(GetType()) * kTicksPerDay;
  const uint32_t now = Now();
  if (m_uDue <= now)
    elapsed = total;
  else
    elapsed = m_uDue - now < total ? total - (m_uDue - now) : 0;
  return GetNumber() - 1;
}

void CHouse::StepLevel(uint8_t level, bool redraw, CStadtHandle town) {
  if (!IsResidential(GetType())) return;
  const uint8_t current = static_cast<uint8_t>(GetType() - kFirstResidential);
  // The timer is the low byte of m_uDue. At the target level it resets to the delay. Away from it,
  // the timer counts down, and once it reaches zero the type moves one step towards the level and
  // the timer restarts. With a delay of 20, a step comes on every 21st call.
  uint8_t timer = static_cast<uint8_t>(m_uDue & 0xFF);
  if (current == level) {
    timer = s_LevelDelay;
  } else if (timer > 0) {
    --timer;
  } else {
    timer = s_LevelDelay;
    SetType(static_cast<uint8_t>(current < level ? GetType() + 1 : GetType() - 1));
    if (redraw)
      if (ITownView* view = GetViewShowing(town)) Draw(*view);
  }
  m_uDue = (m_uDue & ~0xFFu) | timer;
}

// ---------------------------------------------------------------------------------------
// Drawing

uint16_t CHouse::DrawVariant() const {
  const uint8_t type = GetType(), n = GetNumber();
  // Variants come from the state byte's low bits, which are also the number's low bits: four for
  // the last residential level, two for the others.
  if (IsResidential(type)) return type == kLastResidential ? (m_uState & 3) : (m_uState & 1);
  if (IsFarmType(type)) return static_cast<uint16_t>(n > 0 ? n - 1 : 0);
  if (IsWorkshopType(type)) return n;
  switch (type) {
    case kMarketStall: return m_uState & 3;
    case kWarehouse: return m_uState & 1;
    case kTree:
    case kShipyard:
    case kChurch: return n;
    default: return 0;
  }
}

void CHouse::Draw(ITownView& view) const {
  const uint8_t type = GetType();
  if (type == kPlaza || type >= kTypeCount) return;
  // A field is laid out as 36 single tiles rather than one object; type 1 gets the striped pattern
  // and every other farm type the random one.
  if (IsFarmField()) {
    if (type == 1)
      DrawFruitFields(view);
    else
      DrawFields(view);
    return;
  }
  view.AddTownObject(m_uRow, m_uColumn, GetObjectOfType(type), DrawVariant(), GetOwnerClass());
  if (!IsBuilt() && type != kMarketStall && type != kTree && !IsResidential(type)) {
    uint32_t elapsed = 0, total = 0;
    GetProgress(elapsed, total);
    view.ShowProgress(m_uRow, m_uColumn, elapsed, total);
  }
}

namespace {
// The 36 tiles of a 6 × 6 block: lines step up-left from the anchor, their cells down-left.
template <class F>
void ForBlockCells(uint8_t row, uint8_t column, F&& f) {
  // The tile number line × 6 + k advances even for cells outside the map, which are skipped, so
  // the pattern stays aligned with the block.
  int32_t start = CHouseMap::IndexOf(row, column);
  for (int line = 0; line < 6; ++line) {
    int32_t i = start;
    for (int k = 0; k < 6; ++k) {
      if (CHouseMap::InMap(i)) f(line * 6 + k, i);
      i = CHouseMap::DownLeft(i);
    }
    start = CHouseMap::UpLeft(start);
  }
}

void AddTiles(ITownView& view, uint8_t row, uint8_t column, uint8_t object, const uint8_t (&tiles)[36]) {
  ForBlockCells(row, column, [&](int tile, int32_t cell) {
    view.AddTownObject(static_cast<uint8_t>(cell / CHouseMap::kColumns), static_cast<uint8_t>(cell % CHouseMap::kColumns),
                       object, tiles[tile], 0);
  });
}
}  // namespace

void CHouse::DrawFields(ITownView& view) const {
  const uint8_t type = GetType();
  const uint8_t variants = GetFieldVariants(type);
  if (variants == 0) return;
  // At most five variants enter the walk. e starts from the block's position mod 3 and grows by 1
  // or 2 per draw, taken from one random bit; once the 32 bits are used up, it grows by 1.
  const uint32_t c = std::min<uint8_t>(variants, 5);
  uint32_t r = TownWorld().GetWorldRandom().Next();
  uint32_t e = (m_uColumn + m_uRow) % 3u;
  bool toggle = true;
  uint8_t tiles[36] = {};
  for (int i = 0; i <= 35;) {
    e += (r & 1u) + 1;
    r >>= 1;
    const uint8_t v = static_cast<uint8_t>(e % c);
    tiles[i] = v;
    // A variant of 3 or 4 is kept only on every second occurrence: the first one leaves i in
    // place, so the next draw overwrites that tile.
    if (v < 3) {
      ++i;
    } else {
      if (!toggle) ++i;
      toggle = !toggle;
    }
  }
  // On blocks where bit 1 of row ^ column is clear, a six-variant type gets one tile of variant 5,
  // which the walk never yields. Its place follows from type and position; e.g. type 2 at row 5,
  // column 1 gives (2 + 5) % 36 = 7.
  if (variants == 6 && ((m_uColumn ^ m_uRow) & 2) == 0) tiles[(type + m_uColumn * m_uRow) % 36] = 5;
  AddTiles(view, m_uRow, m_uColumn, GetFieldObject(type), tiles);
}

void CHouse::DrawFruitFields(ITownView& view) const {
  uint8_t pattern[6] = {0, 2, 4, 0, 2, 4};
  // Example for row 2, column 3: c = 2 + 3 × 3 = 11, low = 3 and c % 5 = 1, so p = 4 and the two
  // swaps give {0, 4, 2, 0, 4, 2}. Both p and c % 5 stay at most 4, so each swap stays inside the
  // six entries.
  const uint32_t c = m_uRow + m_uColumn * (m_uRow + 1u);
  const uint32_t low = c & 3;
  const uint32_t p = low + (low >= c % 5 ? 1 : 0);
  std::swap(pattern[p], pattern[p + 1]);
  std::swap(pattern[c % 5], pattern[c % 5 + 1]);
  uint8_t tiles[36] = {};
  const bool rows = ((m_uRow ^ m_uColumn) & 1) != 0;
  for (int line = 0; line < 6; ++line)
    for (int k = 0; k < 6; ++k) tiles[line * 6 + k] = rows ? pattern[k] : pattern[line];
  uint32_t r = TownWorld().GetWorldRandom().Next();
  // From a random start of 0–3, tiles are raised by one at steps of 1 to 3, scattering odd
  // variants among the even stripes.
  uint32_t i = r & 3;
  r >>= 2;
  while (i < 36) {
    ++tiles[i];
    i += 1 + (r & 1) + ((r >> 1) & 1);
    r >>= 2;
  }
  AddTiles(view, m_uRow, m_uColumn, 91, tiles);
}

void CHouse::ShowMark(CStadtHandle town, uint8_t percent) const {
  if (percent >= 100 || IsFarmField()) return;
  if (ITownView* view = GetViewShowing(town)) view->ShowMark(m_uRow, m_uColumn, percent);
}

void CHouse::Highlight(CStadtHandle town) const {
  if (GetType() != kMarketStall && GetType() != kTavern) return;
  if (ITownView* view = GetViewShowing(town)) view->DrawMarker(m_uRow, m_uColumn, 2);
}

bool CHouse::IsAdjacentTo(uint8_t row, uint8_t column) const {
  const int32_t dx = CHouseMap::WalkX(m_uRow, m_uColumn) - CHouseMap::WalkX(row, column);
  const int32_t dy = CHouseMap::WalkY(m_uRow, m_uColumn) - CHouseMap::WalkY(row, column);
  // The walk coordinates must differ by exactly 6 on one axis and by at most 5 on the other, so
  // the blocks share part of a side: dx 6 with dy 3 passes, while dx 6 with dy 6 touches only at a
  // corner and fails.
  return (std::abs(dx) == 6 && dy >= -5 && dy <= 5) || (std::abs(dy) == 6 && dx >= -5 && dx <= 5);
}

// ---------------------------------------------------------------------------------------
// Farms

bool CHouse::JoinFarm(CHouseList& list, CHouseHandle other) {
  CHouse* q = list.Get(other);
  const uint8_t type = GetType();
  // Only a house still alone as a farm of one (number 1) can join, and only a same-type,
  // same-office house counting 1–3, never a field.
  if (!q || q == this || GetNumber() != 1 || !IsFarmType(type) || q->GetType() != type || !(q->m_Office == m_Office) ||
      q->GetNumber() < 1 || q->GetNumber() > 3)
    return false;
  bool adjacent = q->IsAdjacent(*this);
  ForEachInRing(list, other, [&](CHouse& member) {
    adjacent = adjacent || member.IsAdjacent(*this);
    return !adjacent;
  });
  if (!adjacent) return false;
  // Splices this house into the ring right after q; q then counts one more house and this house
  // becomes a field.
  m_Link = q->m_Link;
  q->m_Link = m_Handle;
  q->SetNumber(static_cast<uint8_t>(q->GetNumber() + 1));
  SetNumber(0);
  // The completion time and built bits are swapped, so q takes this house's construction state and
  // the new field carries q's.
  std::swap(m_uDue, q->m_uDue);
  const uint8_t mine = m_uState & 0xC0, theirs = q->m_uState & 0xC0;
  SetBuiltBits(theirs);
  q->SetBuiltBits(mine);
  return true;
}

CHouseHandle CHouse::GetFarmMain(const CHouseList& list) const {
  CHouseHandle main = m_Handle;
  // Unbuilt fields and non-field houses answer with themselves; a built field takes the first ring
  // member with a nonzero number, or itself when there is none.
  if (!IsFarmField() || !IsBuilt()) return main;
  ForEachInRing(list, m_Handle, [&](const CHouse& member) {
    if (member.GetNumber() == 0) return true;
    main = member.GetHandle();
    return false;
  });
  return main;
}

CHouseHandle CHouse::ChooseFieldToRemove(const CHouseList& list) const {
  if (!IsFarmType(GetType()) || GetOwnerClass() > kComputerOffice) return m_Handle;
  std::vector<const CHouse*> fields;
  const CHouse* main = GetNumber() != 0 ? this : nullptr;
  if (GetNumber() == 0) fields.push_back(this);
  ForEachInRing(list, m_Handle, [&](const CHouse& member) {
    if (member.GetNumber() == 0) {
      if (fields.size() < 4) fields.push_back(&member);
    } else if (!main) {
      main = &member;
    }
    return true;
  });
  if (fields.empty()) return m_Handle;
  if (fields.size() == 1) return fields[0]->GetHandle();
  // Fields beside the main get mark 1. Marks then spread to fields touching a marked one, and each
  // spread adds one to the field it came through. An unmarked field is cut off from the main and
  // goes first; otherwise the first field with mark 1 goes, since nothing joined through it. E.g.
  // with A beside the main and B beside A only, A ends at 2 and B at 1, so B goes and A stays
  // joined.
  std::vector<int> marks(fields.size(), 0);
  for (size_t k = 0; k < fields.size(); ++k) marks[k] = main && fields[k]->IsAdjacent(*main) ? 1 : 0;
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t u = 0; u < fields.size(); ++u) {
      if (marks[u]) continue;
      for (size_t m = 0; m < fields.size(); ++m)
        if (marks[m] && fields[u]->IsAdjacent(*fields[m])) {
          marks[u] = 1;
          ++marks[m];
          changed = true;
          break;
        }
    }
  }
  for (size_t k = 0; k < fields.size(); ++k)
    if (!marks[k]) return fields[k]->GetHandle();
  for (size_t k = 0; k < fields.size(); ++k)
    if (marks[k] == 1) return fields[k]->GetHandle();
  return m_Handle;
}

void CHouse::LeaveFarm(CHouseList& list, CStadtHandle town) {
  ITownView* view = GetViewShowing(town);
  if (view) view->RemoveObjects(m_uRow, m_uColumn, 6, 6, GetType() < kSchool);
  const CHouseHandle self = m_Handle;
  // Only a farm house with other ring members relinks. Each member counting more than one drops
  // one from its count, and the member pointing at this house is relinked past it.
  if (IsFarmType(GetType()) && !(m_Link == self) && list.Get(m_Link)) {
    CHouse* previous = nullptr;
    ForEachInRing(list, self, [&](CHouse& member) {
      if (member.GetNumber() > 1) {
        member.SetNumber(static_cast<uint8_t>(member.GetNumber() - 1));
        if (view && member.GetOwnerClass() == kPlayerOffice) member.Draw(*view);
      }
      if (member.m_Link == self) previous = &member;
      return true;
    });
    if (previous) previous->m_Link = m_Link;
  }
  m_Link = CHouseHandle();
  m_Office = CKontorHandle();
  // self was copied earlier because RemoveHouse frees this record as the last step.
  list.RemoveHouse(self);
}

bool CHouse::TransferTo(CHouseList& list, CStadtGebaeude& town, CKontorHandle office, bool moveWorkers) {
  CKontor* from = m_Office.Get();
  CKontor* to = office.Get();
  const CStadtHandle place = town.GetTownHandle();
  if (!from || !to || from == to || !(from->GetTown() == place) || !(to->GetTown() == place)) return false;
  const uint8_t ownerClass = OwnerClassOf(office);
  SetOffice(office, ownerClass);
  ITownView* view = GetViewShowing(place);
  if (IsFarmType(GetType()))
    ForEachInRing(list, m_Handle, [&](CHouse& member) {
      member.SetOffice(office, ownerClass);
      if (view) member.Draw(*view);
      return true;
    });
  if (moveWorkers) {
    // The old office's residents and worker units are read before and after its Refresh; only
    // losses pass on, and each unsigned difference is taken only when it is positive.
    const uint32_t w0 = from->GetWorkerUnits(), r0 = from->GetResidents();
    from->Refresh();
    to->Refresh();
    const uint32_t w1 = from->GetWorkerUnits(), r1 = from->GetResidents();
    if (r1 < r0) {
      uint32_t pool = r0 - r1;
      to->AddResidents(pool, 1, 1);
    }
    if (w0 > w1) {
      // The old office's recount turned the workers it lost into settlers; those the new
      // office takes on leave the settlers again.
      const uint32_t lost = w0 - w1;
      uint32_t pool = lost;
      to->DistributeWorkers(pool, 1, 1);
      town.AlterGoods(NGoods::SIEDLER, -static_cast<int32_t>(lost - pool));
      town.UpdateSettlerFlags();
    }
  }
  if (view) Draw(*view);
  return true;
}

// ---------------------------------------------------------------------------------------
// Towers

void CHouse::SetTowerSite(uint8_t row, uint8_t column, uint8_t site) {
  if (site >= 10) return;
  m_uRow = row;
  m_uColumn = column;
  SetNumber(site);
}

void CHouse::SetTowerPosition(uint8_t row, uint8_t column) {
  if (m_uRow != 255 || m_uColumn != 255) return;
  m_uRow = row;
  m_uColumn = column;
}

void CHouse::RestartTower() {
  if (GetType() != kCannonTower || IsBuilt()) return;
  // The new due time uses 64 ticks per build day plus 64, so a four-day tower is due 320 ticks
  // from now.
  m_uDue = Now() + GetBuildDays(kCannonTower) * 64u + 64u;
}

// ---------------------------------------------------------------------------------------
// Save record

void CHouse::Save(MemStream& stream) const {
  const bool inUse = IsPresent();
  stream.WriteU8(inUse ? 1 : 0);
  m_Handle.MemoryWrite(stream);
  if (!inUse) return;
  m_Office.MemoryWrite(stream);
  stream.WriteU32(m_uDue);
  stream.WriteU8(m_uRow);
  stream.WriteU8(m_uColumn);
  stream.WriteU8(m_uKind);
  stream.WriteU8(m_uState);
  m_Link.MemoryWrite(stream);
}

void CHouse::Load(MemStream& stream, uint32_t version) {
  const uint8_t inUse = stream.ReadU8();
  if (inUse > 1) throw CLoadExeption(kSource, kLineBadInUse);
  m_Handle.MemoryRead(stream);
  // A free record clears kind, link and office; due time, row, column and state keep what they
  // held.
  if (!inUse) {
    m_uKind = 0;
    m_Link = CHouseHandle();
    m_Office = CKontorHandle();
    return;
  }
  m_Office.MemoryRead(stream);
  m_uDue = stream.ReadU32();
  m_uRow = stream.ReadU8();
  m_uColumn = stream.ReadU8();
  // The presence byte rules: the kind's in-use bit follows it.
  m_uKind = static_cast<uint8_t>(stream.ReadU8() | 1);
  m_uState = stream.ReadU8();
  // Saves before version 1005 carry no link, so farm houses load as rings of one and other houses
  // load unlinked.
  if (version >= 1005)
    m_Link.MemoryRead(stream);
  else
    m_Link = IsFarmType(GetType()) ? m_Handle : CHouseHandle();
}
