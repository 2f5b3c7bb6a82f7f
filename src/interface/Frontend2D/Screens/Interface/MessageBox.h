#pragma once
// The message book of the interface bar: the world's short notifications written onto a page
// one after another as handwriting, a quill following the pen, a separator between two
// messages; a message that does not fit scrolls the page up first, and ten seconds after the
// last one the page scrolls away and is emptied. While the page is empty the mission line fades
// in. In the battle views the panel shows the hourglass with its time-left number, or the wind
// rose. A message may carry a link (a town or convoy handle) that a click or double click on it
// hands to the game screen through the bar.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <list>
#include <string>

#include "Frontend2D/Drawables/ValueAnimator.h"
#include "Frontend2D/Ingame/GameMenuParts.h"

class CHourglas;
class CScrollObject;
class CSpecialTextBox;
class CWindrose;
namespace NPlexa {
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

// One message on the page; the book owns it, and it owns its text box and separator.
class CMessageBoxEntry {
 public:
  CMessageBoxEntry() = default;
  ~CMessageBoxEntry();
  CMessageBoxEntry(const CMessageBoxEntry&) = delete;
  CMessageBoxEntry& operator=(const CMessageBoxEntry&) = delete;

  // "<c>" and the message: the markup centres its lines.
  std::u16string text;
  CSpecialTextBox* textBox = nullptr;
  // The separator above the entry, when it has one.
  NPlexa::CTextBox* separator = nullptr;
  // The caller's identity: a message is shown once while its id is on the page; -1 has none.
  int32_t id = -1;
  // The handle the link signals carry; 0 for none.
  int32_t link = 0;
  bool separatorAfter = true;
  // Writing has begun (or its separator was placed).
  bool started = false;
  // The drawables' names: the id, or for id -1 a number of the book's own, so that no two
  // drawables on the page share a name (the page scrolls its children by name).
  std::string suffix;
  sigc::connection penMoved;
};

class CMessageBox : public CBarMessageBox {
 public:
  static constexpr const char* kScreenFile = "scripts\\MessageBox_800x600.screen";
  static constexpr uint32_t kWaitTime = 10000;
  static constexpr uint32_t kScrollRate = 20;
  static constexpr uint32_t kWritingSpeed = 80;
  static constexpr uint32_t kFadeTime = 1250;
  static constexpr int32_t kDropAbove = 100;
  static constexpr int32_t kScrollMargin = 10;
  // Where the quill's tip lies in its picture.
  static constexpr NPlexa::CPoint kQuillTip{20, 34};
  static constexpr uint8_t kFaintRose = 50;

  enum EState : int32_t {
    STATE_IDLE = 0,
    STATE_WRITING = 1,
    STATE_MAKING_ROOM = 2,
    STATE_SCROLLING_AWAY = 3,
    STATE_WAITING = 4,
    STATE_FADING_IN = 5,
    STATE_FADING_OUT = 6,
    STATE_DEFAULT_SHOWN = 7,
  };
  enum EMode : int32_t { MODE_PAGE = 0, MODE_HOURGLASS = 1, MODE_WINDROSE = 2, MODE_FAINT_ROSE = 3 };
  enum EClear : int32_t { CLEAR_NOW = 0, CLEAR_SCROLL_AWAY = 2 };

  CMessageBox();
  ~CMessageBox() override;

  // Loads the page under the parent and finds its parts; a missing time-left text, hourglass
  // or wind rose (or one of another class) throws the CreateControl exception.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void ObjectGone(NPlexa::CObject* object) override;
  void OnTimer(NPlexa::CTimerEvent* event) override;

  // What the bar asks (GameMenuParts.h): flag1 puts the message at the front, flag2 places a
  // separator after it.
  void AddMessage(int32_t id, const std::u16string& text, int32_t link, int32_t atFront, int32_t separatorAfter) override;
  int32_t GetDisplayMode() const override { return m_mode; }
  void SetDisplayMode(int32_t mode) override { SetMode(mode); }
  void SetMissionLine(const std::u16string& text) override { SetDefaultText(text); }
  void BringFrontElementsToFront() override { BringQuillToFront(); }
  void SetHourglassMaximum(int32_t maximum) override;
  int32_t GetHourglassMaximum() const override;
  void SetHourglassValue(int32_t value) override;
  int32_t GetHourglassValue() const override;
  void RunSand(bool run) override;
  void ShowBigNumber(bool show, const std::u16string& text, uint32_t fadeMs) override;
  CWindrose* GetWindrose() const override { return m_windrose; }
  void Clear(int32_t how, bool keepPending) override;

  void SetDefaultText(const std::u16string& text);
  void SetMode(int32_t mode);
  void SetTimeLeft(const std::u16string& text, uint32_t fadeMs);
  void BringQuillToFront();

  EState State() const { return m_state; }
  const std::list<CMessageBoxEntry*>& Entries() const { return m_entries; }
  const CMessageBoxEntry* Current() const { return m_current; }
  int32_t FillPosition() const { return m_fill; }
  int32_t Gap() const { return m_gap; }
  bool IsWaitTimerRunning() const { return m_waitTimer != 0; }
  const std::u16string& DefaultText() const { return m_defaultText; }
  NPlexa::CDrawable* Quill() const { return m_quill; }
  CScrollObject* Page() const { return m_table; }
  NPlexa::CTextBoxEx* DefaultBox() const { return m_defaultBox; }
  NPlexa::CTextBox* TimeLeftText() const { return m_timeLeft; }
  CHourglas* Hourglass() const { return m_hourglass; }
  CWindrose* Windrose() const { return m_windrose; }
  sigc::signal<void()>& SignalScrollFinished() { return m_scrollFinished; }

 private:
  // Writes the given entry, or the first one waiting; with nothing waiting starts the wait.
  void ShowNext(CMessageBoxEntry* given);
  void OnWritingFinished();
  void OnPenMoved(NPlexa::CPoint pen);
  // Moves the page up by d pixels at the scroll rate; what follows when it has arrived is
  // connected to the scroll-finished signal by the caller.
  void ScrollPage(int32_t d);
  void OnScrollAwayFinished();
  void RemoveEntries(bool keepPending);
  bool HasWaitingEntry() const;
  void FadeIn();
  void FadeOut();
  void StartFade(int32_t from, int32_t to, uint32_t duration);
  void OnFadeStep(int32_t alpha);
  void OnFadeFinished();
  void StartWaitTimer();
  void StopWaitTimer();
  void StopTimers();

  uint32_t m_waitTimer = 0;
  // Steps the fader once a frame while the book stands.
  uint32_t m_frameTimer = 0;
  std::list<CMessageBoxEntry*> m_entries;
  NPlexa::CDrawable* m_quill = nullptr;
  NPlexa::CTextBoxEx* m_template = nullptr;
  CScrollObject* m_table = nullptr;
  NPlexa::CTextBox* m_separatorTemplate = nullptr;
  NPlexa::CTextBoxEx* m_defaultBox = nullptr;
  NPlexa::CTextBox* m_timeLeft = nullptr;
  CHourglas* m_hourglass = nullptr;
  CWindrose* m_windrose = nullptr;
  CMessageBoxEntry* m_current = nullptr;
  int32_t m_fill = 0;
  int32_t m_gap = 0;
  bool m_writtenBefore = false;
  bool m_keepPending = false;
  std::u16string m_defaultText;
  std::u16string m_timeLeftValue;
  CValueAnimator m_fader;
  sigc::signal<void()> m_scrollFinished;
  sigc::connection m_afterScroll;
  EState m_state = STATE_IDLE;
  int32_t m_mode = MODE_PAGE;
  bool m_quillPending = false;
  bool m_noSeparatorNext = false;
  uint32_t m_unnamed = 0;
};

// The bar's feed from the world: the message system's front message, taken off its queue, with
// its text, its link (the live town it names, else the live convoy, else 0), its kind and its
// event video (the message's icon: a mission's end, a new licence, a rank; -1 for none). False
// when none waits.
bool TakeWorldMessage(std::u16string& text, int32_t& link, int32_t& kind, int32_t& video);
