/*
 * Writes text by hiding each laid-out child piece and then widening it from zero to full width as
 * time passes, one piece at a time, in OnDraw. OnFinishDraw reports the end and the moving write
 * position after each frame. The layout serial is stored with the pieces, so every entry point can
 * spot a new layout and collect the pieces again before touching them.
 */
#include "Frontend2D/Drawables/SpecialTextBox.h"

#include <cmath>
#include <cstring>

#include "Base/Utilities.h"
#include "plexa/RenderData.h"
#include "win/Time.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;

const std::string& CSpecialTextBox::StaticClassName() {
  static const std::string name = "CSpecialTextBox";
  return name;
}

CSpecialTextBox::CSpecialTextBox(std::string name, NPlexa::CObject* parent, int id)
    : CTextBoxEx(std::move(name), parent, id) {}

void CSpecialTextBox::WriteText(const std::u16string& text) {
  // Cleared first, so a finish still pending from the previous text does not fire for the new one.
  m_justFinished = false;
  SetText(text);
  StartWriting();
}

void CSpecialTextBox::CollectPieces() {
  m_layout = LayoutSerial();
  m_pieces.clear();
  // The pieces are the text's own laid-out children: its text runs and inline pictures.
  for (NPlexa::CObject* child : Children()) {
    auto* d = dynamic_cast<CDrawable*>(child);
    if (!d || !(d->Flags() & FLAG_INTERNAL) || (d->Flags() & FLAG_DESTROYED)) continue;
    if (std::strcmp(d->ClassName(), "CTextBox") == 0 || std::strcmp(d->ClassName(), "CScreen") == 0)
      m_pieces.push_back(d);
  }
}

void CSpecialTextBox::StartWriting() {
  CollectPieces();
  m_writing = m_previous = CPoint{};
  for (CDrawable* piece : m_pieces) piece->Show(false);
  m_current = 0;
  // With no pieces the text counts as written at once, and the finished signal still fires after
  // the next draw.
  if (m_pieces.empty()) {
    m_justFinished = true;
    m_done = true;
    return;
  }
  m_done = false;
  BeginPiece();
}

void CSpecialTextBox::BeginPiece() {
  CDrawable* piece = m_pieces[m_current];
  m_pieceWidth = uint32_t(piece->Width());
  piece->SetSize(0, piece->Height());
  piece->Show(true);
  m_pieceStart = win::timeGetTime();
}

void CSpecialTextBox::FollowLayout() {
  if (m_layout == LayoutSerial()) return;
  if (!m_done) {
    StartWriting();
    return;
  }
  // Written already: the new pieces stay whole.
  CollectPieces();
  // Putting the index past the end keeps OnDraw from resizing the pieces.
  m_current = m_pieces.size();
}

void CSpecialTextBox::OnDraw(NPlexa::CRenderData& render) {
  CDrawable::OnDraw(render);
  if (NSkarnel::IRenderer2D* r = render.Renderer()) r->SetColor(0xFFFFFFFFu);
  GetTextHeight();  // a layout grown stale is renewed before the pieces are touched
  FollowLayout();
  if (!m_pieces.empty() && m_current < m_pieces.size() && !m_done) {
    m_previous = m_writing;
    CDrawable* piece = m_pieces[m_current];
    // Example: speed 25 and 2000 ms since the piece began give floor(50 + 0.5) = 50 pixels. A
    // piece 40 wide is clamped to 40 and ends.
    const double written = std::floor(double(m_speed) * 0.001 * double(win::timeGetTime() - m_pieceStart) + 0.5);
    const uint32_t n = written >= double(m_pieceWidth) ? m_pieceWidth : uint32_t(written);
    piece->SetSize(int(n), piece->Height());
    m_writing = CPoint{piece->Pos().x + int(n), piece->Pos().y} + render.Origin();
    if (n >= m_pieceWidth) {
      // The next piece starts on the next frame: time left over in this one is not carried.
      if (++m_current == m_pieces.size())
        m_justFinished = true;
      else
        BeginPiece();
    }
  }
  CTextBoxEx::OnDraw(render);
}

void CSpecialTextBox::OnFinishDraw(NPlexa::CRenderData&) {
  // The done flag and the finished signal come only after the frame that drew the last piece
  // whole.
  if (m_justFinished) {
    m_justFinished = false;
    m_done = true;
    m_finished.emit();
  }
  // The position is sent only while writing, and only when it has moved since the previous frame.
  if (!m_done && !(m_writing == m_previous)) m_position.emit(m_writing);
}

bool CSpecialTextBox::IsLinkPiece(const CDrawable* piece) const {
  const auto* text = dynamic_cast<const NPlexa::CTextBox*>(piece);
  // Only plain CTextBox pieces count, so inline pictures never do. After ColourLinks the test
  // still holds as long as the box's own colour differs from both link colours.
  return text && std::strcmp(piece->ClassName(), "CTextBox") == 0 && text->GetTextColor() != GetTextColor();
}

void CSpecialTextBox::ColourLinks(uint32_t argb) {
  for (CDrawable* piece : m_pieces)
    if (IsLinkPiece(piece)) static_cast<NPlexa::CTextBox*>(piece)->SetTextColor(argb);
}

int CSpecialTextBox::LinksUnder(const CPoint& point) const {
  int count = 0;
  for (const CDrawable* piece : m_pieces)
    if (IsLinkPiece(piece) && IsPointInDrawable(point, *piece)) ++count;
  return count;
}

bool CSpecialTextBox::OnMouseMove(NPlexa::CMouseEvent* event) {
  FollowLayout();
  if (!m_linkMode || m_pieces.empty()) return false;
  // All link pieces light up together, or none.
  ColourLinks(LinksUnder(event->Point()) > 0 ? kLinkHoverColor : kLinkColor);
  return true;
}

void CSpecialTextBox::OnLeave() {
  FollowLayout();
  if (m_linkMode && !m_pieces.empty()) ColourLinks(kLinkColor);
}

bool CSpecialTextBox::OnMouseDown(NPlexa::CMouseEvent* event) {
  FollowLayout();
  if (!m_linkMode || m_pieces.empty()) return false;
  // One click signal is sent per link piece under the point, so overlapping pieces give more than
  // one. In link mode the event is taken even when no link is hit.
  for (int i = LinksUnder(event->Point()); i > 0; --i) m_clicked.emit();
  return true;
}

bool CSpecialTextBox::OnMouseDoubleClick(NPlexa::CMouseEvent* event) {
  FollowLayout();
  if (!m_linkMode || m_pieces.empty()) return false;
  for (int i = LinksUnder(event->Point()); i > 0; --i) m_doubleClicked.emit();
  return true;
}
