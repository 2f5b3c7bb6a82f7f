#pragma once
// The chronicle's nations page: one row per colonial nation, largest first, with its
// inhabitants, towns, strength, military, wars and the player's standing with it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"

namespace NPlexa {
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CNationPage : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "NATION_PAGE_800x600.screen";
  static constexpr int32_t kTabKey = 170;
  static constexpr const char* kTabCaption = "IDT_CHR_NATIONEN";

  struct SRow {
    uint8_t nation = 0;
    NPlexa::CDrawable* icon = nullptr;
    uint32_t inhabitants = 0;
  };
  struct SSlot {
    NPlexa::CDrawable* place = nullptr;
    NPlexa::CTextBox *population = nullptr, *towns = nullptr, *strength = nullptr, *military = nullptr;
    NPlexa::CTextBoxEx* wars = nullptr;
    NPlexa::CTextBox *name = nullptr, *reputation = nullptr;
    NPlexa::CTextBoxEx *flags = nullptr, *special = nullptr;
  };

  CNationPage();
  ~CNationPage() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // The in-text symbols of the nations a nation is at war with, a line break after the second.
  static std::u16string WarText(uint8_t nation);
  // The player's standing: the nation's symbol once more than the level.
  static std::u16string StandingText(uint8_t nation, uint8_t level);

  const std::vector<SRow>& Rows() const { return m_rows; }
  const SSlot& Slot(int position) const { return m_slots[size_t(position)]; }

 private:
  std::vector<SRow> m_rows;
  std::array<SSlot, 4> m_slots{};
  std::array<NPlexa::CDrawable*, 4> m_templates{};
};
