/*
 * Lays the marked-up text out with CTextLayout and turns each piece into an internal child: a
 * CTextBox per text run, a factory-made drawable per picture. New text, a wrapping change or a
 * copy redo the layout at once; resizing and loading only mark it stale, and EnsureLayout redoes
 * it on create, draw or a size query. Old pieces are detached and queued for deletion, and
 * LayoutSerial counts each removal.
 */
#include "plexa/TextBoxEx.h"

#include "plexa/DrawableFactory.h"
#include "plexa/PlexaFile.h"
#include "plexa/WindowManager.h"

namespace NPlexa {
namespace {
// Pieces and every drawable under them take no hits and carry the internal flag, by which
// DeleteDrawables finds them again.
void MarkInternal(CDrawable* d) {
  d->SetFlag(CDrawable::FLAG_INTERNAL, true);
  d->SetFlag(CDrawable::FLAG_NO_HIT, true);
  for (CObject* c : d->Children())
    if (auto* child = dynamic_cast<CDrawable*>(c)) MarkInternal(child);
}
}  // namespace

CTextBoxEx::CTextBoxEx(std::string name, CObject* parent, int id) : CTextBox(std::move(name), parent, id) {
  // Unlike a plain text box, this one wraps by default.
  m_wrap = true;
}

void CTextBoxEx::SetText(const std::u16string& text) {
  m_text = text;
  // Lays out again even when the text is unchanged.
  FuncCreateSubDrawables();
}

void CTextBoxEx::SetWrapping(bool wrap) {
  if (wrap == m_wrap) return;
  m_wrap = wrap;
  FuncCreateSubDrawables();
}

void CTextBoxEx::DeleteDrawables() {
  // The pieces go at once from the picture; their memory once the running event is done.
  std::vector<CDrawable*> pieces;
  for (CObject* c : Children())
    if (auto* d = dynamic_cast<CDrawable*>(c); d && (d->Flags() & FLAG_INTERNAL)) pieces.push_back(d);
  for (CDrawable* d : pieces) {
    d->SetParent(nullptr);
    d->SetFlag(FLAG_DESTROYED, true);
    CWindowManager::QueueDelete(d);
  }
  ++m_layoutSerial;
  m_laidOut = false;
}

void CTextBoxEx::FuncCreateSubDrawables() {
  DeleteDrawables();
  STextStyle style;
  style.font = m_font;
  style.color = GetTextColor();
  style.align = m_align;
  style.lineSpacing = m_lineSpacing;
  style.tabWidth = m_tabWidth;
  // A picture's size comes from opening its screen file and reading the root's size; a file that
  // does not open gives (0, 0).
  const STextLayout layout = CTextLayout::Layout(m_text, style, Width(), m_wrap, [](const std::string& file) {
    CPlexaFile screen;
    if (!screen.Open(file) || !screen.Root()) return CPoint{};
    return CPoint{screen.Root()->width, screen.Root()->height};
  });
  m_textHeight = layout.height;
  m_textWidth = layout.width;
  m_layoutWidth = Width();
  m_laidOut = true;
  // Vertical alignment moves all pieces together: a box 100 high with 40 px of text,
  // middle-aligned, starts the text at 30.
  const int top = m_valign == VALIGN_MIDDLE ? (Height() - layout.height) / 2
                  : m_valign == VALIGN_BOTTOM ? Height() - layout.height
                                              : 0;
  for (const STextPiece& p : layout.pieces) {
    CDrawable* piece = nullptr;
    if (p.symbol) {
      piece = g_pDrawableFab->CreateType(this, p.file.c_str());
      // A picture the factory cannot make is skipped, leaving the gap the layout reserved for it.
      if (!piece) continue;
    } else {
      auto* text = new CTextBox("", this);
      text->SetFontName(p.font);
      text->SetTextColor(p.color);
      text->SetText(p.text);
      piece = text;
    }
    MarkInternal(piece);
    piece->SetPos(CPoint{p.rect.left, top + p.rect.top});
    piece->SetSize(p.rect.Width(), p.rect.Height());
    // Pieces are created only if the box itself already is.
    if (IsCreated()) piece->Create();
  }
}

void CTextBoxEx::EnsureLayout() {
  if (!m_laidOut || (m_wrap && m_layoutWidth != Width())) FuncCreateSubDrawables();
}

int CTextBoxEx::GetTextHeight() {
  EnsureLayout();
  return m_textHeight;
}

int CTextBoxEx::GetWidth() {
  EnsureLayout();
  return m_textWidth;
}

void CTextBoxEx::OnResize() {
  // Only marks the layout stale; the rebuild waits for the next draw or size query, so several
  // resizes cost one layout.
  if (m_laidOut && m_wrap && m_layoutWidth != Width()) m_laidOut = false;
}

void CTextBoxEx::OnCreate() { EnsureLayout(); }

void CTextBoxEx::OnDraw(CRenderData&) {
  // The pieces draw themselves; only a stale layout is renewed here.
  EnsureLayout();
}

bool CTextBoxEx::LoadProperties(CPlexaFile& file) {
  if (!CTextBox::LoadProperties(file)) return false;
  m_lineSpacing = file.GetInt("linespacing", m_lineSpacing, -100, 100);
  m_tabWidth = file.GetInt("tabwidth", m_tabWidth, 1, 1000);
  // CTextBox::LoadProperties may have laid the text out before line spacing and tab width were
  // read, so another layout is forced.
  m_laidOut = false;
  return !file.Failed();
}

bool CTextBoxEx::SaveProperties(CPlexaFile& file) const {
  CTextBox::SaveProperties(file);
  if (m_lineSpacing) file.Set("linespacing", std::to_string(m_lineSpacing));
  file.Set("tabwidth", std::to_string(m_tabWidth));
  return true;
}

void CTextBoxEx::Copy(CDrawable* target) const {
  CTextBox::Copy(target);
  if (auto* t = dynamic_cast<CTextBoxEx*>(target)) {
    t->m_lineSpacing = m_lineSpacing;
    t->m_tabWidth = m_tabWidth;
    // The base Copy already laid the target out through SetText with its old spacing, so it is
    // laid out again with the copied one.
    t->FuncCreateSubDrawables();
  }
}

}  // namespace NPlexa
