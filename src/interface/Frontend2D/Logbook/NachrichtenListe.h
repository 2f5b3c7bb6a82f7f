#pragma once
// The logbook's list of the player's mailbox: the news (ordinary letters) or the mission
// letters, current or finished; each entry with its date, header, sender and text, newest
// first. News and finished missions can be deleted, which deletes the letter itself. In the
// news view the two buttons switch the mail chime, in the missions views they switch between
// the current and the finished missions.

#include <cstdint>
#include <memory>
#include <string>

#include "Frontend2D/Drawables/ScrollListControl.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Frontend2D/Logbook/LogbookControls.h"
#include "Simulation/Templates/Handles.h"

class CLetterBase;
class CRadioButtonGroup;
class CIconButton;

class CNewsListEntry : public CScrollListEntry {
 public:
  NLogbook::SDay date;
  std::u16string header, sender, text;
};

class CNachrichtenListe : public CScrollListControl, public INewsListPage {
 public:
  static constexpr const char* kScreenFile = "NACHRICHTEN_LISTE_800x600.screen";
  static constexpr const char* kEntryFile = "NACHRICHTEN_EINTRAG_800x600.screen";
  static constexpr int32_t kNewsTabKey = 273, kMissionsTabKey = 546;
  static constexpr const char* kTabCaption = "IDT_LOG_NACHRICHTEN";
  enum EView : int32_t { kNone = -1, kNews = 0, kCurrentMissions = 1, kFinishedMissions = 2 };
  static constexpr int32_t kBellOn = 93, kBellOff = 94, kHand = 39, kHand2 = 40, kBin = 46;

  CNachrichtenListe();
  ~CNachrichtenListe() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  void SortEntries() override;
  void FillEntry(CScrollListEntry* entry) override;

  void SetView(int32_t view);
  int32_t GetView() const { return m_view; }
  // The missions view the newest non-news letter proposes: 2 finished, 1 current (also with
  // none), 0 for a letter of another kind.
  int32_t GetMissionView() const;
  void OnButtonSelected(int index);
  void AddNewsEntry(int id, const CNewsListEntry& record);
  void DeleteEntry(int id);

  // INewsListPage.
  int32_t ProposeListMode() const override { return GetMissionView(); }
  void SetListMode(int32_t mode) override { SetView(mode); }

  CRadioButtonGroup* Buttons() const { return m_buttons.get(); }
  // Whether a letter belongs to the view.
  static bool BelongsTo(const CLetterBase& letter, int32_t view);

 private:
  void ShowEmptyMessage();

  CScrollObject* m_area = nullptr;
  NPlexa::CSlider* m_slider = nullptr;
  NPlexa::CDrawable* m_entryTemplate = nullptr;
  int32_t m_view = kNone;
  NPlexa::CTextBox* m_caption = nullptr;
  std::unique_ptr<CRadioButtonGroup> m_buttons;
  CIconButton* m_open = nullptr;
  CIconButton* m_done = nullptr;
};
