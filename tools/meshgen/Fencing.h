#pragma once
// The duel's 3D content: the scene "Fechtkampf" (scenes/Fechtkampf/scene.xml), the 17 figures
// (rigid limbs on bone nodes, scenes/Fechtkampf/<figure>.xml and their meshes), and the clips of
// Fechtkampf/Animations/ ("all.cla" with every bone, and the 93 moves), written by the game's
// own clip writer.

#include <map>
#include <string>

// Every file of the duel's content by its path below the data folder.
std::map<std::string, std::string> FencingFiles();
