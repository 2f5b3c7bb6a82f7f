#pragma once
// The vocabulary of the question store: for every question type what it shows (a message box
// with its texts, buttons and sound, or a screen of the game menu) and what each of its
// buttons answers. Types without a row of their own show an empty box with one OK button.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Frontend2D/Questions/QuestionRecord.h"
#include "missions/MissionPopups.h"

class CBaseElement;

enum class EQuestionSound : uint8_t { kNone, kPopupPositive, kPopupNegative, kPopupNeutral, kEventPositive, kEventNegative };

// What a question opens.
enum class EQuestionScreen : uint8_t {
  kBox,             // the store's message box
  kNothing,         // nothing: the question waits for code that answers it
  kSeaEncounter,    // encounter dialogs of the game menu
  kTownAttack,
  kSmuggler,
  kIslandAttack,
  kTroops,          // the troop dialog of a town battle
  kConvoyTransfer,  // the loot transfer between two convoys
  kTownTransfer,    // the loot transfer between a convoy and a town
  kBattleEnd,       // the battle-end loot dialog
  kArtifact,        // the artifact display
  kPopup,           // a mission's popup box
  kGoodsPopup,      // a mission's popup box with a goods panel
};

// What a button hands on.
enum class EQuestionAnswer : uint8_t {
  kNothing,
  kBattle0,  // battle answer 0, 1, 2
  kBattle1,
  kBattle2,
  kTroops,   // the musketeers of the troop dialog as the battle answer
  kPopup0,   // OnPopupClose with the button 0, 1, 2
  kPopup1,
  kPopup2,
  kStopVoice,
  kConvoyOrder,     // stop the repair and sail
  kClearWaypoints,  // keep repairing: the pending way-points go
};

// The message box of a question as it is shown.
struct SQuestionView {
  std::u16string header, body;
  // 4 one button, 5 two, 6 three, any other Yes and No.
  uint8_t mode = 4;
  std::u16string buttons[3];
  // The button Escape answers with: the one that declines or only closes, -1 where every
  // button is a choice (raid or annex, a script's buttons).
  int8_t cancel = 0;
  EQuestionSound sound = EQuestionSound::kNone;
  // The welcome voice's file, played after the box opens.
  std::string voice;
};

struct SQuestionType {
  uint8_t type;
  EQuestionScreen screen;
  EQuestionSound sound;
  uint8_t mode;
  // The texts when they need no arguments; null where `build` makes them.
  const char* header;
  const char* body;
  EQuestionAnswer answers[3];
  // Makes the texts (and mode and buttons) from the record; throws CException when the battle,
  // town or island it reads is gone.
  void (*build)(const QuestionRecord& question, SQuestionView& view);
};

// The row of a type; the empty box's row for a type the catalogue does not know.
const SQuestionType& GetQuestionType(uint8_t type);
// The message box of a box type, its sound included.
SQuestionView BuildQuestionView(const QuestionRecord& question);
// The music manager's group and sub-category of a sound.
std::pair<int32_t, int32_t> QuestionSoundChannel(EQuestionSound sound);

// The bonus ship's text: she joined the convoy, or it was full (ten ships) and could not take her.
std::u16string BonusShipText(bool joined);
// The battle a question names; throws CException "CQuestionStore::Open - Battle not found!".
CBaseElement& FindQuestionBattle(const QuestionRecord& question);
