#pragma once
// The goods amounts panel: a centred row of up to five goods, each as its large animated
// symbol with the amount in barrels under it. A mission's goods popup shows it in its message
// box (the question store's goods panel).

#include <cstdint>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Questions/QuestionHooks.h"

class CStaticEx;
namespace NPlexa {
class CTextBoxEx;
}

class CWarenMengen : public CBaseControl, public IQuestionGoodsPanel {
 public:
  static constexpr const char* kScreenFile = "WAREN_MENGEN_800x600.screen";
  static constexpr size_t kMaxGoods = 5;

  struct SGood {
    CStaticEx* symbol = nullptr;
    NPlexa::CTextBoxEx* amount = nullptr;
    uint8_t kind = 0;
  };

  ~CWarenMengen() override;
  // Loads the panel under the parent and hides its templates; a screen file that does not
  // load leaves it without a screen.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // A sixth goods is left out.
  void AddGood(uint8_t kind, int32_t amount);

  // The question store's goods panel.
  void Setup(NPlexa::CDrawable* parent) override { Setup(static_cast<NPlexa::CObject*>(parent)); }
  void AddGoods(uint8_t goods, int32_t amount) override { AddGood(goods, amount); }
  NPlexa::CDrawable* GetScreen() override { return CBaseControl::GetScreen(); }

  const std::vector<SGood>& Goods() const { return m_Goods; }

 private:
  void DestroyGoods();
  void Layout();

  std::vector<SGood> m_Goods;
  NPlexa::CDrawable* m_pPosider = nullptr;
  NPlexa::CTextBoxEx* m_pAmountTmpl = nullptr;
  CStaticEx* m_pGoodTmpl = nullptr;
};
