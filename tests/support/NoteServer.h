#pragma once
// A game-state server for tests below the program: it notes the states it is asked to switch
// to and has no states, window or device of its own.

#include <string>
#include <vector>

#include "Base/ProgramObjects.h"

class CNoteServer : public ISkarnelServer {
 public:
  void SelectClient(const std::string& name) override { selected.push_back(name); }
  void AddClient(const std::string&, CGameState*) override {}
  void RemoveClient(const std::string&) override {}
  bool Start(win::HWND) override { return false; }
  void Shutdown() override {}
  void ActivateClient(CGameState*) override {}
  void Update() override {}
  void Paint(CGameState*) override {}
  CGameState* CurrentClient() const override { return nullptr; }
  win::HWND GetWindow() const override { return nullptr; }
  CGameState* FindClient(const std::string&) const override { return nullptr; }
  void SetPaintEnabled(bool) override {}
  const NSkarnel::PresentationParameters& GetPresentationParameters() const override { return m_params; }

  std::vector<std::string> selected;

 private:
  NSkarnel::PresentationParameters m_params;
};
