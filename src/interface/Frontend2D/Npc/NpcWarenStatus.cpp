/*
 * Setup loads the panel's screen and finds four hidden templates: the goods symbol, the stop sign,
 * the amount text and a drawable whose width sets the width of one slot. AddGood copies the
 * templates into an SEntry for each goods, appends it to m_Entries and lays out the whole row
 * again. Clear destroys the copies, and ObjectGone nulls any stored pointer, entries included,
 * whose object has gone. ResetControls clears the row and drops the templates, so AddGood and
 * Layout do nothing until Setup has run again.
 */
#include "Frontend2D/Npc/NpcWarenStatus.h"

#include <cstdlib>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/RowLayout.h"
#include "Frontend2D/Npc/NpcPanels.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Static.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;

namespace {
// The copy gets the template's parent; Create runs only when the factory made one, and a failed
// copy comes back as null.
template <class T>
T* CopyOf(const char* className, const std::string& name, T* tmpl) {
  auto* copy = static_cast<T*>(NPlexa::g_pDrawableFab->CreateTypeCopy(className, name, tmpl->Parent(), tmpl));
  if (copy) copy->Create();
  return copy;
}
}  // namespace

CNpcWarenStatus::~CNpcWarenStatus() = default;

void CNpcWarenStatus::Setup(NPlexa::CObject* parent) {
  // Without a screen the templates stay null, and the guards in AddGood and Layout then turn both
  // into no-ops.
  if (!LoadPanelScreen(*this, parent, kScreenFile)) return;
  m_pGoodTmpl = FindControl<NPlexa::CStatic>("NWS_GoodIcn", "CStatic");
  m_pStopTmpl = FindControl<NPlexa::CStatic>("NWS_IcnStop", "CStatic");
  m_pAmountTmpl = FindControl<NPlexa::CTextBoxEx>("NWS_TxtFass", "CTextBoxEx");
  m_pPosider = FindControl("NWS_Posider", "CDrawable");
  // Only the copies are ever shown; the templates serve as sources and as position references.
  for (CDrawable* t : {static_cast<CDrawable*>(m_pGoodTmpl), static_cast<CDrawable*>(m_pStopTmpl),
                       static_cast<CDrawable*>(m_pAmountTmpl), m_pPosider})
    t->Show(false);
}

void CNpcWarenStatus::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CNpcWarenStatus::ResetControls() {
  Clear();
  m_pGoodTmpl = m_pStopTmpl = nullptr;
  m_pAmountTmpl = nullptr;
  m_pPosider = nullptr;
  CBaseControl::ResetControls();
}

void CNpcWarenStatus::Clear() {
  // Taken out first: each one going is reported back here.
  std::vector<SEntry> entries;
  entries.swap(m_Entries);
  for (const SEntry& e : entries)
    for (CDrawable* d : {static_cast<CDrawable*>(e.symbol), static_cast<CDrawable*>(e.stop),
                         static_cast<CDrawable*>(e.amount)})
      if (d) d->Destroy();
}

// The symbol is required: without it nothing is added. A missing amount or stop copy still keeps
// the entry. Names and the animation use the kind in two digits, so kind 7 gives "Good_07_Symbol"
// and "scripts\Cv2_Waren_Gross_07.anim".
void CNpcWarenStatus::AddGood(uint8_t kind, int32_t amount, bool available) {
  if (!m_pGoodTmpl || !m_pStopTmpl || !m_pAmountTmpl || !m_pPosider) return;
  SEntry entry;
  entry.kind = kind;
  entry.symbol = CopyOf("CStatic", FormatText("Good_%02d_Symbol", int32_t(kind)), m_pGoodTmpl);
  if (!entry.symbol) return;
  entry.symbol->Show(true);
  entry.symbol->LoadAnimation(FormatText("scripts\\Cv2_Waren_Gross_%02d.anim", int32_t(kind)));
  entry.symbol->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, GoodsName(kind));
  entry.amount = CopyOf("CTextBoxEx", FormatText("Good_%02d_Fass", int32_t(kind)), m_pAmountTmpl);
  if (!available) {
    entry.stop = CopyOf("CStatic", FormatText("Good_%02d_SmallIcn", int32_t(kind)), m_pStopTmpl);
    if (entry.stop) entry.stop->Show(true);
  }
  // Only an amount other than -1 gets its text set and shown.
  if (amount != -1 && entry.amount) {
    entry.amount->SetText(FormatBarrels(amount, false));
    entry.amount->Show(true);
  }
  m_Entries.push_back(entry);
  // Each add lays out the full row again, so the row stays centred as it grows.
  Layout();
}

void CNpcWarenStatus::Layout() {
  CDrawable* screen = GetScreen();
  if (!screen || !m_pPosider || !m_pGoodTmpl || !m_pStopTmpl || !m_pAmountTmpl) return;
  // The slot width comes from the width drawable; its absolute value is used, so a negative width
  // still gives a positive slot.
  const int w = std::abs(m_pPosider->Width());
  // The stop sign keeps the template's position relative to the symbol: a symbol template at
  // (100,50) and a stop template at (130,40) give an offset of (30,-10).
  const NPlexa::CPoint stopOffset{m_pStopTmpl->Pos().x - m_pGoodTmpl->Pos().x,
                                  m_pStopTmpl->Pos().y - m_pGoodTmpl->Pos().y};
  LayoutCentredRow(std::abs(screen->Width()), w, m_Entries.size(), [&](size_t i, int x) {
    const SEntry& e = m_Entries[i];
    CentreInSlot(e.symbol, x, w, m_pGoodTmpl->Pos().y);
    CentreInSlot(e.amount, x, w, m_pAmountTmpl->Pos().y);
    // The stop is placed after the symbol has been centred, because its position is derived from
    // the symbol's new position.
    if (e.stop && e.symbol)
      e.stop->SetPos(e.symbol->Pos().x + stopOffset.x, e.symbol->Pos().y + stopOffset.y);
  });
}

void CNpcWarenStatus::ObjectGone(NPlexa::CObject* object) {
  // The base class is handled first, then every pointer held here that refers to the vanished
  // object is nulled.
  CBaseControl::ObjectGone(object);
  Forget(m_pGoodTmpl, object);
  Forget(m_pStopTmpl, object);
  Forget(m_pAmountTmpl, object);
  Forget(m_pPosider, object);
  for (SEntry& e : m_Entries) {
    Forget(e.symbol, object);
    Forget(e.stop, object);
    Forget(e.amount, object);
  }
}
