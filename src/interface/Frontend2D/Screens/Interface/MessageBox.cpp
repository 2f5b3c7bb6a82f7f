/*
 * A page that hand-writes messages one after another, with a quill that follows the pen and
 * separators between entries. When nothing waits, a default text fades in. AddMessage queues
 * entries, and ShowNext takes the first entry not yet started. If that entry does not fit,
 * ShowNext scrolls the page up first and resumes when the scroll ends. Otherwise it writes the
 * entry, and OnWritingFinished calls ShowNext again. With nothing left, a one-shot wait timer
 * scrolls everything away, and the default text then fades in. A per-frame timer steps the shared
 * fader, which serves both the default text and the time-left text of the hourglass and wind rose
 * battle views. TakeWorldMessage pops the front world message into plain values.
 */
#include "Frontend2D/Screens/Interface/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Base/SfxPlayer.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/ColorStatic.h"
#include "Frontend2D/Drawables/Hourglas.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "Frontend2D/Drawables/SpecialTextBox.h"
#include "Frontend2D/Drawables/Windrose.h"
#include "Simulation/Events/MessageSystem.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/SkarnelClient.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;

namespace {
// Null when there is no client context. Every timer call here checks for that.
NPlexa::CTimerManager* Timers() {
  NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context();
  return client ? &client->GetTimerManager() : nullptr;
}

// Replaces the top byte with the alpha clamped to 0..255. Example: 0x80FF0000 with alpha 300 gives
// 0xFFFF0000.
uint32_t WithAlpha(uint32_t argb, int32_t alpha) {
  return (argb & 0x00FFFFFFu) | (uint32_t(std::clamp(alpha, 0, 255)) << 24);
}
}  // namespace

CMessageBoxEntry::~CMessageBoxEntry() {
  // Disconnecting first keeps the text box from calling OnPenMoved for a deleted entry.
  penMoved.disconnect();
  if (CDrawable* box = std::exchange(textBox, nullptr)) box->Destroy();
  if (CDrawable* line = std::exchange(separator, nullptr)) line->Destroy();
}

CMessageBox::CMessageBox() = default;

CMessageBox::~CMessageBox() {
  // Timers stop first, so OnTimer cannot fire into a box being destroyed.
  StopTimers();
  m_afterScroll.disconnect();
  for (CMessageBoxEntry* entry : std::exchange(m_entries, {})) delete entry;
}

void CMessageBox::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  m_quill = FindControl("MEB_AniDummy_Feder", "CStatic");
  m_quill->Show(false);
  m_quill->ToFront();
  m_template = FindControl<NPlexa::CTextBoxEx>("MEB_TmplTextBox", "CTextBoxEx");
  m_template->Show(false);
  m_table = FindControl<CScrollObject>("MEB_ScrollTable", "CScrollObject");
  m_table->Show(true);
  m_table->SetScrollParameters(CScrollObject::AXIS_VERTICAL, 0, 0, kScrollRate);
  m_table->ConnectFinished([this] { m_scrollFinished.emit(); });
  m_timeLeft = FindControl<NPlexa::CTextBox>("MEB_TimeLeft", "CTextBox");
  m_timeLeft->Show(false);
  m_separatorTemplate = FindControl<NPlexa::CTextBox>("MEB_TmplTrenner", "CTextBox");
  m_separatorTemplate->Show(false);
  // m_fill is the y at which the next separator or entry is placed. It starts at the template's
  // top.
  m_fill = m_template->Pos().y;
  // The spacing between entries is the space from the template's bottom to the separator
  // template's top. Example: a template at y 10 with height 30 and a separator at y 45 give a gap
  // of 5.
  m_gap = m_separatorTemplate->Pos().y - m_template->Pos().y - m_template->Height();
  m_writtenBefore = false;
  m_defaultBox = FindControl<NPlexa::CTextBoxEx>("MEB_DefaultTb", "CTextBoxEx");
  m_defaultBox->Show(false);
  m_defaultBox->SetText(std::u16string());
  m_defaultBox->FuncCreateSubDrawables();
  m_hourglass = FindControl<CHourglas>("MEB_Sanduhr", "CHourglas");
  m_windrose = FindControl<CWindrose>("MEB_Windrose", "CWindrose");
  m_mode = MODE_PAGE;
  m_table->Show(true);
  m_hourglass->Show(false);
  m_timeLeft->Show(false);
  m_windrose->Show(false);
  // The fades are stepped once a frame.
  if (NPlexa::CTimerManager* timers = Timers(); timers && !m_frameTimer) m_frameTimer = timers->SetTimer(this, 0, true);
}

void CMessageBox::Close() {
  StopTimers();
  if (NPlexa::CTextBoxEx* box = std::exchange(m_defaultBox, nullptr)) box->Destroy();
  // keepPending false, so every entry, pending or not, is deleted.
  Clear(CLEAR_NOW, false);
  m_quill = nullptr;
  m_template = nullptr;
  m_table = nullptr;
  m_separatorTemplate = nullptr;
  m_timeLeft = nullptr;
  m_hourglass = nullptr;
  m_windrose = nullptr;
  CBarMessageBox::Close();
}

void CMessageBox::ObjectGone(NPlexa::CObject* object) {
  for (CMessageBoxEntry* entry : m_entries) {
    Forget(entry->textBox, object);
    Forget(entry->separator, object);
  }
  Forget(m_quill, object);
  Forget(m_template, object);
  Forget(m_table, object);
  Forget(m_separatorTemplate, object);
  Forget(m_defaultBox, object);
  Forget(m_timeLeft, object);
  Forget(m_hourglass, object);
  Forget(m_windrose, object);
  CBarMessageBox::ObjectGone(object);
}

void CMessageBox::StopTimers() {
  StopWaitTimer();
  if (m_frameTimer) {
    if (NPlexa::CTimerManager* timers = Timers()) timers->RemoveTimer(m_frameTimer);
    m_frameTimer = 0;
  }
}

void CMessageBox::StartWaitTimer() {
  StopWaitTimer();
  if (NPlexa::CTimerManager* timers = Timers()) m_waitTimer = timers->SetTimer(this, kWaitTime, false);
}

void CMessageBox::StopWaitTimer() {
  if (!m_waitTimer) return;
  if (NPlexa::CTimerManager* timers = Timers()) timers->RemoveTimer(m_waitTimer);
  m_waitTimer = 0;
}

void CMessageBox::OnTimer(NPlexa::CTimerEvent* event) {
  if (event->Id() == m_frameTimer) {
    m_fader.Update();
    return;
  }
  // Ignores ids that are neither timer, and a wait timer that is already cleared.
  if (event->Id() != m_waitTimer || m_waitTimer == 0) return;
  // A one-shot timer is gone once it fired.
  m_waitTimer = 0;
  // The wait ran out with nothing new to write, so the page scrolls away while pending entries are
  // kept.
  if (m_state == STATE_WAITING) Clear(CLEAR_SCROLL_AWAY, true);
}

// --- adding and writing ---------------------------------------------------------------------

void CMessageBox::AddMessage(int32_t id, const std::u16string& text, int32_t link, int32_t atFront,
                             int32_t separatorAfter) {
  // Messages are dropped in the hourglass and wind rose views, when the text is empty, and before
  // Setup has found the table and template.
  if (m_mode == MODE_HOURGLASS || m_mode == MODE_WINDROSE || text.empty()) return;
  if (!m_table || !m_template) return;
  // A message whose id is already queued or shown is ignored. Id -1 is never checked for
  // duplicates.
  if (id != -1 && std::any_of(m_entries.begin(), m_entries.end(), [id](const CMessageBoxEntry* e) { return e->id == id; }))
    return;
  // A new message cancels the pending scroll-away.
  StopWaitTimer();
  auto* entry = new CMessageBoxEntry;
  entry->id = id;
  // The suffix names the drawables. Example: id 42 gives "0042", and the third unnamed message
  // gives "N0003".
  entry->suffix = id != -1 ? FormatText("%04d", id) : FormatText("N%04u", ++m_unnamed);
  entry->text = u"<c>" + text;
  entry->link = link;
  entry->separatorAfter = separatorAfter != 0;
  CDrawable* copy = NPlexa::g_pDrawableFab->CreateTypeCopy(CSpecialTextBox::StaticClassName(),
                                                             "MsgBoxEntry_" + entry->suffix, m_table, m_template);
  entry->textBox = dynamic_cast<CSpecialTextBox*>(copy);
  // A copy of the wrong class is deleted along with the entry, and the message is dropped.
  if (!entry->textBox) {
    delete copy;
    delete entry;
    return;
  }
  entry->textBox->Create();
  entry->textBox->ToFront();
  // The box stays hidden until ShowNext places and writes it.
  entry->textBox->Show(false);
  entry->textBox->SetLinkMode(link != 0);
  entry->penMoved = entry->textBox->ConnectWritingPosition([this](CPoint pen) { OnPenMoved(pen); });
  // For a link, a click emits it as a handle and a double click emits it as a convoy pick.
  if (link != 0) {
    entry->textBox->ConnectClicked([this, link] { SignalHandleClicked.emit(uint32_t(link)); });
    entry->textBox->ConnectDoubleClicked([this, link] { SignalConvoyPicked.emit(uint32_t(link)); });
  }
  // ShowNext takes the first unstarted entry in list order, so a front entry is written before
  // older waiting ones.
  if (atFront)
    m_entries.push_front(entry);
  else
    m_entries.push_back(entry);
  // Starts at once only when nothing is being written and the box is idle, waiting or showing the
  // default text. In the last case ShowNext first fades the default text out.
  if (!m_current && (m_state == STATE_IDLE || m_state == STATE_WAITING || m_state == STATE_DEFAULT_SHOWN))
    ShowNext(nullptr);
}

void CMessageBox::ShowNext(CMessageBoxEntry* given) {
  // While a fade runs, the entry waits, and OnFadeFinished calls ShowNext again when the fade
  // ends.
  if (m_state == STATE_FADING_IN || m_state == STATE_FADING_OUT || m_state == STATE_DEFAULT_SHOWN) {
    if (m_state == STATE_DEFAULT_SHOWN) FadeOut();
    return;
  }
  // While the page is making room or scrolling away, only the scroll-finished callback continues,
  // and it passes its entry.
  if ((m_state == STATE_MAKING_ROOM || m_state == STATE_SCROLLING_AWAY) && !given) return;
  if (!m_table || !m_template) return;
  if (m_defaultBox) m_defaultBox->Show(false);
  CMessageBoxEntry* entry = given;
  if (!entry) {
    // Entries written long ago that scrolled well above the page go on the way.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      CMessageBoxEntry* e = *it;
      if (!e->started) {
        entry = e;
        break;
      }
      // Drops an entry whose bottom lies more than kDropAbove pixels above the top of the table.
      if (e->textBox && e->textBox->Pos().y + e->textBox->Height() < -kDropAbove) {
        it = m_entries.erase(it);
        delete e;
        continue;
      }
      ++it;
    }
    if (!entry) {
      StartWaitTimer();
      m_state = STATE_WAITING;
      return;
    }
  }
  StopWaitTimer();
  // A separator goes in front only when something was written before, the entry has none yet, and
  // the previous entry did not forbid one.
  if (m_writtenBefore && !entry->separator && !m_noSeparatorNext && m_separatorTemplate) {
    CDrawable* copy = NPlexa::g_pDrawableFab->CreateTypeCopy("CTextBox", "MsgBoxEntryTrenner_" + entry->suffix, m_table,
                                                               m_separatorTemplate);
    entry->separator = dynamic_cast<NPlexa::CTextBox*>(copy);
    if (!entry->separator) {
      delete copy;
    } else {
      entry->separator->Create();
      entry->separator->SetPos((m_table->Width() - entry->separator->Width()) / 2, m_fill);
      entry->separator->Show(true);
      m_fill += entry->separator->Height() + m_gap;
    }
    // Marking the entry started lets ScrollPage move its separator with the written lines, and
    // keeps the entry from being taken again as waiting.
    entry->started = true;
  }
  CSpecialTextBox* box = entry->textBox;
  if (!box) return;
  // The text is written once to measure its height.
  box->WriteText(entry->text);
  const int32_t h = box->GetTextHeight();
  // Example: with a table 300 pixels high, m_fill at 280 and a text 40 pixels high, the page
  // scrolls by 20 plus kScrollMargin. The entry is then resumed by the scroll-finished callback.
  if (m_fill + h > m_table->Height()) {
    box->WriteText(std::u16string());
    m_afterScroll.disconnect();
    m_afterScroll = m_scrollFinished.connect([this, entry] { ShowNext(entry); });
    m_state = STATE_MAKING_ROOM;
    ScrollPage(m_fill + h - m_table->Height() + kScrollMargin);
    return;
  }
  PlaySfx(SFX_TYP_INTERFACE_FEDERKRITZEL);
  m_state = STATE_WRITING;
  box->SetSize(box->Width(), h);
  box->SetPos((m_table->Width() - box->Width()) / 2, m_fill);
  box->Show(true);
  box->SetWritingSpeed(kWritingSpeed);
  box->ConnectFinished([this] { OnWritingFinished(); });
  // m_fill moves past the entry before the writing starts, so the next entry's place is already
  // known.
  m_fill += m_gap + h;
  // The quill appears at the first pen move rather than at once.
  m_quillPending = true;
  m_current = entry;
  entry->started = true;
  // An entry that does not want a separator after it suppresses the next entry's separator.
  m_noSeparatorNext = !entry->separatorAfter;
}

void CMessageBox::OnWritingFinished() {
  if (!m_current) return;
  if (m_quill) m_quill->Show(false);
  m_current->started = true;
  m_current->penMoved.disconnect();
  m_current = nullptr;
  // From now on, later entries get separators.
  m_writtenBefore = true;
  m_state = STATE_WAITING;
  ShowNext(nullptr);
}

void CMessageBox::OnPenMoved(CPoint pen) {
  if (!m_quill) return;
  if (m_quillPending) {
    m_quill->ToFront();
    m_quill->Show(true);
    m_quillPending = false;
  }
  // Places the quill so that its tip offset lands on the pen.
  m_quill->SetAbsPos(pen - kQuillTip);
}

void CMessageBox::BringQuillToFront() {
  if (m_quill) m_quill->ToFront();
}

bool CMessageBox::HasWaitingEntry() const {
  return std::any_of(m_entries.begin(), m_entries.end(), [](const CMessageBoxEntry* e) { return !e->started; });
}

// --- scrolling and emptying -----------------------------------------------------------------

void CMessageBox::ScrollPage(int32_t d) {
  if (!m_table) return;
  // A negative distance is clamped to 0.
  d = std::max(d, 0);
  // Everything written moves, also what scrolled off the top before (the library's refresh
  // would take only what is shown, and an entry once hidden above would stand still there and
  // never lie far enough up to be dropped); what waits to be written stays put.
  std::vector<CDrawable*> written;
  for (CMessageBoxEntry* entry : m_entries) {
    if (!entry->started) continue;
    if (entry->textBox) written.push_back(entry->textBox);
    if (entry->separator) written.push_back(entry->separator);
  }
  m_table->StorePositionsOf(written);
  // The scroll object stops one pixel inside its range.
  m_table->SetScrollParameters(CScrollObject::AXIS_VERTICAL, -(d + 1), 0, kScrollRate);
  m_table->StartScrolling(CScrollObject::DIRECTION_UP);
  // The next entry lands d pixels higher. A scroll away by m_fill brings m_fill to 0.
  m_fill -= d;
}

void CMessageBox::Clear(int32_t how, bool keepPending) {
  if (how == CLEAR_SCROLL_AWAY) {
    // A scroll away already running is not restarted. keepPending is stored for
    // OnScrollAwayFinished.
    if (m_state != STATE_SCROLLING_AWAY) {
      m_keepPending = keepPending;
      m_state = STATE_SCROLLING_AWAY;
      m_afterScroll.disconnect();
      m_afterScroll = m_scrollFinished.connect([this] { OnScrollAwayFinished(); });
      ScrollPage(m_fill);
    }
  } else if (how == CLEAR_NOW) {
    m_state = STATE_IDLE;
    if (m_defaultBox) m_defaultBox->Show(false);
    RemoveEntries(keepPending);
    StopWaitTimer();
    m_fader.Reset();
    m_afterScroll.disconnect();
    // A scroll still running would move what comes next by its old course.
    if (m_table) m_table->SetScrollParameters(CScrollObject::AXIS_VERTICAL, 0, 0, kScrollRate);
  }
  // The quill is hidden for every value of how.
  if (m_quill) m_quill->Show(false);
  m_quillPending = false;
}

void CMessageBox::RemoveEntries(bool keepPending) {
  std::list<CMessageBoxEntry*> kept;
  // With keepPending, only the entries not yet started survive, in their order. All other entries
  // are deleted.
  for (CMessageBoxEntry* entry : std::exchange(m_entries, {})) {
    if (keepPending && !entry->started)
      kept.push_back(entry);
    else
      delete entry;
  }
  m_entries = std::move(kept);
  m_current = nullptr;
  m_writtenBefore = false;
  m_noSeparatorNext = false;
  // Written content is gone, so filling starts again at the template's top.
  m_fill = m_template ? m_template->Pos().y : 0;
}

void CMessageBox::OnScrollAwayFinished() {
  Clear(CLEAR_NOW, m_keepPending);
  // After the page is empty, the next waiting entry is written, or else the default text fades in.
  if (HasWaitingEntry())
    ShowNext(nullptr);
  else
    FadeIn();
}

// --- the default text -----------------------------------------------------------------------

void CMessageBox::StartFade(int32_t from, int32_t to, uint32_t duration) {
  // Each fade resets the fader and connects the finish and value handlers again.
  m_fader.Reset();
  m_fader.Start(from, to, duration, false, 0);
  m_fader.SignalFinished().connect([this] { OnFadeFinished(); });
  m_fader.SignalValue().connect([this](int32_t alpha) { OnFadeStep(alpha); });
}

void CMessageBox::FadeIn() {
  // Fades in only from idle and only when the default box exists.
  if (m_state != STATE_IDLE || !m_defaultBox) return;
  m_state = STATE_FADING_IN;
  StartFade(0, 255, kFadeTime);
  // The box's parts are rebuilt only when the text changed.
  if (m_defaultText != m_defaultBox->Text()) {
    m_defaultBox->SetText(m_defaultText);
    m_defaultBox->FuncCreateSubDrawables();
  }
  // The box stays hidden until the first fade step shows it.
  m_defaultBox->Show(false);
}

void CMessageBox::FadeOut() {
  if (m_state != STATE_DEFAULT_SHOWN) return;
  m_state = STATE_FADING_OUT;
  StartFade(255, 0, kFadeTime);
}

void CMessageBox::OnFadeStep(int32_t alpha) {
  // In the hourglass and wind rose views, the fader fades the time-left text instead of the
  // default box.
  if (m_mode == MODE_HOURGLASS || m_mode == MODE_WINDROSE) {
    if (m_timeLeft) m_timeLeft->SetTextColor(WithAlpha(m_timeLeft->GetTextColor(), alpha));
    return;
  }
  if (!m_defaultBox) return;
  m_defaultBox->Show(true);
  // Applies the alpha to the text colour of each visible text box child, and sets every colour
  // static in child screens to white with that alpha.
  for (NPlexa::CObject* child : m_defaultBox->Children()) {
    auto* piece = dynamic_cast<CDrawable*>(child);
    if (!piece || !piece->IsVisible()) continue;
    if (std::strcmp(piece->ClassName(), "CTextBox") == 0) {
      auto* text = static_cast<NPlexa::CTextBox*>(piece);
      text->SetTextColor(WithAlpha(text->GetTextColor(), alpha));
    } else if (std::strcmp(piece->ClassName(), "CScreen") == 0) {
      for (NPlexa::CObject* part : piece->Children())
        if (auto* colour = dynamic_cast<CColorStatic*>(part)) colour->SetColor(WithAlpha(0xFFFFFFFFu, alpha));
    }
  }
}

void CMessageBox::OnFadeFinished() {
  // Fades in the battle views change no state.
  if (m_mode == MODE_HOURGLASS || m_mode == MODE_WINDROSE) return;
  if (m_state == STATE_FADING_IN) {
    m_state = STATE_DEFAULT_SHOWN;
    // When a message came in during the fade-in, it starts the fade-out at once.
    if (HasWaitingEntry()) ShowNext(nullptr);
  } else if (m_state == STATE_FADING_OUT) {
    if (m_defaultBox) m_defaultBox->Show(false);
    m_state = STATE_IDLE;
    if (HasWaitingEntry())
      ShowNext(nullptr);
    else if (!m_defaultText.empty())
      SetDefaultText(m_defaultText);
  }
}

void CMessageBox::SetDefaultText(const std::u16string& text) {
  // Nothing happens when the same text is already visible.
  if (m_defaultBox && text == m_defaultBox->Text() && m_defaultBox->IsVisible()) return;
  // A shown or arriving default text fades out first. OnFadeFinished then fades the new text in.
  if (m_state == STATE_FADING_IN || m_state == STATE_DEFAULT_SHOWN) {
    FadeOut();
    m_defaultText = text;
    return;
  }
  if (m_state == STATE_FADING_OUT) {
    m_defaultText = text;
    return;
  }
  m_defaultText = text;
  // In the writing or waiting states the text is only stored, and it fades in once the page is
  // idle.
  if (m_state == STATE_IDLE) FadeIn();
}

// --- the battle views -----------------------------------------------------------------------

void CMessageBox::SetMode(int32_t mode) {
  // Mode values outside MODE_PAGE..MODE_FAINT_ROSE are ignored.
  if (mode < MODE_PAGE || mode > MODE_FAINT_ROSE) return;
  // Entering a battle view empties the page at once but keeps the messages not yet written.
  if (mode == MODE_HOURGLASS || mode == MODE_WINDROSE) Clear(CLEAR_NOW, true);
  m_mode = mode;
  const bool page = mode == MODE_PAGE || mode == MODE_FAINT_ROSE;
  if (m_table) m_table->Show(page);
  // The default box is shown again only if it was visible before.
  if (m_defaultBox) m_defaultBox->Show(page && m_defaultBox->IsVisible());
  if (m_hourglass) m_hourglass->Show(mode == MODE_HOURGLASS);
  if (m_timeLeft) m_timeLeft->Show(mode == MODE_HOURGLASS);
  if (m_windrose) m_windrose->Show(mode == MODE_WINDROSE || mode == MODE_FAINT_ROSE);
  // The hourglass restarts with its sand running at 50 of 100.
  if (mode == MODE_HOURGLASS) {
    if (m_hourglass) {
      m_hourglass->StartSand();
      m_hourglass->SetMaximum(100);
      m_hourglass->SetValue(50);
    }
    if (m_quill) m_quill->Show(false);
    if (m_timeLeft) m_timeLeft->SetText(NPlexa::g_pStringMgr->GetText("IDCV_MEB_TIME_LEFT"));
  }
  if (mode == MODE_WINDROSE && m_quill) m_quill->Show(false);
  if ((mode == MODE_WINDROSE || mode == MODE_FAINT_ROSE) && m_windrose) {
    m_windrose->SetNeedleAngle(0.0f);
    m_windrose->SetDirection(0.0f, false);
    m_windrose->SetAlpha(mode == MODE_WINDROSE ? 255 : kFaintRose);
  }
}

void CMessageBox::SetTimeLeft(const std::u16string& text, uint32_t fadeMs) {
  if (text == m_timeLeftValue) return;
  // A running fade is cut short, and its finish handler runs as if it had ended.
  if (m_fader.State() != CValueAnimator::STATE_IDLE) {
    m_fader.Reset();
    OnFadeFinished();
  }
  m_timeLeftValue = text;
  if (m_timeLeft) {
    // The new text starts fully opaque. A non-zero fadeMs then fades it out over that time.
    m_timeLeft->SetTextColor(WithAlpha(m_timeLeft->GetTextColor(), 255));
    m_timeLeft->SetText(text);
  }
  if (fadeMs != 0) StartFade(255, 0, fadeMs);
}

void CMessageBox::ShowBigNumber(bool show, const std::u16string& text, uint32_t fadeMs) {
  if (m_timeLeft) m_timeLeft->Show(show);
  if (show) SetTimeLeft(text, fadeMs);
}

void CMessageBox::SetHourglassMaximum(int32_t maximum) {
  // Negative values are clamped to 0 before the conversion to unsigned.
  if (m_hourglass) m_hourglass->SetMaximum(uint32_t(std::max(maximum, 0)));
}

int32_t CMessageBox::GetHourglassMaximum() const { return m_hourglass ? int32_t(m_hourglass->Maximum()) : 0; }

void CMessageBox::SetHourglassValue(int32_t value) {
  if (m_hourglass) m_hourglass->SetValue(uint32_t(std::max(value, 0)));
}

int32_t CMessageBox::GetHourglassValue() const { return m_hourglass ? int32_t(m_hourglass->Value()) : 0; }

void CMessageBox::RunSand(bool run) {
  // Starts or stops the sand only when its state changes.
  if (!m_hourglass || m_hourglass->IsSandRunning() == run) return;
  if (run)
    m_hourglass->StartSand();
  else
    m_hourglass->StopSand();
}

bool TakeWorldMessage(std::u16string& text, int32_t& link, int32_t& kind, int32_t& video) {
  MessageSystem& system = GetMessageSystem();
  const CMessage* message = system.GetFront();
  // With no message queued, the outputs are left untouched.
  if (!message) return false;
  text.clear();
  system.GetMessageText(*message, text);
  const CStadtHandle town = system.GetMessageTown(*message);
  const CConvoyHandle convoy = system.GetMessageConvoy(*message);
  // The link is the town's handle value when the message has a town, otherwise the convoy's, and 0
  // when it has neither.
  link = town.Get() ? int32_t(town.GetValue()) : convoy.Get() ? int32_t(convoy.GetValue()) : 0;
  kind = message->kind;
  video = system.GetIcon(*message);
  // The message is popped only after all its values are read.
  system.PopFront();
  return true;
}
