/*
 * Declares one final class per chronicle entry, each a TChronicle over its record type and a fixed
 * number. Each class names itself in kName and inherits the base constructors. It is created
 * through its static Make and renders itself through GetText and GetHeader. Fields hands a visitor
 * the members in a fixed order, and the note on CChronicleMilitaryDestroyed shows that only those
 * members survive loading. Adding, dropping or reordering them therefore changes what stored
 * entries read back.
 */
#pragma once
// The chronicle's news of fighting at sea and on the coasts: pirates beaten or victorious,
// the pirates' islands growing, found, new and destroyed, attacks of pirates, navies,
// buccaneers and the player on towns and traders, buccaneers destroyed and the treasure fleet
// beaten. Islands are read through the ships' island seam only.

#include <cstdint>

#include "Simulation/Events/Chronicle.h"

// Keeps only the pirate's name index and the winner code.
class CChroniclePirateKilled final : public TChronicle<CChroniclePirateKilled, SPirateKilledRecord, 22> {
 public:
  static constexpr const char* kName = "CChroniclePirateKilled";
  // A winner at or above this is a nation's navy (128 + nation), below it a trader's rank.
  static constexpr uint8_t kNavy = 128;
  using TLetterClass::TLetterClass;
  static CChroniclePirateKilled* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  // Returns the raw code, a trader's rank below kNavy or 128 plus a nation id.
  uint8_t GetWinner() const { return m_uWinner; }
  template <class F>
  void Fields(F&& f) {
    f(m_uPirate), f(m_uWinner);
  }

 private:
  // 255 marks a name index that Make has not set.
  uint8_t m_uPirate = 255, m_uWinner = 0;
};

class CChroniclePirateWins final : public TChronicle<CChroniclePirateWins, SPirateWinsRecord, 23> {
 public:
  static constexpr const char* kName = "CChroniclePirateWins";
  using TLetterClass::TLetterClass;
  static CChroniclePirateWins* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  // This entry has no header, so the output is only emptied.
  void GetHeader(std::u16string& out) const override { out.clear(); }
  template <class F>
  void Fields(F&& f) {
    f(m_uPirate), f(m_uNation);
  }

 private:
  uint8_t m_uPirate = 255, m_uNation = 255;
};

// Shares SIslandRecord with the three island entries after it. Each Make resolves the island
// handle itself and stores none of it.
class CChroniclePirateIslandGrowth final : public TChronicle<CChroniclePirateIslandGrowth, SIslandRecord, 29> {
 public:
  static constexpr const char* kName = "CChroniclePirateIslandGrowth";
  using TLetterClass::TLetterClass;
  static CChroniclePirateIslandGrowth* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uPirate), f(m_uShips);
  }

 private:
  // m_uShips holds the low byte of the island's ship count, so 300 ships are stored as 44.
  uint8_t m_uPirate = 255, m_uShips = 0;
};

class CChroniclePirateIslandKnown final : public TChronicle<CChroniclePirateIslandKnown, SIslandRecord, 30> {
 public:
  static constexpr const char* kName = "CChroniclePirateIslandKnown";
  using TLetterClass::TLetterClass;
  static CChroniclePirateIslandKnown* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uPirate), f(m_uRegion);
  }

 private:
  // The region byte is all that remains of the island's position.
  uint8_t m_uPirate = 255, m_uRegion = 0;
};

class CChroniclePirateIslandNew final : public TChronicle<CChroniclePirateIslandNew, SIslandRecord, 31> {
 public:
  static constexpr const char* kName = "CChroniclePirateIslandNew";
  using TLetterClass::TLetterClass;
  static CChroniclePirateIslandNew* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uPirate);
  }

 private:
  uint8_t m_uPirate = 255;
};

class CChroniclePirateIslandDestroyed final
    : public TChronicle<CChroniclePirateIslandDestroyed, SIslandRecord, 32> {
 public:
  static constexpr const char* kName = "CChroniclePirateIslandDestroyed";
  using TLetterClass::TLetterClass;
  static CChroniclePirateIslandDestroyed* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    // The rank is visited with the rest, so a loaded entry keeps the rank the player had at
    // creation.
    f(m_uPirate), f(m_uAtSea), f(m_uRank);
  }

 private:
  uint8_t m_uPirate = 255, m_uAtSea = 0, m_uRank = 0;
};

// Shares SConvoyAttackRecord with the two military entries that follow. Attacker and attacked
// handles are resolved in Make but not stored.
class CChroniclePirateAttackTrader final : public TChronicle<CChroniclePirateAttackTrader, SConvoyAttackRecord, 33> {
 public:
  static constexpr const char* kName = "CChroniclePirateAttackTrader";
  using TLetterClass::TLetterClass;
  static CChroniclePirateAttackTrader* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uPirate), f(m_HomeTown);
  }

 private:
  // Stays 255 when the attacking pirate has no live island.
  uint8_t m_uPirate = 255;
  // The attacked trader's home town at creation, rendered by name in the text.
  CStadtHandle m_HomeTown;
};

class CChronicleMilitaryAttackTrader final
    : public TChronicle<CChronicleMilitaryAttackTrader, SConvoyAttackRecord, 34> {
 public:
  static constexpr const char* kName = "CChronicleMilitaryAttackTrader";
  using TLetterClass::TLetterClass;
  static CChronicleMilitaryAttackTrader* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uAttacker), f(m_uAttacked);
  }

 private:
  // Both nation ids, for the attacking and the attacked convoy.
  uint8_t m_uAttacker = 255, m_uAttacked = 255;
};

// Its add flag is not saved: a loaded entry has lost the added sentence.
class CChronicleMilitaryDestroyed final : public TChronicle<CChronicleMilitaryDestroyed, SConvoyAttackRecord, 35> {
 public:
  static constexpr const char* kName = "CChronicleMilitaryDestroyed";
  using TLetterClass::TLetterClass;
  static CChronicleMilitaryDestroyed* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uFirst), f(m_uSecond);
  }

 private:
  // m_uAdd is set by Make but is not among the visited fields, so after loading it stays 0.
  uint8_t m_uFirst = 255, m_uSecond = 255, m_uAdd = 0;
};

// The three town-attack entries share STownAttackRecord. This one keeps the attacker's nation,
// both flags and the town.
class CChronicleMilitaryAttackTown final : public TChronicle<CChronicleMilitaryAttackTown, STownAttackRecord, 37> {
 public:
  static constexpr const char* kName = "CChronicleMilitaryAttackTown";
  using TLetterClass::TLetterClass;
  static CChronicleMilitaryAttackTown* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uNation), f(m_uRaid), f(m_uLand), f(m_Town);
  }

 private:
  uint8_t m_uNation = 255, m_uRaid = 0, m_uLand = 0;
  CStadtHandle m_Town;
};

class CChroniclePirateAttackTown final : public TChronicle<CChroniclePirateAttackTown, STownAttackRecord, 38> {
 public:
  static constexpr const char* kName = "CChroniclePirateAttackTown";
  using TLetterClass::TLetterClass;
  static CChroniclePirateAttackTown* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uName), f(m_uRaid), f(m_Town);
  }

 private:
  // m_uName is the convoy's name index truncated to a byte.
  uint8_t m_uName = 255, m_uRaid = 0;
  CStadtHandle m_Town;
};

class CChronicleBuccaneerAttackTown final
    : public TChronicle<CChronicleBuccaneerAttackTown, SBuccaneerAttackTownRecord, 48> {
 public:
  static constexpr const char* kName = "CChronicleBuccaneerAttackTown";
  using TLetterClass::TLetterClass;
  static CChronicleBuccaneerAttackTown* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    // m_uNumber is the only 32-bit member, and the text shows it only for kind 4.
    f(m_Town), f(m_uName), f(m_uOrigin), f(m_uKind), f(m_uSuccess), f(m_uLand), f(m_uNumber);
  }

 private:
  CStadtHandle m_Town;
  // Name and origin stay 255 when no captain was found. The kinds the text knows run 1 to 11.
  uint8_t m_uName = 255, m_uOrigin = 255, m_uKind = 0, m_uSuccess = 0, m_uLand = 0;
  uint32_t m_uNumber = 0;
};

class CChronicleBuccaneerDestroyed final
    : public TChronicle<CChronicleBuccaneerDestroyed, SBuccaneerDestroyedRecord, 49> {
 public:
  static constexpr const char* kName = "CChronicleBuccaneerDestroyed";
  using TLetterClass::TLetterClass;
  static CChronicleBuccaneerDestroyed* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  // A rank when IsByPlayer is true, a nation id below four otherwise.
  uint8_t GetWinner() const { return m_uWinner; }
  bool IsByPlayer() const { return m_uByPlayer != 0; }
  template <class F>
  void Fields(F&& f) {
    f(m_uName), f(m_uNation), f(m_uWinner), f(m_uByPlayer);
  }

 private:
  // The player flag is visited last, after the winner whose meaning it decides.
  uint8_t m_uName = 255, m_uNation = 255, m_uWinner = 0, m_uByPlayer = 0;
};

class CChroniclePlayerAttackTown final : public TChronicle<CChroniclePlayerAttackTown, STownAttackRecord, 54> {
 public:
  static constexpr const char* kName = "CChroniclePlayerAttackTown";
  using TLetterClass::TLetterClass;
  static CChroniclePlayerAttackTown* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uRank), f(m_uRaid), f(m_uLand), f(m_Town);
  }

 private:
  // The rank is the player's at creation. Raid and land are 0 or the record's values.
  uint8_t m_uRank = 0, m_uRaid = 0, m_uLand = 0;
  CStadtHandle m_Town;
};

class CChronicleTreasureFleetDefeated final
    : public TChronicle<CChronicleTreasureFleetDefeated, SCreateRecord, 56> {
 public:
  static constexpr const char* kName = "CChronicleTreasureFleetDefeated";
  using TLetterClass::TLetterClass;
  static CChronicleTreasureFleetDefeated* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  // Keeps no members, so there is nothing to visit.
  template <class F>
  void Fields(F&&) {}
};
