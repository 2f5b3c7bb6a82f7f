#pragma once
// The logbook's company page: the player's offices, houses, businesses, ships and crews, the
// towns with an office, the wealth, and a diagram of one of five company figures over time,
// paged through with two arrows.

#include <array>
#include <cstdint>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "plexa/Geometry.h"

class CEventPlayerStatistic;
class CIconButton;
class CVorluneDiagramm;
namespace NPlexa {
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CUnternehmenPage : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "UNTERNEHMEN_PAGE_800x600.screen";
  static constexpr int32_t kTabKey = 819;
  static constexpr const char* kTabCaption = "IDT_LOG_UNTERNEHMEN";
  static constexpr int32_t kKinds = 5;
  static constexpr int64_t kAxisTop = 2147483646;

  // The graph kind shared by every page for the run of the program.
  static int32_t& GraphKind();

  // The points of a kind's graph over the statistics: the wealth is drawn in quarters once any
  // sample reaches 2^31.
  struct SGraph {
    std::vector<NPlexa::CPoint> points;
    int64_t minimum = 0, maximum = 0;
    bool quartered = false;
  };
  static SGraph MakeGraph(const CEventPlayerStatistic* stats, int32_t kind);
  // The same over the kind's values of the samples, oldest first.
  static SGraph MakeGraph(const std::vector<int64_t>& values, bool wealth);

  CUnternehmenPage();
  ~CUnternehmenPage() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void OnNextKind();
  void OnPreviousKind();
  CVorluneDiagramm* Diagram() const { return m_diagram; }
  CIconButton* DownButton() const { return m_down; }
  CIconButton* UpButton() const { return m_up; }

 private:
  void DrawDiagram();
  void SetCaption();
  void EnableButtons();

  CVorluneDiagramm* m_diagram = nullptr;
  std::array<NPlexa::CTextBox*, 10> m_counters{};
  NPlexa::CTextBox* m_towns = nullptr;
  NPlexa::CTextBox* m_caption = nullptr;
  NPlexa::CTextBoxEx* m_wealth = nullptr;
  CIconButton* m_down = nullptr;
  CIconButton* m_up = nullptr;
};
