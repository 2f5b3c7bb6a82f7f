#pragma once
// The marker of one convoy on the sea chart: the ship icon of its leading ship turned to its
// heading, and above it a small box with the owner's flag (a nation, the pirates or the
// player's logo), a marking (the player's blue, hostile or bright) and the number of ships. It
// fades in and out, flashes, frames its box while the pointer is on it and emits a signal for
// a left and a right press; while it fades it takes no clicks.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <string>

#include "Frontend2D/Drawables/MappedPart.h"
#include "Frontend2D/Drawables/ValueAnimator.h"
#include "plexa/Drawable.h"
#include "plexa/SigC.h"

class CSeekarteSchiff : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static constexpr int kSheets = 17;
  static constexpr int kPlayer = 5;
  static constexpr const char* kCountFont = "fonts/Zarared_bold13x13aaFHk.res";
  static const int kExtraHeight[kSheets];
  static const char* const kNationPictures[5];
  static const std::string& StaticClassName();

  CSeekarteSchiff(std::string name, NPlexa::CObject* parent, int id);
  ~CSeekarteSchiff() override;
  const char* ClassName() const override { return StaticClassName().c_str(); }

  void SetShipSheet(int32_t sheet);
  int32_t GetShipSheet() const { return m_sheet; }
  void SetDirection(int32_t direction);
  int32_t GetDirection() const { return m_direction; }
  void SetShipCount(int32_t count) { m_count = count; }
  int32_t GetShipCount() const { return m_count; }
  void SetAlpha(uint32_t value) { m_opacity = (value & 0xFF) << 24; }
  uint32_t GetAlpha() const { return m_opacity >> 24; }
  void Flash(uint16_t milliseconds);
  uint16_t GetFlashTime() const { return m_flashTime; }
  uint16_t GetFlashPulse() const { return m_flashPulse; }
  NPlexa::CPoint GetHotSpot() const;
  void SetNation(int32_t nation);
  int32_t GetNation() const { return m_nation; }
  bool IsLogoShown() const { return m_logoShown; }
  void ReleaseLogo();
  void FadeOut();
  void FadeIn();
  CValueAnimator& GetFader() { return m_fader; }
  // 0 nothing, 1 the ship icon, 2 the info box (point relative to the marker).
  int HitPart(const NPlexa::CPoint& point) const;
  // The info box, relative to the marker.
  NPlexa::CRect BoxRect() const;
  // The flag picture (-1 none, else the nation picture's index).
  int32_t FlagPicture() const { return m_flag; }
  // Formats the count and gives its offset in the 14-pixel slot (the layout the box draws).
  static NPlexa::CPoint CountOffset(int32_t count);
  // Steps the flash by a frame of e milliseconds.
  void StepFlash(uint32_t e);

  void ConnectClicked(std::function<void()> slot) { SignalShipClicked.connect(std::move(slot)); }
  void ConnectRightClicked(std::function<void()> slot) { SignalShipRightClicked.connect(std::move(slot)); }
  void ClearClicked() { SignalShipClicked.clear(); }
  void ClearRightClicked() { SignalShipRightClicked.clear(); }

  sigc::signal<void()> SignalShipClicked, SignalShipRightClicked, SignalFadeFinished;
  bool m_bHostile = false, m_bPlainBox = false, m_bBright = false, m_bHover = false;

  bool OnMouseDown(NPlexa::CMouseEvent* event) override;
  bool OnMouseUp(NPlexa::CMouseEvent* event) override;
  void OnEnter() override { m_bHover = true; }
  void OnLeave() override { m_bHover = false; }
  void OnDraw(NPlexa::CRenderData& render) override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnHit(NPlexa::CHitEvent* event) override;

 private:
  void Layout();

  uint32_t m_opacity = 0xFF000000u;
  int32_t m_nation = -1;
  int32_t m_flag = -1;
  CMappedPart m_nations[5];
  CMappedPart m_background, m_hostile, m_bright;
  NPlexa::CRect m_box;
  NPlexa::CPoint m_hotSpot, m_boxPos{0, 3}, m_iconOrigin;
  int32_t m_sheet = 0, m_direction = 5, m_count = 1;
  uint16_t m_flashTime = 0, m_flashPulse = 0;
  CValueAnimator m_fader;
  bool m_logoShown = false, m_logoLoaded = false;
};
