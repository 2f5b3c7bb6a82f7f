#pragma once
// A captain (handle type 8): three skills that rise with use, a name, a nation and at most one
// place: a convoy, a tavern (offered there by a captain-for-hire character) or captivity on the
// human player's side. Captains are plain records of the world's captain table and save with
// the world section. A captain offered in a tavern is bound to his character: he cannot take a
// convoy, be taken captive or be destroyed while that character refers to him.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/SimuArrayDyn.h"

class CKonvoi;

class CCaptain {
 public:
  static constexpr const char* kSource = "Simulation/captain";
  // A presence byte other than 0 and 1, and a skill level above 5.
  enum : int32_t { kLineBadInUse = 104, kLineBadLevel = 105 };
  // Skill ids (script constants).
  enum ESkill : uint8_t { CSKILL_BARTER = 0, CSKILL_COMBAT = 1, CSKILL_NAVIGATION = 2 };
  static constexpr uint8_t kMaxLevel = 5;
  // Bit 7 of the navigation byte: held captive by the player.
  static constexpr uint8_t kCaptiveMark = 0x80;
  static constexpr uint8_t kNone = 255;
  // Kind flags: a pirate or military captain; the captain of a flagged island's convoy.
  enum EKind : uint16_t { kPirateOrMilitary = 0x1, kIslandPirate = 0x2 };
  // 100.0 of experience (16.16) raises a level.
  static constexpr int32_t kFullExperience = 100 * 65536;
  // Barter trains at most once in this many ticks.
  static constexpr uint32_t kBarterInterval = 768;
  // A names value that asks for names drawn for the nation.
  static constexpr uint16_t kDrawNames = 0xFFFF;

  // The record as the captain table keeps it.
  bool IsPresent() const { return m_uInUse != 0; }
  void SetPresent(bool present) { m_uInUse = present ? 1 : 0; }
  void SetHandle(CCaptainHandle self) { m_Self = self; }
  CCaptainHandle GetHandle() const { return m_Self; }
  // Levels 0, time mark 0, names and nation none, no convoy and no tavern, no experience.
  void Clear();

  uint8_t GetNavigationByte() const { return m_uNavigation; }
  // A skill's level 0..5 (navigation without the captive mark); 0 for another id.
  uint8_t GetSkill(uint8_t skill) const;
  int32_t GetExperience(uint8_t skill) const;
  bool IsCaptive() const { return (m_uNavigation & kCaptiveMark) != 0; }
  uint8_t GetFirstName() const { return m_uFirstName; }
  uint8_t GetLastName() const { return m_uLastName; }
  uint8_t GetNation() const { return m_uNation; }
  uint16_t GetKindFlags() const { return m_uKindFlags; }
  uint32_t GetTimeMark() const { return m_uTimeMark; }
  CNPCHandle GetTavernNpc() const { return m_TavernNpc; }
  CConvoyHandle GetConvoyHandle() const { return m_Convoy; }
  // The convoy he commands, null when none.
  CKonvoi* GetConvoy() const;

  // Daily wages in gold: (the three level bytes summed, taken modulo 256, + 1) × 5.
  int32_t GetWages() const;
  // A tick at sea, a departure (once in 768 ticks) and a round of battle.
  void TrainNavigation();
  void TrainBarter();
  void TrainSkill();
  // The level plus delta, kept within 0..5; an id above 2 changes nothing.
  void AlterSkill(uint8_t skill, int8_t delta);
  // First name from the high byte, last name from the low byte (out of range: name 0).
  void SetNames(uint16_t packed);
  // The captain of a convoy turned buccaneer takes the next buccaneer name of his nation (they
  // rotate per nation: ten each for nations 0 to 2, twenty for nation 3); his surname byte holds
  // its index, the byte after it the nation he sails for. Nothing for a nation above 3.
  void TakeBuccaneerName(uint8_t nation);
  // Every nation's rotation starts again at its first name (a new or loaded game).
  static void ResetBuccaneerNames();

  // Leaves his convoy (the convoy has no captain then), or the player's captives.
  void ReleaseFromConvoy();
  // Offered in the town's tavern: his character moves there, or a new one is made.
  void PlaceInTavern(CStadtHandle town);
  // Takes command of a live convoy. Its captain makes room: he takes this captain's old convoy
  // (the two swap), or goes to the tavern this captain came from, or is gone.
  void SetConvoy(CConvoyHandle convoy);
  // The captain of a convoy the player has beaten becomes the player's captive for 30 to 49
  // days.
  void SetCaptive();
  // Leaves his place and frees his record.
  void Destroy();

  // Every slot of the captain table writes its record; a record of another slot's handle, a
  // presence byte other than 0 and 1, or a level above 5 is refused.
  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);

  // Set-up of a new captain.
  void SetLevels(uint8_t navigation, uint8_t barter, uint8_t combat);
  void SetNation(uint8_t nation) { m_uNation = nation; }
  void SetKindFlags(uint16_t flags) { m_uKindFlags = flags; }
  void SetTimeMark(uint32_t ticks) { m_uTimeMark = ticks; }
  void SetNameIndexes(uint8_t first, uint8_t last);

 private:
  uint8_t& Level(uint8_t skill);

  CCaptainHandle m_Self;
  CConvoyHandle m_Convoy;
  CNPCHandle m_TavernNpc;
  uint32_t m_uTimeMark = 0;
  int32_t m_iNavigationExp = 0;
  int32_t m_iCombatExp = 0;
  int32_t m_iBarterExp = 0;
  uint16_t m_uKindFlags = 0;
  uint8_t m_uNavigation = 0;
  uint8_t m_uBarter = 0;
  uint8_t m_uCombat = 0;
  uint8_t m_uFirstName = kNone;
  uint8_t m_uLastName = kNone;
  uint8_t m_uNation = kNone;
  uint8_t m_uInUse = 0;
};

using CCaptainTable = SimuArrayDyn<CCaptain, CCaptainHandle>;

// A captain for hire in a live town: skill points (at most 15) spread at random over the three
// skills, the nation (0 for one above 3) and names (kDrawNames: drawn for the nation). Null
// when the town is not live, or when no character can offer him there (his record is given
// back).
CCaptain* CreateTavernCaptain(CStadtHandle town, uint8_t skillPoints, uint8_t nation, uint16_t names);
// A captain for a live convoy, shaped by its type; null for a convoy without captain
// (buccaneers, temporary convoys) or when the table is full.
CCaptain* CreateConvoyCaptain(CConvoyHandle convoy);
