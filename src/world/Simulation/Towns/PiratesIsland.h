#pragma once
// A pirates' island (handle type 7): the hidden base of the computer pirates at one of the
// chart's nests. It sits on the sea chart as a map object and keeps a harbour registry of the
// convoys and ships lying there. Every day an ordinary island gains strength, which turns into
// cannon towers, pirate ships and dwellings; its raiding convoys bring loot home that feeds it
// further. It becomes active above a strength threshold, may be discovered by the player, and
// ends when it is taken or has lost its last ship. A flagged island is made from a convoy that
// turned pirate: it does not grow by itself and owes the player a share of its booty.
//
// Islands live in the world's island table (`CWelt::Islands()`), made by the component
// "PiratesIslands"; the table-wide operations (creation, the nearest island, the name set) are
// in PiratesIslands.h. Random choices of nests, names, plots, discoveries and raid crews draw
// from the world's generator; the placing of towers, dwellings and the tavern from the
// synchronisation object's.

#include <cstdint>
#include <memory>

#include "Simulation/Fixed.h"
#include "Simulation/Map/MapObject.h"
#include "Simulation/Ships/Harbour.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/SimuArrayFixed.h"
#include "Simulation/Templates/THandleList.h"
#include "Simulation/Towns/HouseList.h"

class CHouseMap;
class ITownView;

class CPiratesIsland : public CMapObject, public CHarbour {
 public:
  static constexpr const char* kSource = "Simulation/piratesisland";
  enum : int32_t {
    kLineNoHouseMap = 339,
    kLineBadPresence = 346,
    // Values no island can hold: refused rather than trusted.
    kLineBadName = 350,
    kLineBadShare = 351,
    kLineBadCounts = 352,
    kLineBadNameSet = 353,
  };
  static constexpr uint16_t kNoNest = 0xFFFF;
  static constexpr uint8_t kNames = 30;
  static constexpr uint8_t kMaxShips = 30;
  static constexpr uint8_t kMaxTowers = 10;
  static constexpr uint8_t kMaxDwellings = 16;
  static constexpr uint8_t kMaxOrdinary = 5;
  static constexpr uint32_t kGrowthNewsTicks = 30 * 256;

  // m_Flags.
  enum : uint8_t {
    kNestKindMask = 0x07,
    kKnown = 0x08,
    kFlagged = 0x10,
    kHuntMission = 0x20,
    kBeingDestroyed = 0x40,
    kFencingDisabled = 0x80,
  };
  // m_Marks.
  enum : uint8_t { kCreationMask = 0x3F, kOldMark = 0x40, kStormMark = 0x80 };
  // m_Discovery.
  enum : uint32_t { kProbabilityMask = 0x7F, kAutoDiscovery = 0x80, kDefaultDiscovery = 0xB2 };

  explicit CPiratesIsland(CIslandHandle handle);
  // Frees the house map, gives the nest entries back and leaves the chart's list.
  ~CPiratesIsland() override;

  CIslandHandle GetHandle() const { return m_Handle; }

  // CMapObject.
  void OnStorm(CUnwetterHandle storm, int32_t strength) override;
  void MarkVisible() override {}
  CMoveableMapObject* AsMoveable() override { return nullptr; }
  bool IsKonvoi() const override { return false; }
  // CHarbour.
  uint32_t GetPlaceHandle() const override { return m_Handle.GetValue(); }

  // Fills a new island at a nest (the nest moves to a free one when it is taken).
  void Setup(CStadtHandle town, uint16_t nest, uint8_t mark);
  bool IsActive() const;
  bool IsFlagged() const { return (m_Flags & kFlagged) != 0; }
  bool IsKnown() const { return (m_Flags & kKnown) != 0; }
  bool IsBeingDestroyed() const { return (m_Flags & kBeingDestroyed) != 0; }
  bool IsOrdinary() const { return !IsFlagged(); }

  // Discovery.
  void CheckBecomesKnown();
  void TryDiscover();
  void Discover();

  // Ends the island: its ships go, its convoys are dissolved and their strength passes to the
  // nearest other island, and the object is deleted. Nothing of it may be touched afterwards.
  void Destroy();

  struct SConvoyCount {
    uint16_t convoys = 0;
    uint16_t ships = 0;
  };
  // Every convoy and ship of the island: those lying at it (its idle ships count as one convoy
  // per five, rounded up) and its convoys out at sea.
  SConvoyCount GetConvoyCount() const;
  // Only those lying at it.
  SConvoyCount GetHarbourCounts() const;
  bool HasConvoyAtSea() const;
  void PayOutBooty();
  void AddBountyPoints(int16_t points, bool creditNow);
  CFixed64 GetDestructionReward() const;
  // The island's map and buildings, into the town view.
  void Draw(ITownView& view) const;

  // Growth, buildings and ships.
  // One day; false when the island is gone (deleted) afterwards.
  bool DailyStep();
  void AddStrength(uint16_t amount);
  void SetCannonTowers(uint8_t n);
  void PlaceTowers(uint8_t n);
  uint8_t CountTowers() const;
  void RemoveHouse(CHouseHandle house);
  void UpdateDwellings();
  // The cell of a tower site (sites above 9 give site 0); 255, 255 without a house map.
  void GetTowerSite(uint8_t site, uint8_t& row, uint8_t& column) const;
  // The house map, made and furnished on first use. Throws CException when it cannot be made.
  CHouseMap* AccessBauplatz();
  void RecountShips();
  void TrimShips();
  // A flagged island's daily count; false when it had no ship left and is gone (deleted).
  bool CountShips();
  void UnloadConvoys();
  // Loot brought home: counted, a flagged island's booty share, strength from a tenth.
  void TakeLoot(uint32_t loot);
  void LaunchRaid();
  CConvoyHandle FormConvoy();

  // Fields the scripts, battles, dialogs and pages read and set.
  uint32_t GetStrength() const { return m_Strength; }
  void SetStrength(uint32_t strength) { m_Strength = strength; }
  uint32_t GetSize() const { return m_Size; }
  void SetSize(uint32_t size) { m_Size = size; }
  // The active-since time of an island that has never been active.
  static constexpr uint32_t kNeverActive = 0xFFFFFFFFu;
  uint32_t GetActiveSince() const { return m_ActiveSince; }
  void SetActiveSince(uint32_t tick) { m_ActiveSince = tick; }
  uint32_t GetLootTotal() const { return m_LootTotal; }
  uint32_t GetLastGrowthNews() const { return m_LastGrowthNews; }
  uint32_t GetBootyOwed() const { return m_BootyOwed; }
  uint32_t GetBootyPaid() const { return m_BootyPaid; }
  uint16_t GetBountyPoints() const { return m_BountyPoints; }
  uint16_t GetNestIndex() const { return m_NestIndex; }
  CMapPos GetNestPos() const { return m_NestPos; }
  uint8_t GetPlotNumber() const { return m_PlotNumber; }
  void SetPlotNumber(uint8_t number) { m_PlotNumber = number; }
  // The ships it holds now: those of its convoys and those lying at it.
  uint8_t GetShipCount() const;
  uint8_t GetTowers() const { return m_Towers; }
  uint8_t GetDwellings() const { return m_Dwellings; }
  uint8_t GetSharePercent() const { return m_SharePercent; }
  uint8_t GetLootRemainder() const { return m_LootRemainder; }
  uint8_t GetFirstNameIndex() const { return m_FirstNameIndex; }
  uint8_t GetNameIndex() const { return m_NameIndex; }
  // Names 30 and above are ignored.
  void SetNameIndex(uint8_t name) {
    if (name < kNames) m_NameIndex = name;
  }
  // A captain's island: named after him, flagged, with the player's share (at most 100).
  void MakeFlagged(uint8_t firstName, uint8_t name, uint8_t percent);
  void SetFirstNameIndex(uint8_t first) { m_FirstNameIndex = first; }
  CStadtHandle GetTown() const { return m_Town; }
  uint8_t GetFlags() const { return m_Flags; }
  uint8_t GetMarks() const { return m_Marks; }
  uint8_t GetNestKind() const { return m_Flags & kNestKindMask; }
  // The side of a battle's arena where the hideout, drawn as the battle draws its plot, leaves
  // the open sea; the nest's side, where it lies on the chart, is not the drawn island's.
  uint8_t GetHarbourDirection() const;
  bool HasStormMark() const { return (m_Marks & kStormMark) != 0; }
  void SetHuntMission(bool on) { SetFlag(kHuntMission, on); }
  void DisableFencing() { m_Flags |= kFencingDisabled; }
  uint32_t GetDiscovery() const { return m_Discovery; }
  // Probabilities above 100 become 100.
  void SetDiscoveryProbability(uint32_t percent);
  void EnableAutoDiscovery(bool on);
  uint16_t GetDelayStrength() const { return static_cast<uint16_t>(m_Discovery >> 8); }
  void SetDelayStrength(uint16_t delay) { m_Discovery = (m_Discovery & 0xFF) | (uint32_t{delay} << 8); }
  const THandleList<CConvoyHandle>& GetIslandConvoys() const { return m_Convoys; }
  THandleList<CConvoyHandle>& GetIslandConvoys() { return m_Convoys; }
  const CHouseList& GetHouses() const { return m_Houses; }
  CHouseMap* GetHouseMap() const { return m_pHouseMap.get(); }

  void Save(MemStream& stream) const;
  // The version-2000 record; throws CLoadExeption at the first inconsistency.
  void Load(MemStream& stream, uint32_t version);

 private:
  void SetFlag(uint8_t bit, bool on) { m_Flags = static_cast<uint8_t>(on ? (m_Flags | bit) : (m_Flags & ~bit)); }
  // Takes nest entry `nest` of both hideout tables, moving to a free one when it is taken.
  void TakeNest(uint16_t nest, bool fromLoad);
  void ReleaseNest();
  CHouseHandle AddBuilding(uint8_t type, uint8_t row, uint8_t column, uint8_t number);
  void AnnounceKnown();
  static void AddNews(int32_t message, int32_t letter, CIslandHandle island);

  CIslandHandle m_Handle;
  CStadtHandle m_Town;
  THandleList<CConvoyHandle> m_Convoys;
  CHouseList m_Houses;
  std::unique_ptr<CHouseMap> m_pHouseMap;
  uint32_t m_Strength = 0;
  uint32_t m_Size = 0;
  uint32_t m_ActiveSince = kNeverActive;
  uint32_t m_LootTotal = 0;
  uint32_t m_LastGrowthNews = 0;
  uint32_t m_BootyOwed = 0;
  uint32_t m_BootyPaid = 0;
  uint16_t m_BountyPoints = 0;
  uint16_t m_NestIndex = kNoNest;
  CMapPos m_NestPos{0x7FFF, 0x7FFF};
  uint8_t m_PlotNumber = 255;
  uint8_t m_Ships = 0;
  uint8_t m_Towers = 0;
  uint8_t m_Dwellings = 0;
  uint8_t m_SharePercent = 0;
  uint8_t m_LootRemainder = 0;
  uint8_t m_FirstNameIndex = 0;
  uint8_t m_NameIndex = 0;
  uint32_t m_Discovery = kDefaultDiscovery;
  uint8_t m_Marks = 0;
  uint8_t m_Flags = 0;
  uint8_t m_Spare[2] = {0, 0};
  uint32_t m_SpareWord = 0;
  // Whether this object holds a use of its nest entries (not saved): a record that failed to
  // load gives back nothing it never took.
  bool m_bHoldsNest = false;
};

using CIslandTable = SimuArrayFixed<CPiratesIsland, CIslandHandle>;
