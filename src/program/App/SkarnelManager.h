#pragma once
// The game-state server: owns the game states, switches between them on request, creates
// and resets the 3D device for them and drives the frame: the due logic steps of the
// current state, then one painted frame.

#include <map>
#include <string>

#include "Base/ProgramObjects.h"
#include "plexa/SkarnelClient.h"
#include "skarnel/Skarnel.h"
#include "win/Window.h"

class CSkarnelManager : public ISkarnelServer {
 public:
  void SelectClient(const std::string& name) override;
  void AddClient(const std::string& name, CGameState* state) override;
  void RemoveClient(const std::string& name) override;
  bool Start(win::HWND window) override;
  void Shutdown() override;
  void ActivateClient(CGameState* state) override;
  void Update() override;
  void Paint(CGameState* state) override;
  CGameState* CurrentClient() const override { return m_current; }
  win::HWND GetWindow() const override { return m_window; }
  CGameState* FindClient(const std::string& name) const override;
  void SetPaintEnabled(bool enabled) override { m_paintEnabled = enabled; }
  const NSkarnel::PresentationParameters& GetPresentationParameters() const override { return m_params; }

  const std::string& CurrentName() const { return m_currentName; }
  bool IsSwitchPending() const { return m_switchPending; }
  bool IsDeviceReady() const { return m_deviceReady; }
  bool IsPaintEnabled() const { return m_paintEnabled; }

 private:
  void ResetDevice(CGameState* state);

  win::HWND m_window = nullptr;
  NSkarnel::PresentationParameters m_params;
  bool m_deviceReady = false;
  bool m_deviceCreated = false;
  CGameState* m_current = nullptr;
  CGameState* m_pending = nullptr;
  std::string m_pendingName;
  bool m_switchPending = false;
  std::string m_currentName = "no client";
  std::map<std::string, CGameState*> m_clients;
  bool m_resetting = false;
  bool m_paintEnabled = true;
};

// The single server, created on first use.
CSkarnelManager* GetSkarnelManager();
void DestroySkarnelManager();
