#pragma once
// The town's two small screens around the top bar: the demand page, which lists for the 19
// tradeable goods the town's stock and what its people and businesses use in ten days; and
// the town panel of the top bar while a town is shown, with the town's name as a button, its
// people, the player's standing with its nation as up to four flags, his progress towards the
// building licence, and the buttons for the demand page and the town view's transparency.

#include <cstdint>

#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Simulation/Templates/Handles.h"

class CDynamicImg;
class CIconButton;
namespace NPlexa {
class CButton;
class CStatic;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CStadtInfoEinwohnerInfo : public CBaseControl, public ITownMenuPage {
 public:
  static constexpr const char* kScreenFile = "STADTINFO_EINWOHNER_INFO_800x600.screen";
  static constexpr int32_t kRows = 19;
  static constexpr int32_t kDays = 10;

  CStadtInfoEinwohnerInfo();

  // The caption for the town, then the rows; before Setup only the town is kept.
  void SetTown(CStadtHandle town) override;
  CStadtHandle GetTown() const override { return m_town; }

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // Ten days of the town's consumption and its businesses' raw material, in barrels.
  static float TenDayDemand(const CStadt& town, uint8_t goods);

 private:
  void ShowCaption();

  NPlexa::CTextBoxEx* m_stock[kRows] = {};
  NPlexa::CTextBoxEx* m_demand[kRows] = {};
  CIconButton* m_goods[kRows] = {};
  NPlexa::CStatic* m_icons[kRows] = {};
  NPlexa::CStatic* m_marks[kRows] = {};  // the production mark over the symbol's corner
  CStadtHandle m_town;
};

class CStadtInfo : public CTownPanelBase {
 public:
  static constexpr const char* kScreenFile = "STADT_INFO_800x600.screen";
  static constexpr int32_t kFlags = 4;
  static constexpr int32_t kPlayerNation = 5;

  CStadtInfo();

  void SetTown(CStadtHandle town) override;
  CStadtHandle GetTown() const { return m_town; }
  void EnableButtons(bool on) override;
  // After the player changed his flag: the pictures of his own flag are read again.
  void ReleaseFlags() override;
  void StopAnimation() override {}

  void Setup(NPlexa::CObject* parent) override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  int32_t LoadedNation() const { return m_loadedNation; }
  CDynamicImg* FlagPicture(int32_t i) const { return i >= 0 && i < kFlags ? m_pictures[i] : nullptr; }
  NPlexa::CStatic* FlagFrame(int32_t i) const { return i >= 0 && i < kFlags ? m_frames[i] : nullptr; }
  CIconButton* TransparencyButton() const { return m_transparency; }

 private:
  // The four pictures of a nation byte's flag (5: the player's own), hidden until the next
  // update shows them.
  void LoadFlags(int32_t nation);

  CStadtHandle m_town;
  NPlexa::CTextBox* m_population = nullptr;
  CIconButton* m_consumption = nullptr;
  CIconButton* m_transparency = nullptr;
  NPlexa::CButton* m_townButton = nullptr;
  NPlexa::CStatic* m_licence = nullptr;
  NPlexa::CStatic* m_frames[kFlags] = {};
  CDynamicImg* m_pictures[kFlags] = {};
  int32_t m_loadedNation = -1;
};
