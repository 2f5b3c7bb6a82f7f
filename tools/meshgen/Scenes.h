#pragma once
// The scene files: the harbour behind the main menu, the gull, and one picture scene per ship
// type for the shipyard.

#include <string>

std::string HarbourScene();
std::string GullScene();
std::string ShipPictureScene(int type);
