#pragma once
// One storm on the sea chart: a disc of animated clouds with rain under each, lightning at
// random moments with a glow over the clouds and thunder when the storm is on the display, and
// the one storm sound of the program, whose volume and pan follow the storm's place. The storm
// layer sets its radius and number of clouds and has it make its clouds; the storm does not
// move and never takes the mouse.

#include <cstdint>
#include <functional>
#include <vector>

#include "plexa/Animation.h"
#include "plexa/Drawable.h"
#include "plexa/SigC.h"
#include "plexa/EngineTexture.h"

class CSeamapStorm : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static constexpr const char* kCloudFiles[3] = {"scripts/Cv2_Seekarte_Wolke03.anim", "scripts/Cv2_Seekarte_Wolke02.anim",
                                                 "scripts/Cv2_Seekarte_Wolke01.anim"};
  static constexpr const char* kRainFile = "scripts/Cv2_Anim_Regen_0015.anim";
  static constexpr const char* kLightningFile = "scripts/Cv2_Anim_Blitz_0004.anim";
  static constexpr const char* kGlowFile = "images/Cv2_Anim_Blitz_Glow.yor";

  struct SCloud {
    int32_t kind = 0;
    NPlexa::CRect footprint;  // the middle half of the cloud's picture
  };

  static const std::string& StaticClassName();

  CSeamapStorm(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // The disc's radius; the storm becomes 2 radius square, the disc's centre at (radius, radius).
  void SetRadius(int32_t radius);
  int32_t Radius() const { return m_radius; }
  // Replaces the clouds: a ring of clouds that do not overlap round the rim, then clouds inside
  // the disc up to the cloud count. A radius below 1 makes none.
  void GenerateClouds();
  const std::vector<SCloud>& Clouds() const { return m_clouds; }
  // The top-left corner of a cloud's picture.
  NPlexa::CPoint CloudImagePos(const SCloud& cloud) const;
  bool IsFlashActive() const { return m_flashActive; }
  uint32_t NextFlashTime() const { return m_nextFlash; }
  const NPlexa::CPoint& FlashPos() const { return m_flashPos; }
  bool IsSoundStarted() const { return m_soundStarted; }

  // Where the seed of the clouds comes from: the calendar time in seconds, unless a test sets
  // another source (an empty one restores it).
  static void SetSeedSource(std::function<uint32_t()> source);

  void OnClip(NPlexa::CRect& clip) override;
  void OnDraw(NPlexa::CRenderData& render) override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnShow() override {}
  void OnHide() override;
  void OnHit(NPlexa::CHitEvent* event) override;

  // Set by the owner before GenerateClouds.
  uint32_t m_uCloudCount = 0;

 private:
  SCloud MakeCloud(int kind, int cx, int cy) const;
  bool InDisc(int x, int y) const;
  void OnFlashFinished() { m_flashActive = false; }

  NPlexa::CAnimation m_cloudAnims[3];
  NPlexa::CRect m_cloudSizes[3];
  NPlexa::CAnimation m_rain, m_lightning;
  NPlexa::CRect m_rainSize, m_lightningSize;
  int32_t m_radius = 0;
  uint32_t m_nextFlash = 0;  // 0: none scheduled
  NPlexa::CPoint m_flashPos;
  bool m_flashActive = false;
  NPlexa::CPoint m_lastSoundPos;
  bool m_soundStarted = false;
  NPlexa::CEngineTexture m_glow;
  std::vector<SCloud> m_clouds;
};
