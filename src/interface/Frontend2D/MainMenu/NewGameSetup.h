#pragma once
// The new-game page's screen, where the player sets up the trader before a new game: the
// start town (on a small map of the Caribbean), first and last name, one of four attributes
// and one of three start capitals. A scenario may fix any of them; a fixed value is shown but
// cannot be changed. The values live in the game information from the moment the screen is set
// up; starting the game (Commit) writes the final choices, remembers them in the options for the
// next new game and puts the player's logo where the new game reads it.

#include <cstdint>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/ValueSpinner.h"

class CMainMenu;
class CMenuBoard;
class CMinimap;
namespace NPlexa {
class CEditBox;
class CTextBox;
}  // namespace NPlexa

struct StartTownEntry {
  std::u16string name;
  uint8_t nation = 255;
  uint8_t town = 0;
  NPlexa::CPoint position;
};

class CNewGameSetup : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "SPIELEINSTELLUNGEN_800x600.screen";
  static constexpr int kTownCount = 76;
  static constexpr uint32_t kDefaultNameLimit = 30;
  static constexpr int kFirstNames = 130;
  // The name tables hold a hundred surnames.
  static constexpr int kSurnames = 100;
  // The start capital in gold by difficulty (rows) and choice (columns).
  static const int32_t kStartCapital[3][3];
  static constexpr const char* kDefaultLogo = "DefaultLogos/Logo_00.bmp";

  CNewGameSetup(CMenuBoard* board, CMainMenu* menu);
  ~CNewGameSetup() override;

  // The Tab key moves between the two name boxes (not consumed).
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  // The capital's texts again (a scenario's fixed capital).
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  // Writes the choices into the game information and the options, and the logo to "0.bmp" of
  // the run folder. Throws "defaultlogo not found!" or "writing defaultlogo failed!".
  void Commit();

  void PlayerAttributeText(int value);
  void StartCapitalText(int value);
  void OnTownChanged(int value);
  void OnFirstNameChanged();
  void OnLastNameChanged();

  const std::vector<StartTownEntry>& Towns() const { return m_towns; }
  CValueSpinner& TownChooser() { return m_town; }
  CValueSpinner& AttributeChooser() { return m_attribute; }
  CValueSpinner& CapitalChooser() { return m_capital; }
  NPlexa::CEditBox* FirstNameBox() const { return m_firstName; }
  NPlexa::CEditBox* LastNameBox() const { return m_lastName; }
  uint32_t NameLimit() const { return m_nameLimit; }

  // The logo a remembered path names: a file of the user's logo folder, or a picture of the
  // archives' default logos; empty for anything else.
  static bool ReadLogo(const std::string& path, std::vector<uint8_t>& bytes);

 private:
  void BindChooser(CValueSpinner& chooser, const char* part, const char* valueClass, const char* description,
                   void (CNewGameSetup::*slot)(int));
  void OnNameChanged(NPlexa::CEditBox* box, std::u16string& accepted, const std::u16string& other);
  void UpdateStartButton();
  void BuildTownList();

  NPlexa::CEditBox* m_firstName = nullptr;
  NPlexa::CEditBox* m_lastName = nullptr;
  CMinimap* m_map = nullptr;
  CValueSpinner m_attribute, m_town, m_capital;
  std::u16string m_acceptedLast, m_acceptedFirst;
  CMenuBoard* m_board;
  uint32_t m_nameLimit = 0;
  CMainMenu* m_menu;
  std::vector<StartTownEntry> m_towns;
};
