/*
 * Keeps the house table of one place together with running counts of residential houses,
 * warehouses, enterprises, towers and stalls, plus tower and market slot bits, the tavern position
 * and a tree-check flag. Add and RemoveHouse update the counts as records come and go. LoadHouses
 * rebuilds them by scanning the records, while Load reads them back as saved. Searches and farm
 * placement scan the records in table order, and the farm methods combine CHouse ring walks with
 * the house map through NFarmSpots.
 */
#include "Simulation/Towns/HouseList.h"

#include <algorithm>

#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/BuildingSeams.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/FarmSpots.h"
#include "Simulation/Towns/TownSeams.h"

using namespace NBuildings;

namespace {
// Decrements that stop at zero, so a count already at zero stays zero.
uint16_t Less(uint16_t v) { return v > 0 ? static_cast<uint16_t>(v - 1) : 0; }
uint8_t Less(uint8_t v) { return v > 0 ? static_cast<uint8_t>(v - 1) : 0; }
}  // namespace

std::vector<CHouseHandle> CHouseList::GetHandles() const {
  std::vector<CHouseHandle> handles;
  ForEach([&](const CHouse& house) { handles.push_back(house.GetHandle()); });
  return handles;
}

size_t CHouseList::Count() const {
  // Counts by a full walk over the table on every call.
  size_t n = 0;
  ForEach([&](const CHouse&) { ++n; });
  return n;
}

CHouseHandle CHouseList::Add(CKontorHandle office, uint8_t type, uint8_t row, uint8_t column, uint8_t number,
                             CStadtHandle town) {
  const CHouseHandle handle = m_Pool.Insert();
  CHouse* house = m_Pool.Get(handle);
  if (!house) return CHouseHandle();
  house->Init(office, type, row, column, number);
  // Each house adds to one count only: residential, warehouse, stall, tower, tavern and tree types
  // are tested before the type < 16 test for enterprises. A new stall restarts the market timer, a
  // tower counts as built when its type takes no days, and only the latest tavern's position is
  // kept.
  if (IsResidential(type)) {
    ++m_uResidential;
  } else if (type == kWarehouse) {
    ++m_uWarehouses;
  } else if (type == kMarketStall) {
    ++m_uStalls;
    m_uMarketTimer = kMarketDelay;
  } else if (type == kCannonTower) {
    ++m_uTowers;
    if (house->IsBuilt()) ++m_uBuiltTowers;
    SetTowerSlot(house->GetTowerSlot(), true);
  } else if (type == kTavern) {
    m_Tavern = {row, column};
  } else if (type == kTree) {
    m_uTreeCheck = 1;
  } else if (type < 16) {
    ++m_uEnterprises;
  }
  if (ITownView* view = GetViewShowing(town)) house->Draw(*view);
  return handle;
}

void CHouseList::RemoveHouse(CHouseHandle handle) {
  const CHouse* house = m_Pool.Get(handle);
  if (!house) return;
  const uint8_t type = house->GetType();
  // Here type < 16 is tested first. Removing a stall zeroes the market timer, and the tavern
  // position and tree flag are not touched.
  if (type < 16) {
    m_uEnterprises = Less(m_uEnterprises);
  } else if (type == kWarehouse) {
    m_uWarehouses = Less(m_uWarehouses);
  } else if (IsResidential(type)) {
    m_uResidential = Less(m_uResidential);
  } else if (type == kCannonTower) {
    m_uTowers = Less(m_uTowers);
    if (house->IsBuilt()) m_uBuiltTowers = Less(m_uBuiltTowers);
    SetTowerSlot(house->GetTowerSlot(), false);
  } else if (type == kMarketStall) {
    m_uStalls = Less(m_uStalls);
    m_uMarketTimer = 0;
  }
  m_Pool.Remove(handle);
}

void CHouseList::OnFinished(const CHouse& house) {
  // Kept below 256 because the count is one byte.
  if (house.GetType() == kCannonTower && m_uBuiltTowers < 255) ++m_uBuiltTowers;
}

void CHouseList::Clear() {
  m_Pool.Clear();
  m_uResidential = m_uWarehouses = m_uEnterprises = m_uTowerSlots = 0;
  m_uTowers = m_uBuiltTowers = m_uStalls = m_uMarketTimer = m_uMarketSlots = 0;
  m_Tavern = SMapPos();
  m_uTreeCheck = 0;
}

void CHouseList::SetMarketSlot(uint8_t slot, bool used) {
  if (slot >= kMaxStalls) return;
  m_uMarketSlots = static_cast<uint8_t>(used ? m_uMarketSlots | (1u << slot) : m_uMarketSlots & ~(1u << slot));
}

void CHouseList::SetTowerSlot(uint8_t slot, bool used) {
  // Slots are masked to four bits, so slot 17 sets the same bit as slot 1.
  slot &= 15;
  m_uTowerSlots = static_cast<uint16_t>(used ? m_uTowerSlots | (1u << slot) : m_uTowerSlots & ~(1u << slot));
}

void CHouseList::SetCounts(const SCounts& counts) {
  // Only the six counts change; slots, market timer, tavern and tree flag stay as they are.
  m_uResidential = counts.residential;
  m_uWarehouses = counts.warehouses;
  m_uEnterprises = counts.enterprises;
  m_uTowers = counts.towers;
  m_uBuiltTowers = counts.builtTowers;
  m_uStalls = counts.stalls;
}

CHouseList::SCounts CHouseList::GetCounts() const {
  return {m_uResidential, m_uWarehouses, m_uEnterprises, m_uTowers, m_uBuiltTowers, m_uStalls};
}

// ---------------------------------------------------------------------------------------
// Searches

CHouseHandle CHouseList::FindFirst(uint8_t type, uint8_t ownerClass) const {
  CHouseHandle found;
  ForEach([&](const CHouse& house) {
    // An ownerClass of 255 matches every class; the first match in table order wins.
    if (found.GetIndex() == NHandle::kNoIndex && house.GetType() == type &&
        (ownerClass == 255 || house.GetOwnerClass() == ownerClass))
      found = house.GetHandle();
  });
  return found;
}

CHouseHandle CHouseList::Find(uint8_t type, uint8_t row, uint8_t column) const {
  CHouseHandle found;
  ForEach([&](const CHouse& house) {
    if (found.GetIndex() == NHandle::kNoIndex && house.GetType() == type && house.GetRow() == row &&
        house.GetColumn() == column)
      found = house.GetHandle();
  });
  return found;
}

CHouseHandle CHouseList::FindBuiltResidentialAt(uint8_t row, uint8_t column) const {
  CHouseHandle found;
  ForEach([&](const CHouse& house) {
    if (found.GetIndex() == NHandle::kNoIndex && IsResidential(house.GetType()) && house.IsBuilt() &&
        house.GetRow() == row && house.GetColumn() == column)
      found = house.GetHandle();
  });
  return found;
}

CHouseHandle CHouseList::FindFieldAt(uint8_t kind, uint8_t row, uint8_t column) const {
  // The cell lies in a field's 6 × 6 block when the field's walk x exceeds the cell's by 0–5 and
  // its row − column / 2 falls short of the cell's by 0–5. A field anchored at the cell itself
  // gives 0 and 0, and a kind of 255 accepts every farm type.
  const int32_t u = CHouseMap::WalkX(row, column), v = row - column / 2;
  CHouseHandle found;
  ForEach([&](const CHouse& house) {
    if (found.GetIndex() != NHandle::kNoIndex || !house.IsFarmField() || (kind != 255 && house.GetType() != kind))
      return;
    const int32_t du = CHouseMap::WalkX(house.GetRow(), house.GetColumn()) - u;
    const int32_t dv = v - (house.GetRow() - house.GetColumn() / 2);
    if (du >= 0 && du <= 5 && dv >= 0 && dv <= 5) found = house.GetHandle();
  });
  return found;
}

CHouseList::Levels CHouseList::GetResidentialLevels(uint8_t wealthClass) const {
  // Splits the residential houses over six levels for a wealth class. Each weight row sums to 256,
  // and level i gets weight × houses / 256, with each remainder carried to the next level. Missing
  // houses are then handed out one at a time to levels with a weight, and the highest weighted
  // level is set to 10000. E.g. 10 houses in class 0: 1280/256 = 5, 770/256 = 3 with 2 carried,
  // 512/256 = 2, giving {5, 3, 10000, 0, 0, 0}.
  static constexpr uint16_t kWeights[6][6] = {
      {128, 77, 51, 0, 0, 0}, {51, 128, 51, 26, 0, 0}, {13, 51, 128, 51, 13, 0},
      {0, 13, 51, 128, 51, 13}, {0, 0, 26, 51, 128, 51}, {0, 0, 0, 51, 77, 128},
  };
  static constexpr uint8_t kRowOfClass[7] = {0, 1, 2, 2, 3, 4, 5};
  Levels counts{};
  const uint32_t houses = m_uResidential;
  // With no residential houses, or with class 255, everything goes to level 0.
  if (houses == 0 || wealthClass == 255) {
    counts[0] = 10000;
    return counts;
  }
  // Classes above 6 count as 6, and classes 2 and 3 share a weight row.
  const uint16_t* weights = kWeights[kRowOfClass[std::min<uint8_t>(wealthClass, 6)]];
  uint32_t carry = 0, sum = 0;
  for (int i = 0; i < 6; ++i) {
    const uint32_t total = carry + weights[i] * houses;
    counts[i] = static_cast<uint16_t>(std::min<uint32_t>(total / 256, 10000));
    carry = total % 256;
    sum += counts[i];
  }
  while (sum < houses)
    for (int i = 0; i < 6 && sum < houses; ++i)
      if (weights[i]) {
        ++counts[i];
        ++sum;
      }
  for (int i = 5; i >= 0; --i)
    if (weights[i]) {
      counts[i] = 10000;
      break;
    }
  return counts;
}

// ---------------------------------------------------------------------------------------
// Farms

CHouseHandle CHouseList::FindFarmSpot(const CHouseMap& map, CKontorHandle office, uint8_t kind, uint8_t& row,
                                      uint8_t& column) const {
  // Takes the first house in table order that belongs to this office, is of this farm kind and
  // counts 1–3 houses. A farm of three first tries FindFarmSpotBeside on copies of its anchor.
  // Otherwise a direction is drawn from the open ones, each entered into choices as often as
  // FarmBlockWeight gives, so weights 3 and 1 get 3 and 1 chances in 4. A house with no choice is
  // passed over; row and column change only on success.
  CHouseHandle result;
  std::vector<uint8_t> choices;
  ForEach([&](const CHouse& house) {
    if (result.GetIndex() != NHandle::kNoIndex) return;
    const uint8_t number = house.GetNumber();
    if (!(house.GetOffice() == office) || house.GetType() != kind || !IsFarmType(kind) || number < 1 || number > 3)
      return;
    uint8_t r = house.GetRow(), c = house.GetColumn();
    if (number == 3 && NFarmSpots::FindFarmSpotBeside(map, r, c)) {
      row = r;
      column = c;
      result = house.GetHandle();
      return;
    }
    const uint16_t open = NFarmSpots::FreeFarmDirections(map, house.GetRow(), house.GetColumn());
    const bool odd = (house.GetColumn() & 1) != 0;
    choices.clear();
    for (int32_t d = 0; d < NFarmSpots::kDirections; ++d) {
      if (!(open & (1u << d))) continue;
      const int32_t nr = house.GetRow() + NFarmSpots::RowOffset(d, odd);
      const int32_t nc = house.GetColumn() + NFarmSpots::ColumnOffset(d);
      // The offset can leave the grid, so the cell is checked before it is weighed.
      if (nr < 0 || nr >= CHouseMap::kRows || nc < 0 || nc >= CHouseMap::kColumns) continue;
      const int32_t w = NFarmSpots::FarmBlockWeight(map, nr, nc, number);
      choices.insert(choices.end(), static_cast<size_t>(w), static_cast<uint8_t>(d));
    }
    if (choices.empty()) return;
    const uint8_t d = choices[TownWorld().GetWorldRandom().Next() % choices.size()];
    row = static_cast<uint8_t>(house.GetRow() + NFarmSpots::RowOffset(d, odd));
    column = static_cast<uint8_t>(house.GetColumn() + NFarmSpots::ColumnOffset(d));
    result = house.GetHandle();
  });
  return result;
}

bool CHouseList::CanExtendFarm(CKontorHandle office, uint8_t kind, uint8_t& row, uint8_t& column) const {
  // Every house beside the cell must belong to this office and kind and to one farm whose main
  // counts 1–3 houses, and at least one such house must exist. On success, row and column become
  // that main's anchor.
  bool ok = true, any = false;
  CHouseHandle farm;
  ForEach([&](const CHouse& house) {
    if (!ok || !house.IsAdjacentTo(row, column)) return;
    if (!(house.GetOffice() == office) || house.GetType() != kind) {
      ok = false;
      return;
    }
    // An unbuilt field gets itself back from GetFarmMain, and its number 0 then fails the check
    // below.
    const CHouseHandle main = house.GetNumber() != 0 ? house.GetHandle() : house.GetFarmMain(*this);
    const CHouse* record = Get(main);
    if (!record || !IsFarmType(record->GetType()) || record->GetType() != kind || record->GetNumber() < 1 ||
        record->GetNumber() > 3 || (any && !(farm == main))) {
      ok = false;
      return;
    }
    farm = main;
    any = true;
  });
  if (!ok || !any) return false;
  const CHouse* main = Get(farm);
  row = main->GetRow();
  column = main->GetColumn();
  return true;
}

CHouseHandle CHouseList::FindFarmAt(uint8_t row, uint8_t column) const {
  // Houses beside the probe cell are checked in table order. A non-farm ends the search empty, a
  // counting farm house is the answer, and a field moves the probe to its own anchor for the
  // houses after it.
  uint8_t r = row, c = column;
  CHouseHandle result;
  bool done = false;
  ForEach([&](const CHouse& house) {
    if (done || !house.IsAdjacentTo(r, c)) return;
    if (!IsFarmType(house.GetType())) {
      done = true;
      return;
    }
    if (house.GetNumber() != 0) {
      result = house.GetHandle();
      done = true;
      return;
    }
    r = house.GetRow();
    c = house.GetColumn();
  });
  return result;
}

void CHouseList::MarkFarmExtensions(uint8_t* mask, const CHouseMap& map, uint8_t kind) const {
  // Looks at each of the player's houses of the kind whose farm main counts 1–3 houses. An anchor
  // on any side of it has its mask entry cleared when its block lies in the grid with codes below
  // 5, passes both map tests and could extend that farm. mask is indexed by cell, and other
  // entries stay as they were.
  ForEach([&](const CHouse& house) {
    if (house.GetType() != kind || house.GetOwnerClass() != CHouse::kPlayerOffice) return;
    const CHouse* main = Get(house.GetFarmMain(*this));
    if (!main || main->GetNumber() < 1 || main->GetNumber() > 3) return;
    const int32_t u = CHouseMap::WalkX(house.GetRow(), house.GetColumn());
    const int32_t y = CHouseMap::WalkY(house.GetRow(), house.GetColumn());
    const auto candidate = [&](int32_t x, int32_t wy) {
      uint8_t r = 0, c = 0;
      if (!NFarmSpots::CellOfWalk(x, wy, r, c) || !NFarmSpots::BlockBelow(map, r, c, 5)) return;
      const int32_t b = CHouseMap::IndexOf(r, c);
      if (!map.PassesCornerProbes(b) || !map.PassesRingTest(b)) return;
      // Copies, because CanExtendFarm overwrites them with the main's anchor.
      uint8_t fr = r, fc = c;
      if (CanExtendFarm(house.GetOffice(), house.GetType(), fr, fc)) mask[b] = 0;
    };
    // In walk coordinates the four sides of the house's block, 11 anchors each.
    for (int32_t d = -5; d <= 5; ++d) {
      candidate(u + 6, y + d);
      candidate(u - 6, y + d);
      candidate(u + d, y - 6);
      candidate(u + d, y + 6);
    }
  });
}

// ---------------------------------------------------------------------------------------
// Save form

void CHouseList::Save(MemStream& stream) const {
  // The pool's Save is reached through a const_cast on this const list.
  const_cast<SimuArrayDyn<CHouse, CHouseHandle>&>(m_Pool).Save(stream);
  stream.WriteU16(m_uResidential);
  stream.WriteU16(m_uWarehouses);
  stream.WriteU16(m_uEnterprises);
  stream.WriteU8(m_uTowers);
  stream.WriteU8(m_uStalls);
  stream.WriteU8(m_uMarketTimer);
  stream.WriteU8(m_uMarketSlots);
  stream.WriteU16(m_uTowerSlots);
  stream.WriteU8(m_Tavern.row);
  stream.WriteU8(m_Tavern.column);
  stream.WriteU8(m_uTreeCheck);
  stream.WriteU8(m_uBuiltTowers);
}

void CHouseList::Load(MemStream& stream, uint32_t version) {
  m_Pool.Load(stream, version);
  m_uResidential = stream.ReadU16();
  m_uWarehouses = stream.ReadU16();
  m_uEnterprises = stream.ReadU16();
  m_uTowers = stream.ReadU8();
  m_uStalls = stream.ReadU8();
  m_uMarketTimer = stream.ReadU8();
  m_uMarketSlots = stream.ReadU8();
  m_uTowerSlots = stream.ReadU16();
  m_Tavern.row = stream.ReadU8();
  m_Tavern.column = stream.ReadU8();
  // Saves before version 1010 lack the tree-check byte, which loads as 1. Saves up to 1072 lack
  // the built-tower byte, which is taken as the tower count.
  m_uTreeCheck = version < 1010 ? 1 : stream.ReadU8();
  m_uBuiltTowers = version <= 1072 ? m_uTowers : stream.ReadU8();
}

void CHouseList::SaveHouses(MemStream& stream) const {
  const_cast<SimuArrayDyn<CHouse, CHouseHandle>&>(m_Pool).Save(stream);
}

void CHouseList::LoadHouses(MemStream& stream, uint32_t version) {
  // Reads only the records, then rebuilds counts, tower slots and tavern position from them. Tower
  // counts stop at 255, while the tree flag, market timer and market slots stay at the zero that
  // Clear left.
  Clear();
  m_Pool.Load(stream, version);
  SCounts counts;
  ForEach([&](const CHouse& house) {
    const uint8_t type = house.GetType();
    if (IsResidential(type)) {
      ++counts.residential;
    } else if (type == kWarehouse) {
      ++counts.warehouses;
    } else if (type == kMarketStall) {
      ++counts.stalls;
    } else if (type == kCannonTower) {
      if (counts.towers < 255) ++counts.towers;
      if (house.IsBuilt() && counts.builtTowers < 255) ++counts.builtTowers;
      SetTowerSlot(house.GetTowerSlot(), true);
    } else if (type == kTavern) {
      m_Tavern = {house.GetRow(), house.GetColumn()};
    } else if (type < 16) {
      ++counts.enterprises;
    }
  });
  SetCounts(counts);
}
