#pragma once
// The save and load page's screen: the save games of the save folder, newest first, with
// name, date and time; the chosen one's details in the savegame information panel; and the
// three planks of the page: load, save (in a running game, under the name typed in its box)
// and delete. Questions and failures go through the menu's one message box; loading itself
// is the menu's loading sequence.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/ScrollListControl.h"
#include "Frontend2D/Drawables/UserFileList.h"

class CGameInfo;
class CMainMenu;
class CMenuBoard;
class CSavegameInfoPanel;
namespace NPlexa {
class CEditBox;
class CTextBox;
class CTextBoxEx;
class CStatic;
}  // namespace NPlexa

using SavegameFileEntry = SUserFileEntry;

// Later first; equal times by name, byte by byte.
bool SavegameOrder(const std::string& nameA, const FileDateTime& timeA, const std::string& nameB,
                   const FileDateTime& timeB);

class CSavegameListItem : public CScrollListEntry {
 public:
  FileDateTime time;
  std::string name;
  // The save's header, read at its first selection; none until then or when unreadable.
  std::unique_ptr<CGameInfo> summary;
  ~CSavegameListItem() override;
};

class CSaveLoadScreen : public CScrollListControl {
 public:
  static constexpr const char* kScreenFile = "SAVEGAME_OVERVIEW_800x600.screen";
  static constexpr const char* kEntryFile = "SPIELSTANDLISTEN_EINTRAG_800x600.screen";
  static constexpr const char* kExtension = ".cv2";
  static constexpr uint32_t kNoticeMilliseconds = 1000;
  // The longest save name in UTF-8 bytes.
  static constexpr size_t kNameBytes = kUserFileNameBytes;

  explicit CSaveLoadScreen(CMainMenu* menu);
  ~CSaveLoadScreen() override;

  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void OnTimer(NPlexa::CTimerEvent* event) override;
  // Loads the screen and its entry template, binds the controls and fills the list; a missing
  // control or template throws.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  void SortEntries() override;
  void FillEntry(CScrollListEntry* entry) override;
  void OnEntrySelected(CScrollListEntry* entry) override;
  void OnEntryDeselected(CScrollListEntry* entry) override;
  void OnKey(int virtualKey) override;

  void SetBoard(CMenuBoard* board) { m_board = board; }
  void SetInfoPanel(CSavegameInfoPanel* panel) { m_infoPanel = panel; }
  void ShowNameEdit(bool show);
  void UpdateBoardButton(uint32_t id);
  void Save(bool ask, const std::u16string& name);
  void Load(bool ask);
  void Delete(bool ask);
  // Lists made by the menu are filled by Setup: nothing to do.
  void RefreshList() {}
  void FillList();
  // The save folder's save games, later first; names that are no valid save names are left out.
  static void ListSavegames(std::vector<SavegameFileEntry>& out);
  void AddSavegame(const std::string& name);
  static bool SavegameExists(const std::string& name);
  static bool DeleteSavegameFile(const std::string& name);
  void ShowNotice(bool show, const std::u16string& text);

  CSavegameListItem* SelectedItem() const;
  NPlexa::CEditBox* NameBox() const { return m_nameBox; }
  bool IsActive() const { return m_active; }
  uint32_t NoticeTimer() const { return m_noticeTimer; }

 private:
  void CloseQuestion();
  void OnActivate(CScrollListEntry* entry);
  void UpdateInfoPanel(CSavegameListItem* item);
  void ApplyLook(CScrollListEntry* entry, NPlexa::CDrawable* look);
  void RemoveNoticeTimer();
  NPlexa::CDrawable* EntryControl(CScrollListEntry* entry, const char* name);

  CMainMenu* m_menu;
  CMenuBoard* m_board = nullptr;
  CSavegameInfoPanel* m_infoPanel = nullptr;
  NPlexa::CDrawable* m_entryTemplate = nullptr;
  NPlexa::CEditBox* m_nameBox = nullptr;
  SRowLooks m_looks;
  bool m_active = true;
  uint32_t m_noticeTimer = 0;
  int m_nextId = 1;
};
