#pragma once
// A convoy of the composition side alone, for the tests of the composition and of the
// traders' books: the convoy object's operations answered plainly and counted.

#include <vector>

#include "Simulation/Ships/ConvoyGoods.h"

// Its nation is what the test sets; a deletion is recorded in the list it was given.
class CTestConvoy : public CConvoyGoods {
 public:
  explicit CTestConvoy(CConvoyHandle self, std::vector<CConvoyHandle>* deleted) : m_Self(self), m_pDeleted(deleted) {}
  CConvoyHandle GetConvoyHandle() const override { return m_Self; }
  uint8_t GetNation() const override { return nation; }
  uint32_t GetRepairTicksLeft() const override { return repairTicks; }
  void RedistributeArms() override { ++redistributions; }
  void UpdateComposition() override { ++compositionUpdates; }
  void ClampToCapacity() override { ++clamps; }
  void DeleteConvoy() override { m_pDeleted->push_back(m_Self); }

  uint8_t nation = 0;
  uint32_t repairTicks = 0;
  int redistributions = 0;
  int compositionUpdates = 0;
  int clamps = 0;

 private:
  CConvoyHandle m_Self;
  std::vector<CConvoyHandle>* m_pDeleted;
};
