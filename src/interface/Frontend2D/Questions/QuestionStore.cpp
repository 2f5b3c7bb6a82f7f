/*
 * Queues questions to the player and shows only the front one, with the game paused while any
 * wait. Add appends a record; Open reads the record's catalogue row and opens a message box, an
 * encounter or troop dialog, a mission popup or a special screen through the game menu. Every
 * button and screen answers through Answer with the question's id. Answer hands the choice to a
 * battle, a mission, the voice channel or a convoy, then CloseCurrent closes what m_eOpened
 * records. DropFront then opens the next question, or resumes the game once the queue is empty;
 * Save and Load keep the queue and the next id.
 */
#include "Frontend2D/Questions/QuestionStore.h"

#include <ostream>

#include "Base/Refusals.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Questions/ArtifactDisplay.h"
#include "Frontend2D/Questions/BattleEndDialog.h"
#include "Frontend2D/Questions/QuestionMenu.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "missions/MissionHandler.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"

namespace {
constexpr const char* kSource = "Frontend2D/QuestionStore";
constexpr int32_t kVoiceGroup = 9;
constexpr uint32_t kVoiceDelayMs = 2000;
constexpr int kMediumButton = 1, kLongButton = 2;

// Made at plugin init if it does not exist yet; GetQuestionStore hands it out and Exit deletes it.
CQuestionStore* g_pStore = nullptr;

// Set between init and exit; SetMenu registers a store as the world's question service only while
// this holds.
bool g_bConnected = false;

// The store is always made a save part here, but becomes the world service only if a menu was set
// first; otherwise SetMenu does that later.
void QuestionStorePluginInit(std::ostream&) {
  if (!g_pStore) g_pStore = new CQuestionStore();
  CQuestionStore* store = g_pStore;
  GetSaveParts().questions = store;
  g_bConnected = true;
  if (store->GetMenu()) GetWorldServices().questions = store;
}

// The globals are cleared before deletion, and each registry is reset only where it still points
// at this store.
void QuestionStorePluginExit() {
  CQuestionStore* store = g_pStore;
  g_pStore = nullptr;
  g_bConnected = false;
  if (GetWorldServices().questions == store) GetWorldServices().questions = nullptr;
  if (GetSaveParts().questions == store) GetSaveParts().questions = nullptr;
  delete store;
}

const bool g_registered =
    NKestrand::RegisterDelayedInitialization(QuestionStorePluginInit, QuestionStorePluginExit, "QuestionStore:Application");

std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

// The types whose answers go to a battle.
bool AnswersBattle(const SQuestionType& row) {
  // kTroops counts too, since its answer also ends in AnswerBattle.
  for (EQuestionAnswer answer : row.answers)
    if (answer == EQuestionAnswer::kBattle0 || answer == EQuestionAnswer::kBattle1 ||
        answer == EQuestionAnswer::kBattle2 || answer == EQuestionAnswer::kTroops)
      return true;
  return false;
}

// A handle that no longer resolves counts as having no escort.
bool HasEscortShip(CConvoyHandle convoy) {
  const CKonvoi* ships = convoy.Get();
  return ships && ships->HasBattleShip();
}
}  // namespace

CQuestionStore* GetQuestionStore() { return g_pStore; }

CQuestionStore::CQuestionStore() = default;

CQuestionStore::~CQuestionStore() {
  // The panel lies in a menu box, so it is closed there before the unique_ptr frees it.
  if (m_pGoodsPanel) m_pGoodsPanel->Close();
}

void CQuestionStore::SetMenu(IQuestionMenu* menu) {
  if (m_pMenu && menu != m_pMenu) {
    // The menu's boxes and screens went with it: the front question shows again in the next.
    if (m_pGoodsPanel) m_pGoodsPanel->Close();
    m_pGoodsPanel.reset();
    // Nulled before MarkOpen, so the menu being replaced is not told about the question.
    m_pMenu = nullptr;
    MarkOpen(false);
    m_eOpened = EOpened::kNone;
  }
  m_pMenu = menu;
  // Only the global store, after init, registers itself as the world service.
  if (!g_bConnected || this != g_pStore) return;
  if (menu)
    GetWorldServices().questions = this;
  else if (GetWorldServices().questions == this)
    GetWorldServices().questions = nullptr;
}

// Returns the id plus one; for example, the first Add on a fresh store gives the record id 0 and
// returns 1, and AddQuestion subtracts the one again.
uint32_t CQuestionStore::Add(uint8_t type, uint32_t subject, int32_t param1, int32_t param2) {
  QuestionRecord record;
  record.m_nType = type;
  record.m_nId = int32_t(m_nNextId++);
  record.m_Subject = subject;
  record.m_nParam1 = param1;
  record.m_nParam2 = param2;
  m_Questions.push_back(record);
  // Only a question that lands on an empty queue is opened; the others wait behind the front one.
  // Open then just pauses the game, because m_bNewQuestion is set.
  if (m_Questions.front().m_nId == record.m_nId) {
    m_bNewQuestion = true;
    Open();
  }
  return m_nNextId;
}

int32_t CQuestionStore::AddQuestion(int32_t type, uint32_t subject, uint32_t first, uint32_t second) {
  return int32_t(Add(uint8_t(type), subject, int32_t(first), int32_t(second)) - 1);
}

void CQuestionStore::PauseGame() {
  CSynchronisation& sync = GetSynchronisation();
  if (!sync.IsRunning()) return;
  sync.Pause();
  sync.SetFastForward(false);
}

void CQuestionStore::Open() {
  if (m_bNewQuestion) {
    // Shown at the next call, so a question never interrupts the code that added it.
    m_bNewQuestion = false;
    PauseGame();
    return;
  }
  // One question at a time: a shown question blocks the rest until it is answered.
  if (m_Questions.empty() || m_bQuestionOpen) return;
  PauseGame();
  // Without a menu the game stays paused and the front question waits for a later Open after
  // SetMenu.
  if (!m_pMenu) return;
  // A copy, since DropFront in the catch below pops the record it came from.
  const QuestionRecord question = m_Questions.front();
  try {
    OpenFront(question);
  } catch (const CException& e) {
    // Its battle or mission went before it could be shown: nothing is left to answer.
    NKestrand::Log().Printf(1, "%s (question %d of type %u dropped)\n", e.what(), question.m_nId,
                            unsigned(question.m_nType));
    // Static, so one refusal record collects every dropped question.
    static CRefusal s_Dropped("QuestionStore", "question dropped: its subject is gone");
    s_Dropped.Note([&] { return "type " + std::to_string(question.m_nType) + ": " + e.what(); });
    DropFront();
  }
}

void CQuestionStore::OpenFront(const QuestionRecord& question) {
  const SQuestionType& row = GetQuestionType(question.m_nType);
  switch (row.screen) {
    case EQuestionScreen::kBox: return OpenBox(question);
    case EQuestionScreen::kNothing:
      // Waits for code that answers it.
      MarkOpen(true);
      m_eOpened = EOpened::kNone;
      return;
    case EQuestionScreen::kSeaEncounter:
    case EQuestionScreen::kTownAttack:
    case EQuestionScreen::kSmuggler:
    case EQuestionScreen::kIslandAttack: return OpenEncounter(question);
    case EQuestionScreen::kTroops: return OpenTroops(question);
    case EQuestionScreen::kPopup: return OpenPopup(question, false);
    case EQuestionScreen::kGoodsPopup: return OpenPopup(question, true);
    case EQuestionScreen::kConvoyTransfer:
    case EQuestionScreen::kTownTransfer:
    case EQuestionScreen::kBattleEnd:
    case EQuestionScreen::kArtifact:
      // Type 26 opens the artifact display and needs no battle; the other special screens throw
      // when their battle is gone.
      if (OpenSpecialScreen(question)) return;
      // A screen that cannot be opened answers its battle once (with 0) and goes; offering
      // it again every frame would answer the battle again and again.
      if (AnswersBattle(row)) AnswerBattle(question, 0, "CQuestionStore::Open");
      return DropFront();
  }
}

// Button i of every mode calls Answer(id, i), except that a yes or no box answers 0 for yes and 1
// for no. The id is that of the front question, or -1 on an empty queue, which Answer ignores.
// Without a menu it returns null; a menu that gives no box throws, and Open drops the question.
CGenericDialog* CQuestionStore::ShowMessageBox(const std::u16string& header, const std::u16string& text,
                                               bool showCaption, uint8_t mode, const std::u16string buttons[3]) {
  if (!m_pMenu) return nullptr;
  m_pMenu->CloseAll(false);
  CGenericDialog* box = m_pMenu->ShowMessageBox(header, text, true);
  if (!box) throw CException(0, "CQuestionStore::ShowMessageBox - the game menu has no message box");
  box->ShowCaption(showCaption);
  const int32_t id = m_Questions.empty() ? -1 : m_Questions.front().m_nId;
  switch (mode) {
    case 6:
      for (uint8_t i = 0; i < 3; ++i) box->AddButton(kMediumButton, buttons[i], true, AnswerSlot(id, i));
      break;
    case 5:
      for (uint8_t i = 0; i < 2; ++i) box->AddButton(kLongButton, buttons[i], true, AnswerSlot(id, i));
      break;
    case 4: box->AddButton(kLongButton, buttons[0], true, AnswerSlot(id, 0)); break;
    default:
      box->AddButton(kLongButton, Text("IDCV_JA"), true, AnswerSlot(id, 0));
      box->AddButton(kLongButton, Text("IDCV_NEIN"), true, AnswerSlot(id, 1));
      break;
  }
  // Escape closes a box of one button and says no to a yes or no; the buttons of the other
  // modes are choices the caller names.
  box->SetCancelButton(mode == 4 ? 0 : mode == 5 || mode == 6 ? -1 : 1);
  PlaceDialog(box, true);
  return box;
}

void CQuestionStore::OpenBox(const QuestionRecord& question) {
  const SQuestionView view = BuildQuestionView(question);
  PlaySound(view.sound);
  if (!view.voice.empty()) {
    if (m_Hooks.stopGroup) m_Hooks.stopGroup(kVoiceGroup);
    if (m_Hooks.playFile) m_Hooks.playFile(kVoiceGroup, view.voice, kVoiceDelayMs);
  }
  // The catalogue's cancel button replaces the default that ShowMessageBox set.
  if (CGenericDialog* box = ShowMessageBox(view.header, view.body, true, view.mode, view.buttons))
    box->SetCancelButton(view.cancel);
  MarkOpen(true);
  m_eOpened = EOpened::kBox;
}

// The caller has checked the menu. Without choices the one button answers `button`. With choices,
// each choice keeps its own answer, and Escape goes to the choice whose answer equals `button`.
void CQuestionStore::OpenFallbackBox(const QuestionRecord& question, uint8_t button, const std::vector<SChoice>& choices) {
  PlaySound(EQuestionSound::kPopupNegative);
  m_pMenu->CloseAll(false);
  CGenericDialog* box = m_pMenu->ShowMessageBox(u"", u"", true);
  if (!box) throw CException(0, "CQuestionStore::ShowMessageBox - the game menu has no message box");
  // It has no caption to show: an empty plank would only look broken.
  box->ShowCaption(false);
  if (choices.empty()) {
    box->AddButton(kLongButton, Text("IDCV_SBD_ABBRECHEN"), true, AnswerSlot(question.m_nId, button));
    box->SetCancelButton(0);
  } else {
    // The dialog's own choices, so that a battle can be fought without its dialog.
    for (size_t i = 0; i < choices.size(); ++i) {
      box->AddButton(kLongButton, Text(choices[i].key), true, AnswerSlot(question.m_nId, choices[i].answer));
      if (choices[i].answer == button) box->SetCancelButton(int(i));
    }
  }
  PlaceDialog(box, true);
  MarkOpen(true);
  m_eOpened = EOpened::kBox;
}

void CQuestionStore::OpenEncounter(const QuestionRecord& question) {
  const uint8_t type = question.m_nType;
  // A null pointer here when the battle is gone; only an island attack survives that, the other
  // types throw.
  CBaseElement* battle = CBattleHandle(question.m_Subject).Get();
  // The type's cancel answer: evade or cancel is the first button, except for a town attack.
  const uint8_t cancel = type == 2 ? 1 : 0;
  if (!battle) {
    if (type == 13) return OpenFallbackBox(question, cancel);
    FindQuestionBattle(question);
  }
  const CConvoyHandle first = battle->GetConvoy(0), second = battle->GetConvoy(1);
  CGenericDialog* dialog = nullptr;
  int style = kLongButton;
  std::vector<SChoice> buttons;
  EQuestionSound sound = EQuestionSound::kPopupNegative;
  switch (type) {
    case 0: {
      const CKonvoi* attacker = first.Get();
      const bool playerAttacks = attacker && attacker->GetOwner() == GetPlayerHandle();
      m_pMenu->SetEncounterFlag(true);
      // The dialog gets the opponent first and the player's convoy second; the player attacks when
      // convoy 0 belongs to the player.
      dialog = m_pMenu->OpenSeaEncounter(playerAttacks ? second : first, playerAttacks ? first : second, playerAttacks);
      buttons.push_back({playerAttacks ? "IDCV_SBD_ABBRECHEN" : "IDCV_SBD_AUSWEICHEN", 0});
      if (question.m_nParam1 != 0) buttons.push_back({"IDCV_SBD_KAEMPFEN", 1});
      break;
    }
    case 2: {
      const bool escort = HasEscortShip(first);
      dialog = m_pMenu->OpenTownAttackEncounter(battle->GetTown(), first);
      // Medium buttons when all three buttons appear: an escort ship and a nonzero param1.
      style = escort && question.m_nParam1 != 0 ? kMediumButton : kLongButton;
      buttons.push_back({"IDCV_SBD_ABBRECHEN", 1});
      if (escort) buttons.push_back({"IDCV_SBD_ANGRIFF_SEESEITE", 2});
      if (question.m_nParam1 != 0) buttons.push_back({"IDCV_SBD_ANGRIFF_LANDSEITE", 0});
      break;
    }
    case 10:
      dialog = m_pMenu->OpenSmugglerEncounter(first, second);
      buttons.push_back({"IDCV_SBD_AUSWEICHEN", 0});
      // Fighting is offered only for param1 exactly 1, not for any other nonzero value.
      if (question.m_nParam1 == 1) buttons.push_back({"IDCV_SBD_KAEMPFEN", 1});
      break;
    default:  // 13
      sound = EQuestionSound::kNone;
      dialog = m_pMenu->OpenIslandAttackEncounter(battle->GetIsland(), first);
      buttons.push_back({"IDCV_SBD_ABBRECHEN", 0});
      if (HasEscortShip(first)) buttons.push_back({"ID_STADTANGRIFF_ANGREIFEN", 1});
      break;
  }
  // A dialog that cannot be opened must still end the question, or the game stays paused.
  if (!dialog) return OpenFallbackBox(question, cancel, buttons);
  for (size_t i = 0; i < buttons.size(); ++i) {
    dialog->AddButton(style, Text(buttons[i].key), true, AnswerSlot(question.m_nId, buttons[i].answer));
    // Escape answers as the box in its place would.
    if (buttons[i].answer == cancel) dialog->SetCancelButton(int(i));
  }
  PlaySound(sound);
  MarkOpen(true);
  m_eOpened = EOpened::kEncounter;
}

void CQuestionStore::OpenTroops(const QuestionRecord& question) {
  CBaseElement& battle = FindQuestionBattle(question);
  ITownBattleTroops* troops = m_pMenu->OpenTownBattleTroops(battle.GetTown(), battle.GetConvoy(0));
  // A dialog without an OK button is treated like no dialog.
  NPlexa::CButton* ok = troops ? troops->GetOkButton() : nullptr;
  // Without the dialog the box's one button sends no musketeers.
  if (!ok) return OpenFallbackBox(question, 0);
  ok->ToFront();
  // The click answers button 0; what that sends is set by the row's answer, which for kTroops
  // reads the musketeers in Answer.
  ok->SignalClicked().connect(AnswerSlot(question.m_nId, 0));
  PlaySound(EQuestionSound::kPopupNeutral);
  MarkOpen(true);
  m_eOpened = EOpened::kTroops;
}

bool CQuestionStore::MissionLive(CMissionHandle mission) {
  // The hook, when set, decides alone; the mission handler is asked only without it.
  if (m_Hooks.missionLive) return m_Hooks.missionLive(mission);
  CMissionHandler* handler = GetMissionHandler();
  return handler && handler->IsLive(mission);
}

void CQuestionStore::OpenPopup(const QuestionRecord& question, bool goods) {
  const CMissionHandle mission(question.m_Subject);
  // Caught in Open, where the question is dropped.
  if (!MissionLive(mission)) throw CException(0, "CQuestionsStore::Open - Bad mission handle!");
  SPopupText popup;
  // Asks for popup text number 0; without the hook the popup stays empty and shows one OK button.
  if (m_Hooks.popupText) m_Hooks.popupText(mission, 0, popup);
  std::u16string buttons[3] = {Text("IDCV_OK")};
  uint8_t mode = 4;
  // More than three script buttons are cut to three; zero or one button gives mode 4, two give
  // mode 5, and three give mode 6.
  const size_t count = std::min<size_t>(popup.buttons.size(), 3);
  for (size_t i = 0; i < count; ++i) buttons[i] = popup.buttons[i];
  if (count == 2) mode = 5;
  if (count == 3) mode = 6;
  if (!goods) PlaySound(EQuestionSound::kPopupPositive);
  CGenericDialog* box = ShowMessageBox(popup.header, popup.body, true, mode, buttons);
  MarkOpen(true);
  m_eOpened = EOpened::kBox;
  if (!goods) return;
  m_eOpened = EOpened::kGoodsBox;
  // The box keeps growing with its content, the goods included: held at the height the text
  // alone gave it, the goods pushed the text into a scrolling strip of less than a line.
  if (m_Hooks.makeGoodsPanel) m_pGoodsPanel = m_Hooks.makeGoodsPanel();
  // Without a panel the box stays a plain text box; CloseCurrent's kGoodsBox case copes with the
  // null panel.
  if (!m_pGoodsPanel) return;
  m_pGoodsPanel->Setup(box->GetScreen());
  // The goods lines are decoded from the two parameters of the record.
  for (const auto& [id, amount] : DecodePopupGoods(question.m_nParam1, question.m_nParam2))
    m_pGoodsPanel->AddGoods(id, amount);
  box->SetBodyDrawable(m_pGoodsPanel->GetScreen());
  // Placed again, since the new body changes the box's size.
  PlaceDialog(box, true);
}

bool CQuestionStore::OpenSpecialScreen(const QuestionRecord& question) {
  const uint8_t type = question.m_nType;
  CBaseControl* screen = nullptr;
  if (type == 26) {
    PlaySound(EQuestionSound::kPopupPositive);
    CArtifactDisplay* display = m_pMenu->ShowArtifacts();
    if (display) {
      // The subject of an artifact question carries the artifact in its low byte.
      display->ShowArtifact(uint8_t(question.m_Subject & 0xFF));
      display->SetCaption(false);
    }
    screen = display;
  } else {
    CBaseElement& battle = FindQuestionBattle(question);
    if (type == 1) {
      const CConvoyHandle ours(uint32_t(question.m_nParam1)), beaten(uint32_t(question.m_nParam2));
      // The beaten convoy goes first and ours second, in mode 1; if either convoy is gone there is
      // no screen.
      if (ours.Get() && beaten.Get()) screen = m_pMenu->OpenConvoyTransfer(beaten, ours, 1);
    } else if (type == 27) {
      screen = m_pMenu->OpenTownTransfer(battle.GetTown(), battle.GetConvoy(0));
    } else {
      // Types 31 and 34: param1 names the side whose result block the dialog shows.
      PlaySound(EQuestionSound::kPopupNegative);
      const SBattleResultBlock* block = battle.GetResultBlock(question.m_nParam1);
      // With no result block for that side, no dialog is opened and the caller answers the battle
      // with 0.
      CBattleEndDialog* dialog = block ? m_pMenu->OpenBattleEndDialog() : nullptr;
      if (dialog) {
        dialog->Fill(*block);
        if (type == 34) dialog->SetCaption(Text("IDCV_SBD_AUSWEICHEN"));
        PlaceDialog(dialog, true);
      }
      screen = dialog;
    }
  }
  // False makes OpenFront answer the battle once and drop the question.
  if (!screen) return false;
  MarkOpen(true);
  m_eOpened = EOpened::kScreen;
  // The id is bound, so a screen that closes after its question has gone answers nothing.
  screen->ConnectClosed(sigc::bind(sigc::mem_fun(*this, &CQuestionStore::ScreenClosed), question.m_nId));
  return true;
}

void CQuestionStore::ScreenClosed(int32_t id) {
  // The game menu is still closing the screen: the next question opens at the next Open, not
  // in the middle of that, where it could take the closing window's place.
  m_bHoldNext = true;
  // Answer reaches DropFront through CloseCurrent, which reads m_bHoldNext.
  Answer(id, 0);
  m_bHoldNext = false;
}

void CQuestionStore::PlaySound(EQuestionSound sound) {
  if (sound == EQuestionSound::kNone || !m_Hooks.playSound) return;
  const auto [group, category] = QuestionSoundChannel(sound);
  m_Hooks.playSound(group, category);
}

sigc::slot<void()> CQuestionStore::AnswerSlot(int32_t id, uint8_t button) {
  // Bound to the store itself, so a screen that outlives it calls nothing.
  return sigc::bind(sigc::mem_fun(*this, &CQuestionStore::Answer), id, button);
}

// These answer the front question by index whatever is on screen, and do nothing on an empty
// queue.
void CQuestionStore::OnJa() {
  if (!m_Questions.empty()) Answer(m_Questions.front().m_nId, 0);
}

void CQuestionStore::OnNein() {
  if (!m_Questions.empty()) Answer(m_Questions.front().m_nId, 1);
}

void CQuestionStore::OnThirdButton() {
  if (!m_Questions.empty()) Answer(m_Questions.front().m_nId, 2);
}

void CQuestionStore::Answer(int32_t id, uint8_t button) {
  // A button or screen of a question already answered (or of another) answers nothing.
  if (m_Questions.empty() || m_Questions.front().m_nId != id || button > 2) return;
  const QuestionRecord question = m_Questions.front();
  // Used only in log text; buttons 1 and 2 both report OnNein.
  const char* method = button == 0 ? "CQuestionStore::OnJa" : "CQuestionStore::OnNein";
  switch (GetQuestionType(question.m_nType).answers[button]) {
    case EQuestionAnswer::kNothing: break;
    case EQuestionAnswer::kBattle0: AnswerBattle(question, 0, method); break;
    case EQuestionAnswer::kBattle1: AnswerBattle(question, 1, method); break;
    case EQuestionAnswer::kBattle2: AnswerBattle(question, 2, method); break;
    case EQuestionAnswer::kTroops: {
      ITownBattleTroops* troops = m_pMenu ? m_pMenu->GetTownBattleTroops() : nullptr;
      AnswerBattle(question, troops ? troops->GetTroops() : 0, method);
      break;
    }
    case EQuestionAnswer::kPopup0:
    case EQuestionAnswer::kPopup1:
    case EQuestionAnswer::kPopup2:
      // The mission's popupClose gets the question id and the button index.
      if (m_Hooks.popupClose && MissionLive(CMissionHandle(question.m_Subject)))
        m_Hooks.popupClose(CMissionHandle(question.m_Subject), uint32_t(question.m_nId), button);
      break;
    case EQuestionAnswer::kStopVoice:
      if (m_Hooks.stopGroup) m_Hooks.stopGroup(kVoiceGroup);
      break;
    case EQuestionAnswer::kConvoyOrder: AnswerStopRepair(question, true); break;
    case EQuestionAnswer::kClearWaypoints: AnswerStopRepair(question, false); break;
  }
  // The receiver may have answered it already by closing its own screen.
  if (!m_Questions.empty() && m_Questions.front().m_nId == id) CloseCurrent();
}

// Logs and notes rather than throws; Answer still closes and drops the question.
void CQuestionStore::AnswerBattle(const QuestionRecord& question, int32_t answer, const char* method) {
  CBaseElement* battle = CBattleHandle(question.m_Subject).Get();
  if (!battle) {
    // Thrown out of a button it would end the program; the question goes all the same.
    NKestrand::Log().Printf(1, "%s - Battle not found!\n", method);
    static CRefusal s_NoBattle("QuestionStore", "answer for a battle that is gone");
    s_NoBattle.Note([&] { return std::string(method) + " for battle " + std::to_string(question.m_Subject); });
    return;
  }
  battle->OnAnswer(answer);
}

void CQuestionStore::AnswerStopRepair(const QuestionRecord& question, bool sail) {
  CWelt& world = GetWelt();
  // param1 is one raw handle, tried in turn as a trader, a town and an island.
  const CHaendlerHandle trader(uint32_t(question.m_nParam1));
  CHaendler* listOwner = world.Traders().IsLive(trader) ? trader.Get() : nullptr;
  // Keep repairing only clears the trader's pending way-points.
  if (!sail) {
    if (listOwner) listOwner->GetWaypoints().Clear();
    return;
  }
  CKonvoi* convoy = CConvoyHandle(question.m_Subject).Get();
  // Only the player's own convoy is ordered.
  if (!convoy || convoy->CConvoyEnlisted::GetType() != CONVOY_PLAYER) return;
  // A convoy not ready to sail has its repair stopped and sails nowhere.
  if (!convoy->CheckReadyToSail()) {
    convoy->StopRepair();
    return;
  }
  const CStadtHandle town(uint32_t(question.m_nParam1));
  const CIslandHandle island(uint32_t(question.m_nParam1));
  // The order is town, then island, then the trader's way-points, and only then the packed map
  // position.
  if (world.Towns().IsLive(town)) {
    convoy->StarteFahrtZu(town);
  } else if (world.Islands().IsLive(island)) {
    convoy->SailToIsland(island);
  } else if (listOwner) {
    convoy->SailRoute(listOwner->GetWaypoints());
    // The way-points are handed to the convoy before the trader's list is cleared.
    listOwner->GetWaypoints().Clear();
  } else {
    const uint32_t packed = uint32_t(question.m_nParam2);
    // The high 16 bits are the first coordinate and the low 16 bits the second; for example,
    // 0x00100020 gives {16, 32}.
    convoy->SailTo(CMapPos{int16_t(packed >> 16), int16_t(packed & 0xFFFF)});
  }
  convoy->MarkVisible();
}

void CQuestionStore::CloseCurrent() {
  if (m_Questions.empty()) return;
  if (m_pMenu) {
    // A screen closes itself, and a waiting question shows nothing, so neither has anything to
    // close.
    switch (m_eOpened) {
      case EOpened::kBox: m_pMenu->CloseMessageBox(nullptr); break;
      case EOpened::kGoodsBox:
        // The panel lies in the box: it goes first.
        if (m_pGoodsPanel) m_pGoodsPanel->Close();
        m_pGoodsPanel.reset();
        m_pMenu->CloseMessageBox(nullptr);
        break;
      case EOpened::kEncounter: m_pMenu->CloseEncounterDialog(); break;
      case EOpened::kTroops: m_pMenu->CloseTownBattleTroops(); break;
      case EOpened::kScreen:
      case EOpened::kNone: break;
    }
  }
  // Dropped even without a menu, so the queue still moves on.
  DropFront();
}

void CQuestionStore::MarkOpen(bool open) {
  // The store keeps its own flag even when no menu is there to tell.
  m_bQuestionOpen = open;
  if (m_pMenu) m_pMenu->SetQuestionOpen(open);
}

void CQuestionStore::DropFront() {
  MarkOpen(false);
  m_eOpened = EOpened::kNone;
  if (!m_Questions.empty()) m_Questions.pop_front();
  if (!m_Questions.empty()) {
    // During ScreenClosed the next question waits for the next Open.
    if (!m_bHoldNext) Open();
    return;
  }
  // The game resumes only once the queue is empty; Open paused it.
  GetSynchronisation().Resume();
}

// Ids start again from 0; the game's pause state is left as it is.
void CQuestionStore::Clear() {
  if (m_pGoodsPanel) m_pGoodsPanel->Close();
  m_pGoodsPanel.reset();
  m_Questions.clear();
  MarkOpen(false);
  m_bNewQuestion = false;
  m_eOpened = EOpened::kNone;
  m_nNextId = 0;
}

// Each record is written as a type byte followed by four 32-bit fields, in queue order.
void CQuestionStore::Save(MemStream& stream) {
  stream.WriteU32(uint32_t(m_Questions.size()));
  stream.WriteU32(m_nNextId);
  for (const QuestionRecord& q : m_Questions) {
    stream.WriteU8(q.m_nType);
    stream.WriteI32(q.m_nId);
    stream.WriteU32(q.m_Subject);
    stream.WriteI32(q.m_nParam1);
    stream.WriteI32(q.m_nParam2);
  }
}

void CQuestionStore::Load(MemStream& stream, uint32_t) {
  // Cleared first, so a load that throws leaves an empty store with next id 0.
  Clear();
  const uint32_t count = stream.ReadU32();
  const uint32_t nextId = stream.ReadU32();
  // The count is checked against the stream before anything is read for it.
  if (count > stream.GetRemaining() / kRecordBytes) throw CLoadExeption(kSource, kSaveLineCount);
  std::list<QuestionRecord> questions;
  int64_t previous = -1;
  for (uint32_t i = 0; i < count; ++i) {
    QuestionRecord q;
    q.m_nType = stream.ReadU8();
    q.m_nId = stream.ReadI32();
    q.m_Subject = stream.ReadU32();
    q.m_nParam1 = stream.ReadI32();
    q.m_nParam2 = stream.ReadI32();
    // Ids increase in queue order and lie below the next id: the raisers tell them apart.
    if (int64_t(uint32_t(q.m_nId)) <= previous || uint32_t(q.m_nId) >= nextId)
      throw CLoadExeption(kSource, kSaveLineOrder);
    previous = int64_t(uint32_t(q.m_nId));
    questions.push_back(q);
  }
  // The queue is replaced only after every record has passed; nothing is opened here, and the next
  // Open shows the front question.
  m_Questions = std::move(questions);
  m_nNextId = nextId;
}
