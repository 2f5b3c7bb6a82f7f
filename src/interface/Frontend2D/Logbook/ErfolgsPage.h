#pragma once
// The logbook's success page: the player's record (name, rank, wealth and the next rank's,
// fame, play time, wife, missions, battles, ships taken) with the artifacts found, of which a
// button shows the highest, and the hostages held, each an icon with a tooltip.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"

class CArtifactDisplay;
class CGameMenu;
namespace NPlexa {
class CButton;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CErfolgsPage : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "ERFOLGSPAGE_800x600.screen";
  static constexpr int32_t kTabKey = 1638;
  static constexpr const char* kTabCaption = "IDT_LOG_ERFOLGE";
  static constexpr int32_t kHostageSpacing = 25;
  static constexpr uint32_t kArtifactBits = 20;

  // "h min" of the play time in seconds.
  static std::u16string PlayTimeText(uint32_t seconds);
  // The wealth the next rank needs; "IDCV_NIL_VALUE" from the top rank on.
  static std::u16string NextRankText(uint8_t rank);
  // The highest artifact held of the twenty, -1 for none.
  static int32_t HighestArtifact(uint32_t mask);

  CErfolgsPage();
  ~CErfolgsPage() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void SetGameMenu(CGameMenu* menu) { m_menu = menu; }
  void OnArtifactClicked();
  void OnArtifactDialogClosed();

  const std::vector<NPlexa::CDrawable*>& HostageIcons() const { return m_hostages; }
  CArtifactDisplay* ArtifactDialog() const { return m_dialog; }

 private:
  void MakeHostageIcons();

  CGameMenu* m_menu = nullptr;
  std::array<NPlexa::CTextBoxEx*, 12> m_texts{};
  std::array<NPlexa::CTextBox*, 3> m_shipTexts{};
  NPlexa::CButton* m_artifactButton = nullptr;
  CArtifactDisplay* m_dialog = nullptr;
  NPlexa::CDrawable* m_hostageTemplate = nullptr;
  std::vector<NPlexa::CDrawable*> m_hostages;
};
