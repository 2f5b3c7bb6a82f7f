/*
 * Builds the plank board and moves it. AddButton copies a template button once per id into
 * m_planks. DropIn fixes each plank's resting place with LayoutButtons, gives every plank a path
 * that starts the next plank's path on reaching its own target, and swings the board on m_path.
 * RollUp swings the board and lifts it above the screen. The state runs HIDDEN, DROPPING, SHOWN,
 * ROLLING_UP and back to HIDDEN. Update steps every path, and m_updating with m_retired keeps
 * planks cleared during a step alive until the step returns.
 */
#include "Frontend2D/MainMenu/MenuBoard.h"

#include "Base/SfxPlayer.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "plexa/DrawableFactory.h"

using NPlexa::CPoint;

namespace {
constexpr int kOverlap = 22;       // each plank hangs this far over the next
constexpr int kLastPlankLift = 20;  // the last plank's longer rope
// DropIn starts the second plank from the first plank's target moved this far down.
constexpr int kFirstPlankDrop = 30;
}  // namespace

// The qualified call runs this class's reset, so a new board has no planks, no templates and
// STATE_HIDDEN.
CMenuBoard::CMenuBoard() { CMenuBoard::ResetControls(); }

CMenuBoard::~CMenuBoard() {
  m_path.Reset();
  ClearButtons();
}

bool CMenuBoard::EventFilter(NPlexa::CObject*, NPlexa::CEvent*) { return false; }

void CMenuBoard::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  m_short = FindControl<CIconButton>("MAT_TmplMenuBtn_short", "CIconButton");
  m_short->Show(false);
  // A plank reacts only below the rope that the plank above it covers.
  m_short->SetHitRect(NPlexa::CRect{40, 0, m_short->Height(), m_short->Width()});
  m_long = FindControl<CIconButton>("MAT_TmplMenuBtn_long", "CIconButton");
  m_long->Show(false);
  m_long->SetHitRect(NPlexa::CRect{60, 0, m_long->Height(), m_long->Width()});
}

void CMenuBoard::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CMenuBoard::ResetControls() {
  m_path.Reset();
  ClearButtons();
  m_short = nullptr;
  m_long = nullptr;
  m_state = STATE_HIDDEN;
  ClearSignals();
}

void CMenuBoard::ObjectGone(NPlexa::CObject* object) {
  Forget(m_short, object);
  Forget(m_long, object);
  for (auto& plank : m_planks) {
    // The record stays with a null button, and LayoutButtons and PlacePlank skip it; resetting the
    // path stops any further placing.
    if (plank->button && static_cast<NPlexa::CObject*>(plank->button) == object) {
      plank->path.Reset();
      plank->button = nullptr;
    }
  }
  CBaseControl::ObjectGone(object);
}

void CMenuBoard::AddButton(int32_t id, bool isLong, const std::u16string& caption, const sigc::slot<void()>& clicked) {
  // A duplicate id, or a board whose screen is not loaded, adds nothing.
  if (FindButton(id) || !GetScreen()) return;
  // Reads as (empty || isLong) ? m_long : m_short, so the first plank is always long. Before Setup
  // both templates are null and nothing is added.
  CIconButton* source = m_planks.empty() || isLong ? m_long : m_short;
  if (!source) return;
  NPlexa::CDrawable* copy =
      NPlexa::g_pDrawableFab->CreateTypeCopy("CIconButton", FormatText("MAT_MenuBtn_%i", id), GetScreen(), source);
  auto* button = dynamic_cast<CIconButton*>(copy);
  // A copy of the wrong type is destroyed again, so a failed add leaves no stray control.
  if (!button) {
    if (copy) copy->Destroy();
    return;
  }
  button->Create();
  button->Show(false);
  button->SetCaption(caption);
  button->SetClickSound(SFX_TYP_MENUCLICK_HOLZ);
  button->ConnectClicked(clicked);
  auto plank = std::make_unique<BoardButton>();
  plank->id = id;
  plank->button = button;
  m_planks.push_back(std::move(plank));
}

BoardButton* CMenuBoard::FindButton(int32_t id) const {
  for (const auto& plank : m_planks)
    if (plank->id == id) return plank.get();
  return nullptr;
}

void CMenuBoard::EnableButton(int32_t id, bool enabled) {
  if (BoardButton* plank = FindButton(id); plank && plank->button) plank->button->Enable(enabled);
}

void CMenuBoard::PressButton(int32_t id) {
  if (BoardButton* plank = FindButton(id); plank && plank->button) plank->button->SignalClicked().emit();
}

void CMenuBoard::ClearButtons() {
  // Swapping first leaves m_planks empty while the buttons are destroyed, so ObjectGone calls
  // raised by Destroy find no plank to touch.
  std::vector<std::unique_ptr<BoardButton>> planks;
  planks.swap(m_planks);
  m_targets.clear();
  for (auto& plank : planks) {
    plank->path.Reset();
    if (plank->button) plank->button->Destroy();
    plank->button = nullptr;
  }
  // A plank's path may be the one whose step led here: its record goes after the step.
  if (m_updating > 0)
    for (auto& plank : planks) m_retired.push_back(std::move(plank));
}

// Stacks the planks downward from y 0, each overlapping the one above. Example with three planks
// 60 high: plank 0 at 0, plank 1 at 38, then y drops from 76 to 56 for the last rope, so plank 2
// sits at 56 and m_totalHeight becomes 94. A plank without a button gets (0, y) and does not
// advance y.
void CMenuBoard::LayoutButtons() {
  m_targets.clear();
  int32_t y = 0;
  const size_t n = m_planks.size();
  for (size_t i = 0; i < n; ++i) {
    CIconButton* button = m_planks[i]->button;
    const int32_t x = button ? button->Pos().x : 0;
    m_targets.push_back(CPoint{x, y});
    if (button) {
      button->SetPos(x, y);
      button->Show(true);
      y += button->Height() - kOverlap;
    }
    if (i + 2 == n) y -= kLastPlankLift;
  }
  // Each plank lies in front of the planks below it.
  for (size_t i = n; i-- > 0;)
    if (m_planks[i]->button) m_planks[i]->button->ToFront();
  m_totalHeight = y;
}

void CMenuBoard::PlaceBoard(CPoint point) {
  if (NPlexa::CDrawable* screen = GetScreen()) {
    screen->Show(true);
    screen->SetPos(point);
  }
}

void CMenuBoard::PlacePlank(BoardButton* plank, CPoint point) {
  if (!plank->button) return;
  plank->button->Show(true);
  plank->button->SetPos(point);
}

void CMenuBoard::DropIn() {
  // When the board is already down, the signal is sent again at once. While it is still dropping,
  // the call does nothing.
  if (m_state == STATE_SHOWN) {
    m_droppedIn.emit();
    return;
  }
  if (m_state == STATE_DROPPING) return;
  NPlexa::CDrawable* screen = GetScreen();
  if (!screen) return;
  LayoutButtons();
  const int32_t boardX = screen->Pos().x;
  PlaceBoard(CPoint{boardX, kBoardTop});

  const size_t n = m_planks.size();
  for (size_t i = 0; i < n; ++i) {
    BoardButton* plank = m_planks[i].get();
    BoardButton* next = i + 1 < n ? m_planks[i + 1].get() : nullptr;
    const CPoint target = m_targets[i];
    CPoint start;
    if (i == 0) {
      // The first plank starts its own height above its target, which is hidden above the board's
      // top edge.
      start = CPoint{target.x, plank->button ? -plank->button->Height() : 0};
    } else {
      start = m_targets[i - 1];
      if (i - 1 == 0) start.y += kFirstPlankDrop;
    }
    CPathMover& path = plank->path;
    path.Reset();
    path.AppendLine(start, target);
    // The trigger sits on the line's last point, so the next plank starts as soon as this one
    // arrives, while this one is still swinging.
    path.m_triggerIndex = uint32_t(path.Points().size() - 1);
    path.SignalTriggered().connect([this, plank, next] { OnChainNext(plank, next); });
    path.AppendSwing(target, 180, 540, 2, 5);
    // Each plank gets one extra small swing for every plank above it, so lower planks sway longer.
    for (size_t k = 0; k < i; ++k) path.AppendSwing(target, 180, 540, 1, 1);
    // Integer division. With four planks, plank 1 gets 6/4 = 1 and plank 3 gets 12/4 = 3.
    if (i > 0) path.Wiggle(int(3 + 3 * i) / int(n), 70);
    path.SignalMoved().connect([plank](CPoint point) { PlacePlank(plank, point); });
    if (plank->button) plank->button->Show(false);
    // Only the first path starts here. OnChainNext starts each later path in turn.
    if (i == 0) path.Start(PlankSpeed());
  }
  m_state = STATE_DROPPING;
  if (n > 0)
    m_planks.back()->path.SignalFinished().connect(sigc::mem_fun(*this, &CMenuBoard::OnDropInDone));

  m_path.Reset();
  m_path.SignalMoved().connect(sigc::mem_fun(*this, &CMenuBoard::PlaceBoard));
  // Up to five swings, each starting where the previous one ended. With four or more planks, the
  // last argument runs 20, 11, 6, 3, 1.
  const int c = n < 5 ? int(n) : 4;
  CPoint base{boardX, kBoardTop};
  for (int k = c; k >= 0; --k) {
    if (k != c && !m_path.Points().empty()) base = m_path.Points().back();
    m_path.AppendSwing(base, 180, 540, 1, k + (1 << k));
  }
  m_path.Start(300);
  PlaySfx(n >= 4 ? kSoundDropLong : kSoundDropShort);
  // A board without planks has nothing to wait for.
  if (n == 0) OnDropInDone();
}

void CMenuBoard::OnChainNext(BoardButton* plank, BoardButton* next) {
  // Cleared so that each plank starts its successor only once.
  plank->path.SignalTriggered().clear();
  if (next) next->path.Start(PlankSpeed());
}

void CMenuBoard::OnDropInDone() {
  m_state = STATE_SHOWN;
  m_droppedIn.emit();
}

void CMenuBoard::RollUp() {
  NPlexa::CDrawable* screen = GetScreen();
  // An already hidden board reports rolled up at once. A second roll-up, or a board without a
  // screen, is ignored.
  if (m_state == STATE_HIDDEN) {
    if (screen) screen->Show(false);
    m_rolledUp.emit();
    return;
  }
  if (m_state == STATE_ROLLING_UP || !screen) return;
  // Stops any plank still dropping, so the planks travel only with the board.
  for (auto& plank : m_planks) plank->path.Reset();
  m_path.Reset();
  m_path.SignalFinished().connect(sigc::mem_fun(*this, &CMenuBoard::OnRollUpDone));
  m_path.SignalMoved().connect(sigc::mem_fun(*this, &CMenuBoard::PlaceBoard));
  const CPoint at = screen->Pos();
  m_path.AppendSwing(at, 180, 270, 1, 20);
  // Lifts the board to minus the stack height, which moves the whole stack above the screen.
  m_path.AppendLine(m_path.Points().back(), CPoint{at.x, -m_totalHeight});
  m_path.Start(1000);
  m_state = STATE_ROLLING_UP;
  PlaySfx(kSoundRollUp);
}

void CMenuBoard::OnRollUpDone() {
  m_state = STATE_HIDDEN;
  if (NPlexa::CDrawable* screen = GetScreen()) screen->Show(false);
  m_rolledUp.emit();
}

void CMenuBoard::Update() {
  if (!GetScreen()) return;
  ++m_updating;
  m_path.Step();
  // A step may end a movement whose listeners rebuild the board: the loop sees the new planks.
  for (size_t i = 0; i < m_planks.size(); ++i) m_planks[i]->path.Step();
  // Only the outermost Update frees the retired planks, after no step is running any more.
  if (--m_updating == 0) m_retired.clear();
}
