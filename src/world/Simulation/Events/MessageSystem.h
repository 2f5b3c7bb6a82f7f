#pragma once
// The message book: the queue of short notifications the simulation hands to the player's
// message ticker (a building is complete, a town starves, a war begins). Any part of the game
// posts a message kind with up to three arguments; the book drops what is switched off, what
// names a subject that is gone and what repeats too soon, puts a header before the news of
// each town, and queues the rest. The ticker takes messages from the front and asks here for
// their text, icon and subject. Messages are never saved; a new game or a load clears them.
//
// Texts are not stored: they are built from the string tables each time they are asked for
// (data/loca/messages.txt), with the names of towns and live convoys set as links.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "Simulation/Templates/Handles.h"

class CRefusal;

// One queued notification.
struct CMessage {
  int32_t kind = 0;
  // Mostly a handle (town, convoy or island), by kind.
  int32_t arg1 = 0;
  // A value by kind: a nation, an amount, a rank, a business, a character's handle; for the
  // convoy kinds the name the convoy had when the message was posted.
  int32_t arg2 = 0;
  // A further value by kind: a second nation, the reasons of an interrupted trade route.
  int32_t arg3 = 0;
  // The text of a script message; for a convoy that had neither a custom name nor a captain,
  // its name at posting time.
  std::u16string text;
};

class MessageSystem {
 public:
  enum EKind : int32_t {
    kNone = 0,
    kAutoTradeInterrupt = 1,
    kMissionAchieved = 2,
    kMissionFailed = 3,
    kRawMaterialMissing = 4,
    kWorkerMissing = 5,
    kBuildingComplete = 6,
    kAutoTradeShipLost = 7,
    kPlayerLevelUp = 8,
    kConvoyRepaired = 12,
    kNationHostileStart = 13,
    kNationHostileEnd = 14,
    kPirateIslandDiscovered = 15,
    kWarBegin = 17,
    kWarEnd = 18,
    kPirateIslandKnown = 19,
    kPirateIslandGrowth = 20,
    kPirateIslandNew = 21,
    kAutoTradeDisband = 37,
    kCelebration = 42,
    kNewTown = 47,
    kLevelUpDescription = 48,
    kFirstTownKind = 52,
    kLastTownKind = 69,
    kTownHeader = 70,
    kScript = 71,
    kSpecialScript = 72,
  };
  static constexpr int32_t kKinds = 73;
  // The first-posting throttles: kinds 4 and 5 per town, 13 and 14 per nation.
  static constexpr uint32_t kTownRepeatTicks = 5120;
  static constexpr uint32_t kNationRepeatTicks = 2560;
  // Seconds of running play time during which a town kind is not repeated for a town.
  static constexpr int32_t kTownMarkSeconds = 30;
  // Argument 2 of a convoy message whose convoy had no custom name: the captain's name.
  static constexpr uint32_t kCaptainName = 0x80000000u;

  MessageSystem() = default;
  MessageSystem(const MessageSystem&) = delete;
  MessageSystem& operator=(const MessageSystem&) = delete;

  // Posts a notification; dropped when switched off, repeated too soon or about a subject that
  // is gone, each drop noted as a refusal of the book (App/Refusals.h).
  void AddMessage(int32_t kind, int32_t arg1, int32_t arg2, int32_t arg3);
  // A script's text: kind 72 when special, else 71.
  void AddScriptMessage(const std::u16string& text, bool special);
  // Empties the queue and forgets every repeat mark and posting time.
  void Clear();

  // The interface's side: the front message (null when none) and its removal.
  const CMessage* GetFront() const { return m_Queue.empty() ? nullptr : m_Queue.front().get(); }
  void PopFront();
  size_t GetCount() const { return m_Queue.size(); }
  const CMessage& GetAt(size_t index) const { return *m_Queue.at(index); }

  void GetMessageText(const CMessage& message, std::u16string& out) const;
  // The interface icon shown beside the message; -1 for none.
  int32_t GetIcon(const CMessage& message) const;
  // The message's subject: the live town or convoy of argument 1, else unset.
  CStadtHandle GetMessageTown(const CMessage& message) const;
  CConvoyHandle GetMessageConvoy(const CMessage& message) const;

  // The text key of a kind ("ID_MSG_NONE" for kinds without one).
  static const char* GetKey(int32_t kind);
  // The texts appended to kind 1 for its reasons, in the order of their bits.
  static constexpr const char* kInterruptReasonKeys[] = {
      "ID_MSG_AUTOTRADE_INTERRUPT_FULL", "ID_MSG_AUTOTRADE_INTERRUPT_GOODS", "ID_MSG_AUTOTRADE_INTERRUPT_HULL",
      "ID_MSG_AUTOTRADE_INTERRUPT_ORDER_CHANGE", "ID_MSG_AUTOTRADE_INTERRUPT_OVERLOAD"};

  // A town kind may be posted for the town again (the real-time mark ran out).
  void ClearTownMark(int32_t kind, uint16_t townIndex);
  bool HasTownMark(int32_t kind, uint16_t townIndex) const;

 private:
  // The checks of the kind: the reason it is dropped, null when it may be queued.
  CRefusal* Admit(int32_t kind, int32_t arg1, int32_t arg2, int32_t arg3);
  // First posting of the kind for a town or nation within its interval; marks it when so.
  bool FirstWithin(int32_t kind, uint32_t index, uint32_t interval);
  // A town kind not marked for the town; marks it for 30 seconds when so.
  bool MarkTown(int32_t kind, uint16_t townIndex);
  // The name of a convoy kept in the message: its custom name, its captain's name or its text.
  void KeepConvoyName(CMessage& message) const;
  std::u16string ConvoyText(const CMessage& message) const;
  std::u16string LevelUpDescription(int32_t rank) const;

  CStadtHandle m_HeaderTown;
  std::deque<std::unique_ptr<CMessage>> m_Queue;
  // Town kinds marked per town: kind × 65,536 + town index, so every town index has its mark.
  std::set<uint32_t> m_TownMarks;
  // The last posting tick of kinds 4 and 5 per town index and 13 and 14 per nation: kind ×
  // 65,536 + index. A kind never posted for an index has no entry.
  std::map<uint32_t, uint32_t> m_LastPosting;
};

// The message book, made on first use; the component's end destroys it.
MessageSystem& GetMessageSystem();
void DestroyMessageSystem();
