/*
 * A list of convoy rows on the sea chart, each holding at most one entry per convoy. Its height
 * follows the number of rows. Each row shows a frame, a flag picture, a ship icon and a text.
 * Moving the mouse with no button held tracks the row under it, and pressing records a row.
 * Releasing over that same row emits SignalEntryClicked with 0 if the left button is held at
 * release, 1 otherwise, and the row's convoy. The flag and icon pictures are mapped once, when the
 * list is made.
 */
#include "Frontend2D/Drawables/SeekarteMiniSelection.h"

#include <algorithm>
#include <cstdio>

#include "Frontend2D/Drawables/RenderModes.h"
#include "plexa/Event.h"
#include "plexa/Font.h"
#include "plexa/FontManager.h"
#include "plexa/RenderData.h"

const char* const CSeekarteMiniSelection::kFlagPictures[kFlags] = {
    "imagesSD\\Cv2_Seekarte_SchiffInfo_England.yor",  "imagesSD\\Cv2_Seekarte_SchiffInfo_Frankreich.yor",
    "imagesSD\\Cv2_Seekarte_SchiffInfo_Holland.yor",  "imagesSD\\Cv2_Seekarte_SchiffInfo_Spanien.yor",
    "imagesSD\\Seekarte_Schiff_Flagge_Blau.yor",      "imagesSD\\Seekarte_Schiff_Flagge_Rot.yor",
    "imagesSD\\Cv2_Seekarte_SchiffInfo_Pirat.yor"};

const std::string& CSeekarteMiniSelection::StaticClassName() {
  static const std::string name = "CSeekarteMiniSelection";
  return name;
}

CSeekarteMiniSelection::CSeekarteMiniSelection(std::string name, NPlexa::CObject* parent, int id)
    : CDrawable(std::move(name), parent, id) {
  for (int i = 0; i < kFlags; ++i) m_flagParts[i].Map(kFlagPictures[i]);
  char icon[64];
  for (int i = 0; i < kIcons; ++i) {
    // Icons are numbered from 1 in two digits; the first picture's name has 01.
    std::snprintf(icon, sizeof icon, "imagesSD\\Seekarte_Schiff_%02d_Icn.yor", i + 1);
    m_iconParts[i].Map(icon);
  }
  // An empty list has height 0.
  Resize();
}

CSeekarteMiniSelection::~CSeekarteMiniSelection() = default;

void CSeekarteMiniSelection::Resize() { SetSize(kRowWidth, kRowHeight * int(m_rows.size())); }

bool CSeekarteMiniSelection::AddEntry(CConvoyHandle convoy, const std::u16string& text, uint8_t flag, int32_t icon) {
  // A convoy already listed is refused and the list stays as it is.
  if (Contains(convoy)) return false;
  m_rows.push_back(std::make_unique<CPickListEntry>(convoy, text, flag, icon));
  Resize();
  return true;
}

void CSeekarteMiniSelection::RemoveEntry(CConvoyHandle convoy) {
  auto found = std::find_if(m_rows.begin(), m_rows.end(), [&](const auto& row) { return row->m_convoy == convoy; });
  if (found == m_rows.end()) return;
  const int removed = int(found - m_rows.begin());
  m_rows.erase(found);
  // The highlight stays on the entry it was on.
  for (int32_t* row : {&m_pressed, &m_hovered}) {
    if (*row == removed)
      *row = -1;
    else if (*row > removed)
      --*row;
  }
  Resize();
}

void CSeekarteMiniSelection::Clear() {
  m_rows.clear();
  m_pressed = m_hovered = -1;
  Resize();
}

bool CSeekarteMiniSelection::Contains(CConvoyHandle convoy) const {
  return std::any_of(m_rows.begin(), m_rows.end(), [&](const auto& row) { return row->m_convoy == convoy; });
}

int CSeekarteMiniSelection::RowAt(int x, int y) const {
  const NPlexa::CPoint abs = AbsPos();
  const int dx = int16_t(x) - abs.x, dy = int16_t(y) - abs.y;
  // The first test rejects x offsets of a whole row width or more, and the second the negative
  // ones. Example: a y offset from 0 to one row height less one gives row 0.
  if (dx / kRowWidth != 0 || dx < 0) return -1;
  const int row = dy / kRowHeight;
  if (dy < 0 || row >= int(m_rows.size())) return -1;
  return row;
}

bool CSeekarteMiniSelection::IsOver(const NPlexa::CMouseEvent* event) const {
  return AbsRect().Contains(event->Point());
}

bool CSeekarteMiniSelection::OnMouseMove(NPlexa::CMouseEvent* event) {
  // While a left or right button is down, the hover stays where it was.
  if (IsOver(event) && !(event->Buttons() & (NPlexa::MOUSE_LEFT | NPlexa::MOUSE_RIGHT))) m_hovered = RowAt(event->Point());
  return true;
}

bool CSeekarteMiniSelection::OnMouseDown(NPlexa::CMouseEvent* event) {
  // A press over the list but off every row records -1, so the release cannot click.
  if (IsOver(event)) m_pressed = RowAt(event->Point());
  return true;
}

bool CSeekarteMiniSelection::OnMouseUp(NPlexa::CMouseEvent* event) {
  if (!IsOver(event)) return true;
  const int row = RowAt(event->Point());
  // A click needs the release on the row that was pressed.
  if (row < 0 || row != m_pressed) return true;
  SignalEntryClicked.emit((event->Buttons() & NPlexa::MOUSE_LEFT) ? 0 : 1, m_rows[size_t(row)]->m_convoy);
  return true;
}

void CSeekarteMiniSelection::OnEnter() { m_inside = true; }
void CSeekarteMiniSelection::OnLeave() { m_inside = false; }

void CSeekarteMiniSelection::OnDraw(NPlexa::CRenderData& render) {
  CDrawable::OnDraw(render);
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (!r) return;
  CRenderStateGuard guard(r);
  SetRenderMode(r, 6);
  const NPlexa::CPoint o = render.Origin();
  FillFlat(r, o.x, o.y, Width(), Height(), kBackground);
  const NPlexa::CFont* font = NPlexa::g_pFontMgr->GetFont(kFont);
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const CPickListEntry& row = *m_rows[i];
    const int x = o.x, y = o.y + kRowHeight * int(i);
    auto frame = [&](uint32_t topLeft, uint32_t bottomRight) {
      FillFlat(r, x, y, kRowWidth, 1, topLeft);
      FillFlat(r, x, y, 1, kRowHeight, topLeft);
      FillFlat(r, x + kRowWidth - 1, y, 1, kRowHeight, bottomRight);
      FillFlat(r, x, y + kRowHeight - 1, kRowWidth, 1, bottomRight);
    };
    frame(0xFF000000u, 0xFF808080u);
    // The hover frame shows only while the mouse is inside the list.
    if (int(i) == m_hovered && m_inside) frame(kHover, kHover);
    r->SetColor(0xFFFFFFFFu);
    int cx = 0;
    // A flag outside the table draws nothing, and the icon then starts at the row's edge.
    if (row.m_flag < kFlags) {
      m_flagParts[row.m_flag].Draw(r, x + 1, y + 1);
      cx = m_flagParts[row.m_flag].Width();
    }
    // Icon values start at 1; 0 or any value past the table draws no icon. The icon sits one pixel
    // after the flag.
    if (row.m_icon >= 1 && row.m_icon <= kIcons) {
      const CMappedPart& icon = m_iconParts[row.m_icon - 1];
      icon.Draw(r, x + cx + 1, y + 1);
      cx += icon.Width() + 1;
    }
    // The text's bottom edge lies one text height below the row's top.
    if (font && !row.m_text.empty()) font->Draw(render, row.m_text, NPlexa::CPoint{x + cx, y}, kTextColour);
  }
}
