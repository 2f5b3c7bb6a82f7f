/*
 * Draws one duel: a 3-D scene with two fighter figures over a 2-D backdrop, with spark sheets and
 * a pause picture on top. m_logic runs the fight, and m_link passes health, stamina, exhaustion
 * and the result back to the battle's CDuelBattle element. SetupDuel builds the scene, clips,
 * animators and backdrop for a battle handle. RenderFrame advances the logic by real time and
 * draws each frame, and ReleaseDuel deletes the scene and selects the one that was current before.
 * LoadResources and ReleaseResources handle the textures that no duel owns; m_set marks a built
 * duel and guards input and drawing.
 */
#include "Frontend2D/Fencing/FencingView.h"

#include <algorithm>
#include <cstdio>
#include <glm/vec4.hpp>

#include "Base/EngineHost.h"
#include "Base/SfxPlayer.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Simulation/Battles/DuelBattle.h"
#include "Simulation/Names.h"
#include "kestrand/Logging.h"
#include "plexa/RenderData.h"
#include "skarnel/Exception.h"
#include "skarnel/Renderer.h"
#include "skarnel/Renderer2D.h"
#include "skarnel/Renderer3D.h"
#include "skarnel/Scene.h"
#include "win/Time.h"

const char* const CFencingView::kClassName = "CFencingView";

namespace {
std::function<uint32_t()> g_clock;
// When SetClockSource has set g_clock, it replaces timeGetTime and RenderFrame skips its
// frame-rate sleep.
uint32_t Now() { return g_clock ? g_clock() : win::timeGetTime(); }

// The spark sheets: frames of 128 x 128, four to a row, shown for half a second.
struct SSheet {
  const char* file;
  int frames;
};
// m_logic.sparkKind indexes this table; 12 and 15 are the frame counts of its two sheets.
constexpr SSheet kSheets[2] = {{"fechtkampf/anim_funken.yor", 12}, {"fechtkampf/anim_treffer.yor", 15}};
constexpr int kFrameSize = 128, kFramesPerRow = 4;
constexpr float kSparkDuration = 0.5f;
// The pause picture's top-left corner, in the kWidth x kHeight coordinates that Scale maps onto
// the view.
constexpr int kPauseX = 21, kPauseY = 273;
// The figures' places and the light of the scene.
constexpr const char* kPlayerNode = "vorne";
constexpr const char* kOpponentNode = "hinten";
constexpr const char* kLight = "dirLight|directShape";
constexpr const char* kCamera = "cameraShape3";

// The file stem of each clip group, and the file number of each grid cell.
constexpr const char* kGroupStems[11] = {"attack_a_", "combo_a_",  "defence_a_", "defence_a_", "attack_b_", "attack_c_",
                                         "combo_b_",  "combo_c_",  "defence_b_", "defence_b_", "hit_"};
constexpr const char* kSingleStems[4] = {"start_", "idle_", "lost_", "win_"};
// Maps a cell 0 to 8 of a clip group to its file number: clip 10 is group 1, cell 1, so
// combo_a_02.cla.
constexpr int kCellFile[9] = {5, 2, 8, 4, 1, 7, 3, 0, 6};

std::string ClipFile(int clip) {
  char name[96];
  // Below CLIP_START clips come in groups of nine; from CLIP_START on, each single stem has three
  // clips, 00 to 02, so CLIP_START + 4 is idle_01.cla.
  if (clip < CLIP_START)
    std::snprintf(name, sizeof name, "Fechtkampf/Animations/%s%02d.cla", kGroupStems[clip / 9], kCellFile[clip % 9]);
  else
    std::snprintf(name, sizeof name, "Fechtkampf/Animations/%s%02d.cla", kSingleStems[(clip - CLIP_START) / 3],
                  (clip - CLIP_START) % 3);
  return name;
}

std::string Numbered(const char* format, int n) {
  char name[64];
  // snprintf cuts any name longer than 63 characters.
  std::snprintf(name, sizeof name, format, n);
  return name;
}

NSkarnel::TextureHandle LoadImage(const std::string& name) {
  // Handle 0 means no texture throughout this file, so a missing texture manager simply gives no
  // picture.
  return g_pTextureMgr ? g_pTextureMgr->LoadTexture(name.c_str()) : 0;
}

void Release(NSkarnel::TextureHandle& texture) {
  if (texture && g_pTextureMgr) g_pTextureMgr->ReleaseTexture(texture);
  // The handle is zeroed even when nothing was released, so a second call releases nothing.
  texture = 0;
}
}  // namespace

void CFencingView::SetClockSource(std::function<uint32_t()> clock) { g_clock = std::move(clock); }

CFencingView::CFencingView(std::string name, NPlexa::CObject* parent, int id)
    : NPlexa::CDrawable(std::move(name), parent, id) {}

CFencingView::~CFencingView() {
  // The scene's node controllers must not outlive their bones' owner.
  if (m_set) ReleaseDuel();
  ReleaseResources();
  // The backdrop is released separately because ReleaseResources leaves it alone.
  Release(m_backdrop);
}

void CFencingView::OnDestroy() {
  NPlexa::CDrawable::OnDestroy();
  // Destroying frees the sheets, the pause picture and the render target, but leaves any built
  // duel to ReleaseDuel or the destructor.
  ReleaseResources();
}

bool CFencingView::LoadResources() {
  // Releasing first lets LoadResources run again without keeping the old handles.
  ReleaseResources();
  for (size_t i = 0; i < 2; ++i) m_sparkSheets[i] = LoadImage(kSheets[i].file);
  m_pause = LoadImage("fechtkampf/pause.yor");
  CreateFxTarget();
  return true;
}

void CFencingView::ReleaseResources() {
  ReleaseFxTarget();
  for (auto& sheet : m_sparkSheets) Release(sheet);
  Release(m_pause);
}

void CFencingView::ReleaseFxTarget() {
  // The target is unbound first if it is still current, so the renderer is not left drawing into a
  // released texture.
  if (m_fxTarget && g_pRenderer && g_pRenderer->GetRenderTarget() == m_fxTarget) g_pRenderer->SetRenderTarget(0);
  Release(m_fxTarget);
  m_fxAvailable = false;
}

void CFencingView::CreateFxTarget() {
  ReleaseFxTarget();
  if (!g_pRenderer || !g_pTextureMgr || !g_pRenderer->CanRenderToTexture()) return;
  try {
    // The flag is set up front; every failure path below goes through ReleaseFxTarget, which
    // clears it.
    m_fxAvailable = true;
    const NSkarnel::TextureDesc desc{kWidth, kHeight, 0, NSkarnel::kTextureFormatXRGB, 0};
    m_fxTarget = g_pTextureMgr->CreateTexture("SpecialFxTexture", NSkarnel::kTextureKindTarget, desc);
    // Made current once, so that its device objects exist before the first frame.
    const NSkarnel::TextureHandle previous = g_pRenderer->GetRenderTarget();
    NSkarnel::Viewport viewport;
    g_pRenderer->GetViewport(&viewport);
    const bool made = g_pRenderer->SetRenderTarget(m_fxTarget);
    g_pRenderer->SetRenderTarget(previous);
    g_pRenderer->SetViewport(viewport);
    // A target that cannot be made current is dropped, and RenderFrame then draws the plain
    // backdrop.
    if (!made) ReleaseFxTarget();
  } catch (NSkarnel::IBaseException* e) {
    e->Report(__FILE__, __LINE__);
    e->Release();
    ReleaseFxTarget();
  }
}

std::string CFencingView::OpponentFile(int kind, int nation, int appearance, const std::u16string& pirateName) {
  static const char* const kNations[4] = {"EN", "FR", "HO", "SP"};
  // A nation outside the four takes the first one's uniform.
  const char* n = kNations[(nation >= 0 && nation <= 3) ? nation : 0];
  // Kinds 1, 2 and 4 pick a file by nation code; kind 0 and every kind not listed pick one of
  // three files by appearance: appearance 4 gives 4 % 3 + 1 = 2.
  switch (kind) {
    case 0:
      if (pirateName == u"Jarvo Tesk") return "Pirat_03.xml";
      return Numbered("Pirat_0%d.xml", appearance % 3 + 1);
    case 1:
      return std::string("Freibeuter_") + n + ".xml";
    case 2:
    case 4:
      return std::string("Stadtwache_") + n + ".xml";
    default:
      return Numbered("Haendler_0%d.xml", appearance % 3 + 1);
  }
}

std::string CFencingView::BackdropFile(int place, int random) {
  // Place 0 picks one of two ship backdrops and places 1 to 4 one of three wall backdrops; random
  // 7 with place 2 gives background_wall_1, and any other place gets wall 0.
  if (place == 0) return Numbered("fechtkampf/background_ship_%d.yor", random % 2);
  if (place >= 1 && place <= 4) return Numbered("fechtkampf/background_wall_%d.yor", random % 3);
  return "fechtkampf/background_wall_0.yor";
}

CDuelBattle* CFencingView::Element() const {
  CBaseElement* element = m_duel.Get();
  // Null when the handle is empty or resolves to no element or to a non-duel element, so every
  // link method then does nothing.
  return element && element->GetType() == BATTLE_DUEL ? static_cast<CDuelBattle*>(element) : nullptr;
}

// The logic reaches the element only through m_link, and only while the handle still resolves to a
// duel.
IDuelElement* CFencingView::DuelElement() { return Element() ? &m_link : nullptr; }

void CFencingView::CElementLink::SetHealth(int fighter, int health) {
  if (CDuelBattle* e = m_view.Element()) {
    // Fighter 0 is the player; any other index writes the opponent's health.
    if (fighter == 0)
      e->SetPlayerHealth(static_cast<uint32_t>(health));
    else
      e->SetOpponentHealth(static_cast<uint32_t>(health));
  }
}

void CFencingView::CElementLink::SetStamina(int fighter, int stamina) {
  if (CDuelBattle* e = m_view.Element()) e->SetStamina(fighter, static_cast<uint32_t>(stamina));
}

void CFencingView::CElementLink::SetExhausted(int fighter, bool exhausted) {
  if (CDuelBattle* e = m_view.Element()) e->SetExhausted(fighter, exhausted ? 1 : 0);
}

void CFencingView::CElementLink::ReportResult(int result) {
  if (CDuelBattle* e = m_view.Element()) e->OnSubBattleResult(result);
}

void CFencingView::PlayFigureClip(int fighter, int clip, float stretch) {
  CharacterAnimator& animator = Animator(fighter);
  animator.Stop();
  animator.Play(FencingClipName(clip), stretch);
}

void CFencingView::PlayEffect(int effect) { PlaySfx(effect); }

int CFencingView::Random() { return InterfaceRandom().Next(); }

void CFencingView::SetupDuel(CBattleHandle duel) {
  // A duel that is still built is released first, so its scene and clips are not loaded twice.
  if (m_set) ReleaseDuel();
  try {
    BuildDuel(duel);
  } catch (NSkarnel::IBaseException* e) {
    // The scene without its places or light: the duel cannot be shown.
    e->Report(__FILE__, __LINE__);
    e->Release();
    ReleaseDuel();
  }
  // m_set is true only when BuildDuel got past CreateScene without an exception; without g_pScene,
  // for example, BuildDuel returns at once and the duel is finished as lost.
  if (m_set) return;
  // A duel that cannot be shown is never fought: it counts as lost at once, so that the battle
  // waiting for it goes on instead of holding the world for ever.
  m_duel = duel;
  m_logic.FinishDuel(false);
}

void CFencingView::BuildDuel(CBattleHandle duel) {
  if (!g_pScene || !g_pTextureMgr) return;
  m_duel = duel;
  // Defaults for a duel without an element: level 6, place 0 (a ship backdrop), the town opponent
  // kind and the first nation.
  int level = 6, place = 0, kind = CDuelBattle::kOpponentTown, nation = 0;
  bool bonus = false;
  const CDuelBattle* element = Element();
  if (element) {
    // GetDuelsWon and HasPlayerAttribute3 are static calls, not reads from this element.
    level = CDuelBattle::GetDuelsWon();
    place = element->GetPlace();
    bonus = CDuelBattle::HasPlayerAttribute3();
    kind = element->GetOpponentKind();
    nation = element->GetOpponentNation();
  }
  // The scene current before the duel (a sea battle's) is current again after it.
  m_sceneBefore = g_pScene->GetCurrentSceneName();
  g_pScene->CreateScene(kSceneName);
  g_pScene->SelectScene(kSceneName);
  m_set = true;
  // All 100 texture search path slots are pointed at the duel folder, so the scene's texture names
  // resolve there.
  for (int slot = 0; slot < 100; ++slot) g_pTextureMgr->SetSearchPath(slot, "Fechtkampf\\");
  NSkarnel::INode* root = g_pScene->GetRootNode();
  g_pScene->LoadSceneFile("scene.xml", root);

  m_clips.AddClip("BASIC", "Fechtkampf/Animations/all.cla");
  // Each clip index is registered under FencingClipName with the file that ClipFile builds for it.
  for (int clip = 0; clip < CLIP_COUNT; ++clip) m_clips.AddClip(FencingClipName(clip), ClipFile(clip));
  for (int clip = 0; clip < CLIP_COUNT; ++clip) {
    const CAnimationClip* c = m_clips.GetClip(FencingClipName(clip));
    // A clip that did not load has no length.
    m_logic.clipLengths[static_cast<size_t>(clip)] = c ? c->NaturalLength() : 0.0f;
  }

  VlkAutoPtr<NSkarnel::kInterfaceAnimated, NSkarnel::IAnimatedObject> front, back;
  front.Find(root, kPlayerNode);
  // The element's player appearance modulo 3, or a random draw without an element, picks
  // Spieler_01 to Spieler_03.
  m_figureFiles[0] = Numbered("Spieler_0%d.xml", element ? element->GetPlayerAppearance() % 3 + 1 : Random() % 3 + 1);
  g_pScene->LoadSceneFile(m_figureFiles[0].c_str(), front.Get());
  m_animators[0].SetName("Vorne");
  m_animators[0].Bind(front.Get(), &m_clips);
  m_animators[0].SetListener(this);

  back.Find(root, kOpponentNode);
  const int appearance = element ? element->GetOpponentAppearance() : Random() % 3;
  std::u16string pirate;
  // The name is looked up only for kind 0 with an element; otherwise it stays empty and
  // OpponentFile chooses by appearance.
  if (element && kind == 0) pirate = GetNames().GetText(CNames::kPirateName, element->GetOpponentAppearance());
  m_figureFiles[1] = OpponentFile(kind, nation, appearance, pirate);
  g_pScene->LoadSceneFile(m_figureFiles[1].c_str(), back.Get());
  m_animators[1].SetName("Hinten");
  m_animators[1].Bind(back.Get(), &m_clips);
  m_animators[1].SetListener(this);

  if (const CAnimationClip* basic = m_clips.GetClip("BASIC"))
    for (size_t t = 0; t < basic->GetTrackCount(); ++t) {
      m_animators[0].AddBone(basic->GetTrack(t)->name);
      m_animators[1].AddBone(basic->GetTrack(t)->name);
    }

  // The figures' shadow from the scene's light onto the floor.
  const glm::vec4 origin(0.0f, 0.0f, 0.0f, 1.0f), extent(1000.0f, 1000.0f, 1000.0f, 0.0f);
  VlkAutoPtr<NSkarnel::kInterfaceShadow, NSkarnel::IShadow> shadow;
  shadow.CreateNamed("Shadow", &origin, &extent, nullptr);
  VlkAutoPtr<NSkarnel::kInterfaceLight, NSkarnel::ILight> light;
  light.Find(root, kLight);
  if (shadow) {
    shadow->SetLight(light.Get());
    shadow->SetPlane(glm::vec4(0.0f, 1.0f, 0.0f, 0.05f));
  }
  // The preparation after loading: the meshes go to the device now, not in the first frame.
  root->Prepare();
  if (g_pRenderer3D) g_pRenderer3D->Prepare();
  if (shadow) shadow->Finish(0);

  const std::string backdrop = BackdropFile(place, Random());
  const NSkarnel::TextureHandle image = LoadImage(backdrop);
  Release(m_backdrop);
  m_backdrop = image;
  m_backdropName = backdrop;

  // The trail starts from the plain backdrop.
  if (m_fxAvailable) DrawIntoTrail(0, 0xFFFFFFFFu, false);

  // The logic is reset before StartFighters; the element's stored health and stamina then replace
  // the fresh values, with stamina capped: a stored 1500 starts as 1000.
  m_logic.ResetDuel(level, bonus);
  // With m_ticking false, the first frame advances by zero time, so the loading time is not
  // counted.
  m_ticking = false;
  g_pScene->SelectScene(kSceneName);
  m_logic.StartFighters();
  if (element) {
    const int health[2] = {static_cast<int>(element->GetPlayerHealth()), static_cast<int>(element->GetOpponentHealth())};
    for (int i = 0; i < 2; ++i) {
      CDuelFighter& f = m_logic.fighters[static_cast<size_t>(i)];
      f.health = health[i];
      f.stamina = static_cast<int>(std::min<uint32_t>(element->GetStamina(i), 1000));
      f.shownStamina = static_cast<float>(f.stamina);
    }
  }
}

void CFencingView::ReleaseDuel() {
  m_duel = CBattleHandle();
  Release(m_backdrop);
  m_backdropName.clear();
  // Bones are removed before the clips they come from.
  for (CharacterAnimator& a : m_animators) a.RemoveAllBones();
  m_clips.RemoveClip("BASIC");
  for (int clip = 0; clip < CLIP_COUNT; ++clip) m_clips.RemoveClip(FencingClipName(clip));
  m_clips.Clear();
  // Without a built duel, only the handle, backdrop and clips are cleared; the scene is deleted
  // only when m_set.
  if (g_pScene && m_set) {
    g_pScene->DeleteScene(kSceneName);
    // The earlier scene is selected again only if one was recorded and it is not the duel's own
    // scene.
    if (!m_sceneBefore.empty() && m_sceneBefore != kSceneName) g_pScene->SelectScene(m_sceneBefore.c_str());
  }
  m_sceneBefore.clear();
  m_set = false;
}

void CFencingView::OnMouseInput(const NPlexa::CPoint& point, int code) {
  // Input arriving before a duel is built, or after it is released, is dropped.
  if (!m_set) return;
  // Into the 1024 x 768 coordinates of the move grid.
  m_logic.OnMouseInput(static_cast<int>(static_cast<float>(point.x) / Scale(0)),
                       static_cast<int>(static_cast<float>(point.y) / Scale(1)), code);
}

float CFencingView::Scale(int axis) const {
  const int size = axis == 0 ? Rect().Width() : Rect().Height();
  // A size of zero or less gives scale 1, so the callers never divide by zero.
  return size > 0 ? static_cast<float>(size) / static_cast<float>(axis == 0 ? kWidth : kHeight) : 1.0f;
}

void CFencingView::RenderFrame(NPlexa::CRenderData& render) {
  if (!m_set) return;
  // The real time since the previous frame, at most half a second; nothing on the first.
  float dt = 0.0f;
  uint32_t now = Now();
  if (m_ticking) {
    // Unsigned subtraction keeps the difference right when the millisecond counter wraps.
    dt = static_cast<float>(now - m_lastTick) / 1000.0f;
    // At most 40 frames a second: an early frame waits (on the real clock only).
    if (dt < 0.025f && !g_clock) {
      win::Sleep(static_cast<uint32_t>((0.025f - dt) * 1000.0f));
      now = Now();
      dt = static_cast<float>(now - m_lastTick) / 1000.0f;
    }
    // A frame 10 ms after the last sleeps 15 ms; a 2 s stall counts as 0.5 s, so the fight never
    // jumps far.
    dt = std::min(dt, 0.5f);
  }
  m_ticking = true;
  m_lastTick = now;
  // The logic advances before the renderer is checked, so the fight goes on even when nothing is
  // drawn.
  m_logic.UpdateFighters(dt);

  NSkarnel::IRenderer2D* renderer = render.Renderer();
  if (!renderer) return;
  // The panels over the view draw in the renderer's settings as the window left them: the
  // sparks' blend would wash them out.
  const uint32_t blendBefore = renderer->GetBlendMode(), modeBefore = renderer->GetDrawMode();
  const uint32_t colourBefore = renderer->GetColor();
  const NSkarnel::TextureHandle textureBefore = renderer->GetTexture();
  const NPlexa::CRect area = AbsRect();
  // The backdrop: the trail target, which holds the backdrop with the after-images of the
  // player's special attacks, or the plain picture.
  const NSkarnel::TextureHandle backdrop = m_fxAvailable ? m_fxTarget : m_backdrop;
  renderer->SetDrawMode(7);
  renderer->SetBlendMode(0);
  renderer->SetColor(0xFFFFFFFFu);
  renderer->SetTexture(backdrop);
  if (backdrop) {
    NSkarnel::FRect whole{static_cast<float>(area.left), static_cast<float>(area.top), static_cast<float>(area.right),
                          static_cast<float>(area.bottom)};
    renderer->DrawRect(whole);
  }
  // TrailPass itself ends and reopens the 2-D batch and the scene around the target switch.
  if (m_fxAvailable) TrailPass(renderer);
  // The 2-D batch is closed around the 3-D figures, so they land over the backdrop and under the
  // sparks and the pause picture.
  renderer->End2D();
  Render3D(area, false);
  renderer->Begin2D();
  DrawSpark(renderer, dt);
  if (m_logic.refusalCooldown >= 0.0f && m_pause) {
    renderer->SetColor(0xFFFFFFFFu);
    renderer->SetBlendMode(7);
    renderer->SetDrawMode(7);
    renderer->SetTexture(m_pause);
    // Both the position and the picture's own texture size go through Scale, so the picture grows
    // with the view.
    const float x = static_cast<float>(area.left) + kPauseX * Scale(0), y = static_cast<float>(area.top) + kPauseY * Scale(1);
    const float w = static_cast<float>(g_pTextureMgr->GetWidth(m_pause)) * Scale(0);
    const float h = static_cast<float>(g_pTextureMgr->GetHeight(m_pause)) * Scale(1);
    renderer->DrawRect(NSkarnel::FRect{x, y, x + w, y + h});
  }
  renderer->SetBlendMode(blendBefore);
  renderer->SetDrawMode(modeBefore);
  renderer->SetColor(colourBefore);
  renderer->SetTexture(textureBefore);
}

void CFencingView::TrailPass(NSkarnel::IRenderer2D* renderer) {
  // What is drawn so far goes to its target before the target changes.
  renderer->End2D();
  if (g_pRenderer) g_pRenderer->EndScene();
  try {
    // Every frame the target moves about a fifth of the way back to the plain backdrop; during
    // a special attack the player's figure is added, and fades over the following frames.
    DrawIntoTrail(7, 0x30FFFFFFu, m_logic.playerSpecial != 0);
  } catch (NSkarnel::IBaseException* e) {
    e->Report(__FILE__, __LINE__);
    e->Release();
  }
  if (g_pRenderer) g_pRenderer->BeginScene();
  renderer->Begin2D();
}

// BuildDuel calls this with blend 0 and opaque white to reset the target to the backdrop, and
// TrailPass calls it each frame; both times the previous target and viewport are set back.
void CFencingView::DrawIntoTrail(uint32_t blend, uint32_t argb, bool figure) {
  NSkarnel::IRenderer2D* renderer = g_pRenderer2D;
  if (!g_pRenderer || !renderer || !m_fxTarget) return;
  const NSkarnel::TextureHandle previous = g_pRenderer->GetRenderTarget();
  NSkarnel::Viewport viewport;
  g_pRenderer->GetViewport(&viewport);
  // If the target cannot be made current, the previous one is still in place, so returning is
  // enough.
  if (!g_pRenderer->SetRenderTarget(m_fxTarget)) return;
  g_pRenderer->BeginScene();
  renderer->Begin2D();
  renderer->SetDrawMode(7);
  renderer->SetBlendMode(blend);
  renderer->SetColor(argb);
  renderer->SetTexture(m_backdrop);
  if (m_backdrop) renderer->DrawRect(NSkarnel::FRect{0.0f, 0.0f, float(kWidth), float(kHeight)});
  renderer->End2D();
  g_pRenderer->EndScene();
  if (figure) {
    g_pRenderer->BeginScene();
    Render3D(NPlexa::CRect{0, 0, kHeight, kWidth}, true);
    g_pRenderer->EndScene();
  }
  g_pRenderer->SetRenderTarget(previous);
  g_pRenderer->SetViewport(viewport);
}

void CFencingView::Render3D(const NPlexa::CRect& area, bool playerOnly) {
  if (!g_pScene || !g_pRenderer || !g_pRenderer3D) return;
  NSkarnel::Viewport screen;
  // The screen viewport and the selected scene are saved and set back at the end, so the 2-D
  // drawing around this call is unchanged.
  g_pRenderer->GetViewport(&screen);
  NSkarnel::Viewport viewport;
  // Negative positions and sizes are clamped to 0 before they go into the unsigned viewport
  // fields.
  viewport.x = static_cast<uint32_t>(std::max(0, area.left));
  viewport.y = static_cast<uint32_t>(std::max(0, area.top));
  viewport.width = static_cast<uint32_t>(std::max(0, area.Width()));
  viewport.height = static_cast<uint32_t>(std::max(0, area.Height()));
  const std::string previous = g_pScene->GetCurrentSceneName();
  g_pScene->SelectScene(kSceneName);
  g_pRenderer->SetViewport(viewport);
  const float far = 1.0f;
  // Only the depth buffer is cleared, to 1.0, so the backdrop already drawn stays under the
  // figures.
  g_pRenderer->Clear(NSkarnel::kClearZBuffer, 0, nullptr, 0, &far, 0);
  try {
    VlkAutoPtr<NSkarnel::kInterfaceCamera, NSkarnel::ICamera> camera;
    camera.Find(g_pScene->GetRootNode(), kCamera);
    g_pRenderer3D->SetTransform(NSkarnel::kTransformView, camera->GetViewMatrix(0.1f));
    g_pRenderer3D->SetTransform(NSkarnel::kTransformProjection, camera->GetProjectionMatrix());
    if (playerOnly) {
      // The after-image is the player's figure alone.
      VlkAutoPtr<NSkarnel::kInterfaceNode, NSkarnel::INode> front;
      front.Find(g_pScene->GetRootNode(), kPlayerNode);
      g_pRenderer3D->RenderNodeTree(front.Get());
    } else {
      g_pRenderer3D->RenderFromCamera(camera.Get());
    }
  } catch (NSkarnel::IBaseException* e) {
    // A scene without its camera draws no figures; the duel goes on.
    e->Report(__FILE__, __LINE__);
    e->Release();
  }
  g_pRenderer->SetViewport(screen);
  g_pScene->SelectScene(previous.c_str());
}

void CFencingView::DrawSpark(NSkarnel::IRenderer2D* renderer, float dt) {
  int& kind = m_logic.sparkKind;
  // Any kind outside the two sheets means no spark; a spark ends by setting its kind to -1 once
  // its time reaches kSparkDuration.
  if (kind < 0 || kind > 1) return;
  float& time = m_logic.sparkTime;
  time += dt;
  // A negative sparkTime delays the spark: it counts up by dt and draws only from 0.
  if (time < 0.0f) return;
  if (time >= kSparkDuration) {
    kind = -1;
    return;
  }
  const SSheet& sheet = kSheets[kind];
  // At 0.25 s, sheet 1 with 15 frames shows frame 7 (7.5 cut down), row 1, column 3; the min keeps
  // the last frame at 14.
  const int frame = std::min(static_cast<int>(time / kSparkDuration * static_cast<float>(sheet.frames)), sheet.frames - 1);
  const int row = frame / kFramesPerRow, column = frame % kFramesPerRow;
  const NPlexa::CRect area = AbsRect();
  // sparkX and sparkY are the spark's centre in kWidth x kHeight coordinates; the 128-pixel frame
  // is centred on it and scaled with the view.
  const float x = static_cast<float>(area.left) + (static_cast<float>(m_logic.sparkX) - kFrameSize / 2.0f) * Scale(0);
  const float y = static_cast<float>(area.top) + (static_cast<float>(m_logic.sparkY) - kFrameSize / 2.0f) * Scale(1);
  renderer->SetDrawMode(7);
  renderer->SetBlendMode(2);
  renderer->SetColor(0xFFFFFFFFu);
  renderer->SetTexture(m_sparkSheets[static_cast<size_t>(kind)]);
  const NSkarnel::FRect source{static_cast<float>(column * kFrameSize), static_cast<float>(row * kFrameSize),
                               static_cast<float>((column + 1) * kFrameSize), static_cast<float>((row + 1) * kFrameSize)};
  renderer->DrawRect(NSkarnel::FRect{x, y, x + kFrameSize * Scale(0), y + kFrameSize * Scale(1)}, &source);
}
