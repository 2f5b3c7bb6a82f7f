#pragma once
// The sea chart's pop-up for choosing one of several convoys at one spot: a row per convoy with
// its owner's flag, a badge by its kind and its number of ships, the row under the mouse
// highlighted and named in the tooltip. Releasing the mouse button anywhere picks the row under
// it (if any) and closes the pop-up; the chart screen acts on the two signals.

#include <sigc++/sigc++.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/MappedPart.h"
#include "Simulation/Templates/Handles.h"
#include "plexa/Animation.h"
#include "plexa/Drawable.h"
#include "plexa/EngineTexture.h"
#include "plexa/SigC.h"
#include "plexa/TexturePage.h"

class CKonvoi;

struct CMultipleChoiceEntry {
  CConvoyHandle convoy;
  NPlexa::CEngineTexture flag;
  bool hasFlag = false;
  std::u16string text;  // the row's tooltip
};

class CMultipleChoice : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static constexpr const char* kFont = "fonts/Zarared_bold13x13aaFHk.res";
  static constexpr const char* kRowBackground = "imagesSD\\Cv2_Seekarte_SchiffInfoBg.yor";
  static constexpr const char* kHostileBadge = "imagesSD\\Cv2_Seekarte_SchiffInfo_Boese.yor";
  static constexpr const char* kBrightBadge = "imagesSD\\Cv2_Seekarte_SchiffInfo_hell.yor";
  static constexpr const char* kHighlight = "scripts/Cv2_Ship_hl.anim";

  // The picture of a convoy owner's flag (a nation's, the player's own, the pirates'); the
  // in-game interface registers it. Without it rows have no flag.
  using OwnerFlagImage = std::function<std::string(CConvoyHandle)>;
  static void SetOwnerFlagImageHook(OwnerFlagImage hook);

  static const std::string& StaticClassName();

  CMultipleChoice(std::string name, NPlexa::CObject* parent, int id);
  ~CMultipleChoice() override;
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // Appends a row for the convoy (nothing for one that does not exist) and highlights the
  // first row; the pop-up grows to hold the rows.
  void AddConvoy(CConvoyHandle convoy);
  // No rows, none highlighted; the pop-up keeps its size.
  void Clear();
  size_t Count() const { return m_entries.size(); }
  const CMultipleChoiceEntry& Entry(size_t i) const { return *m_entries[i]; }
  int HoverIndex() const { return m_hover; }
  const NPlexa::CRect& RowRect() const { return m_row; }
  // Loads a flag picture into the row; false (and no flag) when it cannot be had.
  bool LoadFlagTexture(CMultipleChoiceEntry& entry, const std::string& file);

  sigc::signal<void(CConvoyHandle)>& SignalSelected() { return m_selected; }
  sigc::signal<void()>& SignalClosed() { return m_closed; }

  // The convoy kinds the rows tell apart.
  static bool IsHostile(const CKonvoi& convoy);
  static bool IsBright(const CKonvoi& convoy);
  // The row's tooltip for the convoy.
  static std::u16string RowText(const CKonvoi& convoy);
  // Where a ship count of that width in pixels is centred in its 14-pixel badge.
  static int CountOffset(int width);

  bool OnMouseMove(NPlexa::CMouseEvent* event) override;
  bool OnMouseUp(NPlexa::CMouseEvent* event) override;
  void OnDraw(NPlexa::CRenderData& render) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void SetHover(int index);
  void DrawRow(NPlexa::CRenderData& render, const CMultipleChoiceEntry& entry, const CKonvoi& convoy, int y);

  sigc::signal<void(CConvoyHandle)> m_selected;
  sigc::signal<void()> m_closed;
  std::vector<std::unique_ptr<CMultipleChoiceEntry>> m_entries;
  CMappedPart m_rowPart, m_hostile, m_bright;
  NPlexa::CRect m_row;
  int m_hover = -1;
  NPlexa::CAnimation m_highlight;
};
