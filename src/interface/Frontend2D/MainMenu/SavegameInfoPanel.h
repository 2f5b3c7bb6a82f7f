#pragma once
// The details of the save game chosen on the save and load page, shown beside the menu: the
// player's logo and eight labelled lines (game type, play time, name, rank, date, difficulty,
// attribute, money) from the save's header, or the single line "SGI_invalid" when the header
// cannot be read.

#include <string>

#include "Frontend2D/Drawables/BaseControl.h"

class CDynamicImg;
class CGameInfo;
namespace NPlexa {
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CSavegameInfoPanel : public CBaseControl {
 public:
  static constexpr int kLines = 8;
  static constexpr const char* kScreenFile = "SAVEGAME_INFO_800x600.screen";

  CSavegameInfoPanel() = default;
  ~CSavegameInfoPanel() override = default;

  // Loads the screen and binds its controls; a missing or mistyped one throws the
  // CreateControl exception with its name.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // The header of the save of that name, or none when it could not be read.
  void Fill(const std::string& saveName, const CGameInfo* summary);

  NPlexa::CTextBoxEx* Value(int line) const { return line >= 0 && line < kLines ? m_values[line] : nullptr; }
  NPlexa::CTextBoxEx* InvalidLine() const { return m_invalid; }
  CDynamicImg* Logo() const { return m_logo; }

 private:
  NPlexa::CTextBoxEx* m_values[kLines] = {};
  NPlexa::CTextBox* m_keys[kLines] = {};
  CDynamicImg* m_logo = nullptr;
  NPlexa::CTextBoxEx* m_invalid = nullptr;
};
