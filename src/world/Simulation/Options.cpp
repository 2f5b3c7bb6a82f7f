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

namespace {
const char kMagic[4] = {'O', 'P', 'T', '2'};
// Far above anything the program writes; a bigger file is not ours.
constexpr size_t kMaxFileSize = 1 << 20;
constexpr uint8_t kMaxDetail = 2;
constexpr int32_t kMaxKeyCode = 255;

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

// The detail levels and key codes index tables of their readers; -1 is an action without key.
bool IsInRange(const SOptionsBlock& b) {
  if (b.waterDetail > kMaxDetail || b.shipDetail > kMaxDetail || b.townDetail > kMaxDetail) return false;
  return std::all_of(std::begin(b.hotkeys), std::end(b.hotkeys),
                     [](int32_t key) { return key >= -1 && key <= kMaxKeyCode; });
}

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

  if (h.getHotkey)
    for (int action = 0; action < OPTIONS_HOTKEY_COUNT; ++action) b.hotkeys[action] = h.getHotkey(action).value_or(0);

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
    const SOptionsBlock settings = ReadBlock(block);
    if (!IsInRange(settings)) return false;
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
