#pragma once
// The letter handler: the one table of letters and chronicle entries (handle type 15), the
// classes registered by type id, and the world's chronicle list, newest first. The traders'
// mailboxes are their letter lists (CHaendler::GetLetters), newest first; they are saved with
// the trader records. Once a day the handler ages the news: chronicle entries leave after a
// year, ordinary letters leave a mailbox after 90 days (PruneMailbox, from the trader's daily
// step).

#include <cstdint>

#include "Simulation/Events/LetterBase.h"
#include "Simulation/Events/MapLetter.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/THandleList.h"
#include "Simulation/Templates/THandler.h"

class LetterHandler : public THandler<CLetterBase, CLetterHandle> {
 public:
  static constexpr uint32_t kMailboxTicks = 23040;     // 90 days
  static constexpr uint32_t kChronicleTicks = 93440;   // a year

  // Takes every class registered so far; the letter handles resolve through it.
  LetterHandler();
  // Removes the chronicle's entries first, then every other element.
  ~LetterHandler() override;

  // The handler that exists now, null while there is none.
  static LetterHandler* Current();

  // A new element of the record's type, created, delivered or published by its class. Null,
  // with nothing created, when the type has no class yet or its create function declines;
  // the callers then skip the letter.
  CLetterBase* CreateAndGet(const SCreateRecord& record);

  THandleList<CLetterHandle>& GetChronicle() { return m_Chronicle; }
  const THandleList<CLetterHandle>& GetChronicle() const { return m_Chronicle; }

  // Once a game day: chronicle entries older than a year go, and so does every letter that
  // lies in no list because its recipient is gone.
  void DailyStep();
  // Once a game day for each trader: ordinary letters older than 90 days leave the mailbox
  // (and the game); handles that name no letter are dropped.
  void PruneMailbox(CHaendlerHandle trader);

  // Every element and the chronicle list gone (a new game, a load).
  void Reset();
  // Every element of another type than `type` gone, out of the chronicle and the mailboxes
  // too (the start of play discards what the new world's set-up wrote).
  void RemoveAllExcept(int32_t type);

  // The letter block of a save game: the table, then the chronicle list.
  void Save(MemStream& stream);
  void Load(MemStream& stream, uint32_t version);

 private:
  THandleList<CLetterHandle> m_Chronicle;
};

// The handler, made on first use; the component's end destroys it.
LetterHandler& GetLetterHandler();
void DestroyLetterHandler();

// The letter of the handle as the treasure map reads it: null unless its class carries a piece
// of the chart. The component registers it as the map-letter resolver while the game runs.
const IMapLetter* FindMapLetter(CLetterHandle letter);

// Registers a letter or chronicle class by its type id, once per program (at static
// initialisation); a second registration of an id throws. The handler that exists now and
// every handler made later know the class.
bool RegisterLetterClass(int32_t type, LetterHandler::CreateFn create, LetterHandler::ReadFn read);
// For tests: puts a class in for a type id (registering it when it had none) and gives the
// class it replaced (null functions when none).
struct SLetterClass {
  LetterHandler::CreateFn create = nullptr;
  LetterHandler::ReadFn read = nullptr;
};
SLetterClass ReplaceLetterClass(int32_t type, SLetterClass replacement);
