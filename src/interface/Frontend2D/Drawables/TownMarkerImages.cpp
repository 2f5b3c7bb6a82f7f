/*
 * Keeps one CTownMarkerImages in a static owner. CreateTownMarkerImages makes and loads it once,
 * DestroyTownMarkerImages frees it, and GetTownMarkerImages hands out the raw pointer in between.
 * Load builds each picture's file name from a fixed pattern and a number or look, maps those
 * pictures as parts and loads the nation logos as textures. Create and destroy both release the
 * shared player logo.
 */
#include "Frontend2D/Drawables/TownMarkerImages.h"

#include <cstdio>
#include <memory>

#include "Frontend2D/Drawables/PlayerLogo.h"

namespace {
// The static owner is made on first use and lives until the program ends.
std::unique_ptr<CTownMarkerImages>& Instance() {
  static std::unique_ptr<CTownMarkerImages> images;
  return images;
}
}  // namespace

void CTownMarkerImages::Load() {
  // States 0 and 1 share one look, so each row has three distinct pictures.
  const char* const looks[kStates] = {"Normal", "Normal", "Hover", "Pressed"};
  char name[96];
  for (int row = 0; row < kRows; ++row)
    for (int state = 0; state < kStates; ++state) {
      // Row 5, the town the player does not know, is never drawn: it keeps the first picture.
      const int picture = row == 5 ? 1 : row == 6 ? 6 : row + 1;
      // snprintf truncates a name longer than the 96-character buffer instead of writing past it.
      std::snprintf(name, sizeof name, "imagesSD\\Stadt_%02d_%s.yor", picture, row == 5 ? "Normal" : looks[state]);
      towns[size_t(row)][size_t(state)].Map(name);
    }
  for (int g = 0; g < kGoods; ++g) {
    // The goods files are numbered from 00, unlike the town files, which start at 01.
    std::snprintf(name, sizeof name, "imagesSD\\Cv2_Waren_Klein_%02d.yor", g);
    goods[size_t(g)].Map(name);
  }
  const char* const eventNames[kEvents] = {"Seeangriff", "Landangriff", "Seuche",
                                           "Hungersnot", "Goldfund",    "Schatzflotte",
                                           "Verseuchte_Nahrungsmittel", "Rattenplage", "Sturm"};
  for (int e = 0; e < kEvents; ++e) {
    std::snprintf(name, sizeof name, "imagesSD\\Seekarte_Ereignis_%s.yor", eventNames[e]);
    events[size_t(e)].Map(name);
  }
  settlers[0].Map("imagesSD\\Seekarte_Siedler_Verfuegbar.yor");
  settlers[1].Map("imagesSD\\Seekarte_Siedler_Benoetigt.yor");
  settlers[2].Map("imagesSD\\Cv2_Seekarte_feindlich.yor");
  mission.Map("imagesSD\\Seekarte_Missionsmarker.yor");
  for (int state = 0; state < kStates; ++state)
    anchor[size_t(state)].Map(state < 2 ? "imagesSD\\Seekarte_Anker_nr.yor" : "imagesSD\\Seekarte_Anker_hl.yor");
  logoFrame.Map("imagesSD\\Cv2_Symbol_Nation_Spieler.yor");
  for (int n = 0; n < kNations; ++n) {
    std::snprintf(name, sizeof name, "images\\interface\\nation%02d.yor", n);
    // The nation logos are whole textures, not mapped parts; Logo hands out their handles.
    nations[size_t(n)].Load(name);
  }
}

NSkarnel::TextureHandle CTownMarkerImages::Logo(int slot) const {
  // Slots 0 to 3 give a nation texture and slot 4 the player's logo; any other slot gives 0.
  if (slot >= 0 && slot < kNations) return nations[size_t(slot)].Get();
  return slot == kPlayerLogo ? CPlayerLogo::Get() : 0;
}

CTownMarkerImages* GetTownMarkerImages() { return Instance().get(); }

void CreateTownMarkerImages() {
  // A second create keeps the instance that is already loaded.
  if (Instance()) return;
  CPlayerLogo::Release();
  Instance() = std::make_unique<CTownMarkerImages>();
  Instance()->Load();
}

void DestroyTownMarkerImages() {
  if (!Instance()) return;
  CPlayerLogo::Release();
  Instance().reset();
}

void ReleasePlayerLogo() { CPlayerLogo::Release(); }
