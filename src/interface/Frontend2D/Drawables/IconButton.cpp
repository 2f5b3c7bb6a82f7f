/*
 * Loads up to five interface icons into slots and draws them over the library button in the colour
 * of its current look. SetIcon fills each slot's animation, id, position and keep-running flag,
 * and OnDraw reads them back each frame, adding an offset kept per slot and look at index slot *
 * kLooks + look. The mouse handlers let CButton act first and then emit the pressed or released
 * signal. Enter and leave swap the application cursor, and OnHit can narrow the clickable area to
 * the hit rectangle.
 */
#include "Frontend2D/Drawables/IconButton.h"

#include "Base/ProgramObjects.h"
#include "Base/SfxPlayer.h"
#include "Frontend2D/Drawables/InterfaceIcons.h"
#include "plexa/PlexaFile.h"
#include "plexa/RenderData.h"
#include "skarnel/Exception.h"

using NPlexa::CPoint;
using NPlexa::CRect;

const std::string& CIconButton::StaticClassName() {
  static const std::string name = "CIconButton";
  return name;
}

CIconButton::CIconButton(std::string name, NPlexa::CObject* parent, int id) : CButton(std::move(name), parent, id) {}

CIconButton::~CIconButton() = default;

bool CIconButton::SetIcon(int slot, int iconId, const CPoint* position, bool keepRunning, bool shiftWhenPressed) {
  if (slot < 0 || slot >= kSlots) return false;
  // The old animation goes first, so a call that fails leaves the slot empty rather than holding
  // the previous icon.
  m_icons[slot].reset();
  // Ids past the table would read beyond it: they empty the slot like negative ones.
  if (iconId < 0 || iconId >= INTERFACE_ICON_COUNT) {
    m_present[slot] = false;
    return false;
  }
  m_iconIds[slot] = iconId;
  try {
    m_icons[slot] = std::make_unique<NPlexa::CAnimation>();
    // A script that will not load empties the slot, but its id and keep-running flag are still
    // recorded.
    if (!m_icons[slot]->Load(InterfaceIconScript(iconId))) {
      m_icons[slot].reset();
      m_present[slot] = false;
      m_keepRunning[slot] = keepRunning;
      return false;
    }
    if (position) {
      m_positions[slot] = *position;
    } else {
      // Centring example: a button 40 wide and an icon 20 wide put the icon at x = (40 - 20) / 2 =
      // 10, plus the row's offset.
      const CRect own = Rect(), icon = m_icons[slot]->GetStdSize();
      const InterfaceIcon& row = g_InterfaceIcons[iconId];
      m_positions[slot] = CPoint{(own.AbsWidth() - icon.AbsWidth()) / 2 + row.offset.x,
                                 (own.AbsHeight() - icon.AbsHeight()) / 2 + row.offset.y};
    }
    // Only the pressed look's offset is set here, by one pixel right and down; the other looks
    // keep whatever SetStateOffset gave them.
    m_stateOffsets[slot * kLooks + LOOK_PRESSED] = shiftWhenPressed ? CPoint{1, 1} : CPoint{};
    m_present[slot] = true;
    m_keepRunning[slot] = keepRunning;
    return true;
  } catch (NSkarnel::IBaseException* e) {
    e->Release();
    m_icons[slot].reset();
    m_present[slot] = false;
    return false;
  }
}

void CIconButton::SetStateColor(int look, uint32_t argb) {
  if (look >= 0 && look < kLooks) m_stateColors[look] = argb;
}

void CIconButton::SetStateOffset(int slot, int look, const CPoint& offset) {
  if (slot >= 0 && slot < kSlots && look >= 0 && look < kLooks) m_stateOffsets[slot * kLooks + look] = offset;
}

bool CIconButton::LoadProperties(NPlexa::CPlexaFile& file) {
  if (!CButton::LoadProperties(file)) return false;
  // The six looks all start with the colour loaded from the file, until SetStateColor gives a look
  // its own.
  for (uint32_t& c : m_stateColors) c = ColorValue();
  return true;
}

void CIconButton::Copy(NPlexa::CDrawable* target) const {
  CButton::Copy(target);
  auto* t = dynamic_cast<CIconButton*>(target);
  // A target that is not an icon button gets only the base copy.
  if (!t) return;
  for (int s = 0; s < kSlots; ++s) {
    // The target loads its own animation from each icon id rather than sharing this one's. The
    // offsets copied below then overwrite the pressed shift that SetIcon applies.
    if (m_icons[s])
      t->SetIcon(s, m_iconIds[s], &m_positions[s], m_keepRunning[s], true);
    else
      t->SetIcon(s, -1, nullptr, true, true);
  }
  std::copy(std::begin(m_stateOffsets), std::end(m_stateOffsets), std::begin(t->m_stateOffsets));
  std::copy(std::begin(m_stateColors), std::end(m_stateColors), std::begin(t->m_stateColors));
  t->m_hitRect = m_hitRect;
  t->m_clickSound = m_clickSound;
}

bool CIconButton::OnMouseDown(NPlexa::CMouseEvent* event) {
  const bool handled = CButton::OnMouseDown(event);
  m_pressedSignal.emit();
  return handled;
}

bool CIconButton::OnMouseUp(NPlexa::CMouseEvent* event) {
  const bool handled = CButton::OnMouseUp(event);
  // A click sound of -1 plays nothing.
  if (m_clickSound != -1) PlaySfx(m_clickSound);
  m_releasedSignal.emit();
  return handled;
}

void CIconButton::OnEnter() {
  CButton::OnEnter();
  // m_cursorSet keeps the cursor from being set again while it already shows the hover cursor.
  if (m_hoverCursor != 0 && m_hoverCursor != m_cursorSet) {
    SetApplicationCursor(m_hoverCursor);
    m_cursorSet = m_hoverCursor;
  }
}

void CIconButton::RestoreCursor() {
  // A button without a hover cursor never changed the cursor, so leaving or destroying it leaves
  // the cursor alone.
  if (m_hoverCursor == 0) return;
  SetApplicationCursor(kDefaultCursor);
  m_cursorSet = 0;
}

void CIconButton::OnLeave() {
  CButton::OnLeave();
  RestoreCursor();
}

void CIconButton::OnDestroy() { RestoreCursor(); }

void CIconButton::OnHit(NPlexa::CHitEvent* event) {
  // A hit rectangle narrower than 2 pixels falls back to the drawable's own hit test over the
  // whole button.
  if (m_hitRect.AbsWidth() < 2) {
    CDrawable::OnHit(event);
    return;
  }
  // The hit rectangle is in button coordinates, so it is moved to the absolute position before the
  // test.
  if (m_hitRect.Offsetted(AbsPos()).Contains(event->Point())) event->SetHit(true);
}

void CIconButton::OnDraw(NPlexa::CRenderData& render) {
  const int look = State();
  // The look's colour is set before the base draws, so the button face uses it.
  SetColorValue(m_stateColors[look]);
  CButton::OnDraw(render);
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (!r) return;
  // Icons are drawn in opaque white so they keep their own colours, whatever the look's colour is.
  r->SetColor(0xFFFFFFFFu);
  r->SetDrawMode(NSkarnel::kDrawPicture);
  const CPoint origin = AbsPos();
  for (int s = 0; s < kSlots; ++s) {
    NPlexa::CAnimation* icon = m_icons[s].get();
    if (!m_present[s] || !icon) continue;
    // An icon its owner paused is not restarted; only a stopped icon with keep-running set starts
    // again.
    if (!icon->IsRunning() && !icon->IsPaused() && m_keepRunning[s]) icon->Start(true);
    // The disabled look draws each icon with a lowered top (alpha) byte and restores opaque white
    // afterwards.
    if (look == LOOK_DISABLED) r->SetColor(0x7DFFFFFFu);
    const CPoint at = origin + m_positions[s] + m_stateOffsets[s * kLooks + look];
    icon->DrawAt(render, at.x, at.y);
    if (look == LOOK_DISABLED) r->SetColor(0xFFFFFFFFu);
  }
}
