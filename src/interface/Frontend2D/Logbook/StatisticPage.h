#pragma once
// The chronicle's statistics page: the four colonial nations' inhabitants, towns or the value
// of one goods kind as a line diagram, by month (the last twelve samples) or by year. One page
// serves the three statistics tabs; the chronicle window sets its kind on every tab change.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Ingame/GameMenuPages.h"

class CColorStatic;
class CDrawClient;
class CEventNationStatistic;
class CIconButton;
class CRadioButtonGroup;
class CVorluneDiagramm;
namespace NPlexa {
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CStatisticPage : public CBaseControl, public IStatisticMenuPage {
 public:
  static constexpr const char* kScreenFile = "STATISTIC_PAGE_800x600.screen";
  static constexpr const char* kConsoleFile = "STATISTIK_KONSOLE_800x600.screen";
  static constexpr const char* kGoodsConsoleFile = "STATISTIK_KONSOLE_WARENAUSWAHL_800x600.screen";
  static constexpr int32_t kTabKey = 204;
  static constexpr const char* kTabCaption = "IDT_CHR_EINWOHNER";
  enum EKind : int32_t { kNone = -1, kInhabitants = 0, kTowns = 1, kGoods = 2 };
  enum EPeriod : int32_t { kMonths = 0, kYears = 1 };
  static constexpr int32_t kGoodsKinds = 19;
  static constexpr uint32_t kProductionCostColour = 0xFF4B4B4Bu;
  // The four nations' series colours: the base colours under an alpha of 0xDC.
  static const std::array<uint32_t, 4>& SeriesColours();
  // The value-axis marks and the production cost of the goods group of a goods index.
  struct SGoodsGroup {
    std::array<int32_t, 4> marks;
    int32_t cost;
  };
  static const SGoodsGroup& GroupOf(int32_t goods);
  // The axis top over a maximum value: the next round number above it.
  static int32_t NiceCeiling(int32_t value);
  // The year axis over a number of years: its step and its length (the axis runs from 0 to
  // length - 1; the production-cost line to length).
  struct SYearAxis {
    int32_t step, length;
  };
  static SYearAxis YearAxis(int32_t years);
  // The value label of tick i (of five) up to the top, in thousands above a maximum of 10,000.
  static std::u16string ValueLabel(int32_t tick, int32_t top, int64_t maximum);

  CStatisticPage();
  ~CStatisticPage() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void SetKind(int32_t kind);
  void SetStatistic(int32_t kind) override { SetKind(kind); }
  void OnPeriodSelected(int index);
  void OnGoodsButton(CIconButton* button);

  int32_t GetKind() const { return m_kind; }
  int32_t GetPeriod() const { return m_period; }
  int32_t GetGoods() const { return m_goods; }
  CVorluneDiagramm* Diagram() const { return m_diagram; }
  bool HasNoData() const { return m_noData == 1; }
  NPlexa::CDrawable* Console() const { return m_console; }
  CRadioButtonGroup* Periods() const { return m_periods.get(); }

 private:
  void ApplyNoData(bool noData);
  void ShowGoodsName();
  // The time axis, its labels and the points of each nation for the value of a sample and of
  // a year; false when there are too few samples (no data).
  bool DrawSeries(const CEventNationStatistic& stats, const std::function<int64_t(uint32_t, uint8_t)>& sample,
                  const std::function<int64_t(uint32_t, uint8_t)>& year, int64_t cap,
                  std::array<std::vector<NPlexa::CPoint>, 4>& points, int64_t& maximum, int32_t& costEnd);
  void DrawNations(const CEventNationStatistic& stats);
  void DrawGoods(const CEventNationStatistic& stats);
  void SetupAxes();

  CVorluneDiagramm* m_diagram = nullptr;
  std::array<NPlexa::CTextBoxEx*, 4> m_legendTexts{};
  std::array<CDrawClient*, 4> m_legendLines{};
  int32_t m_period = kMonths;
  std::unique_ptr<CRadioButtonGroup> m_periods;
  int32_t m_kind = kNone;
  NPlexa::CDrawable* m_consolePlace = nullptr;
  NPlexa::CDrawable* m_console = nullptr;
  NPlexa::CTextBox* m_caption = nullptr;
  CIconButton* m_right = nullptr;
  CIconButton* m_left = nullptr;
  int32_t m_goods = 0;
  CColorStatic* m_goldSymbol = nullptr;
  // Not applied yet: the first state shows or hides the message whatever the screen file says.
  uint8_t m_noData = 255;
  NPlexa::CTextBox* m_axisFont = nullptr;
};
