#pragma once
// The marker of one town on the sea chart: the town's picture by its size, its name with a dark
// outline, the owner's logo in a frame, an anchor with the number of the player's convoys lying
// there, and a row of status icons (missing goods, settlers, an event, a mission). It tracks the
// pointer over the picture, the anchor and the name and emits a signal for each click. Every
// marker draws from the shared CTownMarkerImages and is hidden while they are missing.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <functional>
#include <string>

#include "Simulation/Templates/Handles.h"
#include "plexa/Drawable.h"
#include "plexa/SigC.h"

class CSeekarteStadt : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static constexpr const char* kNameFont = "fonts/Zarared_black1616aaah.res";
  static constexpr const char* kNumberFont = "fonts/Zarared_black13x13aaFHk.res";
  static constexpr const char* kTooltipGroup = "default";
  // Kinds: -1 none, 0 to 4 the size classes, 5 a town the player does not know (never drawn or
  // hit), 6 a town founded during the game.
  static constexpr int32_t kHidden = 5;
  // State bits.
  enum : uint32_t {
    kPictureOver = 1u << 2, kPicturePressed = 1u << 3, kAnchorOver = 1u << 7, kAnchorPressed = 1u << 8,
    kNameOver = 1u << 11, kNamePressed = 1u << 12, kInside = 1u << 13, kHighlight = 1u << 14
  };
  // Hovered parts, for the tooltip.
  enum EPart : int32_t { PART_NONE = 0, PART_PICTURE = 1, PART_ANCHOR = 2, PART_EVENT = 3, PART_SETTLER = 4,
                         PART_GOODS = 5, PART_NAME = 7 };
  static const std::string& StaticClassName();

  CSeekarteStadt(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  int32_t SetKind(int32_t kind);
  int32_t GetKind() const { return m_kind; }
  void SetName(const std::u16string& name);
  const std::u16string& GetTownName() const { return m_name; }
  void SetAnchorCount(int32_t count);
  uint8_t GetAnchorCount() const { return m_anchorCount; }
  const std::u16string& GetNumberText() const { return m_number; }
  void Relayout(int32_t);
  void SetMissionMarker(bool on) { m_mission = on; }
  void SetMissingGoods(uint8_t goods) { m_missingGoods = goods; }
  void SetEventKind(int32_t kind) { m_eventKind = kind; }
  void SetSettlerState(int32_t state) { m_settlerState = state; }
  void SetHighlight(bool on) { m_state = on ? m_state | kHighlight : m_state & ~kHighlight; }
  // 5 stands for the player's logo (slot 4); anything else keeps its low byte (255 none).
  void SetLogo(int32_t logo) { m_logo = logo == 5 ? 4 : int32_t(uint8_t(logo)); }
  int32_t GetLogo() const { return m_logo; }
  uint8_t GetMissingGoods() const { return m_missingGoods; }
  int32_t GetSettlerState() const { return m_settlerState; }
  int32_t GetEventKind() const { return m_eventKind; }
  bool GetMissionMarker() const { return m_mission; }
  bool IsHighlighted() const { return (m_state & kHighlight) != 0; }
  uint32_t GetState() const { return m_state; }
  int32_t PictureState() const { return int32_t(m_state & 3); }
  int32_t AnchorState() const { return int32_t((m_state >> 5) & 3); }
  int32_t NameState() const { return int32_t((m_state >> 9) & 3); }
  int32_t GetHoveredPart() const { return m_hovered; }
  // Positions relative to the marker, from the last layout and draw.
  NPlexa::CPoint PicturePos() const { return m_picturePos; }
  NPlexa::CPoint NamePos() const { return m_namePos; }
  NPlexa::CPoint AnchorPos() const { return m_anchorPos; }
  NPlexa::CPoint LogoPos() const { return m_logoPos; }
  NPlexa::CPoint GoodsPos() const { return m_goodsPos; }
  NPlexa::CPoint SettlerPos() const { return m_settlerPos; }
  NPlexa::CPoint EventPos() const { return m_eventPos; }
  // The tooltip the hovered part shows (empty for none).
  std::u16string TooltipText() const;
  // The name of a town's event for the event icon's tooltip, from the game screen while it
  // runs; without it the icon shows none.
  using FnEventTooltip = std::function<std::u16string(CStadtHandle, int32_t)>;
  static FnEventTooltip& EventTooltipSource();

  CStadtHandle m_town;
  bool m_bHoverImage = true;
  sigc::signal<void()> SignalTownClicked, SignalTownRightClicked, SignalAnchorClicked, SignalNameClicked;

  bool OnMouseMove(NPlexa::CMouseEvent* event) override;
  bool OnMouseDown(NPlexa::CMouseEvent* event) override;
  bool OnMouseUp(NPlexa::CMouseEvent* event) override;
  void OnEnter() override;
  void OnLeave() override;
  void OnDraw(NPlexa::CRenderData& render) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnHit(NPlexa::CHitEvent* event) override;

 private:
  void Layout();
  // Sets one of the three two-bit states (shift 0 picture, 5 anchor, 9 name).
  void SetPartState(int shift, uint32_t value) { m_state = (m_state & ~(3u << shift)) | (value << shift); }
  bool OverPicture(const NPlexa::CPoint& p) const;
  bool OverAnchor(const NPlexa::CPoint& p) const;
  bool OverName(const NPlexa::CPoint& p) const;
  bool OverIcon(int which, const NPlexa::CPoint& p) const;
  NPlexa::CPoint Local(const NPlexa::CMouseEvent* event) const;
  void UpdateTooltip();

  NPlexa::CPoint m_picturePos, m_namePos, m_numberPos, m_anchorPos, m_logoPos, m_settlerPos, m_goodsPos, m_eventPos;
  int32_t m_kind = -1;
  bool m_mission = false;
  uint8_t m_missingGoods = 255;
  int32_t m_settlerState = -1;
  int32_t m_eventKind = -1;
  std::u16string m_number;
  uint8_t m_anchorCount = 0;
  std::u16string m_name;
  int32_t m_hovered = PART_NONE;
  uint32_t m_state = 1u | 1u << 5 | 1u << 9;
  int32_t m_logo = -1;
  int m_nameWidth = 0, m_nameHeight = 0;
};
