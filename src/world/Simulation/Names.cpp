/*
 * Implements the name store. Stock names come from the string manager by keys built from an index.
 * Names typed in live in fixed records of 16-bit units: sixteen person records shared by first
 * names and surnames, a growable custom table and four town slots. PickName balances new names
 * through per-index use counts, which RecountNames rebuilds from the captains and traders reached
 * through the name seams. Display names of captains, convoys and islands are assembled from those
 * seams' lookups. Save writes the typed-in names, the officer counters and the town slots; Load
 * reads them all into locals before replacing anything, then recounts.
 */
#include "Simulation/Names.h"

#include <algorithm>
#include <new>

#include "Base/TextFormat.h"
#include "Simulation/NameSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownSeams.h"
#include "Simulation/Welt.h"
#include "plexa/StringManager.h"

namespace {
// The name block is a part of every save game from the start.
const bool g_registered = (GetSaveParts().names = &GetNames(), true);

// New stock names of a nation come from [begin, end); 4 is any nation.
struct SRange {
  uint16_t begin, end;
};
// End is exclusive, so nation 2, for example, draws surnames from 50 to 73.
constexpr SRange kNationRanges[5] = {{0, 24}, {25, 49}, {50, 74}, {75, 99}, {0, 99}};

// Business kinds 22 to 31 of GetText index this table in order, so its ten entries must keep that
// order.
constexpr const char* kPlaceKeys[] = {"IDCV_GEBAEUDE_LAGERHAUS", "IDCV_GEBAEUDE_SCHULE", "IDCV_GEBAEUDE_SPITAL",
                                      "IDCV_GEBAEUDE_MARKT",     "IDCV_GEBAEUDE_TURM",   "IDCV_GEBAEUDE_KNEIPE",
                                      "IDCV_GEBAEUDE_WERFT",     "IDCV_GEBAEUDE_KIRCHE", "IDCV_GEBAEUDE_PLATZ",
                                      "IDCV_GEBAEUDE_BAUM"};

std::u16string Lookup(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }
// Fills the index into the pattern's format field to build the string key.
std::u16string Lookup(std::string_view pattern, uint32_t index) {
  return NPlexa::g_pStringMgr->GetText(FormatKey(pattern, static_cast<int32_t>(index), 0).c_str());
}

// The text held in a record: up to its first zero unit, at most `max` units.
template <size_t N>
std::u16string Held(const std::array<char16_t, N>& record, size_t max) {
  // Without a zero in the first `max` units the text is cut at `max`, so even a full record gives
  // at most `max` units.
  const size_t end = std::find(record.begin(), record.begin() + max, u'\0') - record.begin();
  return std::u16string(record.data(), end);
}

template <size_t N>
void Store(std::array<char16_t, N>& record, std::u16string_view text, size_t max) {
  // Clearing first keeps every unit after the text zero, and copying at most `max` units cuts
  // longer text.
  record.fill(0);
  std::copy_n(text.begin(), std::min(text.size(), max), record.begin());
}

void Count(uint16_t& counter) {
  // Saturates at 65535 instead of wrapping to zero.
  if (counter < 0xFFFF) ++counter;
}

// The least of the weights in [begin, end): of several equally small ones, the random byte
// chooses (and is turned for the next choice).
template <class FWeight>
uint16_t LeastUsed(SRange range, FWeight&& weight, uint8_t& random) {
  // Starts with the first index, so an empty range gives `begin`.
  uint16_t best = range.begin;
  uint32_t ties = 1;
  for (uint16_t i = range.begin; i < range.end; ++i) {
    // Each new lowest weight restarts the tie count and each equal weight adds one, so `ties` ends
    // as the number of entries sharing the least weight.
    if (weight(i) < weight(best)) {
      best = i;
      ties = 1;
    } else if (weight(i) == weight(best)) {
      ++ties;
    }
  }
  if (ties > 1) {
    uint32_t k = random % ties;
    // Swaps the byte's two halves, so 18 becomes 33 and the next call gets a different remainder.
    random = static_cast<uint8_t>(random << 4 | random >> 4);
    const uint32_t least = weight(best);
    // Walks from the first least entry, counting every equal entry including that first one, until
    // k reaches zero.
    for (uint16_t i = best; k > 0 && i < range.end; ++i)
      if (weight(i) == least) {
        best = i;
        --k;
      }
  }
  return best;
}
}  // namespace

// Town numbers per sea region, read by GetMapPositionText through GetTownNameByNumber, so a region
// text can carry a custom town name.
const std::array<uint8_t, CNames::kMapAreas> CNames::kAreaTowns = {
    0, 1,  3,  16, 16, 16, 16, 16, 0, 0,  5,  5,  19, 19, 19, 19, 7, 11, 12, 25, 28, 32, 35, 37,
    8, 13, 14, 46, 47, 34, 35, 40, 8, 10, 45, 45, 49, 50, 55, 58, 8, 10, 45, 45, 48, 51, 55, 59};

// Built on first call, so the registration above reaches a finished object even during static
// initialisation.
CNames& GetNames() {
  static CNames names;
  return names;
}

std::u16string CNames::CustomPersonName(uint32_t record) const {
  // Records at or past the count give the error text instead of stale units.
  return record < m_uPersonNameCount ? Held(m_aPersonNames[record], kPersonNameUnits - 1) : Lookup("ID_ERROR");
}

std::u16string CNames::GetText(uint32_t kind, uint32_t index) const {
  switch (kind) {
    case kFirstName:
      // First names: 0-129 are stock, 130-137 are custom records 0-7, and 200-254 are stock ship
      // names 0-54. Any other index, 255 included, gives empty text rather than ID_ERROR.
      if (index < kStockFirstNames) return Lookup("ID_VNAME_%03d", index);
      if (index < kCustomFirstNames + 8u) return CustomPersonName(index - kCustomFirstNames);
      if (index >= kShipNames && index <= 254) return Lookup("ID_SNAME_%03d", index - kShipNames);
      return {};
    case kSurname:
      // Surnames: 0-99 are stock and 100-107 are custom records 0-7; other indexes give empty
      // text.
      if (index < kStockSurnames) return Lookup("ID_NNAME_%03d", index);
      if (index < kCustomSurnames + 8u) return CustomPersonName(index - kCustomSurnames);
      return {};
    case kCustomName:
      if (index < m_uTableCount) return Held(m_Table[index], kTableUnits - 1);
      break;
    // Any index from 50 on gives the military convoy text instead of an error.
    case kOfficerName: return index < 50 ? Lookup("ID_BUCC_%02d", index) : Lookup("ID_CONVOY_MILITARY");
    case kBusiness:
      // Businesses 0-15 have their own keys, 16-21 share the dwelling text, and 22-31 use
      // kPlaceKeys; for example, 25 gives kPlaceKeys[3].
      if (index < 16) return Lookup("IDCV_GEBAEUDE_BETRIEB_%02u", index);
      if (index < 22) return Lookup("IDCV_GEBAEUDE_WOHNGEBAEUDE");
      if (index < 32) return Lookup(kPlaceKeys[index - 22]);
      break;
    case kNation:
      if (index < 4) return Lookup("ID_NATION_%d", index);
      break;
    case kShipType:
      if (index < 18) return Lookup("IDCV_SCHIFFSTYPE_%02d", index);
      break;
    case kRank:
      if (index < 17) return Lookup("IDCV_RANG_%02d", index);
      break;
    case kGoods:
      if (index < 20) return Lookup("IDCV_WARE_%02d", index);
      break;
    case kPirateName:
      if (index < 30) return Lookup("ID_PIRAT_%02d", index);
      break;
    case kArtifact:
      if (index < 20) return Lookup("ID_ARTIFACT_DESC_%02d", index);
      break;
    default: break;
  }
  return Lookup("ID_ERROR");
}

uint32_t CNames::GetCount(uint32_t kind) const {
  switch (kind) {
    // Both counts add the same record count, since first names and surnames share the sixteen
    // person records.
    case kFirstName: return kStockFirstNames + m_uPersonNameCount;
    case kSurname: return kStockSurnames + m_uPersonNameCount;
    case kCustomName: return m_uTableCount;
    case kOfficerName: return 50;
    case kNation: return 4;
    // Kinds without a countable list give zero.
    default: return 0;
  }
}

uint16_t CNames::AddCustomName(uint32_t kind, std::u16string_view text) {
  if (kind == kFirstName || kind == kSurname) {
    // The last record takes every name beyond the sixteenth.
    const uint16_t k = m_uPersonNameCount < kPersonNameRecords ? m_uPersonNameCount++ : kPersonNameRecords - 1;
    Store(m_aPersonNames[k], text, kPersonNameUnits - 1);
    // With three records used, a new surname goes to record 3 and gets index 103; a first name
    // there would get 133.
    return static_cast<uint16_t>((kind == kFirstName ? kCustomFirstNames : kCustomSurnames) + k);
  }
  // The table stops at 65535 entries, the value that also means no name.
  if (kind != kCustomName || m_uTableCount == kNoName) return kNoName;
  // Grows ten entries at a time, capped at 65535; the vector's size is the capacity that Save
  // writes and Load allocates.
  if (m_uTableCount >= m_Table.size()) m_Table.resize(std::min<size_t>(m_Table.size() + kTableGrowth, kNoName));
  Store(m_Table[m_uTableCount], text, kTableUnits - 1);
  return m_uTableCount++;
}

void CNames::PickName(uint16_t& first, uint16_t& surname, uint8_t random, uint8_t nation) {
  // Only values above 4 are replaced, so 4 still means any nation.
  if (nation > 4) nation = static_cast<uint8_t>(GetWelt().GetRandom().Next() % 4);
  const SRange range = kNationRanges[nation];
  const uint16_t chosen = LeastUsed(
      range, [&](uint16_t i) { return uint32_t{m_aSurnameUse[i]}; }, random);
  Count(m_aSurnameUse[chosen]);

  // A working copy, so the penalties below never reach the stored use counts.
  std::array<uint32_t, kStockFirstNames> weights;
  std::copy(m_aFirstNameUse.begin(), m_aFirstNameUse.end(), weights.begin());
  // The first name at the chosen surname's index weighs 3 more and its neighbours 1 more, the
  // upper one only inside the range.
  weights[chosen] += 3;
  if (chosen > 0) weights[chosen - 1] += 1;
  if (chosen + 1 < range.end) weights[chosen + 1] += 1;
  // Keep the relatives of captains and governors who bear this surname from sharing their
  // first name.
  const SNameSeams& seams = GetNameSeams();
  if (seams.captains)
    GetWelt().Captains().WalkTakingNextAfter([&](CCaptainHandle handle) {
      SCaptainNames c;
      // Each captain with this surname adds 1000 to its first name's weight; first indexes from
      // 100 are skipped.
      if (seams.captains->GetCaptain(handle, c) && c.surname == chosen && c.first < 100) weights[c.first] += 1000;
    });
  if (seams.characters && GetTownSeams().npcs)
    GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
      const CStadt* town = handle.Get();
      const CNPCHandle governor = town ? town->GetGovernor() : CNPCHandle();
      uint8_t f = 0, s = 0;
      // Each governor with this surname adds 3000 to its first name's weight; this needs both the
      // character seam and the town seam.
      if (seams.characters->GetNameIndexes(governor, f, s) && s == chosen && f < 100) weights[f] += 3000;
    });
  first = LeastUsed(
      range, [&](uint16_t i) { return weights[i]; }, random);
  // This counter stops at 254, while Count lets use counts reach 65535.
  if (m_aFirstNameUse[first] < 254) ++m_aFirstNameUse[first];
  surname = chosen;
}

uint16_t CNames::NextOfficerName(uint8_t nation) {
  // Nations beyond 3 get a fixed index and advance no counter; for example, 4 gives 40.
  if (nation > 3) return static_cast<uint8_t>(10 * nation);
  uint8_t& counter = m_aOfficerCounters[nation];
  // Nations 0-2 cycle through ten indexes from ten times the nation, and nation 3 through twenty
  // from 30. For example, nation 1 with counter 9 gives 19 and wraps the counter to 0.
  const uint16_t index = static_cast<uint16_t>(nation == 3 ? 30 + counter : 10 * nation + counter);
  counter = static_cast<uint8_t>((counter + 1) % (nation == 3 ? 20 : 10));
  return index;
}

void CNames::RecountNames() {
  // Use counts are not saved, so they are rebuilt here from the live people.
  m_aFirstNameUse.fill(0);
  m_aSurnameUse.fill(0);
  const SNameSeams& seams = GetNameSeams();
  if (seams.captains)
    GetWelt().Captains().WalkTakingNextAfter([&](CCaptainHandle handle) {
      SCaptainNames c;
      // A captain without a stock first name is not counted at all, not even its surname.
      if (!seams.captains->GetCaptain(handle, c) || c.first >= 100) return;
      Count(m_aFirstNameUse[c.first]);
      if (c.surname < 100) Count(m_aSurnameUse[c.surname]);
    });
  if (seams.traders)
    GetWelt().Traders().WalkTakingNextAfter([&](CHaendlerHandle handle) {
      uint8_t f = 0, s = 0, rank = 0;
      if (!seams.traders->GetTrader(handle, f, s, rank)) return;
      if (f < 100) Count(m_aFirstNameUse[f]);
      if (s < 100) Count(m_aSurnameUse[s]);
    });
}

bool CNames::GetTownNameByNumber(uint32_t number, std::u16string& out) const {
  // Stops at the first free slot; this relies on used slots always preceding free ones, as
  // SetCustomTownName, Reset and Load keep them.
  for (size_t slot = 0; slot < kTownNameSlots && m_aTownNumbers[slot] != kFreeSlot; ++slot)
    if (m_aTownNumbers[slot] == number) {
      out = Held(m_aTownNames[slot], kTownNameUnits - 1);
      return true;
    }
  // Without a custom name the stock text for the number is given, with false.
  out = Lookup("ID_TOWN_%02d", number);
  return false;
}

std::u16string CNames::GetTownName(CStadtHandle town) const {
  std::u16string name;
  // A town's number is its place in the town table.
  if (GetWelt().Towns().IsLive(town)) GetTownNameByNumber(town.GetIndex(), name);
  return name;
}

void CNames::SetCustomTownName(CStadtHandle town, std::u16string_view text) {
  // A town beyond number 254 cannot be written in the slot's byte.
  if (!GetWelt().Towns().IsLive(town) || town.GetIndex() >= kFreeSlot) return;
  const uint8_t number = static_cast<uint8_t>(town.GetIndex());
  for (size_t slot = 0; slot < kTownNameSlots; ++slot)
    if (m_aTownNumbers[slot] == kFreeSlot || m_aTownNumbers[slot] == number) {
      Store(m_aTownNames[slot], text, kTownNameUnits - 1);
      m_aTownNumbers[slot] = number;
      return;
    }
}

std::u16string CNames::CaptainFullName(CCaptainHandle captain, const char* key) const {
  SCaptainNames c;
  const INameCaptains* captains = GetNameSeams().captains;
  if (!captains || !captains->GetCaptain(captain, c)) return {};
  // The key takes the first name and the surname as its two arguments, in that order.
  return NPlexa::g_pStringMgr->Format(key, {GetText(kFirstName, c.first), GetText(kSurname, c.surname)});
}

std::u16string CNames::GetConvoyName(CConvoyHandle convoy) const {
  const SNameSeams& seams = GetNameSeams();
  SConvoyNames c;
  if (!seams.convoys || !seams.convoys->GetConvoy(convoy, c)) return {};
  // Types 1, 2 and 8 prefer a custom table name, else the captain's full name. Types 3 and 7 take
  // the island's name, and 9 takes an officer name by the captain's surname index. Other types are
  // empty.
  switch (c.type) {
    case 1:
    case 2:
    case 8:
      if (c.customName < m_uTableCount) return GetText(kCustomName, c.customName);
      return CaptainFullName(c.captain, "ID_FORMAT_KONVOI_NAME");
    case 3:
    case 7: {
      std::u16string island = GetIslandName(c.island);
      return island.empty() ? Lookup("ID_UNKNOWN_PIRATE") : island;
    }
    case 4: return Lookup("ID_CONVOY_MILITARY");
    case 5: return Lookup("ID_CONVOY_TRANSPORT");
    case 6: return Lookup("ID_CONVOY_TREASURE");
    case 9: {
      SCaptainNames captain;
      if (!seams.captains || !seams.captains->GetCaptain(c.captain, captain)) return {};
      // A surname index of 50 or more gives the military convoy text through GetText.
      return GetText(kOfficerName, captain.surname);
    }
    default: return {};
  }
}

std::u16string CNames::GetIslandName(CIslandHandle island) const {
  SIslandNames names;
  const INameIslands* islands = GetNameSeams().islands;
  if (!islands || !islands->GetIsland(island, names)) return {};
  // Without flag 0x10 the name byte is a pirate name; with it, the first and name bytes are the
  // captain's first name and surname.
  if (!(names.flags & 0x10)) return GetText(kPirateName, names.name);
  return NPlexa::g_pStringMgr->Format("ID_FORMAT_KONVOI_NAME",
                                      {GetText(kFirstName, names.first), GetText(kSurname, names.name)});
}

std::u16string CNames::GetMapPositionText(int32_t area, bool withoutTown) const {
  if (area < 0 || area >= static_cast<int32_t>(kMapAreas)) return {};
  std::u16string town = u"X";
  // Only the town number comes from kAreaTowns, so a custom name for that town shows in the region
  // text.
  if (!withoutTown) GetTownNameByNumber(kAreaTowns[area], town);
  return NPlexa::g_pStringMgr->Format(FormatKey("ID_GLOBAL_MAP_POS_%02d", area, 0).c_str(), {town});
}

std::u16string CNames::GetMapAreaText(int32_t area) const {
  return area >= 0 && area < static_cast<int32_t>(kMapAreas) ? Lookup("ID_GLOBAL_MAP_POS2_%02d", area)
                                                             : std::u16string();
}

std::u16string CNames::GetMapDirectionText(int32_t direction) const {
  return direction >= 0 && direction < static_cast<int32_t>(kMapDirections)
             ? Lookup("ID_GLOBAL_MAP_DIR_%02d", direction)
             : std::u16string();
}

std::u16string CNames::GetArtifactText(int32_t artifact) const {
  return artifact >= 0 && artifact < 20 ? Lookup("ID_ARTIFACT_DESC_%02d", artifact) : std::u16string();
}

void CNames::Reset() {
  m_aFirstNameUse.fill(0);
  m_aSurnameUse.fill(0);
  for (PersonName& record : m_aPersonNames) record.fill(0);
  m_uPersonNameCount = 0;
  // Swapping with an empty vector frees the table's memory, which clear would keep.
  std::vector<TableName>().swap(m_Table);
  m_uTableCount = 0;
  m_aOfficerCounters.fill(0);
  // A new game starts with the towns' own names; a load brings the names it saved.
  for (TownName& name : m_aTownNames) name.fill(0);
  // Every slot free means every town shows its stock name.
  m_aTownNumbers.fill(kFreeSlot);
}

void CNames::Save(MemStream& stream) {
  // Layout: person count, table capacity and table count, then the used person records at 32 units
  // each and the used table entries at 21 units each. Four officer counters follow, then each used
  // town slot as its number, its text and a zero, ended by 255.
  stream.WriteU16(m_uPersonNameCount);
  stream.WriteU16(static_cast<uint16_t>(m_Table.size()));
  stream.WriteU16(m_uTableCount);
  // Whole records are written, zero padding included, so Load reads fixed sizes.
  for (uint16_t k = 0; k < m_uPersonNameCount; ++k)
    for (char16_t unit : m_aPersonNames[k]) stream.WriteU16(unit);
  for (uint16_t k = 0; k < m_uTableCount; ++k)
    for (char16_t unit : m_Table[k]) stream.WriteU16(unit);
  for (uint8_t counter : m_aOfficerCounters) stream.WriteU8(counter);
  for (size_t slot = 0; slot < kTownNameSlots; ++slot) {
    if (m_aTownNumbers[slot] == kFreeSlot) continue;
    stream.WriteU8(m_aTownNumbers[slot]);
    for (char16_t unit : Held(m_aTownNames[slot], kTownNameUnits - 1)) stream.WriteU16(unit);
    stream.WriteU16(0);
  }
  // The end marker is the free slot value, which SetCustomTownName never stores as a town number.
  stream.WriteU8(kFreeSlot);
}

void CNames::Load(MemStream& stream, uint32_t version) {
  const uint16_t persons = stream.ReadU16();
  if (persons > kPersonNameRecords) throw CLoadExeption(kSource, kLineTooManyPersonNames);
  const uint16_t capacity = stream.ReadU16();
  const uint16_t count = stream.ReadU16();
  if (count > capacity) throw CLoadExeption(kSource, kLineCountAboveCapacity);
  // Checks that the stream holds every fixed record before the table is allocated, so a count the
  // data cannot back fails early.
  stream.CheckSize(size_t{persons} * kPersonNameUnits * 2 + size_t{count} * kTableUnits * 2);

  // Everything is read into locals and assigned only after the last read, so a throw leaves the
  // current names untouched.
  std::array<PersonName, kPersonNameRecords> personNames{};
  for (uint16_t k = 0; k < persons; ++k)
    for (char16_t& unit : personNames[k]) unit = stream.ReadU16();
  std::vector<TableName> table;
  try {
    // The full saved capacity is allocated, not just the used count, so later additions fill it
    // before growing.
    table.resize(capacity);
  } catch (const std::bad_alloc&) {
    throw CLoadExeption(kSource, kLineNoMemory);
  }
  for (uint16_t k = 0; k < count; ++k)
    for (char16_t& unit : table[k]) unit = stream.ReadU16();
  std::array<uint8_t, 4> officers;
  for (uint8_t& counter : officers) counter = stream.ReadU8();

  std::array<TownName, kTownNameSlots> townNames{};
  std::array<uint8_t, kTownNameSlots> townNumbers;
  townNumbers.fill(kFreeSlot);
  // Saves older than version 1040 carry no town name list and load with every slot free.
  if (version >= kTownNamesVersion)
    for (size_t slot = 0;; ++slot) {
      const uint8_t number = stream.ReadU8();
      if (number == kFreeSlot) break;
      // The game never writes more than its four slots.
      if (slot >= kTownNameSlots) throw CLoadExeption(kSource, kLineTooManyTownNames);
      townNumbers[slot] = number;
      size_t length = 0;
      // Units beyond 20 are read and dropped, so the stream still ends on the terminating zero.
      for (char16_t unit; (unit = stream.ReadU16()) != 0;)
        if (length < kTownNameUnits - 1) townNames[slot][length++] = unit;
    }

  m_aPersonNames = personNames;
  m_uPersonNameCount = persons;
  m_Table = std::move(table);
  m_uTableCount = count;
  m_aOfficerCounters = officers;
  m_aTownNames = townNames;
  m_aTownNumbers = townNumbers;
  // The use counts follow from the people now in the world.
  RecountNames();
}
