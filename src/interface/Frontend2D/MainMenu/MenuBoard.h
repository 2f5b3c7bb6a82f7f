#pragma once
// The wooden board at the top of the screen on which the main menu's buttons hang as planks.
// It makes one plank per menu entry from its two templates (short and long), stacks them, lets
// the board and the planks drop in from above the screen with a swing and roll up out of it
// again, and reports the end of each by a signal.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/PathMover.h"

class CIconButton;

struct BoardButton {
  int32_t id = -1;
  CIconButton* button = nullptr;
  CPathMover path;
};

class CMenuBoard : public CBaseControl {
 public:
  enum EState : uint8_t { STATE_DROPPING = 0, STATE_ROLLING_UP = 1, STATE_SHOWN = 2, STATE_HIDDEN = 3 };
  static constexpr const char* kScreenFile = "MENU_AUSWAHL_TAFEL_800x600.screen";
  static constexpr int kBoardTop = -45;
  // The effect types of the board.
  static constexpr int kSoundRollUp = 81, kSoundDropShort = 82, kSoundDropLong = 83;

  CMenuBoard();
  ~CMenuBoard() override;

  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  // Loads the board's screen and its two hidden templates; a missing or mistyped template
  // throws the CreateControl exception with its name.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  // Steps the board's path and every plank's path.
  void Update() override;
  // Every plank gone, the templates dropped, hidden, both signals without slots.
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // A plank for the id (nothing when the id is on the board): long when it is the first or
  // when asked, captioned, clicking with the wooden click.
  void AddButton(int32_t id, bool isLong, const std::u16string& caption, const sigc::slot<void()>& clicked);
  void EnableButton(int32_t id, bool enabled);
  // Emits the plank's clicked signal as a click would, without the sound.
  void PressButton(int32_t id);
  BoardButton* FindButton(int32_t id) const;
  void ClearButtons();
  const std::vector<std::unique_ptr<BoardButton>>& Buttons() const { return m_planks; }

  void DropIn();
  void RollUp();
  bool IsBusy() const { return m_state == STATE_DROPPING || m_state == STATE_ROLLING_UP; }
  EState State() const { return m_state; }
  int32_t TotalHeight() const { return m_totalHeight; }
  const CPathMover& BoardPath() const { return m_path; }
  // Where each plank ends: the stack fixed by the last LayoutButtons.
  void LayoutButtons();

  sigc::connection ConnectDroppedIn(const sigc::slot<void()>& slot) { return m_droppedIn.connect(slot); }
  sigc::connection ConnectRolledUp(const sigc::slot<void()>& slot) { return m_rolledUp.connect(slot); }
  void ClearSignals() {
    m_droppedIn.clear();
    m_rolledUp.clear();
  }

 private:
  void OnChainNext(BoardButton* plank, BoardButton* next);
  void OnDropInDone();
  void OnRollUpDone();
  void PlaceBoard(NPlexa::CPoint point);
  static void PlacePlank(BoardButton* plank, NPlexa::CPoint point);
  uint32_t PlankSpeed() const { return m_planks.size() < 4 ? 350 : 450; }

  std::vector<std::unique_ptr<BoardButton>> m_planks;
  std::vector<NPlexa::CPoint> m_targets;
  CIconButton* m_short = nullptr;
  CIconButton* m_long = nullptr;
  sigc::signal<void()> m_droppedIn;
  sigc::signal<void()> m_rolledUp;
  CPathMover m_path;
  EState m_state = STATE_HIDDEN;
  int32_t m_totalHeight = 0;
  // Planks cleared while Update steps their paths wait here until it returns.
  std::vector<std::unique_ptr<BoardButton>> m_retired;
  int m_updating = 0;
};
