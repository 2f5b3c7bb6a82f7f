#pragma once
// The duel's view (drawable type 129, "CFencingView"): every frame it advances the duel by the
// real time since the previous frame, draws the backdrop, renders the scene "Fechtkampf" with
// the two animated figures and their shadow, then the hit or parry spark and the pause sign.
// It sets a duel up from the duel element (SetupDuel) and takes it down again (ReleaseDuel).
//
// The view's own coordinates are those of a 1024 x 768 picture (the move grid, the sparks, the
// pause sign); a view of another size scales them.

#include <array>
#include <functional>
#include <string>

#include "Fencing/CharacterAnimation.h"
#include "Fencing/DuelLogic.h"
#include "Simulation/Templates/Handles.h"
#include "plexa/Drawable.h"
#include "skarnel/TextureManager.h"

class CDuelBattle;
namespace NSkarnel {
class IRenderer2D;
}

class CFencingView : public NPlexa::CDrawable, public IDuelStage, public IClipListener {
 public:
  static const char* const kClassName;  // "CFencingView"
  static constexpr int kTypeId = 129;
  static constexpr int kWidth = 1024, kHeight = 768;
  static constexpr const char* kSceneName = "Fechtkampf";

  explicit CFencingView(std::string name = "", NPlexa::CObject* parent = nullptr, int id = ID_NONE);
  ~CFencingView() override;
  const char* ClassName() const override { return kClassName; }
  void OnDraw(NPlexa::CRenderData& render) override { RenderFrame(render); }
  void OnCreate() override {}
  void OnDestroy() override;

  // One frame: the duel's step, the backdrop, the scene, the spark and the pause sign.
  void RenderFrame(NPlexa::CRenderData& render);
  // The spark sheets, the pause sign and the trail target "SpecialFxTexture" that gives the
  // player's special attacks their after-image; a device that cannot draw into a texture has
  // no trail, and the backdrop is drawn from its picture.
  bool LoadResources();
  void ReleaseResources();
  // A mouse code at a point relative to the view (0 left down, 1 left up, 2 right down,
  // 3 right up, 255 move).
  void OnMouseInput(const NPlexa::CPoint& point, int code);
  void SetStartCountdown() { m_logic.SetStartCountdown(); }
  // A duel that cannot be shown (no scene interface, or a scene without its places or light)
  // reports the player's loss to its element at once and is finished.
  void SetupDuel(CBattleHandle duel);
  void ReleaseDuel();

  CBattleHandle GetDuelHandle() const { return m_duel; }
  bool IsDetached() const { return m_logic.detached != 0; }
  bool IsFinished() const { return m_logic.finished != 0; }
  bool HasDuel() const { return m_set; }
  CDuelLogic& Logic() { return m_logic; }
  CClipLibrary& Clips() { return m_clips; }
  CharacterAnimator& Animator(int fighter) { return m_animators[static_cast<size_t>(fighter & 1)]; }
  NSkarnel::TextureHandle Backdrop() const { return m_backdrop; }
  bool HasTrail() const { return m_fxAvailable; }
  NSkarnel::TextureHandle TrailTarget() const { return m_fxTarget; }
  const std::string& BackdropName() const { return m_backdropName; }
  const std::string& FigureFile(int fighter) const { return m_figureFiles[static_cast<size_t>(fighter & 1)]; }

  // The clock of the frames (win::timeGetTime unless a test sets one; with a test's clock the
  // frames are never held back by sleeping).
  static void SetClockSource(std::function<uint32_t()> clock);

  // IDuelStage
  void PlayFigureClip(int fighter, int clip, float stretch) override;
  void PlayEffect(int effect) override;
  int Random() override;
  IDuelElement* DuelElement() override;
  // IClipListener: the ends of clips are not used, the duel times its clips itself.
  void OnClipNotice(int, const std::string&) override {}

  // The figure file of the opponent by kind, nation, appearance and pirate name; the player's
  // by appearance. rand() draws where the duel has no element.
  static std::string OpponentFile(int kind, int nation, int appearance, const std::u16string& pirateName);
  // The backdrop of the place with a random number.
  static std::string BackdropFile(int place, int random);

 private:
  class CElementLink : public IDuelElement {
   public:
    explicit CElementLink(CFencingView& view) : m_view(view) {}
    void SetHealth(int fighter, int health) override;
    void SetStamina(int fighter, int stamina) override;
    void SetExhausted(int fighter, bool exhausted) override;
    void ReportResult(int result) override;

   private:
    CFencingView& m_view;
  };
  CDuelBattle* Element() const;
  // The scene, the clips, the figures and the duel's start values; leaves m_set false when no
  // scene can be made.
  void BuildDuel(CBattleHandle duel);
  void DrawSpark(NSkarnel::IRenderer2D* renderer, float dt);
  // The scene from its camera over the area; only the player's figure when playerOnly.
  void Render3D(const NPlexa::CRect& area, bool playerOnly);
  void CreateFxTarget();
  void ReleaseFxTarget();
  // The backdrop picture into the trail target at the colour (with the blend mode), and, during
  // a special attack, the player's figure over it.
  void DrawIntoTrail(uint32_t blend, uint32_t argb, bool figure);
  void TrailPass(NSkarnel::IRenderer2D* renderer);
  float Scale(int axis) const;

  CDuelLogic m_logic{*this};
  CElementLink m_link{*this};
  NSkarnel::TextureHandle m_backdrop = 0;
  std::string m_backdropName;
  std::array<NSkarnel::TextureHandle, 2> m_sparkSheets{};
  NSkarnel::TextureHandle m_pause = 0;
  NSkarnel::TextureHandle m_fxTarget = 0;
  bool m_fxAvailable = false;
  CClipLibrary m_clips;
  std::array<CharacterAnimator, 2> m_animators;
  std::array<std::string, 2> m_figureFiles;
  std::string m_sceneBefore;
  CBattleHandle m_duel;
  uint32_t m_lastTick = 0;
  bool m_ticking = false;
  bool m_set = false;
};

