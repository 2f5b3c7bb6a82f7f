#pragma once
// The chart's convoy pick list: one row per convoy with a flag, a ship icon and a text. It sizes
// itself to its rows, lights the row under the pointer and reports a click on a row with the
// button (0 left, 1 another) and the row's convoy.

#include <sigc++/sigc++.h>

#include <memory>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/MappedPart.h"
#include "Simulation/Templates/Handles.h"
#include "plexa/Drawable.h"
#include "plexa/SigC.h"

class CPickListEntry {
 public:
  CPickListEntry(CConvoyHandle convoy, std::u16string text, uint8_t flag, int32_t icon)
      : m_text(std::move(text)), m_flag(flag), m_convoy(convoy), m_icon(icon) {}
  virtual ~CPickListEntry() = default;

  std::u16string m_text;
  uint8_t m_flag;          // 0 to 6 shown, another value none
  CConvoyHandle m_convoy;
  int32_t m_icon;          // 1 to 10 shown, another value none
};

class CSeekarteMiniSelection : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static constexpr int kRowWidth = 160, kRowHeight = 16;
  static constexpr int kFlags = 7, kIcons = 10;
  static constexpr uint32_t kBackground = 0x5A000000u, kHover = 0xFFFAF399u, kTextColour = 0xFFDCDCDCu;
  static constexpr const char* kFont = "fonts/Zarared_black13x13aaFHk.res";
  static const char* const kFlagPictures[kFlags];
  static const std::string& StaticClassName();

  CSeekarteMiniSelection(std::string name, NPlexa::CObject* parent, int id);
  ~CSeekarteMiniSelection() override;
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // False, changing nothing, when a row has the convoy already.
  bool AddEntry(CConvoyHandle convoy, const std::u16string& text, uint8_t flag, int32_t icon);
  void RemoveEntry(CConvoyHandle convoy);
  void Clear();
  bool Contains(CConvoyHandle convoy) const;
  size_t Count() const { return m_rows.size(); }
  // The row under a screen point, -1 for none.
  int RowAt(int x, int y) const;
  int RowAt(const NPlexa::CPoint& p) const { return RowAt(p.x, p.y); }
  int HoveredRow() const { return m_hovered; }
  int PressedRow() const { return m_pressed; }

  sigc::signal<void(int, CConvoyHandle)> SignalEntryClicked;

  bool OnMouseMove(NPlexa::CMouseEvent* event) override;
  bool OnMouseDown(NPlexa::CMouseEvent* event) override;
  bool OnMouseUp(NPlexa::CMouseEvent* event) override;
  void OnEnter() override;
  void OnLeave() override;
  void OnDraw(NPlexa::CRenderData& render) override;

 private:
  void Resize();
  bool IsOver(const NPlexa::CMouseEvent* event) const;

  int32_t m_pressed = -1;
  int32_t m_hovered = -1;
  bool m_inside = false;
  CMappedPart m_flagParts[kFlags];
  CMappedPart m_iconParts[kIcons];
  std::vector<std::unique_ptr<CPickListEntry>> m_rows;
};
