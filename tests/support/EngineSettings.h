#pragma once
// A settings folder of the test's own for as long as the object lives, with the engine's
// options file ("engine.ini") written into it.

#include <cstdlib>
#include <string>

#include "support/TempTree.h"

class CEngineSettings {
 public:
  CEngineSettings() {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    m_old = old ? old : "";
    setenv("XDG_CONFIG_HOME", m_tree.Root().c_str(), 1);
  }
  ~CEngineSettings() { setenv("XDG_CONFIG_HOME", m_old.c_str(), 1); }
  CEngineSettings(const CEngineSettings&) = delete;
  CEngineSettings& operator=(const CEngineSettings&) = delete;

  void WriteOptions(const std::string& text) { m_tree.Write("Kestrand Entertainment/Corvala 2 Sarn/engine.ini", text); }

 private:
  TempTree m_tree{"settings"};
  std::string m_old;
};
