#pragma once
// The town information dialog: what kind of town it is and the player's standing with its
// nation, its prosperity with what follows from it, its people, soldiers and cannon towers,
// the player's buildings there (or his progress towards the building licence), the goods it
// makes and the events that befall it. The game menu opens it for a town, modal.

#include <cstdint>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Simulation/Templates/Handles.h"

class CStaticEx;
namespace NPlexa {
class CStatic;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CStadtInfoDialog : public CBaseControl, public ITownMenuPage {
 public:
  static constexpr const char* kScreenFile = "STADT_INFO_DIALOG_800x600.screen";
  static constexpr int32_t kEventIcons = 9;
  static constexpr size_t kMaxGoods = 5, kMaxEvents = 4;

  struct SGoodsSymbol {
    CStaticEx* symbol = nullptr;
    uint8_t goods = 0;
  };

  CStadtInfoDialog();
  ~CStadtInfoDialog() override;

  // Set before Setup.
  void SetTown(CStadtHandle town) override { m_town = town; }
  CStadtHandle GetTown() const override { return m_town; }

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  const std::vector<SGoodsSymbol>& GoodsSymbols() const { return m_goods; }
  // The flag picture both flags were given ("-userflag-" in the player's own town).
  const std::string& FlagImage() const { return m_flagImage; }
  // The event icons placed, in their order.
  const std::vector<NPlexa::CStatic*>& PlacedEvents() const { return m_placed; }

  // The info line's markup for a prosperity level (0 to 7).
  static std::u16string InfoLine(int32_t level);
  // The texts of the town-type key (its format and number).
  static std::string TownTypeKey(uint32_t flags, uint32_t state, uint8_t nation, uint8_t relationNation);

 private:
  void UpdateGoodsSymbols();
  void UpdateEvents();
  void DestroyGoodsSymbols();

  std::vector<SGoodsSymbol> m_goods;
  CStadtHandle m_town;
  NPlexa::CStatic* m_relation[4] = {};
  NPlexa::CStatic* m_officeSymbols[3] = {};
  CStaticEx* m_goodsTemplate = nullptr;
  NPlexa::CDrawable* m_goodsPosider = nullptr;
  NPlexa::CTextBoxEx* m_infoLine = nullptr;
  NPlexa::CTextBoxEx* m_status = nullptr;
  NPlexa::CTextBox* m_population = nullptr;
  NPlexa::CTextBox* m_soldiers = nullptr;
  NPlexa::CTextBox* m_towers = nullptr;
  NPlexa::CTextBox* m_warehouses = nullptr;
  NPlexa::CTextBox* m_businesses = nullptr;
  NPlexa::CTextBox* m_houses = nullptr;
  NPlexa::CTextBox* m_relationTo = nullptr;
  NPlexa::CTextBox* m_townType = nullptr;
  NPlexa::CTextBox* m_caption = nullptr;
  NPlexa::CTextBox* m_relationText = nullptr;
  NPlexa::CTextBox* m_tradeText = nullptr;
  NPlexa::CTextBox* m_captionSmall = nullptr;
  NPlexa::CTextBoxEx* m_noEvents = nullptr;
  NPlexa::CDrawable* m_eventPosider = nullptr;
  NPlexa::CStatic* m_pie = nullptr;
  NPlexa::CStatic* m_events[kEventIcons] = {};
  std::vector<NPlexa::CStatic*> m_placed;
  std::string m_flagImage;
};
