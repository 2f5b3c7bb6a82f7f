#pragma once
// The route map: the political map turned into the route editor's map. A click on a town adds
// it to the route as its next station, the route is drawn as dashed lines from town to town and
// closed back to the first, and a button takes the last station away again. The route editing
// controller connects its two signals and redraws the route after every change.

#include <sigc++/sigc++.h>

#include <vector>

#include "Frontend2D/Logbook/PoliticalMap.h"
#include "plexa/Geometry.h"

class CDrawClient;
namespace NPlexa {
class CButton;
class CTextBox;
}  // namespace NPlexa

class CAutoHandelKarte : public CPoliticalMap {
 public:
  static constexpr const char* kScreenFile = "AUTOHANDEL_KARTE_800x600.screen";
  static constexpr size_t kFullRoute = 16;
  // The lines: dashed, a black shadow one pixel off under a white line, and the closing line.
  static constexpr int32_t kDashed = 2;
  static constexpr uint32_t kShadowColour = 0xFF000000;
  static constexpr uint32_t kLineColour = 0xFFFFFFFF;
  static constexpr uint32_t kClosingColour = 0xFFE6E600;

  CAutoHandelKarte();
  ~CAutoHandelKarte() override;

  void Setup(NPlexa::CObject* parent) override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void SetEditable(bool editable);
  bool IsEditable() const { return m_editable; }
  void DrawRoute(const std::vector<CStadtHandle>& towns);
  // A town's place on the map: its chart position times the map's scales.
  NPlexa::CPoint MapPosition(CStadtHandle town) const;
  CDrawClient* Lines() const { return m_lines; }

  sigc::signal<void(CStadtHandle)> TownClicked;
  sigc::signal<void()> DeleteLastClicked;

 protected:
  void SetTownTooltip(CStadtHandle town, CIconButton* button) override;
  void OnTownClicked(CStadtHandle town) override;

 private:
  void OnDeleteLast();

  CStadtHandle m_lastClicked;
  bool m_editable = false;
  NPlexa::CButton* m_deleteLast = nullptr;
  CDrawClient* m_lines = nullptr;
  NPlexa::CTextBox* m_frame1 = nullptr;
  NPlexa::CTextBox* m_text = nullptr;
  NPlexa::CTextBox* m_frame2 = nullptr;
  NPlexa::CTextBox* m_warning = nullptr;
};
