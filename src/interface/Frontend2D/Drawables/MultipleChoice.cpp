/*
 * Builds and runs the convoy choice pop-up. AddConvoy turns each convoy handle into an entry with
 * its tooltip text and, when a flag hook is set, a flag texture, then grows the control to hold
 * the rows. OnMouseMove maps the pointer to a row index, and SetHover keeps the tooltip in step
 * with it. OnMouseUp emits the convoy of a row under the pointer and then always emits closed.
 * OnDraw takes the mouse capture, draws each row whose convoy still exists through DrawRow, and
 * draws the animated highlight over the hovered row; the layout rests on the row rectangle that
 * OnCreate reads from the row background part.
 */
#include "Frontend2D/Drawables/MultipleChoice.h"

#include <algorithm>

#include "Base/Refusals.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/NameSeams.h"
#include "Simulation/Names.h"
#include "Simulation/WorldTexts.h"
#include "kestrand/Logging.h"
#include "plexa/EngineLink.h"
#include "plexa/Event.h"
#include "plexa/FontManager.h"
#include "plexa/PartMapper.h"
#include "plexa/RenderData.h"
#include "plexa/StringManager.h"
#include "plexa/TTipManager.h"
#include "plexa/WindowManager.h"
#include "skarnel/Exception.h"

namespace {
// One hook is shared by every pop-up and held in a function-local static; it stays empty, so rows
// get no flag, until SetOwnerFlagImageHook stores one.
CMultipleChoice::OwnerFlagImage& FlagHook() {
  static CMultipleChoice::OwnerFlagImage hook;
  return hook;
}

// The space round the rows.
constexpr int kMargin = 2;
}  // namespace

const std::string& CMultipleChoice::StaticClassName() {
  static const std::string name = "CMultipleChoice";
  return name;
}

// Every later AddConvoy of any pop-up uses the new hook; rows already added keep the flags they
// have.
void CMultipleChoice::SetOwnerFlagImageHook(OwnerFlagImage hook) { FlagHook() = std::move(hook); }

CMultipleChoice::CMultipleChoice(std::string name, NPlexa::CObject* parent, int id)
    : CDrawable(std::move(name), parent, id) {}

CMultipleChoice::~CMultipleChoice() = default;

void CMultipleChoice::OnCreate() {
  CDrawable::OnCreate();
  m_hostile.Map(kHostileBadge);
  m_bright.Map(kBrightBadge);
  // Without the row background the row rectangle stays as it was. CRect takes top, left, bottom,
  // right, so this gives a rectangle at the origin with the part's height and width.
  if (m_rowPart.Map(kRowBackground)) {
    const NPlexa::CRect& part = m_rowPart.page->GetPartRect(m_rowPart.index);
    m_row = NPlexa::CRect{0, 0, part.AbsHeight(), part.AbsWidth()};
  }
  m_highlight.Load(kHighlight);
  // The highlight is four pixels larger than a row. OnDraw places it at the pop-up's origin while
  // rows start kMargin (2) in, so it overhangs the hovered row by 2 pixels on each side.
  m_highlight.SetSize(m_row.AbsWidth() + 4, m_row.AbsHeight() + 4);
  // An empty tooltip in the default group, so the tooltips look at the pop-up at all.
  SetTTip(NPlexa::DEFAULT_TTIP_GROUP, u"");
}

void CMultipleChoice::OnDestroy() {
  // Drops the entries and resets the hover, which also empties the tooltip, before the base class
  // teardown.
  Clear();
  CDrawable::OnDestroy();
}

void CMultipleChoice::Clear() {
  m_entries.clear();
  SetHover(-1);
}

bool CMultipleChoice::IsHostile(const CKonvoi& convoy) {
  const int32_t type = convoy.GetType();
  // DrawRow tests this before IsBright. A bright type with nation byte 4 is both, and it gets the
  // hostile badge.
  return type == 4 || type == 9 || convoy.GetNationByte() == 4;
}

bool CMultipleChoice::IsBright(const CKonvoi& convoy) {
  const int32_t type = convoy.GetType();
  return type == 5 || type == 6 || type == 8;
}

std::u16string CMultipleChoice::RowText(const CKonvoi& convoy) {
  // Types 4, 5 and 6 get a fixed localized text, and types 1, 3, 7, 8 and 9 get the convoy's own
  // name. Every other type falls through to the trader text built from its captain's surname.
  switch (convoy.GetType()) {
    case 4: return NPlexa::g_pStringMgr->GetText("IDT_MILITARY_CONVOY");
    case 5: return NPlexa::g_pStringMgr->GetText("IDT_TRANSPORT_CONVOY");
    case 6: return NPlexa::g_pStringMgr->GetText("IDT_TREASURE_CONVOY");
    case 1:
    case 3:
    case 7:
    case 8:
    case 9: return ConvoyName(convoy.GetHandle());
    default: break;
  }
  SCaptainNames captain;
  const INameCaptains* captains = GetNameSeams().captains;
  // With no captain name seam, or a captain handle it cannot resolve, the row's tooltip is empty.
  if (!captains || !captains->GetCaptain(convoy.GetCaptainHandle(), captain)) return u"";
  return NPlexa::g_pStringMgr->Format("IDT_TRADER_CONVOY", {GetNames().GetText(CNames::kSurname, captain.surname)});
}

int CMultipleChoice::CountOffset(int width) {
  // Integer division truncates toward zero, and a non-positive result moves one pixel further
  // left. Width 8 gives 3, width 14 gives -1, width 15 gives (-1)/2 = 0 and so -1, and width 20
  // gives -4.
  const int cx = (14 - width) / 2;
  return cx > 0 ? cx : cx - 1;
}

bool CMultipleChoice::LoadFlagTexture(CMultipleChoiceEntry& entry, const std::string& file) {
  // Any earlier flag is released first, so every false return leaves the entry without a texture.
  entry.flag.Release();
  NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
  if (!textures || file.empty()) return false;
  try {
    const std::unique_ptr<NYor::CImage> picture = CFlag::ReadPicture(file, *textures);
    if (!picture) return false;
    NSkarnel::TextureDesc desc;
    desc.width = uint32_t(picture->Width());
    desc.height = uint32_t(picture->Height());
    // The texture is named after the file, and the entry's wrapper holds it together with the
    // manager that made it. Pixel rows are written at four bytes per pixel.
    entry.flag.Adopt(textures->CreateTexture(file.c_str(), NSkarnel::kTextureKindPicture, desc), textures);
    textures->WritePixels(entry.flag.Get(), picture->Pixels(), desc.width * 4);
    return true;
  } catch (NYor::IYorException* e) {
    // Picture reader exceptions are released without a log entry; only the engine exception below
    // is logged and noted with the file name.
    e->Release();
  } catch (NSkarnel::IBaseException* e) {
    NKestrand::Log().Printf(0, "(%s): couldn't load image \"%s\"!\n", Name().c_str(), file.c_str());
    static CRefusal s_NotLoaded("CMultipleChoice", "a flag picture did not load");
    s_NotLoaded.Note(file);
    e->Release();
  }
  // This is reached only after a caught exception, and it drops a texture that was created before
  // the failure.
  entry.flag.Release();
  return false;
}

void CMultipleChoice::AddConvoy(CConvoyHandle convoy) {
  const CKonvoi* k = convoy.Get();
  // A handle whose convoy no longer exists adds no row and leaves the size and hover alone.
  if (!k) return;
  auto entry = std::make_unique<CMultipleChoiceEntry>();
  entry->convoy = convoy;
  // The hook maps the handle to a picture file. An empty name or a failed load leaves hasFlag
  // false.
  if (const OwnerFlagImage& hook = FlagHook()) entry->hasFlag = LoadFlagTexture(*entry, hook(convoy));
  entry->text = RowText(*k);
  m_entries.push_back(std::move(entry));
  // The width stays one row plus both margins, and the height grows one row per entry. With rows
  // 20 high, three entries give 3 * 20 + 4 = 64.
  SetSize(m_row.AbsWidth() + 2 * kMargin, m_row.AbsHeight() * int(m_entries.size()) + 2 * kMargin);
  // When the hover is already 0, SetHover returns at once, so the tooltip keeps the first row's
  // text.
  SetHover(0);
}

void CMultipleChoice::SetHover(int index) {
  // Returning on an unchanged index keeps mouse moves within one row from refreshing the tooltip.
  if (index == m_hover) return;
  m_hover = index;
  // The tooltip names the row under the mouse.
  const bool inside = m_hover >= 0 && m_hover < int(m_entries.size());
  SetTTip(NPlexa::DEFAULT_TTIP_GROUP, inside ? m_entries[size_t(m_hover)]->text : u"");
  if (NPlexa::CWindowManager* wm = WindowManager()) wm->RefreshToolTip();
}

bool CMultipleChoice::OnMouseMove(NPlexa::CMouseEvent* event) {
  const NPlexa::CPoint at = AbsPos();
  // The pointer is moved into the rows' own frame: its screen position minus the pop-up's absolute
  // position and the margin.
  const NPlexa::CPoint p{event->Point().x - at.x - kMargin, event->Point().y - at.y - kMargin};
  const int rowHeight = m_row.AbsHeight();
  int index = -1;
  // The bounds are inclusive, so a pointer on the last row's bottom edge yields an index equal to
  // the entry count, which the range checks treat as no row. With rows 20 high, p.y 45 gives index
  // 2, and a zero row height keeps -1.
  if (rowHeight > 0 && p.x >= 0 && p.x <= m_row.AbsWidth() && p.y >= 0 && p.y <= rowHeight * int(m_entries.size()))
    index = p.y / rowHeight;
  SetHover(index);
  return true;
}

bool CMultipleChoice::OnMouseUp(NPlexa::CMouseEvent*) {
  // Closed follows in every case, even for a release outside the rows, so listeners get the pick
  // before the close.
  if (m_hover >= 0 && m_hover < int(m_entries.size())) m_selected.emit(m_entries[size_t(m_hover)]->convoy);
  m_closed.emit();
  return true;
}

void CMultipleChoice::DrawRow(NPlexa::CRenderData& render, const CMultipleChoiceEntry& entry, const CKonvoi& convoy,
                              int y) {
  NSkarnel::IRenderer2D* r = render.Renderer();
  const NPlexa::CPoint o = render.Origin();
  // Hostile chooses the badge and how the count is drawn; own, tested first below, puts a fill
  // ahead of either badge.
  const bool hostile = IsHostile(convoy), bright = IsBright(convoy);
  r->SetColor(0xFFFFFFFFu);
  m_rowPart.Draw(r, o.x + kMargin, o.y + y);
  const bool own = convoy.GetOwner() == GetPlayerHandle();
  // An own convoy with no active automatic trade route gets a filled box over the row instead of a
  // badge. An own convoy on such a route falls through to the hostile and bright checks.
  if (own && !convoy.HasActiveAutoTradeRoute()) {
    render.FillRect(NPlexa::CRect::At(o.x + 4, o.y + y + 2, m_row.AbsWidth() - 4, m_row.AbsHeight() - 4), 0xFF0000FFu);
  } else if (hostile) {
    m_hostile.Draw(r, o.x + 19, o.y + y + 2);
  } else if (bright) {
    m_bright.Draw(r, o.x + 19, o.y + y + 2);
  }
  // The flag fills the 15 by 13 pixels to the left of where the badges start (x 19).
  if (entry.hasFlag && entry.flag) {
    render.DrawTexture(entry.flag.Get(), NPlexa::CRect::At(o.x + 4, o.y + y + 2, 15, 13), nullptr, 0xFFFFFFFFu);
  }
  NPlexa::CFont* font = NPlexa::g_pFontMgr->GetFont(kFont);
  // Without the font the row shows no ship count; the rest of the row is already drawn.
  if (!font) return;
  const std::u16string count = FormatNumber(convoy.GetShipCount(), false);
  // The offset centres the count on the badge, measured from x 19 or 20.
  const int cx = CountOffset(font->LineWidth(count));
  auto text = [&](int x, int dy, uint32_t colour) { font->Draw(render, count, o + NPlexa::CPoint{x + cx, y + dy}, colour); };
  // Hostile rows get a white count. Own rows get a black copy one pixel right and down, under a
  // white one. All other rows get a black count one pixel right.
  if (hostile) {
    text(19, 12, 0xFFFFFFFFu);
  } else if (own) {
    text(20, 13, 0xFF000000u);
    text(19, 12, 0xFFFFFFFFu);
  } else {
    text(20, 12, 0xFF000000u);
  }
}

void CMultipleChoice::OnDraw(NPlexa::CRenderData& render) {
  // Every mouse event comes to the open pop-up, wherever the mouse is.
  if (!HasCapture()) SetCapture();
  CDrawable::OnDraw(render);
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (!r) return;
  // Colour and draw mode are saved here and restored at the end, so drawing the rows leaves the
  // renderer as it found it.
  const uint32_t colour = r->GetColor(), mode = r->GetDrawMode();
  r->SetDrawMode(NSkarnel::kDrawPicture);
  // The running y starts one margin down and grows by one row height for each row drawn.
  int y = kMargin;
  for (const auto& entry : m_entries) {
    // A convoy that went since takes no room.
    const CKonvoi* convoy = entry->convoy.Get();
    if (!convoy) continue;
    DrawRow(render, *entry, *convoy, y);
    y += m_row.AbsHeight();
  }
  if (m_hover >= 0 && m_hover < int(m_entries.size())) {
    // The highlight is started once, on the first draw with a hovered row, and is not stopped
    // here.
    if (!m_highlight.IsRunning()) m_highlight.Start(true);
    r->SetColor(0xFFFFFFFFu);
    const NPlexa::CPoint o = render.Origin();
    m_highlight.DrawAt(render, o.x, o.y + m_row.AbsHeight() * m_hover);
  }
  r->SetColor(colour);
  r->SetDrawMode(mode);
}
