/*
 * Draws a town on the sea chart and turns pointer input on it into signals and tooltips. Layout
 * places the picture, name, logo, anchor and anchor number from the drawable's size and the text
 * sizes, and reruns when kind, name or anchor count change. OnDraw places the status icons in a
 * row and records their positions, which OverIcon tests against, so icon hits follow the last
 * draw. The mouse handlers keep over and pressed bits for picture, name and anchor in m_state and
 * pass each part's look to SetPartState; the anchor signals on press, picture and name on release.
 */
#include "Frontend2D/Drawables/SeekarteStadt.h"

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/RenderModes.h"
#include "Frontend2D/Drawables/TownMarkerImages.h"
#include "plexa/Event.h"
#include "plexa/Font.h"
#include "plexa/FontManager.h"
#include "plexa/RenderData.h"
#include "plexa/StringManager.h"
#include "plexa/WindowManager.h"

namespace {
// Both edges count, so a part w wide hits on w + 1 columns.
bool Inside(const NPlexa::CPoint& p, int x, int y, int w, int h) { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }

NPlexa::CPoint TextSize(const char* font, const std::u16string& text) {
  const NPlexa::CFont* f = NPlexa::g_pFontMgr->GetFont(font);
  return f ? f->GetStrSize(text) : NPlexa::CPoint{};
}

const CMappedPart* PictureOf(const CTownMarkerImages& images, int32_t kind, int32_t state) {
  // Kinds outside the table give no picture; the state keeps only its low two bits.
  if (kind < 0 || kind >= CTownMarkerImages::kRows) return nullptr;
  return &images.towns[size_t(kind)][size_t(state & 3)];
}
}  // namespace

const std::string& CSeekarteStadt::StaticClassName() {
  static const std::string name = "CSeekarteStadt";
  return name;
}

CSeekarteStadt::CSeekarteStadt(std::string name, NPlexa::CObject* parent, int id)
    : CDrawable(std::move(name), parent, id) {}

int32_t CSeekarteStadt::SetKind(int32_t kind) {
  // Returns the previous kind; the layout reruns only on a change.
  const int32_t previous = m_kind;
  m_kind = kind;
  if (kind != previous) Layout();
  return previous;
}

void CSeekarteStadt::SetName(const std::u16string& name) {
  m_name = name;
  Layout();
}

void CSeekarteStadt::SetAnchorCount(int32_t count) {
  // The count is kept in 8 bits, so 300 becomes 44; 0 hides the anchor, its number and its hit
  // area.
  m_anchorCount = uint8_t(count);
  m_number = FormatNumber(m_anchorCount, false);
  Layout();
}

void CSeekarteStadt::Relayout(int32_t) { Layout(); }

void CSeekarteStadt::Layout() {
  const CTownMarkerImages* images = GetTownMarkerImages();
  // Without images or with kind -1 every position stays as it was. The hidden kind has no picture,
  // so pw and ph stay 0 and m_picturePos keeps its old value.
  if (m_kind == -1 || !images) return;
  const int w = Width(), h = Height();
  int pw = 0, ph = 0;
  if (m_kind != kHidden)
    if (const CMappedPart* picture = PictureOf(*images, m_kind, PictureState())) {
      pw = picture->Width();
      ph = picture->Height();
      m_picturePos = NPlexa::CPoint{(w - pw) / 2, (h - ph) / 2};
    }
  const NPlexa::CPoint name = TextSize(kNameFont, m_name);
  m_nameWidth = name.x;
  m_nameHeight = name.y;
  // m_namePos.y is the bottom of the text. Example: a drawable 100 by 80, a picture 30 by 30 and a
  // name 40 by 12 put the picture at (35, 25) and the name at (10, 62), its top at 50.
  m_namePos = NPlexa::CPoint{(w - name.x) / 2 - 20, m_picturePos.y + name.y + ph - 5};
  // The logo sits right of the name's centre; with no logo m_logoPos keeps its old value.
  if (m_logo != -1) m_logoPos = NPlexa::CPoint{w / 2 + name.x / 2 - 15, m_namePos.y - name.y + 8};
  m_anchorPos = NPlexa::CPoint{m_namePos.x - 5, m_namePos.y + 2};
  const NPlexa::CPoint number = TextSize(kNameFont, m_number);
  const NPlexa::CRect anchor = images->anchor[1].Rect();
  // The number is centred in the anchor[1] picture whatever the anchor's current state.
  m_numberPos = NPlexa::CPoint{m_anchorPos.x + (anchor.AbsWidth() - number.x) / 2,
                               m_anchorPos.y + anchor.top + (anchor.AbsHeight() - number.y) / 2};
}

bool CSeekarteStadt::OverPicture(const NPlexa::CPoint& p) const {
  const CTownMarkerImages* images = GetTownMarkerImages();
  if (!images || m_kind == -1) return false;
  const CMappedPart* picture = PictureOf(*images, m_kind, PictureState());
  return picture && Inside(p, m_picturePos.x, m_picturePos.y, picture->Width(), picture->Height());
}

bool CSeekarteStadt::OverAnchor(const NPlexa::CPoint& p) const {
  const CTownMarkerImages* images = GetTownMarkerImages();
  if (!images || m_kind == -1 || m_anchorCount == 0) return false;
  const CMappedPart& anchor = images->anchor[size_t(AnchorState())];
  return Inside(p, m_anchorPos.x, m_anchorPos.y, anchor.Width(), anchor.Height());
}

bool CSeekarteStadt::OverName(const NPlexa::CPoint& p) const {
  return Inside(p, m_namePos.x, m_namePos.y - m_nameHeight, m_nameWidth, m_nameHeight);
}

// 0 the event, 1 the missing goods, 2 the settlers.
bool CSeekarteStadt::OverIcon(int which, const NPlexa::CPoint& p) const {
  const CTownMarkerImages* images = GetTownMarkerImages();
  if (!images) return false;
  const CMappedPart* icon = nullptr;
  // The positions are those OnDraw last recorded, so an icon takes hits only where it was last
  // drawn.
  NPlexa::CPoint at;
  if (which == 0 && m_eventKind >= 0 && m_eventKind < CTownMarkerImages::kEvents) {
    icon = &images->events[size_t(m_eventKind)];
    at = m_eventPos;
  } else if (which == 1 && m_missingGoods < CTownMarkerImages::kGoods) {
    icon = &images->goods[m_missingGoods];
    at = m_goodsPos;
  } else if (which == 2 && m_settlerState >= 0 && m_settlerState < CTownMarkerImages::kSettlers) {
    icon = &images->settlers[size_t(m_settlerState)];
    at = m_settlerPos;
  }
  return icon && Inside(p, at.x, at.y, icon->Width(), icon->Height());
}

void CSeekarteStadt::OnHit(NPlexa::CHitEvent* event) {
  // A hidden town takes no hits at all.
  if (m_kind == kHidden) return;
  const NPlexa::CPoint p = event->Point() - AbsPos();
  if (OverPicture(p) || OverAnchor(p) || OverName(p) || OverIcon(0, p) || OverIcon(1, p) || OverIcon(2, p))
    event->SetHit(true);
}

NPlexa::CPoint CSeekarteStadt::Local(const NPlexa::CMouseEvent* event) const { return event->Point() - AbsPos(); }

void CSeekarteStadt::OnEnter() { m_state |= kInside; }

bool CSeekarteStadt::OnMouseMove(NPlexa::CMouseEvent* event) {
  const NPlexa::CPoint p = Local(event);
  const struct {
    bool over;
    uint32_t overBit, pressedBit;
    int shift;
  } parts[3] = {{OverPicture(p), kPictureOver, kPicturePressed, 0},
                {OverName(p), kNameOver, kNamePressed, 9},
                {OverAnchor(p), kAnchorOver, kAnchorPressed, 5}};
  // For picture, name and anchor in turn: set or clear the over bit and, if enabled, show 2 for
  // hover, 3 while still pressed, or 1; the shifts 0, 9 and 5 are the ones the other handlers use
  // for those parts.
  for (const auto& part : parts) {
    if (part.over) {
      m_state |= part.overBit;
      if (IsEnabled()) SetPartState(part.shift, (m_state & part.pressedBit) ? 3 : 2);
    } else {
      m_state &= ~part.overBit;
      if (IsEnabled()) SetPartState(part.shift, 1);
    }
  }
  // Later checks win, so an icon beats the anchor, the anchor the name and the name the picture;
  // the tooltip changes only when the hovered part does.
  int32_t hovered = PART_NONE;
  if (parts[0].over) hovered = PART_PICTURE;
  if (parts[1].over) hovered = PART_NAME;
  if (parts[2].over) hovered = PART_ANCHOR;
  if (OverIcon(0, p)) hovered = PART_EVENT;
  if (OverIcon(1, p)) hovered = PART_GOODS;
  if (OverIcon(2, p)) hovered = PART_SETTLER;
  if (hovered != m_hovered) {
    m_hovered = hovered;
    UpdateTooltip();
  }
  return true;
}

bool CSeekarteStadt::OnMouseDown(NPlexa::CMouseEvent* event) {
  const NPlexa::CPoint p = Local(event);
  // Each part's pressed bit follows whether the press landed on it; picture and name wait for the
  // release.
  if (OverPicture(p)) {
    if (IsEnabled()) SetPartState(0, 3);
    m_state |= kPicturePressed;
  } else {
    m_state &= ~kPicturePressed;
  }
  if (OverAnchor(p)) {
    if (IsEnabled()) SetPartState(5, 3);
    m_state |= kAnchorPressed;
    // The anchor answers the press, not the release.
    if (event->Buttons() & NPlexa::MOUSE_LEFT) SignalAnchorClicked.emit();
  } else {
    m_state &= ~kAnchorPressed;
  }
  if (OverName(p)) {
    if (IsEnabled()) SetPartState(9, 3);
    m_state |= kNamePressed;
  } else {
    m_state &= ~kNamePressed;
  }
  return true;
}

bool CSeekarteStadt::OnMouseUp(NPlexa::CMouseEvent* event) {
  if (IsEnabled()) {
    const NPlexa::CPoint p = Local(event);
    const bool left = (event->Buttons() & NPlexa::MOUSE_LEFT) != 0, right = (event->Buttons() & NPlexa::MOUSE_RIGHT) != 0;
    // The name fires on a left release after a press on it, wherever the pointer is now; the town
    // also needs the pointer still on the picture, and the name goes first.
    if ((m_state & kNamePressed) && left) {
      SignalNameClicked.emit();
    } else if (m_kind != -1 && m_kind != kHidden && (m_state & kPicturePressed) && OverPicture(p)) {
      if (left)
        SignalTownClicked.emit();
      else if (right)
        SignalTownRightClicked.emit();
    }
    // After a release each part shows hover or normal again.
    SetPartState(0, (m_state & kPictureOver) ? 2 : 1);
    SetPartState(5, (m_state & kAnchorOver) ? 2 : 1);
    SetPartState(9, (m_state & kNameOver) ? 2 : 1);
  }
  // The pressed bits drop even when disabled, so no press carries over to a later release.
  m_state &= ~(kPicturePressed | kAnchorPressed | kNamePressed);
  return true;
}

void CSeekarteStadt::OnLeave() {
  if (IsEnabled()) {
    SetPartState(0, 1);
    SetPartState(5, 1);
    SetPartState(9, 1);
  }
  // Leaving clears the hover bits and kInside and drops any tooltip.
  m_state &= ~(kPictureOver | kAnchorOver | kNameOver | kInside);
  if (m_hovered != PART_NONE) {
    m_hovered = PART_NONE;
    UpdateTooltip();
  }
}

void CSeekarteStadt::OnEnable() {
  // Only picture and anchor are restored: 3 pressed, 2 hovered, 1 otherwise; disabling sets both
  // to 0.
  SetPartState(0, (m_state & kPicturePressed) ? 3 : (m_state & kPictureOver) ? 2 : 1);
  SetPartState(5, (m_state & kAnchorPressed) ? 3 : (m_state & kAnchorOver) ? 2 : 1);
}

void CSeekarteStadt::OnDisable() {
  SetPartState(0, 0);
  SetPartState(5, 0);
}

CSeekarteStadt::FnEventTooltip& CSeekarteStadt::EventTooltipSource() {
  // One source shared by every town; while it is empty, event icons have no tooltip.
  static FnEventTooltip source;
  return source;
}

std::u16string CSeekarteStadt::TooltipText() const {
  switch (m_hovered) {
    case PART_EVENT:
      if (m_eventKind == -1 || !EventTooltipSource()) return {};
      return EventTooltipSource()(m_town, m_eventKind);
    case PART_SETTLER: {
      // Settler states 0 to 2 map to these text keys in order; any other state gives no text.
      static const char* const keys[3] = {"IDT_SIEDLERUEBERSCHUSS", "IDT_SIEDLERMANGEL", "IDT_STADT_FEINDLICH"};
      if (m_settlerState < 0 || m_settlerState > 2) return {};
      return NPlexa::g_pStringMgr->GetText(keys[m_settlerState]);
    }
    case PART_GOODS:
      if (m_missingGoods >= CTownMarkerImages::kGoods) return {};
      return FormatTextW(NPlexa::g_pStringMgr->GetText("IDT_WARE_FEHLT"), GoodsName(m_missingGoods));
    default: return {};
  }
}

// Only the status icons give tooltips; the town picture and name show none.
void CSeekarteStadt::UpdateTooltip() {
  const std::u16string text = TooltipText();
  if (text.empty())
    RemoveTTip();
  else
    SetTTip(kTooltipGroup, text);
  // Refreshing lets a tooltip already on screen take the new text while the pointer stays.
  if (NPlexa::CWindowManager* window = WindowManager()) window->RefreshToolTip();
}

void CSeekarteStadt::OnDraw(NPlexa::CRenderData& render) {
  // The base drawing comes first, so the town draws over it.
  CDrawable::OnDraw(render);
  const CTownMarkerImages* images = GetTownMarkerImages();
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (!images || !r || m_kind == -1 || m_kind == kHidden) return;
  CRenderStateGuard guard(r);
  SetRenderMode(r, 7);
  const NPlexa::CPoint o = render.Origin();
  r->SetColor(0xFFFFFFFFu);
  int32_t state = PictureState();
  // The hover picture, state 2, is used only with m_bHoverImage; otherwise the normal one shows.
  if (!m_bHoverImage && state == 2) state = 1;
  if (const CMappedPart* picture = PictureOf(*images, m_kind, state))
    picture->Draw(r, o.x + m_picturePos.x, o.y + m_picturePos.y);

  if (const NPlexa::CFont* font = NPlexa::g_pFontMgr->GetFont(kNameFont); font && !m_name.empty()) {
    const NPlexa::CPoint top = o + NPlexa::CPoint{m_namePos.x, m_namePos.y - m_nameHeight};
    // Eight black copies one pixel around on every side give the name an outline before the
    // coloured text.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx || dy) font->Draw(render, m_name, top + NPlexa::CPoint{dx, dy}, 0xFF000000u);
    // White while the name is in state 2, a highlight colour when the town is highlighted, else
    // the default colour.
    const uint32_t colour = NameState() == 2 ? 0xFFFFFFFFu : IsHighlighted() ? 0xFFFFE100u : 0xFFFFE6AFu;
    font->Draw(render, m_name, top, colour);
  }

  r->SetColor(0xFFFFFFFFu);
  // Logo indices run 0 to kPlayerLogo and a zero handle skips it. The logo is 21 by 11 with its
  // frame 2 pixels up and left; DrawTexture changes the render state, so mode and colour are set
  // again.
  if (m_logo >= 0 && m_logo <= CTownMarkerImages::kPlayerLogo) {
    if (const NSkarnel::TextureHandle logo = images->Logo(m_logo)) {
      const NPlexa::CPoint at = o + m_logoPos;
      render.DrawTexture(logo, NPlexa::CRect{at.y, at.x, at.y + 11, at.x + 21}, nullptr, 0xFFFFFFFFu);
      SetRenderMode(r, 7);
      r->SetColor(0xFFFFFFFFu);
      images->logoFrame.Draw(r, at.x - 2, at.y - 2);
    }
  }

  if (m_anchorCount != 0) {
    images->anchor[size_t(AnchorState())].Draw(r, o.x + m_anchorPos.x, o.y + m_anchorPos.y);
    if (const NPlexa::CFont* font = NPlexa::g_pFontMgr->GetFont(kNumberFont)) {
      // A translucent light copy sits one pixel right and down of the dark number.
      font->Draw(render, m_number, o + m_numberPos + NPlexa::CPoint{1, 2}, 0x80FFFFFFu);
      font->Draw(render, m_number, o + m_numberPos + NPlexa::CPoint{0, 1}, 0xFF502814u);
    }
  }

  SetRenderMode(r, 7);
  r->SetColor(0xFFFFFFFFu);
  // The status icons run in a row from 35 right and 5 down of the anchor, goods, settlers, then
  // event, each after the previous one's width; the mission picture follows them.
  NPlexa::CPoint s = m_anchorPos + NPlexa::CPoint{35, 5};
  // Each placed icon records its position for OverIcon; an absent icon's position is reset.
  auto place = [&](const CMappedPart& icon, NPlexa::CPoint& pos) {
    pos = s;
    icon.Draw(r, o.x + s.x, o.y + s.y);
    s.x += icon.Width();
  };
  if (m_missingGoods < CTownMarkerImages::kGoods)
    place(images->goods[m_missingGoods], m_goodsPos);
  else
    m_goodsPos = NPlexa::CPoint{};
  if (m_settlerState >= 0 && m_settlerState < CTownMarkerImages::kSettlers)
    place(images->settlers[size_t(m_settlerState)], m_settlerPos);
  else
    m_settlerPos = NPlexa::CPoint{};
  if (m_eventKind >= 0 && m_eventKind < CTownMarkerImages::kEvents)
    place(images->events[size_t(m_eventKind)], m_eventPos);
  else
    m_eventPos = NPlexa::CPoint{};
  if (m_mission) images->mission.Draw(r, o.x + s.x, o.y + s.y);
}
