#pragma once
// The full-screen map of the Caribbean: every town the player knows is a button with a
// tooltip of its name, nation and inhabitants, a coloured overlay shows which nation holds the
// land around each town, and a click on a town reports it. The route map of the automatic
// trade derives from it, keeping its screen, buttons, scales, glow marker and tooltip and
// replacing the town tooltip and the town click.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Simulation/Templates/Handles.h"

class CDynamicImg;
class CExTooltip;
class CIconButton;
namespace NPlexa {
class CStatic;
class CTTipDrawable;
}  // namespace NPlexa

class CPoliticalMap : public CBaseControl, public IPoliticalMapPage {
 public:
  static constexpr const char* kScreenFile = "POLITISCHE_KARTE_800x600.screen";
  static constexpr const char* kMapImage = "images/interface/autohandelkarte.yor";
  static constexpr const char* kAreaFile = "images/interface/CV2_Politische_Karte.raw";
  static constexpr uint32_t kOwnDelay = 100, kDefaultDelay = 1000;
  static constexpr int kEdgeGap = 10;
  static constexpr int kTownNumbers = 60;
  // The nation colours of the overlay as stored, and the alpha each is drawn with.
  static constexpr uint32_t kNationColors[4] = {0xFFFFFFFF, 0xFF6400B4, 0xFFFF3200, 0xFFEBD200};
  static constexpr uint8_t kNationAlpha[4] = {0x96, 0xE6, 0x96, 0x96};

  CPoliticalMap();
  ~CPoliticalMap() override;

  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  // Loads the map, places a button on every known town and shows the map picture. A screen
  // file that does not load leaves the map without a screen.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override {}
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // The nation overlay, built from the area file when shown.
  void ShowOverlay(bool show);
  // Takes the window's tooltip over while the mouse is over the map.
  void CreateTooltip() override;

  // IPoliticalMapPage
  void ShowTownLayer(bool show) override { ShowOverlay(show); }
  sigc::signal<void(CStadtHandle)>& SignalTownClicked() override { return m_townChosen; }

  // The overlay's pixels for an area file of the overlay's size (one town number a byte):
  // transparent where the byte names no known town of the four nations. `towns` holds the
  // town of each number below kTownNumbers. Empty when the size differs.
  static std::vector<uint32_t> BuildOverlayPixels(const std::vector<uint8_t>& area, int width, int height,
                                                  const std::vector<CStadtHandle>& towns);

  float ScaleX() const { return m_fScaleX; }
  float ScaleY() const { return m_fScaleY; }
  // The button of a town, nullptr for a town without one.
  CIconButton* TownButton(CStadtHandle town) const;
  // The buttons by the value of their town's handle.
  const std::map<uint32_t, CIconButton*>& TownButtons() const { return m_buttons; }
  CDynamicImg* MapImage() const { return m_pMap; }
  CDynamicImg* OverlayImage() const { return m_pCoast; }
  NPlexa::CStatic* Glow() const { return m_pGlow; }
  NPlexa::CPoint GlowOffset() const { return m_glowOffset; }
  CIconButton* LegendButton() const { return m_pBtnNormal; }
  CExTooltip* Tooltip() const { return m_pTooltip; }

 protected:
  // The tooltip of a town's button: name, nation and inhabitants.
  virtual void SetTownTooltip(CStadtHandle town, CIconButton* button);
  // A click on a town's button: the town-chosen signal.
  virtual void OnTownClicked(CStadtHandle town);

 private:
  void CreateTownButtons();
  void DestroyTownButtons();
  void UseOwnTooltip(bool own);
  // The map's own tooltip serves over the map, not over its close button.
  bool OwnTooltipServes(NPlexa::CPoint mouse) const;

  sigc::signal<void(CStadtHandle)> m_townChosen;
  std::map<uint32_t, CIconButton*> m_buttons;
  float m_fScaleX = 0, m_fScaleY = 0;
  CIconButton* m_pBtnNormal = nullptr;  // "PKA_Btn_01"
  CIconButton* m_pBtnNoRep = nullptr;   // "PKA_Btn_02"
  CIconButton* m_pBtn03 = nullptr;      // "PKA_Btn_03"
  CIconButton* m_pBtnOwn = nullptr;     // "PKA_Btn_blue"
  NPlexa::CStatic* m_pGlow = nullptr;
  NPlexa::CPoint m_glowOffset;
  CDynamicImg* m_pMap = nullptr;
  CDynamicImg* m_pCoast = nullptr;
  CIconButton* m_pQuit = nullptr;
  CExTooltip* m_pTooltip = nullptr;
  NPlexa::CTTipDrawable* m_pSavedTooltip = nullptr;
  uint32_t m_uSavedDelay = kDefaultDelay;
  bool m_bOwnTooltip = false;
  bool m_bFiltering = false;
};
