#pragma once
// What the kinds of characters share beyond the base: the partner's trader record, texts by
// key, dates as text, and the character's timer (a class 17 event) looked up, checked and
// removed by handle. Kinds keep handles, never pointers, across a conversation: the world runs
// while the window is open, so every use looks the object up again.

#include <cstdint>
#include <string>
#include <vector>

#include "Simulation/Templates/Handles.h"

class CHaendler;
class CNPC;
class CNPCDialogData;
class CStadt;

namespace NNpcKind {

uint32_t Now();
// The trader talking to the character when he is a present trader, else null.
CHaendler* Partner(const CNPC& npc);
std::u16string Text(const char* key);
std::u16string Format(const char* key, const std::vector<std::u16string>& args);
// A page's text with a further sentence: one blank between them (the texts' files keep no
// leading blank).
std::u16string Joined(std::u16string text, const std::u16string& more);
// Every page starts cleared, of type 1, with its title: the header's text, or the character's
// name (which is given back).
void StartPage(CNPCDialogData& page, const char* header);
std::u16string StartNamedPage(const CNPC& npc, CNPCDialogData& page);
// The nation a character standing in the town takes: its nation, or its second nation byte
// when the first is none.
uint8_t TownNation(const CStadt& town);
// A palace official's portrait in the town: a base by the kind of town (viceroy's seat,
// governor's seat, other) plus the town's nation; and the stern one he shows a player he turns
// away (61, 62, 60).
uint8_t SeatPortrait(const CStadt& town, uint8_t viceroySeat, uint8_t governorSeat, uint8_t other);
uint8_t RefusingPortrait(const CStadt& town);
// Moved to a town, the character takes its nation; false when the move or the nation fails.
bool MoveWithNation(CNPC& npc, CStadtHandle town, bool moved);

// A game time (ticks) as a long date.
std::u16string DateText(uint32_t ticks);

// The timer names an event still waiting in the event system.
bool IsScheduled(CEventHandle timer);
uint32_t DueTime(CEventHandle timer);
// Takes a waiting timer out of the event system and deletes it; the handle becomes unset.
void RemoveTimer(CEventHandle& timer);
// The event being run is the character's own timer with the value given: the current event is
// the one the handle names, and it is a class 17 event of this character.
bool IsOwnTimerRunning(CEventHandle timer, CNPCHandle npc, uint32_t value);

inline bool IsSet(uint32_t value) { return NHandle::IndexOf(value) != NHandle::kNoIndex; }

}  // namespace NNpcKind
