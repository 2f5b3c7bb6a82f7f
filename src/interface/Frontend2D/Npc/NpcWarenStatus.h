#pragma once
// The goods panel of the conversation window: a row of the goods a character asks for or
// offers, each as its large symbol with the amount in barrels under it and, where the player
// cannot deliver or take it, a stop sign. The row is centred in the panel.

#include <cstdint>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"

namespace NPlexa {
class CStatic;
class CTextBoxEx;
}  // namespace NPlexa

class CNpcWarenStatus : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "NPC_WAREN_STATUS_800x600.screen";

  ~CNpcWarenStatus() override;
  // Loads the panel and hides its templates; a screen file that does not load leaves it
  // without a screen.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void Clear();
  // A goods with its amount (−1: the symbol alone) and whether it is available.
  void AddGood(uint8_t kind, int32_t amount, bool available);

  struct SEntry {
    NPlexa::CStatic* symbol = nullptr;
    NPlexa::CStatic* stop = nullptr;
    NPlexa::CTextBoxEx* amount = nullptr;
    uint8_t kind = 0;
  };
  const std::vector<SEntry>& Entries() const { return m_Entries; }

 private:
  void Layout();

  std::vector<SEntry> m_Entries;
  NPlexa::CStatic* m_pGoodTmpl = nullptr;
  NPlexa::CStatic* m_pStopTmpl = nullptr;
  NPlexa::CTextBoxEx* m_pAmountTmpl = nullptr;
  NPlexa::CDrawable* m_pPosider = nullptr;
};
