// The trade window's refresh, which the game menu runs with every update of the open window
// (its tab check each frame): the town's market and the player's convoy lying there, on the
// goods page (19 rows, each side's amount, a unit price from the market's curve for each button,
// the town's shortage and production marks) and on the cargo page (arms, shot, cannons, sailors
// and settlers, the cannon and crew places and the town's sailors and settlers texts), on the
// engine's null device so that only the window's own work is timed.

#include "BenchDisplay.h"
#include "Frontend2D/Screens/Trade/HandelsFenster.h"
#include "Frontend2D/Screens/Trade/TransferUnits.h"
#include "support/TradeWorld.h"

namespace {
using benchdisplay::CDisplay;

void UpdatePage(benchmark::State& state, bool cargo) {
  CDisplay display(state, true);
  if (!display.Ready()) return;
  tradeworld::STradeWorld w;
  w.Build();
  w.Convoy().AddGoods(NGoods::ZUCKER, 40);
  TransferUnits() = 10;
  NPlexa::CDrawable* host = gamemenu::LoadScreenText("CScreen TRADE_BENCH 0 0 560 400\n", nullptr);
  {
    CHandelsFenster page;
    page.Setup(host);
    page.SetCargoPage(cargo);
    page.SetSide(0, ITradeMenuPage::kTown, w.town.GetValue());
    page.SetSide(1, ITradeMenuPage::kConvoy, w.convoy.GetValue());
    for (auto _ : state) page.Update();
    page.Close();
  }
  host->Destroy();
  TransferUnits() = 1;
  w.Tear();
}

void BM_TradeWindowUpdateGoods(benchmark::State& state) { UpdatePage(state, false); }
BENCHMARK(BM_TradeWindowUpdateGoods)->Unit(benchmark::kMicrosecond);

void BM_TradeWindowUpdateCargo(benchmark::State& state) { UpdatePage(state, true); }
BENCHMARK(BM_TradeWindowUpdateCargo)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
