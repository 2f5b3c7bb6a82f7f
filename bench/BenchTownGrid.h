#pragma once
// The town view's placed objects on a grid of their own for the benchmarks: the objects in
// placement order and the cell each covers; nothing else of the grid's work.

#include <functional>
#include <vector>

#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/TownViewSeams.h"

namespace benchtown {
class CBenchGrid : public ITownViewGrid {
 public:
  void ForEachPlacedObject(CLightningView&, const std::function<void(const SPlacedObject&)>& visit) override {
    for (const SPlacedObject& node : nodes) visit(node);
  }
  const SPlacedObject* ObjectAtCell(CLightningView&, int32_t column, int32_t row) override {
    if (column < 0 || row < 0 || column >= CLightningView::kGridColumns || row >= CLightningView::kGridRows)
      return nullptr;
    const int32_t i = cells[size_t(row * CLightningView::kGridColumns + column)];
    return i < 0 ? nullptr : &nodes[size_t(i)];
  }
  void ClearObjects(CLightningView&) override {}
  void PaintLights(CLightningView&) override {}
  void RefreshScrollCell(CLightningView&) override {}
  void FollowScrollCell(CLightningView&) override {}
  void SpawnAmbientWalkers(CLightningView&) override {}
  void CentreOnObject(CLightningView&, int32_t, int32_t) override {}
  void SetTownAlight(CLightningView&) override {}
  void CloseGates(CLightningView&) override {}
  void OpenGates(CLightningView&) override {}
  uint16_t FindTemplate(CLightningView&, int32_t, int32_t, int32_t) override { return 0; }
  void SelectInBand(CLightningView&, float, float, float, float) override {}
  void Draw(CLightningView&, ETownPass) override {}

  std::vector<SPlacedObject> nodes;
  std::vector<int32_t> cells = std::vector<int32_t>(size_t(CLightningView::kGridColumns * CLightningView::kGridRows), -1);
};
}  // namespace benchtown
