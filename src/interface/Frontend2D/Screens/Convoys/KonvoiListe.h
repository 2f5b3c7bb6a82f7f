#pragma once
// The convoy list: every convoy of the player as one row with its lead ship's icon, its name
// and its captain's rank, its ships, cannons, crew, cargo space and health, and where it is or
// is heading. The six tabs of its window sort it (by name, or by ships, cannons, crew, cargo
// space or the captain's skills, larger first; with the captains' order the rows show the
// captains' names and skills). Choosing a row selects the convoy; activating it (a double
// click or Return) hands it to the game menu, which shows it on the chart.

#include <sigc++/sigc++.h>

#include <array>
#include <cstdint>
#include <string>

#include "Frontend2D/Drawables/ScrollListControl.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Simulation/Templates/Handles.h"

class CGameMenu;
class CKonvoi;
class CSelectionManager;

// One row: its convoy, the ship type its icon shows and the rank symbol its captain line
// shows (so each is set again only when it changes), its controls (found once when it is
// made; a missing one stays null), and what the sort reads of it.
class CKonvoiListEntry : public CScrollListEntry {
 public:
  CConvoyHandle convoy;
  int32_t shipType = -1;
  int32_t rankSymbol = -1;
  struct SControls {
    NPlexa::CDrawable *name = nullptr, *rank = nullptr, *cannons = nullptr, *crew = nullptr, *cargo = nullptr,
                      *ships = nullptr, *situation = nullptr, *icon = nullptr, *health = nullptr, *crewSymbol = nullptr,
                      *cargoSymbol = nullptr, *wheel = nullptr, *sack = nullptr, *cannonColumn = nullptr;
    std::array<NPlexa::CDrawable*, 8> symbols{};
  } controls;
  // Filled before each sort: gone rows (their convoy, or with the captains' order their
  // captain) sort last.
  bool gone = false;
  int64_t sortValue = 0;
  std::u16string sortName;
};

class CKonvoiListe : public CScrollListControl, public IConvoyListPage {
 public:
  static constexpr const char* kScreenFile = "KONVOI_LISTE_800x600.screen";
  static constexpr const char* kEntryFile = "KONVOILISTEN_EINTRAG_800x600.screen";
  static constexpr const char* kHealthBarImage = "imagesSD\\Cv2_Progress_Small_Rot.yor";
  enum ESortKey : int32_t { kByName = 1, kByShips = 2, kByCannons = 3, kByCrew = 4, kByCargo = 5, kByCaptain = 6 };
  // The situation symbols of a row.
  enum ESituation : int32_t {
    kRoute = 0, kIdle = 1, kSailing = 2, kRepairing = 3, kGuarding = 4, kFighting = 5, kLanding = 6, kRouteMark = 7
  };
  static constexpr int32_t kSituationSymbols = 8;

  CKonvoiListe();
  ~CKonvoiListe() override;

  // Loads the list, its scroll area and slider, the row template with its health bar and the
  // empty-list image (each must be there, of its class).
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  // While shown: the rows follow the player's convoys (gone ones leave, new ones come last),
  // are filled, sorted and laid out; the image shows when there is no row.
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  void SortEntries() override;
  void FillEntry(CScrollListEntry* entry) override;
  void OnEntrySelected(CScrollListEntry* entry) override;
  void OnEntryDeselected(CScrollListEntry* entry) override;
  void OnEntryHovered(CScrollListEntry* entry) override;
  void OnEntryUnhovered(CScrollListEntry* entry) override;

  // The game menu whose game screen holds the selection.
  void SetGameMenu(CGameMenu* menu) { m_menu = menu; }
  // 1 to 6; another key leaves the order as it is.
  void SetSortKey(int32_t key) override;
  int32_t GetSortKey() const { return m_sortKey; }
  void ScrollToSelection() override;
  sigc::signal<void(CConvoyHandle)>& SignalConvoyPicked() override { return convoyActivated; }
  void OnActivate(CScrollListEntry* entry);

  // Where a convoy is and what it does: the row's text, its symbol and whether the route mark
  // shows beside a repair. Now is the game time in ticks.
  struct SSituation {
    std::u16string text;
    int32_t symbol = kIdle;
    bool routeMark = false;
  };
  static SSituation Situation(const CKonvoi& convoy, uint32_t now);

  CKonvoiListEntry* FindConvoy(CConvoyHandle convoy) const;
  NPlexa::CDrawable* EmptyImage() const { return m_image; }
  NPlexa::CDrawable* EntryTemplate() const { return m_entryTemplate; }

  sigc::signal<void(CConvoyHandle)> convoyActivated;

 private:
  void SyncEntries();
  void FindRowControls(CKonvoiListEntry& row);
  void ShowEntryControl(CScrollListEntry* entry, const char* name, bool show);
  CSelectionManager* Selection() const;

  CGameMenu* m_menu = nullptr;
  int32_t m_sortKey = 0;
  int m_nextId = 0;
  NPlexa::CDrawable* m_image = nullptr;
  NPlexa::CDrawable* m_entryTemplate = nullptr;
};
