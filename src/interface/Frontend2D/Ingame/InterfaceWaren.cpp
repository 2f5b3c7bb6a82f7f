/*
 * Keeps the goods tab's twenty rows in step with the convoy's cargo. Setup finds each row's three
 * controls once, by name from its index; Update then reads every amount from the convoy and shows
 * the icon or the greyed icon and the amount; ObjectGone drops any pointer whose control was
 * destroyed.
 */
#include "Frontend2D/Ingame/InterfaceWaren.h"

#include "Base/TextFormat.h"
#include "Simulation/Konvoi.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBox.h"

CInterfaceWaren::CInterfaceWaren() = default;

void CInterfaceWaren::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  const NPlexa::CDrawable& screen = *GetScreen();
  // A damaged screen may lack any of the sixty: the row goes without it.
  auto find = [&screen](const std::string& name) { return dynamic_cast<NPlexa::CDrawable*>(screen.FindChild(name)); };
  // Row i uses the names with i in two digits, e.g. row 7 is "INW_Good_07", "INW_Good_07_dis" and
  // "INW_GoodTxt_07".
  for (int i = 0; i < kGoods; ++i) {
    SRow& row = m_rows[size_t(i)];
    row.amount = dynamic_cast<NPlexa::CTextBox*>(find(FormatText("INW_GoodTxt_%02d", i)));
    if (row.amount) row.amount->SetText(u"");
    row.icon = find(FormatText("INW_Good_%02d", i));
    if (row.icon) {
      row.icon->Show(true);
      row.icon->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, GoodsName(i));
    }
    row.disabledIcon = find(FormatText("INW_Good_%02d_dis", i));
    if (row.disabledIcon) row.disabledIcon->Show(false);
  }
}

void CInterfaceWaren::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  for (SRow& row : m_rows) {
    Forget(row.icon, object);
    Forget(row.disabledIcon, object);
    Forget(row.amount, object);
  }
}

void CInterfaceWaren::Update() {
  if (!GetScreen() || !GetScreen()->IsVisible()) return;
  const CKonvoi* convoy = m_convoy.Get();
  if (!convoy) return;
  // Nothing changes while the tab is hidden or no convoy is set, so the rows keep their last
  // state.
  for (int i = 0; i < kGoods; ++i) {
    SRow& row = m_rows[size_t(i)];
    const int32_t amount = convoy->GetGoods(uint8_t(i));
    if (row.icon) row.icon->Show(amount > 0);
    if (row.disabledIcon) row.disabledIcon->Show(amount <= 0);
    if (row.amount) {
      // An empty cargo shows no number rather than "0"; the text is set only when it differs.
      const std::u16string text = amount > 0 ? FormatTextW(u"%d", amount) : std::u16string();
      if (row.amount->Text() != text) row.amount->SetText(text);
    }
  }
}
