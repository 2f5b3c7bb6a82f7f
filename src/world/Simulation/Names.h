#pragma once
// The one store behind every personal and place name of the world. Names are small indexes
// turned into text through the string tables ("ID_VNAME_%03d", "ID_TOWN_%02d", ...); this
// hands out new names so that each nation's people are named from its own range and repeated
// names stay rare, keeps the names the player and the scripts typed in, gives towns custom
// names, names convoys by their kind and names the regions and directions of the sea chart.
// Its state is the name block of a save game (docs/names.md).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Simulation/SaveParts.h"
#include "Simulation/Templates/Handles.h"

class CNames : public ISavePart {
 public:
  static constexpr const char* kSource = "Simulation/names";
  enum : int32_t {
    kLineTooManyPersonNames = 167,
    kLineCountAboveCapacity = 184,
    kLineNoMemory = 193,
    kLineTooManyTownNames = 215
  };

  // Kinds of names and game values that GetText knows.
  enum EKind : uint32_t {
    kFirstName,
    kSurname,
    kCustomName,
    kOfficerName,
    kBusiness,
    kNation,
    kShipType,
    kRank,
    kGoods,
    kPirateName,
    kArtifact
  };
  static constexpr uint16_t kStockFirstNames = 130;
  static constexpr uint16_t kStockSurnames = 100;
  static constexpr uint16_t kCustomFirstNames = 130;  // first-name index of custom record 0
  static constexpr uint16_t kCustomSurnames = 100;    // surname index of custom record 0
  static constexpr uint16_t kShipNames = 200;         // first-name index of stock ship name 0
  static constexpr uint16_t kPersonNameRecords = 16;
  static constexpr uint16_t kPersonNameUnits = 32;
  static constexpr uint16_t kTableUnits = 21;
  static constexpr uint16_t kTableGrowth = 10;
  static constexpr uint16_t kTownNameSlots = 4;
  static constexpr uint16_t kTownNameUnits = 21;
  static constexpr uint8_t kFreeSlot = 255;
  static constexpr uint16_t kNoName = 0xFFFF;
  static constexpr uint32_t kTownNamesVersion = 1040;
  static constexpr uint32_t kMapAreas = 48;
  static constexpr uint32_t kMapDirections = 12;
  // The town whose name the text of each sea region uses.
  static const std::array<uint8_t, kMapAreas> kAreaTowns;

  // The display text of a name or game value; "ID_ERROR" for a kind or index it does not know.
  std::u16string GetText(uint32_t kind, uint32_t index) const;
  uint32_t GetCount(uint32_t kind) const;
  // Stores a name the player or a script typed in and gives its index (65535 for a kind that
  // takes none, or when the custom table is full).
  uint16_t AddCustomName(uint32_t kind, std::u16string_view text);
  // New first-name and surname indexes for a nation (0-3, 4 any; above 4 a nation drawn from
  // the world's generator); `random` breaks ties between equally used names.
  void PickName(uint16_t& first, uint16_t& surname, uint8_t random, uint8_t nation);
  // The next officer name (name kind 3) of a nation.
  uint16_t NextOfficerName(uint8_t nation);
  // Counts the names of the captains and traders afresh.
  void RecountNames();

  // A town's name by its number: true when it is a custom name.
  bool GetTownNameByNumber(uint32_t number, std::u16string& out) const;
  // Empty for a handle that names no town.
  std::u16string GetTownName(CStadtHandle town) const;
  void SetCustomTownName(CStadtHandle town, std::u16string_view text);
  std::u16string GetConvoyName(CConvoyHandle convoy) const;
  // A pirates' island by its pirate leader (or the captain it flies the name of); empty for a
  // handle that names no island.
  std::u16string GetIslandName(CIslandHandle island) const;

  // Texts of the sea chart's 48 regions (with their town, or "X"), their second forms and its
  // 12 compass regions; empty outside the range.
  std::u16string GetMapPositionText(int32_t area, bool withoutTown) const;
  std::u16string GetMapAreaText(int32_t area) const;
  std::u16string GetMapDirectionText(int32_t direction) const;
  std::u16string GetArtifactText(int32_t artifact) const;

  // Forgets the names of the game before a new game or a load.
  void Reset();
  void Save(MemStream& stream) override;
  // Throws CLoadExeption at the first inconsistency; the names are then left as before.
  void Load(MemStream& stream, uint32_t version) override;

  uint16_t GetFirstNameUse(uint16_t index) const { return index < kStockFirstNames ? m_aFirstNameUse[index] : 0; }
  uint16_t GetSurnameUse(uint16_t index) const { return index < kStockSurnames ? m_aSurnameUse[index] : 0; }

 private:
  using PersonName = std::array<char16_t, kPersonNameUnits>;
  using TableName = std::array<char16_t, kTableUnits>;
  using TownName = std::array<char16_t, kTownNameUnits>;

  std::u16string CustomPersonName(uint32_t record) const;
  std::u16string CaptainFullName(CCaptainHandle captain, const char* key) const;

  std::array<uint16_t, kStockFirstNames> m_aFirstNameUse{};
  std::array<uint16_t, kStockSurnames> m_aSurnameUse{};
  std::array<PersonName, kPersonNameRecords> m_aPersonNames{};
  uint16_t m_uPersonNameCount = 0;
  // The custom name table: its size is its capacity.
  std::vector<TableName> m_Table;
  uint16_t m_uTableCount = 0;
  std::array<TownName, kTownNameSlots> m_aTownNames{};
  std::array<uint8_t, kTownNameSlots> m_aTownNumbers{kFreeSlot, kFreeSlot, kFreeSlot, kFreeSlot};
  std::array<uint8_t, 4> m_aOfficerCounters{};
};

// The program's name tables (their save part is registered at start).
CNames& GetNames();
