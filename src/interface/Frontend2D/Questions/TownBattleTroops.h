#pragma once
// The troop dialog before a land battle against a town: the town and its soldiers on the left,
// the convoy and its sailors on the right, and how the sailors take up arms. Every man carries
// either a musket or a sabre, as far as the convoy has them; two arrow buttons shift men from
// one arm to the other, repeating and speeding up while held. The dialog shows how many units
// ("troops") each side will field and writes the figures into the land-battle interface's
// strength panel. The question store wires its OK button and reads the musketeers.

#include <cstdint>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Questions/QuestionMenu.h"
#include "Simulation/Templates/Handles.h"

class CBarLandBattle;
class CFlag;
class CIconButton;
namespace NPlexa {
class CButton;
class CTextBox;
}  // namespace NPlexa

class CTownBattleTroops : public CGenericDialog, public ITownBattleTroops {
 public:
  static constexpr const char* kScreenFile = "STADTSCHLACHT_TRUPPEN_800x600.screen";
  static constexpr int kRows = 3;
  // The arrows: a repeat every 100 ms; the step grows by 5 a second up to 100, and starts
  // anew after a pause of half a second.
  static constexpr uint32_t kRepeatMs = 99;
  static constexpr uint32_t kStepRestartMs = 500;
  static constexpr uint32_t kStepGrowthPerSecond = 5;
  static constexpr int32_t kMaxStep = 100;

  CTownBattleTroops();
  ~CTownBattleTroops() override;

  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // ITownBattleTroops.
  NPlexa::CButton* GetOkButton() override { return m_ok; }
  int32_t GetTroops() const override { return int32_t(m_muskets); }

  void DistributeTroops(CConvoyHandle convoy, CStadtHandle town);
  void GetTroops(uint32_t& muskets, uint32_t& sabres) const {
    muskets = m_muskets;
    sabres = m_sabres;
  }
  void MoveToMuskets();
  void MoveToSabres();
  int32_t NextStep();
  void ShowFlags(uint8_t townNation, uint8_t convoyNation);
  void SetConvoyFlag(CConvoyHandle convoy, CFlag* flag);
  // The strength panel the figures go to (the bar's land-battle interface), or none.
  void SetLandBattleInterface(CBarLandBattle* panel);

  CIconButton* LeftArrow() const { return m_left; }
  CIconButton* RightArrow() const { return m_right; }
  NPlexa::CTextBox* InfoText(int row, bool right) const {
    return row >= 0 && row < kRows ? m_info[size_t(row)][right ? 1 : 0] : nullptr;
  }
  NPlexa::CTextBox* MusketText() const { return m_musketText; }
  NPlexa::CTextBox* SabreText() const { return m_sabreText; }
  NPlexa::CTextBox* LeftCaption() const { return m_leftCaption; }
  NPlexa::CTextBox* RightCaption() const { return m_rightCaption; }
  uint32_t MaxMuskets() const { return m_maxMuskets; }
  uint32_t MaxSabres() const { return m_maxSabres; }
  int32_t Step() const { return m_step; }

 private:
  // The button's pressed look: the player holds it.
  static bool Held(const CIconButton* button);
  // One repeat step of men from one arm to the other, up to the most the other can take.
  void Shift(uint32_t& to, uint32_t most, uint32_t& from);
  void StopFiltering();

  CConvoyHandle m_convoy;
  CStadtHandle m_town;
  CIconButton* m_right = nullptr;
  CIconButton* m_left = nullptr;
  NPlexa::CTextBox* m_info[kRows][2] = {};
  NPlexa::CTextBox* m_musketText = nullptr;
  NPlexa::CTextBox* m_sabreText = nullptr;
  NPlexa::CTextBox* m_leftCaption = nullptr;
  NPlexa::CTextBox* m_rightCaption = nullptr;
  NPlexa::CButton* m_ok = nullptr;
  CBarLandBattle* m_landBattle = nullptr;
  uint32_t m_maxMuskets = 0, m_maxSabres = 0;
  uint32_t m_muskets = 0, m_sabres = 0;
  uint32_t m_townMuskets = 0, m_townSabres = 0;
  int32_t m_step = 1;
  uint32_t m_stepStart = 0, m_repeatTime = 0;
  // Where the dialog is installed as a filter: the two arrows and the window's root, which
  // receives the frame event.
  NPlexa::CObject* m_root = nullptr;
  sigc::connection m_panelClosed;
};
