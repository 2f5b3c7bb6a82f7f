#include "Simulation/Options.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Base/UserFiles.h"
#include "Simulation/Templates/MemStream.h"
#include "Synchronisation/LittleEndian.h"
#include "Synchronisation/SaveFile.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "win/Keys.h"

const int32_t g_DefaultHotkeys[OPTIONS_HOTKEY_COUNT] = {
    0x20, 0x52, 0x48, 0x57, 0x47, 0x4C, 0x4B, 0x4D, 0x50, 0x43, 0x4E, 0x42, 0x4A, 0x08,
    0x53, 0x1B, 0x09, 0x2A, 0x6B, 0x6D, 0x21, 0x22, 0x10, 0x13, 0x11, 0x70, 0x74};

namespace {
const char kMagic[4] = {'O', 'P', 'T', '2'};
// Far above anything the program writes; a bigger file is not ours.
constexpr size_t kMaxFileSize = 1 << 20;
constexpr uint8_t kMaxDetail = 2;
constexpr int32_t kNoKey = -1;  // an action without a key

// The one-byte fields of the block by their offset; the rest are the hotkeys at 8, the goal
// set at 124 and zero padding.
constexpr std::pair<size_t, uint8_t SOptionsBlock::*> kByteFields[] = {
    {0, &SOptionsBlock::musicVolume},     {1, &SOptionsBlock::effectVolume},
    {2, &SOptionsBlock::videoVolume},     {3, &SOptionsBlock::ambienceVolume},
    {4, &SOptionsBlock::voiceVolume},     {5, &SOptionsBlock::soundOff},
    {116, &SOptionsBlock::waterDetail},   {117, &SOptionsBlock::shipDetail},
    {118, &SOptionsBlock::townDetail},    {119, &SOptionsBlock::tooltips},
    {120, &SOptionsBlock::videos},        {121, &SOptionsBlock::shipInformation},
    {122, &SOptionsBlock::pauseGame},     {123, &SOptionsBlock::edgeScrolling},
    {128, &SOptionsBlock::mailChime},
};
constexpr size_t kHotkeysAt = 8, kGoalsAt = 124;

void WriteBlock(uint8_t* p, const SOptionsBlock& b) {
  std::fill_n(p, OPTIONS_BLOCK_SIZE, 0);
  for (const auto& [at, field] : kByteFields) p[at] = b.*field;
  for (int i = 0; i < OPTIONS_HOTKEY_COUNT; ++i) StoreLE32(p + kHotkeysAt + 4 * i, uint32_t(b.hotkeys[i]));
  StoreLE32(p + kGoalsAt, b.scenarioGoals);
}

SOptionsBlock ReadBlock(const uint8_t* p) {
  SOptionsBlock b;
  for (const auto& [at, field] : kByteFields) b.*field = p[at];
  for (int i = 0; i < OPTIONS_HOTKEY_COUNT; ++i) b.hotkeys[i] = int32_t(LoadLE32(p + kHotkeysAt + 4 * i));
  b.scenarioGoals = LoadLE32(p + kGoalsAt);
  return b;
}

// The detail levels index tables of their readers.
bool IsInRange(const SOptionsBlock& b) {
  return b.waterDetail <= kMaxDetail && b.shipDetail <= kMaxDetail && b.townDetail <= kMaxDetail;
}

// A key that some key of the keyboard gives: any other can never be pressed.
bool IsKeyboardKey(int32_t key) { return key > 0 && key < 256 && win::ScancodeFromVirtualKey(key) != 0; }

// One optional text: a length, then that many bytes or UTF-16 units when it is positive. The
// text changes only when it is complete.
template <class Text>
void ReadText(MemStream& in, Text& text) {
  const uint32_t n = in.ReadU32();
  if (n == 0) return;
  using Unit = typename Text::value_type;
  in.CheckSize(sizeof(Unit) * size_t(n));  // before allocating for it
  Text read(n, Unit(0));
  for (Unit& unit : read) unit = Unit(sizeof(Unit) == 1 ? in.ReadU8() : in.ReadU16());
  text = std::move(read);
}
}  // namespace

SOptionsHooks& COptions::Hooks() {
  static SOptionsHooks hooks;
  return hooks;
}

int COptions::WaterDetailCapability() {
  const auto& caps = Hooks().getDisplayCaps;
  bool dotProduct = false, bumpEnvMap = false;
  if (!caps || !caps(dotProduct, bumpEnvMap)) return -1;
  if (!dotProduct) return 0;
  return bumpEnvMap ? 2 : 1;
}

void COptions::Gather() {
  const SOptionsHooks& h = Hooks();
  SOptionsBlock& b = m_settings;
  bool soundOff = false, sound = false;
  if (h.getMusic) {
    const SMusicSettings music = h.getMusic();
    b.musicVolume = music.music;
    b.videoVolume = music.video;
    b.ambienceVolume = music.ambience;
    b.voiceVolume = music.voice;
    soundOff = music.muted;
    sound = true;
  }
  if (h.getEffectVolume) b.effectVolume = h.getEffectVolume();
  if (h.isEffectPlayerOn) {
    soundOff = soundOff || !h.isEffectPlayerOn();
    sound = true;
  }
  if (sound) b.soundOff = soundOff ? 1 : 0;

  // A table that is gone, or not filled yet, holds no keys in force: the block's stay.
  if (h.getHotkey)
    for (int action = 0; action < OPTIONS_HOTKEY_COUNT; ++action)
      b.hotkeys[action] = h.getHotkey(action).value_or(b.hotkeys[action]);

  const int capability = WaterDetailCapability();
  if (capability >= 0 && b.waterDetail > capability) b.waterDetail = uint8_t(capability);
}

void COptions::Apply() const {
  const SOptionsHooks& h = Hooks();
  const SOptionsBlock& b = m_settings;
  if (h.setMusic) h.setMusic({b.musicVolume, b.videoVolume, b.ambienceVolume, b.voiceVolume, b.soundOff != 0});
  if (h.setEffectPlayerVolume) h.setEffectPlayerVolume(b.soundOff ? 0 : b.effectVolume);
  if (h.setEffectPlayerOn) h.setEffectPlayerOn(b.soundOff == 0);
  if (h.setEffectVolume) h.setEffectVolume(b.effectVolume);
  if (h.setHotkey)
    for (int action = 0; action < OPTIONS_HOTKEY_COUNT; ++action) h.setHotkey(action, b.hotkeys[action]);
}

std::string COptions::FilePath() { return GetUserFiles().FilePath(USERFILE_SAVE) + "options.dat"; }

bool COptions::Save() const {
  const std::vector<uint8_t> file = MemStream::SaveTwoPass([this](MemStream& out) {
    out.WriteBlock(kMagic, 4);
    out.WriteU32(OPTIONS_FILE_VERSION);
    uint8_t block[OPTIONS_BLOCK_SIZE];
    WriteBlock(block, m_settings);
    out.WriteBlock(block, sizeof block);
    out.WriteU32(uint32_t(m_setup.logoFile.size()));
    out.WriteBlock(m_setup.logoFile.data(), m_setup.logoFile.size());
    for (const std::u16string* name : {&m_setup.firstName, &m_setup.surname}) {
      out.WriteU32(uint32_t(name->size()));
      for (char16_t unit : *name) out.WriteU16(uint16_t(unit));
    }
    for (uint8_t choice : {m_setup.attribute, m_setup.difficulty, m_setup.startTown, m_setup.startKind}) {
      out.WriteU32(1);
      out.WriteU8(choice);
    }
  });
  try {
    return WriteFileReplacing(FilePath(), file);
  } catch (const CException&) {  // no save folder to be had
    return false;
  }
}

bool COptions::Load() {
  std::vector<uint8_t> data;
  try {
    if (!ReadFileBytes(FilePath(), kMaxFileSize, data)) return false;
  } catch (const CException&) {
    return false;
  }
  // Every field after the block is optional: the end of the file (or a field cut short)
  // ends the reading and keeps what came before.
  MemStream in(data.data(), data.size());
  try {
    uint8_t magic[4];
    in.ReadBlock(magic, 4);
    if (std::memcmp(magic, kMagic, 4) != 0 || in.ReadU32() != OPTIONS_FILE_VERSION) return false;
    uint8_t block[OPTIONS_BLOCK_SIZE];
    in.ReadBlock(block, sizeof block);
    SOptionsBlock settings = ReadBlock(block);
    if (!IsInRange(settings)) return false;
    RepairHotkeys(settings);
    m_settings = settings;

    ReadText(in, m_setup.logoFile);
    ReadText(in, m_setup.firstName);
    ReadText(in, m_setup.surname);
    for (uint8_t* choice : {&m_setup.attribute, &m_setup.difficulty, &m_setup.startTown, &m_setup.startKind}) {
      const uint32_t n = in.ReadU32();
      if (n == 0) continue;
      if (n != 1) return false;  // each choice is one byte; a longer one is not ours
      *choice = in.ReadU8();
    }
    return true;
  } catch (const CLoadExeption&) {
    return false;
  }
}

int COptions::RepairHotkeys(SOptionsBlock& block) {
  int32_t* keys = block.hotkeys;
  const SOptionsBlock stored = block;
  bool repaired[OPTIONS_HOTKEY_COUNT] = {};
  const auto giveDefault = [&](int action) {
    keys[action] = g_DefaultHotkeys[action];
    repaired[action] = true;
  };
  for (int action = 0; action < OPTIONS_HOTKEY_COUNT; ++action)
    if (keys[action] != kNoKey && !IsKeyboardKey(keys[action])) giveDefault(action);
  // Two actions on one key: the action whose default it is keeps it, else the first of them.
  // The other takes its own default, which may in turn be another action's choice; an action
  // at its default is never moved again, so this ends after at most one move per action.
  for (bool moved = true; moved;) {
    moved = false;
    for (int a = 0; a < OPTIONS_HOTKEY_COUNT && !moved; ++a) {
      if (keys[a] == kNoKey || keys[a] == g_DefaultHotkeys[a]) continue;
      for (int b = 0; b < OPTIONS_HOTKEY_COUNT && !moved; ++b)
        if (b != a && keys[b] == keys[a] && (keys[b] == g_DefaultHotkeys[b] || b < a)) {
          giveDefault(a);
          moved = true;
        }
    }
  }

  const int count = int(std::count(std::begin(repaired), std::end(repaired), true));
  if (std::all_of(std::begin(stored.hotkeys), std::end(stored.hotkeys), [](int32_t key) { return key == 0; })) {
    NKestrand::Log().Printf(0, "options.dat: no action has a key; the default keyboard is used\n");
    return count;
  }
  for (int action = 0; action < OPTIONS_HOTKEY_COUNT; ++action)
    if (repaired[action])
      NKestrand::Log().Printf(1, "options.dat: action %d has the key %d, which cannot be used; its default key %d is used\n",
                              action, int(stored.hotkeys[action]), int(keys[action]));
  return count;
}

void COptions::KeepSettings() {
  m_kept = m_settings;
  m_hasKept = true;
}

void COptions::RestoreSettings() {
  if (!m_hasKept) return;
  m_settings = m_kept;
  m_hasKept = false;
}

COptions& GetOptions() {
  static COptions options;
  return options;
}
