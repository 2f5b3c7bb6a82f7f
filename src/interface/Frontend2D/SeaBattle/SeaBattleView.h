#pragma once
// The drawable that shows a played sea battle in 3D (type 107, "CSeaBattleView"). It is bound to
// one battle element by handle and reaches the battle's CSeaBattle through it on every use,
// never keeping a pointer to the model. It keeps the camera of the battle (centre, zoom level,
// clamping to the arena), turns the mouse into the player's steering and firing orders, runs
// the camera fly-around of the battle's end, steps the water, the particles and the engine's
// sea objects on a fixed 40 ms clock and renders one frame per draw event.
//
// Coordinates: battle units from (0, 0) to the arena's size; the view scrolls over map
// coordinates, where map x is battle x and map y is the arena's map height minus battle y times
// the tilt ratio 21 / 34.

#include <cstdint>
#include <functional>
#include <string>

#include "Base/Matrix4.h"
#include "Simulation/Templates/Handles.h"
#include "plexa/Drawable.h"
#include "plexa/SigC.h"

class CSeaBattle;
class CShipLocal;
class CViewCamera;

class CSeaBattleView : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static const char* const kClassName;  // "CSeaBattleView"
  static constexpr int kTypeId = 107;
  static constexpr int kZoomLevels = 4;
  static constexpr float kZoom[kZoomLevels] = {0.5f, 1.0f, 2.0f, 3.0f};
  static constexpr uint32_t kEffectStepMs = 40;
  static constexpr float kTiltA = 34.0f, kTiltB = 21.0f;
  static constexpr float kTiltRatio = kTiltB / kTiltA;
  static constexpr float kArenaSize = 8000.0f;
  static constexpr int kReflectionWidth = 512, kReflectionHeight = 256;
  static constexpr uint8_t kNoShip = 255;

  explicit CSeaBattleView(std::string name = "", NPlexa::CObject* parent = nullptr, int id = ID_NONE);
  ~CSeaBattleView() override;
  const char* ClassName() const override { return kClassName; }
  // Keys are the page's business.
  bool OnKeyDown(NPlexa::CKeyEvent*) override { return false; }
  bool OnKeyUp(NPlexa::CKeyEvent*) override { return false; }
  void OnDraw(NPlexa::CRenderData& render) override { RenderFrame(&render); }
  void OnCreate() override {}
  void OnDestroy() override { Release(); }
  void OnResize() override {}
  // The page's per-frame input runs first: the frame event goes to the game client's filters.
  void OnBeginDraw(NPlexa::CRenderData& render) override;

  // Binds the view (effect scene 3); a new handle builds the scene for it.
  void SetBattle(CBattleHandle battle);
  // Effect scene 5, the scene released, the handle unset.
  void Unbind();
  void Setup();
  void Release();
  CBattleHandle GetBattle() const { return m_battle; }
  // The sea battle of the bound handle, none when unset or gone.
  CSeaBattle* Battle() const;

  // The game area in pixels: its width, the display's height, the area's top and height.
  void SetViewport(int width, int displayHeight, int areaTop, int areaHeight);
  // Centres on a map point, pushed back inside the arena; the battle's sound follows.
  void PlaceCamera(float x, float y);
  int GetCentreX() const;
  int GetCentreY() const;
  // What the page adds to a ship's map y to centre on it.
  float GetCentreOffsetY() const;

  // One level in or out, unless a change still runs or the fly runs.
  void ZoomIn();
  void ZoomOut();
  // One fifth of the way to the target level; false when there is no change running.
  bool StepZoom();

  // The mouse at a display point: 255 moved, 0 left down, 1 left up, 2 right down, 3 right up.
  void OnMouseInput(const NPlexa::CPoint& point, int code);

  // The fly around a ship at the battle's end: the slot (none: the last ship the player steers),
  // the direction (nonzero turns the positive way) and its milliseconds. False when it does not
  // start (one runs, or no ship to circle).
  bool StartCameraFly(uint8_t slot, uint8_t direction, uint32_t duration);
  // The ship's screen point as the next frame draws it: through the camera of the view's
  // present centre and zoom (the page may have moved them since the last frame) and the device
  // viewport the view last drew into (the device's own before the first frame).
  NPlexa::CPoint ScreenPosOfShip(const CShipLocal& ship) const;

  // The 40 ms steps due at the time: a backlog beyond a second is dropped.
  void StepEffects(uint32_t now);
  void RenderFrame(NPlexa::CRenderData* render);

  // Read by the page, the tests and the ship panels.
  float Zoom() const { return m_zoom; }
  int ZoomLevel() const { return m_level; }
  int TargetZoomLevel() const { return m_targetLevel; }
  float CentreX() const { return m_centreX; }
  float CentreY() const { return m_centreY; }
  float VisibleLeft() const { return m_left; }
  float VisibleTop() const { return m_top; }
  float VisibleWidth() const { return m_visibleWidth; }
  float VisibleHeight() const { return m_visibleHeight; }
  float ArenaWidth() const { return m_arenaWidth; }
  float ArenaHeight() const { return m_arenaHeight; }
  // The two flags that hide the ship panels: the fly runs, the right button steers.
  bool IsFlying() const { return m_flying; }
  bool IsRightButtonHeld() const { return m_rightHeld; }
  uint32_t EffectSteps() const { return m_effectSteps; }
  uint32_t NextEffectStep() const { return m_nextEffectStep; }
  // Battle units of a map point.
  float WorldX(float mapX) const { return mapX; }
  float WorldY(float mapY) const { return (m_arenaHeight - mapY) / kTiltRatio; }
  float MapX(float worldX) const { return worldX; }
  float MapY(float worldY) const { return m_arenaHeight - worldY * kTiltRatio; }
  // The camera of the fly's frame (the view and the projection it hands the device).
  void StepCameraFly(uint32_t now, CMatrix4& view, CMatrix4& projection) const;

  // The millisecond clock of the effects and the fly (GetTickCount unless a test sets one).
  static void SetClockSource(std::function<uint32_t()> clock);
  static uint32_t Now();

 private:
  // The camera as the frame sets it up, without handing it to the device.
  void SetupCamera(CViewCamera& camera) const;
  // The engine's side: the scene objects built, released, stepped and drawn (SeaBattleViewScene).
  void SetupScene(CSeaBattle* battle);
  void ReleaseScene();
  void StepScene();
  void RenderScene(bool flying);
  // The engine's fly object, made at the first fly and kept until the release.
  void StartFlyObject();

  CBattleHandle m_battle;
  int m_level = 1;
  int m_targetLevel = 1;
  float m_zoom = 1.0f;
  float m_centreX = 0, m_centreY = 0;
  float m_left = 0, m_top = 0;
  int m_areaTop = 0;
  float m_viewportWidth = 800, m_viewportHeight = 600;
  float m_centreOffset = 300;
  float m_areaHeight = 600;
  float m_visibleWidth = 800, m_visibleHeight = 600;
  float m_arenaWidth = 1.0f, m_arenaHeight = 1.0f;
  bool m_leftLatch = false;
  bool m_rightHeld = false;
  float m_mouseX = 400, m_mouseY = 300;
  // The device viewport of the last frame drawn; empty before the first.
  NPlexa::CRect m_drawnPort;

  // The fly.
  bool m_flying = false;
  uint8_t m_flySlot = kNoShip;
  float m_flyEye[4] = {0, 0, 0, 1};
  uint8_t m_flyDirection = 0;
  uint32_t m_flyDuration = 1;
  uint32_t m_flyStart = 0;
  float m_flyZoom = 1.0f;

  uint32_t m_nextEffectStep = 0;
  uint32_t m_effectSteps = 0;
  struct SScene;
  SScene* m_scene = nullptr;
};

// The left-handed look-at view: from the eye to the target with the up direction.
CMatrix4 LookAtLH(const float (&eye)[3], const float (&target)[3], const float (&up)[3]);
