/*
 * Installs itself as the process-wide land battle view for as long as it lives, so code under test
 * that looks up that view reaches this object. Instances must end in reverse order of creation,
 * because each destructor puts back the view that was current when it was built. The
 * battle-switching calls are written to `calls` in the order they arrive, view modes go to
 * `modes`, and harbour markers to `markers`. The shown town is whatever `SetCurrentTown` or
 * `ShowTown` stored last. Tests read and set the public fields directly.
 */
#pragma once
// The game screen as the played battles see it (ILandBattleView), noting the screens they
// enter and leave; a duel page is there or not as the test says.

#include <string>
#include <vector>

#include "Simulation/Battles/LandBattleSeams.h"

class CBattleScreens : public ILandBattleView {
 public:
  // Saves the current view before replacing it, so the destructor can put it back.
  CBattleScreens() : m_pBefore(GetLandBattleView()) { GetLandBattleView() = this; }
  ~CBattleScreens() override { GetLandBattleView() = m_pBefore; }

  void SetCurrentTown(CStadtHandle town) override { current = town; }
  void SetViewMode(int32_t mode) override { modes.push_back(mode); }
  CStadtHandle GetShownTown() override { return current; }
  void StartLandBattle() override {}
  void EndLandBattle() override {}
  ILandSoldier* AddWalker(int32_t, int32_t, uint8_t) override { return nullptr; }
  void RemoveWalker(ILandSoldier*) override {}
  void SetMouseCallback(std::function<void(ILandSoldier*, int32_t, int32_t, int32_t)>) override {}
  void SetGateCallback(std::function<int32_t(int32_t, int32_t)>) override {}
  void SetMaxHealth(int32_t) override {}
  void SetMaxStamina(int32_t) override {}
  void SetStaminaWarning(int32_t) override {}
  void SetMaxGateValue(int32_t) override {}
  void SetTargetCross(float, float) override {}
  void PlaySoundAt(int32_t, float, float) override {}
  int32_t PollKey(int32_t) override { return 0; }

  // Each screen change adds one fixed string, so a test can compare the whole sequence of entered
  // and left screens against a list.
  void EnterSeaBattle(CBattleHandle) override { calls.push_back("sea"); }
  void ReturnFromSeaBattle(CBattleHandle) override { calls.push_back("back from sea"); }
  void EnterHarbourBattle(CStadtHandle town, CBattleHandle) override {
    harbourTown = town;
    calls.push_back("harbour");
  }
  void ReturnToChart() override { calls.push_back("chart"); }
  void EnterDuel(CBattleHandle) override { calls.push_back("duel"); }
  void EndDuel() override { calls.push_back("end duel"); }
  void ShowTown(CStadtHandle town) override {
    current = town;
    calls.push_back("town");
  }
  // Clearing empties `markers` and each add appends one slot, so the vector holds the slots added
  // since the last clear, duplicates included.
  void ClearHarbourMarkers() override { markers.clear(); }
  void AddHarbourMarker(uint8_t slot) override { markers.push_back(slot); }
  bool HasDuelPage() override { return duelPage; }

  // Defaults to false, so `HasDuelPage` reports no duel page unless a test sets this.
  bool duelPage = false;
  CStadtHandle current;
  CStadtHandle harbourTown;
  std::vector<int32_t> modes;
  std::vector<std::string> calls;
  std::vector<uint8_t> markers;

 private:
  ILandBattleView* m_pBefore;
};
