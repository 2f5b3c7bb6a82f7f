#pragma once
// The logbook's treasure-map page: the maps the player holds (the treasure maps and the
// scripts' position letters in his mailbox), newest first, one at a time with its name and two
// buttons to step through them. The map being read stays shown when another arrives.

#include <cstdint>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Templates/Handles.h"

class CIconButton;
class CTreasureMap;
namespace NPlexa {
class CTextBox;
}

class CSchatzkartenPage : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "SCHATZKARTEN_PAGE_800x600.screen";
  static constexpr int32_t kTabKey = 2184;
  static constexpr const char* kTabCaption = "IDT_LOG_KARTENTEILE";
  static constexpr int32_t kTreasureMapType = 6, kScriptLetterType = 7;

  CSchatzkartenPage();
  ~CSchatzkartenPage() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override {}
  void ObjectGone(NPlexa::CObject* object) override;

  void ShowPrevious();
  void ShowNext();
  int32_t GetIndex() const { return m_index; }
  const std::vector<CLetterHandle>& Maps() const { return m_maps; }
  CTreasureMap* MapView() const { return m_map; }
  CIconButton* NextButton() const { return m_next; }
  CIconButton* PreviousButton() const { return m_previous; }

 private:
  void ShowMap();
  void EnableButtons();
  void ApplyNoMap(bool none);

  CTreasureMap* m_map = nullptr;
  NPlexa::CTextBox* m_name = nullptr;
  CIconButton* m_previous = nullptr;
  CIconButton* m_next = nullptr;
  int32_t m_index = 0;
  std::vector<CLetterHandle> m_maps;
  uint8_t m_noMap = 255;
};
