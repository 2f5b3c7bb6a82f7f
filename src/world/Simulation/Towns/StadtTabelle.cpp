/*
 * Reads the town definition records from the INI data file, one section per built-in town name,
 * and replaces region, mini-region and side values that are out of range with fixed defaults.
 * Lookups go by table index and give defaults past the end. It also parses nation names. It
 * provides a definitions object whose side queries each load a fresh table and then drop it.
 */
#include "Simulation/Towns/StadtTabelle.h"

#include <string>

#include "Simulation/Towns/BuildingSeams.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/TownNames.h"
#include "plexa/ResManager.h"

namespace {
constexpr const char* kNations[4] = {"England", "Frankreich", "Holland", "Spanien"};

// Compares only as far as the name goes, folding ASCII a–z to upper case; a text that ends early
// fails on its terminating zero, since no name character is zero.
bool StartsWithName(const char* text, const char* name) {
  for (; *name; ++text, ++name) {
    char a = *text, b = *name;
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

// The sides of the definitions, read from the data file whenever a default plot needs them.
class CTableDefinitions : public ITownDefinitions {
 public:
  // Each call loads the whole data file into a temporary table and uses the number as a table
  // index; nothing is cached between calls.
  uint8_t GetSeaSide(uint8_t number) const override { return Read().GetSeaSide(number); }
  uint8_t GetShipSide(uint8_t number) const override { return Read().GetShipSide(number); }

 private:
  static CStadtTabelle Read() {
    CStadtTabelle table;
    table.Load();
    return table;
  }
} g_Definitions;
}  // namespace

uint8_t ParseNationName(const char* text) {
  if (!text) return CStadtTabelle::kNone;
  while (*text == ' ' || *text == '\t') ++text;
  for (uint8_t n = 0; n < 4; ++n)
    if (StartsWithName(text, kNations[n])) return n;
  return CStadtTabelle::kNone;
}

ITownDefinitions& TownDefinitionsFromTable() { return g_Definitions; }

void CStadtTabelle::Load() {
  NPlexa::CIniRef ini(kDataFile);
  m_Records.assign(NTownNames::CountTowns(), SRecord());
  for (uint32_t i = 0; i < m_Records.size(); ++i) {
    const char* section = NTownNames::GetName(i);
    SRecord& r = m_Records[i];
    // A missing key gives 255, and the value is cut to its low eight bits.
    r.townNumber = static_cast<uint8_t>(ini->GetPrivateProfileIntA(section, "TFKurs", kNone));
    char text[65];
    ini->GetPrivateProfileStringA(section, "Nation", "", text, sizeof text);
    r.nation = ParseNationName(text);
    const int region = ini->GetPrivateProfileIntA(section, "R", 4);
    // Values out of range fall back to 4 and 8, the same defaults the record and the getters use.
    r.region = region >= 0 && region <= 3 ? static_cast<uint32_t>(region) : 4;
    const int mini = ini->GetPrivateProfileIntA(section, "M", 8);
    r.miniRegion = mini >= 0 && mini <= 7 ? static_cast<uint32_t>(mini) : 8;
    // The mask keeps the side in 0..7, so a missing key (255) gives side 7.
    r.seaSide = static_cast<uint8_t>(ini->GetPrivateProfileIntA(section, "SeaSide", kNone) & 7);
    const auto ship = static_cast<uint8_t>(ini->GetPrivateProfileIntA(section, "ShipSide", r.seaSide) & 7);
    // The ships lie on the sea side or next to it.
    const bool beside = ship == r.seaSide || ship == ((r.seaSide + 1) & 7) || ship == ((r.seaSide + 7) & 7);
    // For sea side 0, ship sides 0, 1 and 7 are kept, and any other falls back to the sea side.
    r.shipSide = beside ? ship : r.seaSide;
    // When both flags are set, Gouverneur wins.
    if (ini->GetPrivateProfileIntA(section, "Gouverneur", 0) != 0)
      r.seat = kGovernorSeat;
    else
      r.seat = ini->GetPrivateProfileIntA(section, "Vizekoenig", 0) != 0 ? kViceroySeat : kOrdinary;
    // The keys run Ware1..Ware5, and enterprise counts restart at zero on every load, so counts
    // added earlier are lost.
    for (uint8_t e = 0; e < kGoodsEntries; ++e) {
      const std::string key = "Ware" + std::to_string(e + 1);
      ini->GetPrivateProfileStringA(section, key.c_str(), "", text, sizeof text);
      r.goods[e] = NGoods::ParseGoodsName(text);
      r.enterprises[e] = 0;
    }
  }
}

uint8_t CStadtTabelle::GetGoods(uint32_t index, uint32_t entry) const {
  const SRecord* r = Record(index);
  return r && entry < kGoodsEntries ? r->goods[entry] : NGoods::CARDWAREN;
}

uint8_t CStadtTabelle::GetEnterpriseCount(uint32_t index, uint32_t entry) const {
  const SRecord* r = Record(index);
  return r && entry < kGoodsEntries ? r->enterprises[entry] : 0;
}

void CStadtTabelle::AddEnterprise(uint32_t index, uint32_t entry) {
  // The count stops at 255, so the byte never wraps to 0.
  if (index < m_Records.size() && entry < kGoodsEntries && m_Records[index].enterprises[entry] != 255)
    ++m_Records[index].enterprises[entry];
}

uint16_t CStadtTabelle::GetGoodsMask(uint32_t index) const {
  uint16_t mask = 0;
  for (uint32_t e = 0; e < kGoodsEntries; ++e)
    if (const uint8_t g = GetGoods(index, e); g < NGoods::kProducible) mask = static_cast<uint16_t>(mask | (1u << g));
  return mask;
}
