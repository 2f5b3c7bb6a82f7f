#include "vlkext/ShipScene.h"

#include <string>

#include "kestrand/Exception.h"
#include "skarnel/Node.h"

namespace NVlkExt {

CShipScene::~CShipScene() {
  if (m_sceneMade) m_scene->DeleteScene(kSceneName);
}

glm::vec4 CShipScene::FlagColour(int nation) {
  switch (nation) {
    case 0:
      return glm::vec4(0.8f, 0.1f, 0.12f, 1.0f);  // England
    case 1:
      return glm::vec4(0.15f, 0.3f, 0.85f, 1.0f);  // France
    case 2:
      return glm::vec4(0.95f, 0.5f, 0.1f, 1.0f);  // Holland
    case 3:
      return glm::vec4(0.95f, 0.8f, 0.15f, 1.0f);  // Spain
    default:
      return glm::vec4(0.08f, 0.08f, 0.08f, 1.0f);  // no nation: the black flag
  }
}

bool CShipScene::LoadModel(int shipType) {
  if (m_loaded == shipType) return true;
  if (m_failed == shipType) return false;
  if (m_sceneMade) m_scene->DeleteScene(kSceneName);
  m_sceneMade = m_scene->CreateScene(kSceneName);
  m_loaded = -1;
  if (!m_sceneMade) return false;
  const std::string previous = m_scene->GetCurrentSceneName();
  m_scene->SelectScene(kSceneName);
  const bool loaded =
      m_scene->LoadSceneFile(NKestrand::FormatString("ships/Schiff%02d.xml", shipType).c_str(), m_scene->GetRootNode());
  if (loaded) {
    m_scene->GetRootNode()->Prepare();
    m_renderer3D->Prepare();
  }
  m_scene->SelectScene(previous.c_str());
  if (loaded)
    m_loaded = shipType;
  else
    m_failed = shipType;
  return loaded;
}

bool CShipScene::DrawShipPicture(int shipType, int nation, const NSkarnel::Viewport& viewport) {
  if (shipType < 0 || shipType >= kShipTypes || !LoadModel(shipType)) return false;
  const std::string previous = m_scene->GetCurrentSceneName();
  m_scene->SelectScene(kSceneName);
  NSkarnel::INode* root = m_scene->GetRootNode();
  NSkarnel::INode* kamera = root->FindNode("kamera");
  auto* camera = kamera ? static_cast<NSkarnel::ICamera*>(kamera->QueryInterface(NSkarnel::kInterfaceCamera)) : nullptr;
  if (!camera) {
    m_scene->SelectScene(previous.c_str());
    return false;
  }
  if (NSkarnel::INode* flag = root->FindNode("flagge")) flag->SetColour(FlagColour(nation));

  NSkarnel::Viewport saved;
  m_renderer->GetViewport(&saved);
  const glm::mat4 savedView = m_renderer3D->GetTransform(NSkarnel::kTransformView);
  const glm::mat4 savedProjection = m_renderer3D->GetTransform(NSkarnel::kTransformProjection);
  m_renderer->SetViewport(viewport);
  const float far = 1.0f;
  m_renderer->Clear(NSkarnel::kClearZBuffer, 0, nullptr, 0, &far, 0);
  m_renderer3D->SetTransform(NSkarnel::kTransformView, camera->GetViewMatrix(-1000.0f));
  m_renderer3D->SetTransform(NSkarnel::kTransformProjection, camera->GetProjectionMatrix());
  m_renderer3D->RenderFromCamera(camera);
  m_renderer3D->SetTransform(NSkarnel::kTransformView, savedView);
  m_renderer3D->SetTransform(NSkarnel::kTransformProjection, savedProjection);
  m_renderer->SetViewport(saved);
  m_scene->SelectScene(previous.c_str());
  return true;
}

}  // namespace NVlkExt
