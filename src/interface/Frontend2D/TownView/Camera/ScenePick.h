#pragma once
// The 3D object under a screen point, asked of the engine extension's ship scene through the
// views' shared camera: a battle ship's slot, or a harbour's convoy or ship handle.

#include <cstdint>

#include "plexa/Geometry.h"

namespace NVlkExt {
class IShipScene;
}

// The extension's ship scene, none while the extension or the feature is absent.
NVlkExt::IShipScene* GetShipScenePicker();
// False when nothing lies under the point (or there is no ship scene to ask).
bool PickSceneObject(const NPlexa::CPoint& point, uint32_t& id);
