/*
 * Loads the panel's screen, hides its three templates, and for each added goods copies the symbol
 * and amount templates under their parents; each addition re-centres the whole row across the
 * screen. The template pointers gate all work: they are null when the screen failed to load or
 * after a reset, and then adding and layout do nothing.
 */
#include "Frontend2D/Screens/Trade/WarenMengen.h"

#include <cstdlib>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/RowLayout.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "plexa/DrawableFactory.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;

CWarenMengen::~CWarenMengen() = default;

void CWarenMengen::Setup(NPlexa::CObject* parent) {
  try {
    SetupFromFile(parent, kScreenFile);
  } catch (const CException&) {
    return;
  }
  m_pGoodTmpl = FindControl<CStaticEx>("WM_Good_Tmpl", "CStaticEx");
  m_pAmountTmpl = FindControl<NPlexa::CTextBoxEx>("WM_GoodAmount_Tmpl", "CTextBoxEx");
  m_pPosider = FindControl("WM_Posider", "CDrawable");
  for (CDrawable* t : {static_cast<CDrawable*>(m_pGoodTmpl), static_cast<CDrawable*>(m_pAmountTmpl), m_pPosider})
    t->Show(false);
}

void CWarenMengen::Close() {
  // Resetting first nulls the templates and destroys the goods' copies before the base class
  // closes.
  ResetControls();
  CBaseControl::Close();
}

void CWarenMengen::ResetControls() {
  m_pGoodTmpl = nullptr;
  m_pAmountTmpl = nullptr;
  m_pPosider = nullptr;
  DestroyGoods();
  CBaseControl::ResetControls();
}

void CWarenMengen::DestroyGoods() {
  // Taken out first: each drawable going is reported back here.
  std::vector<SGood> goods;
  goods.swap(m_Goods);
  for (const SGood& g : goods) {
    if (g.symbol) g.symbol->Destroy();
    if (g.amount) g.amount->Destroy();
  }
}

void CWarenMengen::AddGood(uint8_t kind, int32_t amount) {
  // A sixth goods is dropped, and a copy that fails to be made still leaves its entry counted
  // toward the five.
  if (m_Goods.size() >= kMaxGoods || !m_pGoodTmpl || !m_pAmountTmpl || !m_pPosider) return;
  SGood good;
  good.kind = kind;
  // The name carries the kind in two digits, so kind 7 gives Good_07_Symbol.
  good.symbol = static_cast<CStaticEx*>(NPlexa::g_pDrawableFab->CreateTypeCopy(
      CStaticEx::StaticClassName(), FormatText("Good_%02d_Symbol", int32_t{kind}), m_pGoodTmpl->Parent(), m_pGoodTmpl));
  good.amount = static_cast<NPlexa::CTextBoxEx*>(NPlexa::g_pDrawableFab->CreateTypeCopy(
      "CTextBoxEx", FormatText("Good_%02d_Fass", int32_t{kind}), m_pAmountTmpl->Parent(), m_pAmountTmpl));
  if (good.symbol) {
    good.symbol->Create();
    good.symbol->Show(true);
    good.symbol->LoadAnimation(FormatText("scripts\\Cv2_Waren_Gross_%02d.anim", int32_t{kind}));
  }
  if (good.amount) {
    good.amount->Create();
    good.amount->Show(true);
    good.amount->SetText(FormatBarrels(amount, false));
  }
  m_Goods.push_back(good);
  Layout();
}

void CWarenMengen::Layout() {
  // The slot width is the posider's width and the heights come from the templates, so the layout
  // follows the screen file.
  CDrawable* screen = CBaseControl::GetScreen();
  if (!screen || !m_pPosider || !m_pGoodTmpl || !m_pAmountTmpl) return;
  const int w = std::abs(m_pPosider->Width());
  LayoutCentredRow(std::abs(screen->Width()), w, m_Goods.size(), [&](size_t i, int x) {
    CentreInSlot(m_Goods[i].symbol, x, w, m_pGoodTmpl->Pos().y);
    CentreInSlot(m_Goods[i].amount, x, w, m_pAmountTmpl->Pos().y);
  });
}

void CWarenMengen::ObjectGone(NPlexa::CObject* object) {
  // The templates and every goods' controls are checked, so none of them keeps pointing at a
  // drawable that has gone.
  CBaseControl::ObjectGone(object);
  Forget(m_pGoodTmpl, object);
  Forget(m_pAmountTmpl, object);
  Forget(m_pPosider, object);
  for (SGood& g : m_Goods) {
    Forget(g.symbol, object);
    Forget(g.amount, object);
  }
}
