#pragma once
// The shipyard's picture of a ship: the engine extension draws the chosen ship type under its
// nation's flag, behind a shipyard frame picture that fades out while the ship fades in (and
// back). Without the extension's ship feature only the frame shows.

#include <sigc++/sigc++.h>

#include <cstdint>

#include "Frontend2D/Drawables/ValueAnimator.h"
#include "plexa/Drawable.h"
#include "plexa/SigC.h"
#include "plexa/EngineTexture.h"

class CWerftSchiff : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static constexpr const char* kFrameFile = "images/interface/werft_ausschnitt.yor";
  static constexpr uint32_t kFadeTime = 600;
  static constexpr uint8_t kNoShip = 255;

  static const std::string& StaticClassName();

  CWerftSchiff(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // 0 to 17 draw that type; anything else draws no ship.
  void SetShipType(uint8_t type) { m_shipType = type; }
  uint8_t GetShipType() const { return m_shipType; }
  void SetNation(uint8_t nation) { m_nation = nation; }
  uint8_t GetNation() const { return m_nation; }
  // Fades the ship in (the frame out) over 600 ms, unless it fades in already; the signal then
  // tells true. FadeOut the other way round, telling false.
  void FadeIn();
  void FadeOut();
  int32_t FadeValue() const { return m_fade.Current(); }
  sigc::signal<void(bool)>& SignalFadeFinished() { return m_fadeFinished; }

  void OnCreate() override;
  void OnDestroy() override;
  void OnBeginDraw(NPlexa::CRenderData&) override {}
  void OnDraw(NPlexa::CRenderData& render) override;

 private:
  sigc::signal<void(bool)> m_fadeFinished;
  NPlexa::CEngineTexture m_frame;
  uint8_t m_shipType = kNoShip;
  uint8_t m_nation = 0;
  CValueAnimator m_fade;
};
