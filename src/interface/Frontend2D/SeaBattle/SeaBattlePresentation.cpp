// The sea battle's presentation seam, filled by the interface: the effects, ripples and the range
// ring go to the one particle set and water surface of the shown scene (the sea-battle view's or
// the town view's harbour), the end cue to the sea-battle page's camera.

#include "Base/SeamLink.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/SeaBattle/ParticleSet.h"
#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"
#include "Frontend2D/SeaBattle/SeaBattleView.h"
#include "Frontend2D/SeaBattle/WaterSurface.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaBattleSeams.h"
#include "Simulation/Battles/BaseElement.h"

namespace {

class CSeaBattlePresentation : public ISeaBattlePresentation {
 public:
  void StepRipples() override {
    if (CWaterSurface* water = GetWaterSurface()) water->StepRipples();
  }
  void AddEffect(uint8_t kind, float x, float height, float y, float scale) override {
    const float position[3] = {x, height, y};
    EmitEffect(position, kind, scale);
  }
  void AddRipple(float x, float y) override {
    if (CWaterSurface* water = GetWaterSurface()) water->AddRipple(x, 0.0f, y);
  }
  // The ring around the commanded ship of the battle the game shows.
  void ShowRangeRing(uint8_t slot, float range) override {
    const CGameScreen* screen = GetGameScreen();
    const CSeaBattle* battle = screen ? GetSeaBattleOfBattle(screen->GetCurrentBattle()) : nullptr;
    if (const CShipLocal* ship = battle ? battle->GetShip(slot) : nullptr) EmitRangeRing(ship->GetX(), ship->GetY(), range);
  }
  // Only the sea-battle page flies; the harbour's view has no fly.
  bool FollowShip(uint8_t slot, int32_t mode, uint32_t milliseconds) override {
    CSeaBattleScreen* page = GetSeaBattlePage();
    CSeaBattleView* view = page && page->IsShown() ? page->View() : nullptr;
    if (!view) return false;
    view->StartCameraFly(slot, mode != 0 ? 1 : 0, milliseconds);
    return true;
  }
};

CSeaBattlePresentation g_presentation;
const TSeamLink<ISeaBattlePresentation> g_link(GetSeaBattleSeams().presentation, &g_presentation);

}  // namespace
