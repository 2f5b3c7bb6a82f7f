#pragma once
// The small panels that float over the ships in the views that show them close up: in a sea
// battle (its own view, or the town scene for a battle in a harbour) each ship has a panel with
// its hull, cannons, crew and speed, and two ships locked in boarding share one panel that
// compares both crews under both flags; in the player's town each of his ships or convoys in
// the harbour has a one-line name panel, which a click on it reaches. A panel fades in while
// the mouse is over its ship (or always, when the player asked for all panels), follows the
// ship's screen point every frame and fades out half a second after the mouse has left.
//
// The game menu owns the manager and refreshes it every frame. Sea panels are keyed by the
// simulation ship's handle (looked up in the battle's slots each frame), town panels by the
// harbour scene's id (a ship or convoy handle); boarding panels are numbered.

#include <sigc++/sigc++.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/ValueAnimator.h"
#include "Simulation/Templates/Handles.h"
#include "plexa/Geometry.h"
#include "plexa/Object.h"
#include "plexa/SigC.h"

class CBoardingPanel;
class CDynamicImg;
class CGameMenu;
class CSeaBattle;
class CSeaBattleView;
class CShipLocal;
class ISceneShip;
class ISceneShipManager;
namespace NPlexa {
class CDrawable;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

// One ship's panel.
class CShipInfoPanel {
 public:
  static constexpr uint32_t kNoId = 0xFFFFFFFFu;

  CSchiffHandle ship;                // sea modes: the simulation ship
  uint32_t sceneId = kNoId;          // town mode: the harbour scene's id
  CBoardingPanel* boarding = nullptr;
  NPlexa::CDrawable* screen = nullptr;
  NPlexa::CTextBox* health = nullptr;
  NPlexa::CTextBox* cannons = nullptr;
  NPlexa::CTextBox* crew = nullptr;
  NPlexa::CTextBox* speed = nullptr;
  NPlexa::CTextBox* background = nullptr;
  NPlexa::CTextBoxEx* name = nullptr;
  bool keepShown = false;
  CValueAnimator fader;
  uint8_t shipType = 0;
  // The text the name box shows, so that it is measured only when it changes.
  std::u16string shownText;
};

// The one panel of two ships locked in boarding: the enemy left, the player's ship right.
class CBoardingPanel {
 public:
  NPlexa::CDrawable* screen = nullptr;
  CSchiffHandle enemy, player;
  NPlexa::CTextBox* valueLeft = nullptr;
  NPlexa::CTextBox* valueRight = nullptr;
  CDynamicImg* flagLeft = nullptr;
  CDynamicImg* flagRight = nullptr;
  CShipInfoPanel* first = nullptr;
  CShipInfoPanel* second = nullptr;
};

class CShipInfoManager : public NPlexa::CObject, public NPlexa::IObjectWatcher, public virtual SigC::Object {
 public:
  static constexpr const char* kSeaScreen = "SHIP_INFO_800x600.screen";
  static constexpr const char* kTownScreen = "SHIP_INFO_TOWN_800x600.screen";
  static constexpr const char* kBoardingScreen = "SHIP_INFO_ENTERKAMPF_800x600.screen";
  static constexpr const char* kHammer = "<g:scripts/intext_hammer_800x600.screen>";
  static constexpr const char* kSneaking = "<g:scripts/INTEXT_SCHLEICHSYMBOL_800x600.screen>";
  static constexpr uint32_t kFadeOutDelay = 500, kFadeInMs = 250, kFadeOutMs = 750;
  static constexpr uint8_t kPanelSlots = 10;
  static constexpr int kShipTypes = 18;
  // How far above the ship's projected point a panel sits, by ship type, at zoom 1.
  static const std::array<int32_t, kShipTypes> kHeightOffset;
  // A panel above the display's top by no more than this is pulled down to it.
  static constexpr int32_t kTopPull = 100;
  enum EMode : uint8_t { kNone, kSeaBattle, kSceneBattle, kTown };

  CShipInfoManager();
  ~CShipInfoManager() override;

  // Town panels: a click on a shown panel is a click on its ship or convoy.
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  // A view or a panel's drawable that went is forgotten.
  void ObjectGone(NPlexa::CObject* object) override;

  void SetGameMenu(CGameMenu* menu) { m_menu = menu; }
  void SetupForSeaBattle(CBattleHandle battle, CSeaBattleView* view);
  // The battle shown in the town scene: only ships whose simulation record lives get a panel.
  void SetupForSceneBattle(CBattleHandle battle, NPlexa::CDrawable* sceneView);
  void SetupForTown(CStadtHandle town, NPlexa::CDrawable* sceneView);
  // A list of scene ships in town mode in place of the town's own (SetupForTown reads the
  // town's every time: the town view releases and rebuilds it while the panels live).
  void SetHarbourShips(ISceneShipManager* ships) { m_harbour = ships; }

  void AddShipPanel(const CShipLocal& ship);
  void AddTownPanel(uint32_t sceneId);
  void RemovePanelByShip(CSchiffHandle ship);
  void RemovePanelById(uint32_t sceneId);
  void SetBoarding(CShipInfoPanel* first, CShipInfoPanel* second, bool on);
  // The per-frame step.
  void Refresh();
  void FadePanel(CShipInfoPanel* panel, bool show, bool animate);
  // One ship's panel, or every panel for the unset handle.
  void FadePanels(CSchiffHandle ship, bool show, bool animate);
  // The panel of the battle's ship in that slot fades in; the ship signal tells who follows.
  void SelectShip(uint8_t slot);
  void SetDefaultKeepShown(bool keep);
  void SetActive(bool active);
  void SetFiltering(bool filtering);
  void Clear();

  // The panel whose screen is the drawable, the panel of a ship or of a scene id; null for none.
  CShipInfoPanel* FindPanel(const NPlexa::CDrawable* screen) const;
  CShipInfoPanel* PanelOf(CSchiffHandle ship) const;
  CShipInfoPanel* PanelOfId(uint32_t sceneId) const;
  const std::vector<std::unique_ptr<CShipInfoPanel>>& Panels() const { return m_panels; }
  size_t BoardingPanels() const { return m_boarding.size(); }
  EMode Mode() const { return m_mode; }
  bool IsActive() const { return m_active; }
  bool IsFiltering() const { return m_filtering; }
  bool DefaultKeepShown() const { return m_keepShownDefault; }
  uint32_t FadeOutDelay() const { return m_fadeOutDelay; }
  const std::array<int32_t, kShipTypes>& TypeCounts() const { return m_typeCounts; }

  // The slot of a ship whose panel asks to be followed (SelectShip).
  sigc::signal<void(uint8_t)> SignalShip;

  // The transparency of one step of a fade, applied to the panel screen's controls: colours
  // and texts take the value, the named backgrounds at most 100/255 of it.
  static void ApplyTransparency(NPlexa::CDrawable& screen, int32_t value);
  // The percent a hull shows: never 0 while a point is left.
  static int32_t HullPercent(int32_t hull, int32_t maximum);
  // Where a panel of the size stands over a ship's projected point: centred on it and lifted
  // by the type's height, which shrinks as the view zooms out.
  static NPlexa::CPoint LiftedPosition(NPlexa::CPoint projected, int32_t width, int32_t height, uint8_t shipType,
                                       float zoom);
  // A position above the display's top by no more than kTopPull comes down to just below it;
  // one further above stays where it is.
  static NPlexa::CPoint PulledToTop(NPlexa::CPoint at, int32_t displayTop);

 private:
  CSeaBattle* Battle() const;
  void SetupBattle(CBattleHandle battle, EMode mode, CSeaBattleView* view, NPlexa::CDrawable* sceneView);
  NPlexa::CDrawable* View() const;
  void AddSeaShip(const CShipLocal& ship);
  // The panel's copy of the template, bound and placed in the drawing order over the view.
  NPlexa::CDrawable* MakeCopy(NPlexa::CDrawable*& tmpl, const char* file, const std::string& name);
  void DestroyPanel(size_t index);
  void DestroyBoarding(CBoardingPanel* boarding);
  // The panel's point over its ship; false when the ship or its point is gone.
  bool PanelPoint(const CShipInfoPanel& panel, NPlexa::CPoint& at) const;
  void FillPanel(CShipInfoPanel& panel);
  void FillTownText(CShipInfoPanel& panel);
  void RecountTypes();
  void ShowAll(bool shown);

  CGameMenu* m_menu = nullptr;
  EMode m_mode = kNone;
  std::array<int32_t, kShipTypes> m_typeCounts{};
  CBattleHandle m_battle;
  CStadtHandle m_town;
  std::vector<std::unique_ptr<CShipInfoPanel>> m_panels;
  std::vector<std::unique_ptr<CBoardingPanel>> m_boarding;
  NPlexa::CDrawable* m_template = nullptr;
  NPlexa::CDrawable* m_boardingTemplate = nullptr;
  CSeaBattleView* m_battleView = nullptr;
  NPlexa::CDrawable* m_sceneView = nullptr;
  ISceneShipManager* m_harbour = nullptr;  // set by SetHarbourShips only
  ISceneShipManager* Harbour() const;
  uint32_t m_fadeOutDelay = 0;
  uint32_t m_boardingNumber = 0;
  bool m_filtering = false;
  bool m_active = false;
  bool m_keepShownDefault = false;
  bool m_countsFresh = false;
};
