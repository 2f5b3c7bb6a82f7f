#pragma once
// The town page as the rest of the game reaches it: the game screen's town pages (made on
// first need, shown with the selection, hidden with the scene released when the town is left,
// only hidden while the in-game main menu covers it, destroyed with the game screen), the missions' and the characters' view of the town view (the town it shows and
// its three mission marks), and the sea battle's view of the harbour's towers. Registered as the component "TownView" for the program's run.

#include <sigc++/sigc++.h>

#include <memory>
#include <vector>

#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Simulation/MissionSeams.h"
#include "SeaBattle/SeaBattleSeams.h"
#include "missions/npc/NPC.h"

class CTownScreen;

class CTownPageHost : public IGameScreenTown, public IMissionTownView, public INPCTownView, public ISeaBattleTownView {
 public:
  CTownPageHost();
  ~CTownPageHost() override;

  void Connect();
  void Disconnect();

  // The game screen.
  bool HasPage() override { return m_page != nullptr; }
  void ShowPage(bool show, CStadtHandle town, CSelectionManager* selection) override;
  void ShowPageOnly(bool show) override;
  void DestroyPage() override;
  void Activate(CStadtHandle town) override;
  void ClearTransparency() override;
  void Repopulate() override;
  void SetInputEnabled(bool on) override;
  void SetMousePoint(const NPlexa::CPoint& point) override;
  void OnMouseWheel(int delta) override;
  void ScrollBy(const NPlexa::CPoint& delta) override;
  bool PickHarbourObject(const NPlexa::CPoint& point, uint32_t& id) override;
  bool ShowSpeech(const std::u16string& text) override;
  void CentreOnMapPos(float x, float y) override;
  CBattleHandle GetPageBattle() override;
  void CentreOnSelection(bool battle) override;
  void CentreOnBattleShip(uint8_t slot) override;

  // The missions and the characters: the marks of the town the view shows.
  void RefreshMarkers(CStadtHandle town) override;
  bool GetViewTown(CStadtHandle& town) override;
  bool ShowsTown(CStadtHandle town) const override;
  void SetMarker(int32_t place, bool on) override;
  // The sea battle: a hit cannon tower's condition on the harbour's tower.
  void SetObjectHealth(uint8_t column, uint8_t row, float condition) override;
  // The shown town's land and the harbour scene from its origin, in arena units through the
  // shared camera.
  int GetCoastBlocks(float (&rects)[2][4]) override;

  CTownScreen* Page() const { return m_page.get(); }

 private:
  void ConnectGameScreen();

  std::unique_ptr<CTownScreen> m_page;
  // The page's and the view's clicks to the game screen, while the page exists.
  std::vector<sigc::connection> m_clicks;
};

CTownPageHost& GetTownPageHost();
