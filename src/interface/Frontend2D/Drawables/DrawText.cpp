/*
 * Holds a UTF-16 text and lays it out only when it has to. SetText and OnResize just mark the
 * layout stale, and the next OnDraw lays it out for the current width before drawing it at the
 * offset in the colour. LayoutSafely turns a layout exception into an empty layout, a log line and
 * a refusal note. An exception while drawing is caught and dropped.
 */
#include "Frontend2D/Drawables/DrawText.h"

#include "Base/Refusals.h"
#include "kestrand/Logging.h"
#include "plexa/RenderData.h"

const std::string& CDrawText::StaticClassName() {
  static const std::string name = "CDrawText";
  return name;
}

CDrawText::CDrawText(std::string name, NPlexa::CObject* parent, int id) : CDrawable(std::move(name), parent, id) {}

CDrawText::~CDrawText() { m_layout.Clear(); }

void CDrawText::SetText(const char16_t* text) {
  // A null text becomes the empty text.
  m_text = text ? text : u"";
  m_dirty = true;
}

void CDrawText::LayoutSafely(int width) {
  try {
    m_layout.Layout(m_text.c_str(), width, 0);
  } catch (const CException& e) {
    m_layout.Clear();
    const std::string* file = e.FindInfo("resource-filename");
    NKestrand::Log().Printf(0, "CDrawText '%s': %s (%s)\n", Name().c_str(), e.Text().c_str(), file ? file->c_str() : "");
    // The refusal is a function-local static, shared by every CDrawText.
    static CRefusal s_NotLaidOut("CDrawText", "its text could not be laid out");
    s_NotLaidOut.Note([&] { return Name() + ": " + e.Text(); });
  }
}

void CDrawText::LayoutForRect(const NPlexa::CRect& rect) { LayoutSafely(rect.AbsWidth()); }

bool CDrawText::LoadProperties(NPlexa::CPlexaFile&) { return false; }

bool CDrawText::SaveProperties(NPlexa::CPlexaFile&) const { return false; }

void CDrawText::OnResize() { m_dirty = true; }

void CDrawText::OnDraw(NPlexa::CRenderData& render) {
  CDrawable::OnDraw(render);
  if (m_dirty) {
    // The flag is cleared before the layout, so a text that fails to lay out is not tried again
    // each frame until its text or size changes.
    m_dirty = false;
    LayoutSafely(Width());
  }
  try {
    m_layout.Draw(render, m_offset, Width(), Height(), m_colour);
  } catch (const CException&) {
    // A picture part that went missing: the text stays, the picture does not show.
  }
}
