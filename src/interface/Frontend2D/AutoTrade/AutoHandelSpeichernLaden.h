#pragma once
// The route files window of the automatic trade: the player saves the route of a convoy
// under a name, loads a saved route into it, or deletes a saved route. The routes are the
// ".ahr" files of the user's route folder, listed newest first with the date and time they
// were written. The window's three tabs set the mode (save, load, delete); questions and
// failures go through the game menu's message boxes.

#include <cstdint>
#include <string>

#include "Frontend2D/Drawables/ScrollListControl.h"
#include "Frontend2D/Drawables/UserFileList.h"
#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Simulation/Templates/Handles.h"

class CGameMenu;
class CGenericDialog;
namespace NPlexa {
class CButton;
class CEditBox;
class CTextBox;
}  // namespace NPlexa

// One saved route of the list.
class CAutoTradeFileEntry : public CScrollListEntry {
 public:
  FileDateTime time;
  std::string name;  // the file name without ".ahr", UTF-8
};

class CAutoHandelSpeichernLaden : public CScrollListControl, public IGameMenuPage {
 public:
  static constexpr const char* kScreenFile = "AUTOHANDEL_SPEICHERN_LADEN_800x600.screen";
  static constexpr const char* kEntryFile = "AUTOHANDEL_SAVE_EINTRAG_800x600.screen";
  static constexpr const char* kInputLock = "AutoTradeSave";
  // The tab keys of the window and the mode each sets.
  enum : int32_t { kTabSave = 161, kTabLoad = 162, kTabDelete = 163 };
  enum EMode : int32_t { kModeNone = -1, kModeSave = 0, kModeLoad = 1, kModeDelete = 2 };

  CAutoHandelSpeichernLaden();
  ~CAutoHandelSpeichernLaden() override;

  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  // Loads the screen and the row template, binds the controls (a missing one throws), counts
  // one more open window of the game menu and locks the game view's input.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  // Reads the folder again while the window shows.
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  void SortEntries() override;
  void FillEntry(CScrollListEntry* entry) override;
  void OnEntrySelected(CScrollListEntry* entry) override;
  void OnEntryDeselected(CScrollListEntry* entry) override;

  // The opener's part: whose message boxes and counts, and which convoy's route.
  void SetGameMenu(CGameMenu* menu) { m_menu = menu; }
  void SetConvoy(CConvoyHandle convoy) { m_convoy = convoy; }
  CConvoyHandle GetConvoy() const { return m_convoy; }
  void SetMode(int32_t mode);
  int32_t GetMode() const { return m_mode; }
  void SetMenuMode(int32_t mode) override { SetMode(mode); }
  int32_t GetMenuMode() const override { return m_mode; }
  // The mode of a tab key; -1 for another key.
  static int32_t ModeOfTab(int32_t key);

  void FillList();
  void OnAction();
  void SaveRoute(bool ask);
  void LoadSelectedRoute();
  void DeleteSelectedRoute();

  // The route folder's file of a name; false for a name that cannot be a file name.
  static bool RouteFileExists(const std::string& name);
  static bool DeleteRouteFile(const std::string& name);
  static std::string RouteFilePath(const std::string& name);

  CAutoTradeFileEntry* SelectedFile() const { return static_cast<CAutoTradeFileEntry*>(Selected()); }
  NPlexa::CEditBox* NameBox() const { return m_nameBox; }

 private:
  void AddFile(const std::string& name, const FileDateTime& time);
  void ShowEmptyMessage();
  void ApplyLook(CScrollListEntry* entry, NPlexa::CTextBox* look);
  // A message box of the game menu with one OK button that gives the list back.
  void ShowFailure(const char* caption, const char* text);
  void CloseBox(CGenericDialog* box);
  void Refocus();

  CGameMenu* m_menu = nullptr;
  NPlexa::CDrawable* m_area = nullptr;
  NPlexa::CSlider* m_slider = nullptr;
  NPlexa::CDrawable* m_entryTemplate = nullptr;
  NPlexa::CEditBox* m_nameBox = nullptr;
  NPlexa::CButton* m_action = nullptr;
  SRowLooks m_looks;
  NPlexa::CDrawable* m_listBg = nullptr;
  int32_t m_mode = kModeNone;
  CConvoyHandle m_convoy;
  bool m_hotkeysOff = false;
  bool m_counted = false;
  int m_nextId = 1;
};
