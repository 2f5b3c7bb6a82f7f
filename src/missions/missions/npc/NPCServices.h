#pragma once
// What the characters answer the rest of the game: the world's NPC services (making, moving
// and removing characters, the six wandering ones), the towns' view of their characters, the
// names' view of a character's name, the NPC handler's part of the save and the characters'
// timer. The plug-in "NPCHandler:Application" connects all of it when the program's components
// start; Connect and Disconnect do the same for a world a test sets up itself.
//
// A handle that names no character (unset, stale, or of another kind) changes nothing and
// answers false, 0 or the unset handle.

#include <array>

#include "Simulation/NameSeams.h"
#include "Simulation/SaveParts.h"
#include "Simulation/Towns/TownSeams.h"
#include "Simulation/WorldServices.h"

class CNPC;

class CNPCServices : public IWorldNpcs, public ITownNpcs, public INameCharacters, public ISavePart {
 public:
  void Connect();
  void Disconnect();

  // IWorldNpcs
  CNPCHandle Create(int32_t type, CStadtHandle town) override;
  CNPCHandle CreateCaptain(CStadtHandle town, CCaptainHandle captain) override;
  CNPCHandle CreateGovernorFamily(CNPCHandle governor) override;
  bool Exists(CNPCHandle npc) override;
  int32_t GetType(CNPCHandle npc) override;
  CStadtHandle GetTown(CNPCHandle npc) override;
  CCaptainHandle GetCaptain(CNPCHandle npc) override;
  CHaendlerHandle GetTrader(CNPCHandle npc) override;
  bool IsEngaged(CNPCHandle npc) override;
  void SetTown(CNPCHandle npc, CStadtHandle town) override;
  void Destroy(CNPCHandle npc) override;
  void Dismiss(CNPCHandle npc) override;
  void Clear() override;
  CNPCHandle GetWandering(uint8_t type, CStadtHandle town) override;
  bool AcceptsMarriage(CNPCHandle npc) override;

  // ITownNpcs
  uint8_t GetType(CNPCHandle npc) const override;
  // The place the character is met at (3: the tavern).
  uint8_t GetKind(CNPCHandle npc) const override;
  bool IsImportant(CNPCHandle npc) const override;
  // The trader talking to the character.
  CHaendlerHandle GetClient(CNPCHandle npc) const override;

  // INameCharacters
  bool GetNameIndexes(CNPCHandle npc, uint8_t& first, uint8_t& surname) const override;

  // ISavePart: the handler's table form; loading finds the wandering characters again.
  void Save(MemStream& stream) override;
  void Load(MemStream& stream, uint32_t version) override;

  // The wandering characters found again by walking the handler (the last of each type wins).
  void RelinkWandering();
  static constexpr uint8_t kFirstWandering = 3, kLastWandering = 8;

 private:
  static CNPC* Find(CNPCHandle npc);
  std::array<CNPCHandle, kLastWandering - kFirstWandering + 1> m_Wandering{};
};

CNPCServices& GetNPCServices();
