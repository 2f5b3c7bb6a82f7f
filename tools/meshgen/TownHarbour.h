#pragma once
// The town view's 3D harbour: the cannon tower with its two scaffolds and its spray, the
// thirteen tree models, the quay pieces and the four sway loops of the trees, as (file below
// the data folder, bytes).

#include <string>
#include <utility>
#include <vector>

std::vector<std::pair<std::string, std::string>> TownHarbourFiles();
