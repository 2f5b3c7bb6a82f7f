#pragma once
// The player's settings across program runs, kept in "options.dat" in the save folder:
// volumes, hotkeys, detail levels, interface switches, the scenario goals reached and the
// last entries of the new-game set-up.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

constexpr int OPTIONS_HOTKEY_COUNT = 27;
constexpr size_t OPTIONS_BLOCK_SIZE = 132;
constexpr uint32_t OPTIONS_FILE_VERSION = 2190;

// The default key of each hotkey action (Windows virtual-key codes). The start menu fills the
// hotkey table with them, and the options file gives them back to an action it holds no
// usable key for.
extern const int32_t g_DefaultHotkeys[OPTIONS_HOTKEY_COUNT];

// The settings block, stored field by field as 132 bytes (padding written as zeros).
struct SOptionsBlock {
  uint8_t musicVolume = 0;
  uint8_t effectVolume = 0;
  uint8_t videoVolume = 0;
  uint8_t ambienceVolume = 0;
  uint8_t voiceVolume = 0;
  uint8_t soundOff = 0;  // 1: all sound muted
  int32_t hotkeys[OPTIONS_HOTKEY_COUNT] = {};  // virtual-key code per hotkey action, 0 for none
  uint8_t waterDetail = 2;  // 0 low, 1 normal, 2 high; also the coast reflection
  uint8_t shipDetail = 2;
  uint8_t townDetail = 2;
  uint8_t tooltips = 1;
  uint8_t videos = 1;
  uint8_t shipInformation = 1;
  uint8_t pauseGame = 0;
  uint8_t edgeScrolling = 1;
  uint32_t scenarioGoals = 0;  // bit n: goal n reached
  uint8_t mailChime = 1;

  bool operator==(const SOptionsBlock&) const = default;
};

// What the new-game set-up offers again next time.
struct SOptionsSetup {
  std::string logoFile;  // the default logo the player chose
  std::u16string firstName;
  std::u16string surname;
  uint8_t difficulty = 1;
  uint8_t attribute = 1;
  uint8_t startTown = 0;
  uint8_t startKind = 1;

  bool operator==(const SOptionsSetup&) const = default;
};

// The category volumes and mute switch of the music manager.
struct SMusicSettings {
  uint8_t music = 0, video = 0, ambience = 0, voice = 0;
  bool muted = false;
};

// Where Gather and Apply meet the rest of the program. Each part fills its own hooks when it
// starts; while a hook is empty the options keep the value they hold and hand nothing over.
struct SOptionsHooks {
  // Music manager.
  std::function<SMusicSettings()> getMusic;
  std::function<void(const SMusicSettings&)> setMusic;
  // Sound-effect manager and the effect player beneath it.
  std::function<uint8_t()> getEffectVolume;
  std::function<void(uint8_t)> setEffectVolume;
  std::function<bool()> isEffectPlayerOn;
  std::function<void(uint8_t)> setEffectPlayerVolume;
  // The effects' on switch: set before the effect volume, which reaches the player only while on.
  std::function<void(bool)> setEffectPlayerOn;
  // Hotkey table: the key of an action, nothing when the action is not in the table.
  std::function<std::optional<int32_t>(int action)> getHotkey;
  std::function<void(int action, int32_t code)> setHotkey;
  // Display device: false without one; else its texture-operation capabilities.
  std::function<bool(bool& dotProduct, bool& bumpEnvMap)> getDisplayCaps;
};

class COptions {
 public:
  COptions() = default;
  virtual ~COptions() = default;

  SOptionsBlock& Settings() { return m_settings; }
  const SOptionsBlock& Settings() const { return m_settings; }
  SOptionsSetup& Setup() { return m_setup; }
  const SOptionsSetup& Setup() const { return m_setup; }

  // Copies the current sound settings and hotkeys in, and lowers the water detail to what
  // the display device supports. An action the hotkey table does not hold keeps its key.
  void Gather();
  // Hands the volumes, the mute state and the hotkeys to their owners.
  void Apply() const;

  // "options.dat" in the save folder. Save is true once every byte is on disk (the old file
  // stays when writing fails); Load is true when the whole file was read, and keeps what was
  // read before a gap in a short file. An action whose stored key is 0, a key no key of the
  // keyboard gives, or the key of another action gets its default key (RepairHotkeys).
  bool Save() const;
  bool Load();
  static std::string FilePath();
  // Gives those actions of the block their default keys; -1 (an action without a key) stays.
  // How many actions were given their default, each written to the log.
  static int RepairHotkeys(SOptionsBlock& block);

  // Keeps the block so that the changes of an option screen can be taken back.
  void KeepSettings();
  void RestoreSettings();

  // -1 without a display device, else the highest water detail it supports (0 to 2).
  static int WaterDetailCapability();
  static SOptionsHooks& Hooks();

 private:
  SOptionsBlock m_settings;
  SOptionsBlock m_kept;
  bool m_hasKept = false;
  SOptionsSetup m_setup;
};

// The program's one options object.
COptions& GetOptions();
