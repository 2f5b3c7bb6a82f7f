/*
 * Runs a page that moves ships between two panels of cards by drag and drop. Panel 0 holds the
 * left convoy's ships, or in harbour mode the player's ships lying in the town, and panel 1 holds
 * the right convoy's ships. Update throws all cards away and rebuilds them from the world:
 * AddEntry copies a hidden card template for each ship, SortPanel orders the panel, and LayoutSide
 * places the cards in two columns and refreshes their bars. The event filter installed by Setup
 * turns a left press, or a move with the button held, over a card into a drag, and the mouse-up
 * goes to Drop, which calls MoveShip when the card lands on the other panel. MoveShip changes the
 * convoys, sometimes after a question or notice in the game menu's message boxes, then moves the
 * card and lays out both panels. SetMode must run before Setup, since Setup picks its buttons by
 * the mode.
 */
#include "Frontend2D/Screens/Shipyard/SchiffsTransfer.h"

#include <algorithm>

#include "Base/ProgramObjects.h"
#include "Base/TextFormat.h"
#include "Simulation/WorldTexts.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Options.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "kestrand/Core.h"
#include "plexa/Button.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Event.h"
#include "plexa/SkarnelClient.h"
#include "plexa/StringManager.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBox.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;

namespace {
constexpr int32_t kAllIcon = 86;
constexpr CPoint kAllIconPosition{10, 5};
// Setup gives image n-1 to the template's bar n; the bars are, in order, hull, cannons and
// sailors.
constexpr const char* kBarImages[3] = {"imagesSD\\Cv2_Progress_Small_Rot.yor", "imagesSD\\Cv2_Progress_Small_Schwarz.yor",
                                       "imagesSD\\Cv2_Progress_Small_Blau.yor"};
// The bars run over 100 steps while UpdateEntry scales each value by 99, so a full value sits at
// 99.
constexpr uint32_t kBarSteps = 100;
// The id that every question and notice button is added with.
constexpr int kMessageButton = 2;

std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

// Larger types first, then more cannons; the sort is stable, so equal ships keep their order.
bool CardBefore(const CSchiffsTransfer::SCard& a, const CSchiffsTransfer::SCard& b) {
  const CSchiff* x = a.ship.Get();
  const CSchiff* y = b.ship.Get();
  // A card whose ship is gone sorts after one whose ship exists; two such cards compare equal and,
  // by the stable sort, keep their order.
  if (!x || !y) return x && !y;
  // A higher type value comes first, so between types 2 and 5 the type 5 card leads.
  if (x->GetType() != y->GetType()) return x->GetType() > y->GetType();
  return x->GetCannons() > y->GetCannons();
}

// The harbour's order: larger types, then more cannons, then more sailors first.
bool HarbourShipBefore(CSchiffHandle a, CSchiffHandle b) {
  const CSchiff* x = a.Get();
  const CSchiff* y = b.Get();
  // The same null rule as CardBefore: vanished ships go last.
  if (!x || !y) return x && !y;
  if (x->GetType() != y->GetType()) return x->GetType() > y->GetType();
  if (x->GetCannons() != y->GetCannons()) return x->GetCannons() > y->GetCannons();
  // Reached only when type and cannons match; of two such ships, the one with 40 sailors precedes
  // the one with 30.
  return x->GetSailors() > y->GetSailors();
}

// Null when no client context exists; every caller checks for that before use.
NPlexa::CTTipManager* Tooltips() {
  NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context();
  return client ? &client->GetTTipManager() : nullptr;
}
}  // namespace

// Puts every pointer, the mode and the stacking flags into their empty state before any Setup.
CSchiffsTransfer::CSchiffsTransfer() { ResetControls(); }

// Setup installs this page as an event filter of the client; removing it here leaves the client no
// filter pointing at the destroyed page.
CSchiffsTransfer::~CSchiffsTransfer() {
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
}

// Only the left panel can stack, and only in harbour mode; the right panel never stacks. Update
// then rebuilds the cards for the new mode, but only while the screen is visible.
void CSchiffsTransfer::SetMode(int32_t mode) {
  m_iMode = mode;
  m_bStacking[0] = mode == kHarbourMode;
  m_bStacking[1] = false;
  Update();
}

// The handles are stored even while the screen is hidden; the cards follow at the next visible
// Update.
void CSchiffsTransfer::SetConvoys(CConvoyHandle left, CConvoyHandle right) {
  m_Left = left;
  m_Right = right;
  Update();
}

// Takes only ships owned by the player and in SHIPSTATE_TOWN, ordered by HarbourShipBefore; with a
// missing town the list stays empty. Only the right handle is set here, and Update reads this list
// only in harbour mode.
void CSchiffsTransfer::SetHarbourShips(CStadtHandle town, CConvoyHandle convoy) {
  m_HarbourShips.clear();
  if (const CStadt* place = town.Get()) {
    const CHaendlerHandle player = GetPlayerHandle();
    for (CSchiffHandle ship : place->GetShips()) {
      const CSchiff* record = ship.Get();
      if (record && record->GetOwner() == player && record->GetState() == SHIPSTATE_TOWN) m_HarbourShips.push_back(ship);
    }
    std::stable_sort(m_HarbourShips.begin(), m_HarbourShips.end(), HarbourShipBefore);
  }
  m_Right = convoy;
  Update();
}

// Index 0 gives the left convoy's handle value, any other index the right one's.
uint32_t CSchiffsTransfer::GetPartnerHandle(int32_t index) const {
  return index == 0 ? m_Left.GetValue() : m_Right.GetValue();
}

void CSchiffsTransfer::CheckConvoys() {
  const CKonvoi* left = m_Left.Get();
  const CKonvoi* right = m_Right.Get();
  if (m_iMode == kConvoysMode) {
    // Closes when either convoy is gone, when the left one lies in no town, or when the two lie in
    // different towns.
    if (!left || !right || !left->GetTown() || !(left->GetTownHandle() == right->GetTownHandle())) RequestClose();
  } else if (m_iMode == kHarbourMode) {
    // Harbour mode needs only the right convoy to lie in a town; boarded mode and no mode never
    // ask to close here.
    if (!right || !right->GetTown()) RequestClose();
  }
}

// --- set-up and closing ------------------------------------------------------------------------

void CSchiffsTransfer::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  // The card template stays hidden inside the screen; AddEntry makes each visible card as a copy
  // of it.
  CDrawable* card = LoadHiddenScreen(kCardFile, GetScreen());
  m_pCardTemplate = card;
  for (int n = 1; n <= 3; ++n) {
    // The template's bars carry an empty prefix, "TSF_ProgressBar_01" to "_03"; the copies made in
    // AddEntry carry their own name as the prefix.
    auto* bar = FindChildControl<CProgressBarEx>(*card, FormatText("%sTSF_ProgressBar_%02d", "", n), "CProgressBarEx");
    bar->SetImage(kBarImages[n - 1]);
    bar->SetSteps(kBarSteps);
    bar->SetPos(0);
    bar->SetPos(50);
  }
  m_pTarget[0] = FindControl("STF_Target_Left", "CDrawable");
  m_pTarget[1] = FindControl("STF_Target_Right", "CDrawable");
  m_pTitle[0] = FindControl<NPlexa::CTextBox>("STF_Titel_Left", "CTextBox");
  m_pTitle[1] = FindControl<NPlexa::CTextBox>("STF_Titel_Right", "CTextBox");
  // The 1 and 10 unit buttons stay disabled in every mode.
  for (const char* name : {"STF_UNITS_1", "STF_UNITS_10"}) FindControl(name, "CButton")->Enable(false);
  m_pAllButton = FindControl<CIconButton>("STF_UNITS_ALL", "CIconButton");
  CDrawable* hundred = FindControl("STF_UNITS_100", "CButton");
  // Boarded and harbour modes replace the 100 button with the "all" button wired to MoveAll;
  // convoys mode shows the 100 button disabled. m_iMode is read here, so SetMode must already have
  // run.
  if (m_iMode == kBoardedMode || m_iMode == kHarbourMode) {
    hundred->Show(false);
    m_pAllButton->SetIcon(0, kAllIcon, &kAllIconPosition, true, true);
    m_pAllButton->ToFront();
    m_pAllButton->ConnectClicked([this] { MoveAll(); });
    m_pAllButton->Show(true);
    m_pAllButton->Enable(true);
  } else {
    hundred->ToFront();
    hundred->Show(true);
    hundred->Enable(false);
  }
  // Through this filter EventFilter receives the client's mouse events for dragging; ResetControls
  // and the destructor remove it.
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->InstallEventFilter(this);
}

void CSchiffsTransfer::Close() {
  // Restores the normal cursor, since the page may close in the middle of a drag with the drag
  // cursor showing.
  SetCursor(kNormalCursor);
  ResetControls();
  CBaseControl::Close();
}

void CSchiffsTransfer::ResetControls() {
  // The cards go before the template they were copied from, and m_pDragged is cleared along with
  // them.
  DestroyCards();
  m_pDragged = nullptr;
  m_pTarget[0] = m_pTarget[1] = nullptr;
  m_pTitle[0] = m_pTitle[1] = nullptr;
  m_pAllButton = nullptr;
  // Back to no mode: a later Setup needs SetMode again to get the right buttons.
  m_iMode = kNoMode;
  m_bStacking[0] = m_bStacking[1] = false;
  if (m_pCardTemplate) m_pCardTemplate->Destroy();
  m_pCardTemplate = nullptr;
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
  CBaseControl::ResetControls();
}

void CSchiffsTransfer::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  Forget(m_pCardTemplate, object);
  Forget(m_pTarget[0], object);
  Forget(m_pTarget[1], object);
  Forget(m_pTitle[0], object);
  Forget(m_pTitle[1], object);
  Forget(m_pAllButton, object);
  // A card whose drawable was destroyed elsewhere is reset to its ship alone, with no drawable, no
  // child controls and count 1. It stays in its panel, where LayoutSide skips it and UpdateEntry
  // leaves it untouched.
  for (auto& panel : m_Cards)
    for (auto& card : panel)
      if (card->drawable == object) {
        // The card's controls went with it.
        *card = SCard{card->ship};
        // The drag ends when the dragged card has lost its drawable.
        if (m_pDragged == card.get()) m_pDragged = nullptr;
      }
}

// --- the cards ---------------------------------------------------------------------------------

void CSchiffsTransfer::DestroyCard(SCard& card) {
  if (card.drawable) card.drawable->Destroy();
  card.drawable = nullptr;
}

// Each panel is swapped into a local vector before its drawables are destroyed, so the panel is
// already empty if ObjectGone runs for them; the cards are freed when the local vector ends.
void CSchiffsTransfer::DestroyCards() {
  for (auto& panel : m_Cards) {
    std::vector<std::unique_ptr<SCard>> cards;
    cards.swap(panel);
    for (auto& card : cards) DestroyCard(*card);
  }
  // The dragged card was freed with the panels, so the pointer must not outlive them.
  m_pDragged = nullptr;
}

void CSchiffsTransfer::Update() {
  // Nothing is built while the screen is missing or hidden; the next visible Update builds
  // everything.
  if (!GetScreen() || !GetScreen()->IsVisible()) return;
  DestroyCards();
  // The left title is a fixed text in boarded mode, the left convoy's name in convoys mode, and
  // the harbour text in any other mode.
  if (m_pTitle[0])
    m_pTitle[0]->SetText(m_iMode == kBoardedMode   ? Text("IDCV_STF_GEENTERT")
                         : m_iMode == kConvoysMode ? ConvoyName(m_Left)
                                                   : Text("IDCV_STF_HAFEN"));
  if (m_pTitle[1]) m_pTitle[1]->SetText(ConvoyName(m_Right));
  // The right convoy's ships are added first. AddEntry rejects a ship already on either panel, so
  // a ship that appears in both lists shows on the right only.
  if (const CKonvoi* right = m_Right.Get()) {
    CSchiffHandle ships[CConvoyShips::kMaxShips];
    right->GetShipHandles(ships);
    // AddEntry skips handles whose ship is gone.
    for (CSchiffHandle ship : ships) AddEntry(ship, 1);
  }
  // Harbour mode takes the left ships from the list stored by SetHarbourShips; the other modes
  // take them from the left convoy.
  if (m_iMode == kHarbourMode) {
    for (CSchiffHandle ship : std::vector<CSchiffHandle>(m_HarbourShips)) AddEntry(ship, 0);
  } else if (const CKonvoi* left = m_Left.Get()) {
    CSchiffHandle ships[CConvoyShips::kMaxShips];
    left->GetShipHandles(ships);
    for (CSchiffHandle ship : ships) AddEntry(ship, 0);
  }
  // AddEntry has already sorted and laid out after each card; these calls also lay out a panel
  // that received no card.
  LayoutSide(0);
  LayoutSide(1);
}

void CSchiffsTransfer::AddEntry(CSchiffHandle ship, int panel) {
  // No card is made without a live ship, a template and a screen.
  if (!ship.Get() || !m_pCardTemplate || !GetScreen()) return;
  for (const auto& side : m_Cards)
    for (const auto& card : side)
      if (card->ship == ship) return;
  auto card = std::make_unique<SCard>();
  card->ship = ship;
  // The handle value makes the name unique, since a ship gets at most one card: handle 42 gives
  // "STF_ShipInfo_42", and its count box becomes "STF_ShipInfo_42TSF_Count".
  const std::string name = FormatText("STF_ShipInfo_%d", static_cast<int32_t>(ship.GetValue()));
  CDrawable* copy = NPlexa::g_pDrawableFab->CreateTypeCopy("CScreen", name, GetScreen(), m_pCardTemplate);
  if (!copy) ThrowControlMissing(name);
  copy->Create();
  copy->Show(true);
  card->drawable = copy;
  // Owned from here: a missing part below throws with the card already in its panel.
  SCard& added = *card;
  m_Cards[panel].push_back(std::move(card));
  for (int n = 1; n <= 3; ++n)
    added.bars[n - 1] = FindChildControl<CProgressBarEx>(*copy, FormatText("%sTSF_ProgressBar_%02d", name, n), "CProgressBarEx");
  added.symbol = FindChildControl<CStaticEx>(*copy, FormatText("%sTSF_SchiffSymbol", name), "CStaticEx");
  added.countText = FindChildControl<NPlexa::CTextBox>(*copy, FormatText("%sTSF_Count", name), "CTextBox");
  // Each added card re-sorts and re-lays its panel, so the panel is in order after every single
  // add.
  SortPanel(panel);
  LayoutSide(panel);
}

void CSchiffsTransfer::SortPanel(int panel) {
  // The sort is stable: cards that CardBefore rates equal keep the order they were added in.
  std::stable_sort(m_Cards[panel].begin(), m_Cards[panel].end(),
                   [](const std::unique_ptr<SCard>& a, const std::unique_ptr<SCard>& b) { return CardBefore(*a, *b); });
}

void CSchiffsTransfer::LayoutSide(int panel) {
  CDrawable* area = m_pTarget[panel];
  if (!area || !m_pCardTemplate) return;
  const int w = std::abs(m_pCardTemplate->Width());
  const int W = std::abs(area->Width());
  // The width left over beyond two cards is halved and split in thirds. An area of 320 with cards
  // of 100 gives (320-200)/2/3 = 20, so the columns start 20 and 140 from the area's left edge.
  const int gap = ((W - 2 * w) / 2) / 3;
  const int leftX = area->Pos().x + gap;
  const int rightX = leftX + w + gap;
  int y = area->Pos().y;
  auto& cards = m_Cards[panel];
  // Counts restart at 1, because the stacking below rebuilds them on every layout.
  for (auto& card : cards) card->count = 1;
  int placed = 0;
  for (size_t i = 0; i < cards.size(); ++i) {
    SCard& card = *cards[i];
    if (!card.drawable) continue;
    bool stacked = false;
    // Stacking starts only with more cards than kPlaces, so 11 or more; with 10 or fewer, every
    // card gets its own place.
    if (m_bStacking[panel] && cards.size() > kPlaces) {
      const CSchiff* ship = card.ship.Get();
      for (size_t j = 0; j < i && ship; ++j) {
        SCard& earlier = *cards[j];
        const CSchiff* other = earlier.ship.Get();
        // The card joins the first earlier card of its type that still has a drawable; vanished
        // ships and cards without drawables are passed over.
        if (!other || !earlier.drawable || other->GetType() != ship->GetType()) continue;
        card.drawable->SetPos(earlier.drawable->Pos());
        // The joining card takes the earlier card's place and is drawn right after it.
        card.drawable->InsertAfter(earlier.drawable);
        card.count = earlier.count;
        // The first card of a type ends with the total. Three cards of one type end with counts 3,
        // 1 and 2, and UpdateEntry shows the number on each card whose count is above 1.
        ++earlier.count;
        stacked = true;
        break;
      }
    }
    if (stacked) continue;
    // Cards beyond the tenth place are hidden; FindCard ignores hidden cards, so they cannot be
    // dragged.
    if (placed >= static_cast<int>(kPlaces)) {
      card.drawable->Show(false);
      continue;
    }
    card.drawable->Show(true);
    // Places alternate between the columns, and a row ends after the right one. Places 0 and 1 sit
    // at the area's top; place 2 sits on the left, one card height plus 2 lower.
    card.drawable->SetPos(placed % 2 == 0 ? leftX : rightX, y);
    if (placed % 2 == 1) y += m_pCardTemplate->Height() + 2;
    ++placed;
  }
  // Every card is refreshed, hidden ones included.
  for (auto& card : cards) UpdateEntry(*card);
  // The "all" button follows the left panel, whichever panel was laid out.
  if (m_pAllButton) m_pAllButton->Enable(!m_Cards[0].empty());
}

void CSchiffsTransfer::UpdateEntry(SCard& card) {
  const CSchiff* ship = card.ship.Get();
  if (!ship || !card.drawable) return;
  // A zero maximum hull counts as 1, so the divisions below cannot divide by zero.
  const int32_t maxHull = std::max(ship->GetMaxHull(), 1);
  // Each bar is scaled to 0..99: a hull of 750 out of 1000 gives 750*99/1000 = 74. A ship with no
  // guns or no crew shows 0 on that bar.
  const uint32_t values[3] = {static_cast<uint32_t>(double(ship->GetHull()) * 99 / maxHull),
                              ship->GetGuns() ? uint32_t{ship->GetCannons()} * 99u / ship->GetGuns() : 0u,
                              ship->GetCrew() ? uint32_t{ship->GetSailors()} * 99u / ship->GetCrew() : 0u};
  for (int i = 0; i < 3; ++i)
    if (card.bars[i]) card.bars[i]->SetPos(values[i]);
  if (card.symbol) {
    // Type 3 loads "scripts\\Cv2_SchiffsTyp_03.anim".
    card.symbol->LoadAnimation(FormatText("scripts\\Cv2_SchiffsTyp_%02d.anim", int32_t{ship->GetType()}));
    // The tooltip uses whole percent with a 64-bit product: a hull of 750 out of 1000 gives 75.
    const int32_t condition = static_cast<int32_t>(int64_t{ship->GetHull()} * 100 / maxHull);
    card.symbol->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, NPlexa::g_pStringMgr->Format("IDT_INF_CLASS_HEALTH",
                                                                                 {ShipTypeName(ship->GetType()), FormatPercent(condition)}));
    card.symbol->SetHoverCursor(kDragCursor);
  }
  if (card.countText) {
    // The count shows only on cards whose count is above 1.
    card.countText->Show(card.count > 1);
    if (card.count > 1) card.countText->SetText(FormatNumber(card.count, true));
  }
}

// --- drag and drop -------------------------------------------------------------------------------

CSchiffsTransfer::SCard* CSchiffsTransfer::FindCard(const CDrawable* control) {
  // Walks from the hit control up through its parents, so a press on a card's bar or symbol still
  // finds the card; only visible cards match.
  for (const CDrawable* d = control; d; d = d->ParentDrawable())
    for (auto& panel : m_Cards)
      for (auto& card : panel)
        if (card->drawable == d && card->drawable->IsVisible()) return card.get();
  return nullptr;
}

void CSchiffsTransfer::SetCursor(int cursor) const {
  // The cursor changes only when the application plugin is found.
  if (auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2")) app->SetCursor(cursor);
}

bool CSchiffsTransfer::EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) {
  // The filter returns false on every path; it watches the mouse without taking events for itself.
  if (!event || !GetScreen() || !GetScreen()->IsVisible()) return false;
  const int type = event->Type();
  if (type != NPlexa::EVENT_MOUSE_DOWN && type != NPlexa::EVENT_MOUSE_MOVE && type != NPlexa::EVENT_MOUSE_UP) return false;
  const auto* mouse = static_cast<NPlexa::CMouseEvent*>(event);
  const CPoint point = mouse->Point();
  // A drag starts on a press, or on a move with the left button held, over a visible card.
  if (!m_pDragged && (type == NPlexa::EVENT_MOUSE_DOWN || type == NPlexa::EVENT_MOUSE_MOVE)) {
    if (!(mouse->Buttons() & NPlexa::MOUSE_LEFT)) return false;
    NPlexa::CWindowManager* window = NPlexa::CContextObject::WindowManager();
    // A move with the button held starts a drag only where a press could.
    SCard* card = window ? FindCard(window->HitTest(point)) : nullptr;
    if (!card) return false;
    m_pDragged = card;
    // The offset keeps the grabbed spot under the pointer: a press at (130, 240) on a card at
    // (100, 200) gives (30, 40).
    m_GrabOffset = CPoint{point.x - card->drawable->AbsPos().x, point.y - card->drawable->AbsPos().y};
    if (card->countText) card->countText->Show(false);
    // The card may move anywhere within the screen's rectangle.
    m_DragBounds = GetScreen()->AbsRect();
    // Brought to the front so it draws above the other cards during the drag; its count box stays
    // hidden meanwhile.
    card->drawable->ToFront();
    if (NPlexa::CTTipManager* tooltips = Tooltips()) {
      tooltips->Hide();
      // Tooltips are hidden and their group disabled for the drag; Drop enables them again when
      // the options allow.
      tooltips->EnableTTGroup(NPlexa::DEFAULT_TTIP_GROUP, false);
    }
    return false;
  }
  if (!m_pDragged) return false;
  if (type == NPlexa::EVENT_MOUSE_MOVE) {
    CDrawable* d = m_pDragged->drawable;
    if (!d) return false;
    // Clamped so the whole card stays inside the bounds. With bounds 0..800, a width of 100 and an
    // offset of 30, a pointer at 780 would put the card at 750, and the clamp holds it at 700.
    CPoint at{point.x - m_GrabOffset.x, point.y - m_GrabOffset.y};
    at.x = std::max(at.x, m_DragBounds.left);
    at.y = std::max(at.y, m_DragBounds.top);
    at.x = std::min(at.x, m_DragBounds.right - d->Width());
    at.y = std::min(at.y, m_DragBounds.bottom - d->Height());
    d->SetAbsPos(at);
    SetCursor(kDragCursor);
  } else if (type == NPlexa::EVENT_MOUSE_UP) {
    // The release ends the drag wherever it happens.
    Drop(point);
    SetCursor(kNormalCursor);
  }
  return false;
}

void CSchiffsTransfer::Drop(const CPoint& point) {
  // Tooltips come back only when the tooltip setting is on.
  if (NPlexa::CTTipManager* tooltips = Tooltips(); tooltips && GetOptions().Settings().tooltips)
    tooltips->EnableTTGroup(NPlexa::DEFAULT_TTIP_GROUP, true);
  SCard* card = m_pDragged;
  // Cleared before any layout or move, so nothing below sees a drag in progress.
  m_pDragged = nullptr;
  if (!card) return;
  auto inside = [&point](const CDrawable* area) {
    if (!area) return false;
    const NPlexa::CRect r = area->AbsRect();
    // Points on the edges count as inside.
    return point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom;
  };
  // The left area is tested first, so a point inside both counts as left.
  const int destination = inside(m_pTarget[0]) ? 0 : inside(m_pTarget[1]) ? 1 : -1;
  const auto owns = [card](const std::vector<std::unique_ptr<SCard>>& panel) {
    return std::any_of(panel.begin(), panel.end(), [card](const std::unique_ptr<SCard>& c) { return c.get() == card; });
  };
  // Dropped outside both areas: the layout puts every card, the dragged one included, back in its
  // place.
  if (destination < 0) {
    LayoutSide(0);
    LayoutSide(1);
    return;
  }
  // Dropped on its own panel: only that panel is laid out again.
  if (owns(m_Cards[destination])) {
    LayoutSide(destination);
    return;
  }
  // A drop always asks before moving a last ship, and always moves the card at once.
  MoveShip(card->ship, destination, true, true);
}

bool CSchiffsTransfer::MoveShip(CSchiffHandle ship, int destination, bool ask, bool update) {
  // Any destination other than 0 or 1 is rejected.
  if (destination != 0 && destination != 1) return false;
  const int source = 1 - destination;
  auto& from = m_Cards[source];
  const auto found = std::find_if(from.begin(), from.end(), [ship](const std::unique_ptr<SCard>& c) { return c->ship == ship; });
  if (found == from.end()) return false;
  // Questions come only when ask is set and the card is the last one on its source panel.
  if (ask && from.size() == 1) {
    if (m_iMode == kConvoysMode) {
      // Nothing moves yet; a "yes" in AskDissolve makes the move with ask and update off, then
      // closes the page.
      AskDissolve("IDCV_MSG_DISPAND_KONVOI", ship, destination);
      return false;
    }
    if (m_iMode == kHarbourMode && destination == 0) {
      const CKonvoi* convoy = m_Right.Get();
      // Arms are cargo too, but for the cutlasses its last ship keeps aboard.
      if (convoy && convoy->CarriesCargo())
        Notify("IDCV_MSG_HEAD_DISPAND_KONVOI", "IDCV_MSG_NO_DISPAND_KONVOI_HARBOUR", true);
      else
        AskDissolve("IDCV_MSG_DISPAND_KONVOI_HARBOUR", ship, destination);
      return false;
    }
    // In boarded mode, the right convoy's last ship cannot go over to the boarded convoy; the
    // cards simply return to their places.
    if (m_iMode == kBoardedMode && destination == 0) {
      LayoutSide(0);
      LayoutSide(1);
      return false;
    }
  }
  // Boarded and convoys modes hand the ship from one convoy to the other, whichever way it goes.
  if (m_iMode == kBoardedMode || m_iMode == kConvoysMode) {
    CKonvoi* target = (destination == 1 ? m_Right : m_Left).Get();
    CKonvoi* giver = (destination == 1 ? m_Left : m_Right).Get();
    if (!target || !giver) return false;
    if (target->IsFull()) return Refuse("IDCV_MSG_KONVOI_FULL");
    giver->TransferShip(*target, ship);
    // Only convoys mode dissolves a giver left without ships, into the target; in boarded mode the
    // giver stays even when empty.
    if (m_iMode == kConvoysMode && giver->GetShipCount() == 0) giver->Dissolve(target);
  } else if (m_iMode == kHarbourMode) {
    CKonvoi* convoy = m_Right.Get();
    if (!convoy) return false;
    if (destination == 1) {
      if (convoy->IsFull()) return Refuse("IDCV_MSG_KONVOI_FULL");
      // The convoy must also have room for the ship's arms; otherwise the hold-full notice refuses
      // the move.
      if (!convoy->HasRoomForArmsOf(ship)) return Refuse("IDCV_MSG_KONVOI_HOLD_FULL");
      // A ship the convoy does not take keeps its card in the harbour.
      if (!convoy->TakeShip(ship)) {
        LayoutSide(0);
        LayoutSide(1);
        return false;
      }
      // After a ship joins, the convoy's arms are spread again over its ships.
      convoy->RedistributeArms();
    } else {
      // The convoy goes when this was its last ship.
      convoy->LeaveShipInTown(ship);
    }
  } else {
    return false;
  }
  // With update off, the world has changed but the cards have not; the caller must rebuild or
  // close, as AskDissolve's "yes" does.
  if (!update) return true;
  // The card moves whatever the world made of it; the next Update shows the world.
  auto& into = m_Cards[destination];
  // The card is looked up again on the source panel; when it is no longer there, the call returns
  // false after the world has already changed.
  const auto again = std::find_if(from.begin(), from.end(), [ship](const std::unique_ptr<SCard>& c) { return c->ship == ship; });
  if (again == from.end()) return false;
  into.push_back(std::move(*again));
  from.erase(again);
  // Both panels are re-sorted and re-laid, so the moved card finds its sorted place and the
  // stacking counts are rebuilt.
  SortPanel(0);
  SortPanel(1);
  LayoutSide(0);
  LayoutSide(1);
  return true;
}

// Always takes the front card of the left panel, the first in CardBefore's order, without asking.
// With 5 cards on the left and 7 on the right, three moves fill the right panel to 10.
void CSchiffsTransfer::MoveAll() {
  // A move that moves no card ends it: a convoy gone, or full though fewer cards show.
  while (m_Cards[1].size() < kPlaces && !m_Cards[0].empty())
    if (!MoveShip(m_Cards[0].front()->ship, 1, false, true)) break;
}

// --- questions -----------------------------------------------------------------------------------

// The boxes close at the next frame (CloseMessageBoxLater): a box is not deleted inside the
// click of its own button.
void CSchiffsTransfer::AskDissolve(const char* text, CSchiffHandle ship, int destination) {
  // Without a game menu no question appears, and the move it would ask about does not happen.
  if (!m_pMenu) return;
  CGenericDialog* box = m_pMenu->ShowMessageBox(Text("IDCV_MSG_HEAD_DISPAND_KONVOI"), Text(text), true, false, this);
  if (!box) return;
  // "Yes" moves the ship without asking again and without moving any card, then asks for the page
  // to close instead of rebuilding the cards.
  box->AddButton(kMessageButton, Text("IDCV_JA"), true, [this, box, ship, destination] {
    m_pMenu->CloseMessageBoxLater(box);
    MoveShip(ship, destination, false, false);
    RequestClose();
  });
  // "No" only puts the cards back in their places.
  box->AddButton(kMessageButton, Text("IDCV_NEIN"), true, [this, box] {
    LayoutSide(0);
    LayoutSide(1);
    m_pMenu->CloseMessageBoxLater(box);
  });
}

bool CSchiffsTransfer::Refuse(const char* text) {
  // The heading is the convoy-full one, whatever the text.
  Notify("IDCV_MSG_HEAD_KONVOI_FULL", text, false);
  LayoutSide(0);
  LayoutSide(1);
  return false;
}

void CSchiffsTransfer::Notify(const char* caption, const char* text, bool relayout) {
  if (!m_pMenu) return;
  CGenericDialog* box = m_pMenu->ShowMessageBox(Text(caption), Text(text), true, false, this);
  if (!box) return;
  // relayout is captured by value; when it is true, the cards return to their places only after
  // OK.
  box->AddButton(kMessageButton, Text("IDCV_OK"), true, [this, box, relayout] {
    m_pMenu->CloseMessageBoxLater(box);
    if (relayout) {
      LayoutSide(0);
      LayoutSide(1);
    }
  });
}

FnMenuPage MakeShipTransferPageCreator() {
  // Each call of the returned function makes a fresh page wired to the given menu, so its
  // questions and notices have a place to appear.
  return [](CGameMenu& menu) {
    auto page = std::make_unique<CSchiffsTransfer>();
    page->SetGameMenu(&menu);
    return page;
  };
}
