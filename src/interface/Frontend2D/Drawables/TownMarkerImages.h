#pragma once
// The pictures every town marker of the sea chart draws from, held once while the main game
// screen lives: the town pictures (seven rows of four states), the small goods icons, the
// event and settler icons, the mission marker, the anchor, the logo frame and the four nation
// logos. The player's own logo is the chart's shared one (CPlayerLogo).

#include <array>

#include "Frontend2D/Drawables/MappedPart.h"
#include "plexa/EngineTexture.h"

class CTownMarkerImages {
 public:
  static constexpr int kRows = 7, kStates = 4, kGoods = 19, kEvents = 9, kSettlers = 3, kNations = 4;
  // The logo slot of the player (slots 0 to 3 are the nations').
  static constexpr int kPlayerLogo = 4;

  // Maps the pictures and loads the nation logos.
  void Load();
  // The logo texture of a slot (0 to 4); 0 for an empty slot or another index.
  NSkarnel::TextureHandle Logo(int slot) const;

  std::array<std::array<CMappedPart, kStates>, kRows> towns;
  std::array<CMappedPart, kGoods> goods;
  std::array<CMappedPart, kEvents> events;
  std::array<CMappedPart, kSettlers> settlers;
  CMappedPart mission;
  std::array<CMappedPart, kStates> anchor;
  CMappedPart logoFrame;
  std::array<NPlexa::CEngineTexture, kNations> nations;
};

// The one instance while the main game screen lives; null before and after.
CTownMarkerImages* GetTownMarkerImages();
// Makes and loads the instance unless there is one.
void CreateTownMarkerImages();
// Releases every picture and the instance.
void DestroyTownMarkerImages();
// The player's logo may have changed: the markers read it again when next drawn.
void ReleasePlayerLogo();
