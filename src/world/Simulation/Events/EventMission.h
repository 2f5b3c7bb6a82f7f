#pragma once
// The game-time timer of a mission (event class 22, Global_CreateTimer): at its time it sends
// OnTimer with its own handle to the mission that made it, then ends. A timer whose mission is
// gone logs that and ends.

#include <cstdint>
#include <string>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventMission : public CEventBase {
 public:
  static constexpr uint8_t kClass = 22;
  static constexpr const char* kSource = "Simulation\\Events\\EventMission";
  // A script name longer than this in a save is damage.
  static constexpr size_t kMaxScriptName = 255;
  enum : int32_t { kLineScriptName = 48 };

  // A timer of the mission (its script's name kept for the log), due at the absolute time.
  static CEventHandle Create(CMissionHandle mission, const std::string& script, uint32_t dueTime);

  uint8_t GetType() const override { return kClass; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  CEventHandle GetSelf() const { return m_Self; }
  CMissionHandle GetMission() const { return m_Mission; }
  const std::string& GetScriptName() const { return m_sScript; }

  // A saved script name: bounded, else CLoadExeption with the source and line given.
  static std::string ReadScriptName(MemStream& stream, const char* source, int32_t line);

 private:
  CEventHandle m_Self;
  CMissionHandle m_Mission;
  std::string m_sScript;
};
