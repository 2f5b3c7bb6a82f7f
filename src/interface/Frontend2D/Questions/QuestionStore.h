#pragma once
// The single queue through which the running game puts questions and notices to the player.
// Battles, convoys, finds at sea, mission scripts and the welcome of a new game add a
// question and go on; the store pauses the game, shows the questions one at a time in the
// order they came (each a message box of the game menu or one of its screens) and hands each
// answer back to the battle, mission or convoy concerned. The game resumes once the last is
// answered. It is the world's IWorldQuestions and the save game's question part.

#include <cstdint>
#include <vector>
#include <list>
#include <memory>
#include <string>

#include "Frontend2D/Questions/QuestionCatalogue.h"
#include "Frontend2D/Questions/QuestionHooks.h"
#include "Frontend2D/Questions/QuestionRecord.h"
#include "Simulation/SaveParts.h"
#include "Simulation/WorldServices.h"
#include "plexa/SigC.h"

class CGenericDialog;
class IQuestionMenu;

class CQuestionStore : public IWorldQuestions, public ISavePart, public virtual SigC::Object {
 public:
  static constexpr int32_t kSaveLineCount = 1;  // a count the stream cannot hold
  static constexpr int32_t kSaveLineOrder = 2;  // ids out of order or not below the next id
  static constexpr size_t kRecordBytes = 17;

  CQuestionStore();
  ~CQuestionStore() override;
  CQuestionStore(const CQuestionStore&) = delete;
  CQuestionStore& operator=(const CQuestionStore&) = delete;

  // Appends a question and gives its id + 1. The first question of an empty queue pauses the
  // game at the next Open and is shown at the one after.
  uint32_t Add(uint8_t type, uint32_t subject, int32_t param1, int32_t param2);
  // Shows the front question unless one is open; the game menu's update calls it.
  void Open();
  CGenericDialog* ShowMessageBox(const std::u16string& header, const std::u16string& text, bool showCaption,
                                 uint8_t mode, const std::u16string buttons[3]);
  // The answers to the front question by its first, second and third button.
  void OnJa();
  void OnNein();
  void OnThirdButton();
  // Closes the front question's window, removes it, opens the next or resumes the game.
  void CloseCurrent();
  void Clear() override;

  // The save-game part: count, next id, then per question type, id, subject, param1, param2.
  void Save(MemStream& stream) override;
  // Throws CLoadExeption for a stream too short for its count or records out of order.
  void Load(MemStream& stream, uint32_t version) override;

  // IWorldQuestions.
  bool HasPendingQuestion() override { return !m_Questions.empty(); }
  // The world's form: the running id itself (Add's value less one).
  int32_t AddQuestion(int32_t type, uint32_t subject, uint32_t first, uint32_t second) override;

  // The game menu registers itself (null when it goes; its boxes and screens go with it). Only
  // while one is there is the store the world's IWorldQuestions: without a menu no question
  // could be shown, and one asked would hold the game paused for ever.
  void SetMenu(IQuestionMenu* menu);
  IQuestionMenu* GetMenu() const { return m_pMenu; }
  SQuestionHooks& Hooks() { return m_Hooks; }

  const std::list<QuestionRecord>& Questions() const { return m_Questions; }
  bool IsQuestionOpen() const { return m_bQuestionOpen; }
  uint32_t GetNextId() const { return m_nNextId; }

 private:
  // What the open question put on screen, so that closing it closes that.
  enum class EOpened : uint8_t { kNone, kBox, kGoodsBox, kEncounter, kTroops, kScreen };

  void PauseGame();
  // The open flag, told to the game menu too.
  void MarkOpen(bool open);
  // Builds and shows the front question; throws CException for a battle or mission gone.
  void OpenFront(const QuestionRecord& question);
  void OpenBox(const QuestionRecord& question);
  void OpenEncounter(const QuestionRecord& question);
  void OpenTroops(const QuestionRecord& question);
  void OpenPopup(const QuestionRecord& question, bool goods);
  // The screens that answer when they close; false when they cannot be opened.
  bool OpenSpecialScreen(const QuestionRecord& question);
  // A button of an encounter: its text key and the button number it answers with.
  struct SChoice {
    const char* key;
    uint8_t answer;
  };
  // A dialog that cannot be opened: a box with the dialog's choices (the type's cancel answer
  // alone when none are given), the cancel one on Escape.
  void OpenFallbackBox(const QuestionRecord& question, uint8_t button, const std::vector<SChoice>& choices = {});
  void PlaySound(EQuestionSound sound);
  // Removes the front question without closing anything, then the next opens or the game runs.
  void DropFront();
  // The answer of button 0-2 to the question of that id, if it is still the front one.
  void Answer(int32_t id, uint8_t button);
  // A question's screen closed: its first answer, the next question held for the next Open.
  void ScreenClosed(int32_t id);
  sigc::slot<void()> AnswerSlot(int32_t id, uint8_t button);
  void AnswerBattle(const QuestionRecord& question, int32_t answer, const char* method);
  void AnswerStopRepair(const QuestionRecord& question, bool sail);
  bool MissionLive(CMissionHandle mission);

  std::list<QuestionRecord> m_Questions;
  bool m_bQuestionOpen = false;
  uint32_t m_nNextId = 0;
  bool m_bNewQuestion = false;
  bool m_bHoldNext = false;
  std::unique_ptr<IQuestionGoodsPanel> m_pGoodsPanel;

  EOpened m_eOpened = EOpened::kNone;
  IQuestionMenu* m_pMenu = nullptr;
  SQuestionHooks m_Hooks;
};

// The single store of the running program, made by its plug-in; null before and after.
CQuestionStore* GetQuestionStore();
