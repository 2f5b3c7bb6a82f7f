/*
 * Finds the 3D object under a screen point. GetShipScenePicker fetches the extension's ship-scene
 * feature. PickSceneObject first loads the shared camera's view and projection into the 3D
 * renderer, then asks the scene, so the pick uses the matrices the views draw with.
 */
#include "Frontend2D/TownView/Camera/ScenePick.h"

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "skarnel/Renderer3D.h"
#include "vlkext/Features.h"

NVlkExt::IShipScene* GetShipScenePicker() {
  CCV2ExtLoader* loader = GetExtLoader();
  // No extension loader means no ship scene and a null result.
  return loader ? static_cast<NVlkExt::IShipScene*>(loader->GetFeature(NVlkExt::kFeatureShipScene)) : nullptr;
}

bool PickSceneObject(const NPlexa::CPoint& point, uint32_t& id) {
  NVlkExt::IShipScene* ships = GetShipScenePicker();
  if (!ships) return false;
  // The pick looks through the camera the views draw with.
  const CViewCamera& camera = GetViewCamera();
  // Without a 3D renderer the transforms are left as they are and the pick still runs.
  if (g_pRenderer3D) {
    g_pRenderer3D->SetRowTransform(NSkarnel::kTransformView, ToEngine(camera.View()));
    g_pRenderer3D->SetRowTransform(NSkarnel::kTransformProjection, ToEngine(camera.Projection()));
  }
  return ships->PickObject(point.x, point.y, id);
}
