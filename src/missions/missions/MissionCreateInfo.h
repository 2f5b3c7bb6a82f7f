#pragma once
// What a mission is created from: its script, and the town and trader it is made for. Both
// handles keep the typed-handle rule: a value of another kind is the unset handle.

#include <string>

#include "Simulation/Templates/Handles.h"

class CMissionCreateInfo {
 public:
  CMissionCreateInfo() = default;
  CMissionCreateInfo(CStadtHandle town, CHaendlerHandle trader, std::string script)
      : m_Town(town), m_Trader(trader), m_sScript(std::move(script)) {}

  CStadtHandle GetTown() const { return m_Town; }
  CHaendlerHandle GetTrader() const { return m_Trader; }
  const std::string& GetScript() const { return m_sScript; }

 private:
  CStadtHandle m_Town;
  CHaendlerHandle m_Trader;
  std::string m_sScript;
};
