#pragma once
// The goods tab of the control interface: the twenty goods with the amount the convoy carries,
// a goods' icon greyed out where it carries none.

#include <array>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Templates/Handles.h"

namespace NPlexa {
class CTextBox;
}  // namespace NPlexa

class CInterfaceWaren : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "INTERFACE_WAREN_800x600.screen";
  static constexpr int kGoods = 20;

  struct SRow {
    NPlexa::CDrawable* icon = nullptr;
    NPlexa::CDrawable* disabledIcon = nullptr;
    NPlexa::CTextBox* amount = nullptr;
  };

  CInterfaceWaren();

  void Setup(NPlexa::CObject* parent) override;
  void Update() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void SetConvoy(CConvoyHandle convoy) { m_convoy = convoy; }
  CConvoyHandle GetConvoy() const { return m_convoy; }
  const SRow& GetRow(int goods) const { return m_rows[size_t(goods)]; }

 private:
  std::array<SRow, kGoods> m_rows{};
  CConvoyHandle m_convoy;
};
