/*
 * Keeps the game's options: a fixed-size settings block and the new-game setup. Gather fills the
 * block from the running subsystems and Apply pushes it back, both through the optional callbacks
 * in Hooks. Save writes the file as the magic, the version, the block, three length-prefixed texts
 * and four length-prefixed one-byte choices. Load reads them in the same order and rejects a wrong
 * magic or version, a short file or out-of-range settings. KeepSettings and RestoreSettings give
 * one level of undo over the block.
 */
#include "Simulation/Options.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "App/UserFiles.h"
#include "Synchronisation/LittleEndian.h"
#include "Synchronisation/SaveFile.h"
#include "kestrand/Exception.h"

namespace {
// Compared with memcmp over four bytes, so it needs no terminator.
const char kMagic[4] = {'O', 'P', 'T', '2'};
// Far above anything the program writes; a bigger file is not ours.
constexpr size_t kMaxFileSize = 1 << 20;
// Highest detail level a loaded file may hold; WaterDetailCapability also tops out at 2.
constexpr uint8_t kMaxDetail = 2;
// Largest hotkey code a loaded file may hold, so codes 0 through 255 pass.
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
// Byte offsets within the block; each hotkey takes four bytes from offset 8 on.
constexpr size_t kHotkeysAt = 8, kGoalsAt = 124;

void WriteBlock(std::vector<uint8_t>& out, const SOptionsBlock& b) {
  // The block is appended zero-filled, so every byte no field writes stays as zero padding.
  out.resize(out.size() + OPTIONS_BLOCK_SIZE, 0);
  // After the resize the new block is the last OPTIONS_BLOCK_SIZE bytes of out.
  uint8_t* p = out.data() + out.size() - OPTIONS_BLOCK_SIZE;
  for (const auto& [at, field] : kByteFields) p[at] = b.*field;
  // Signed hotkeys are stored as their 32-bit little-endian bit pattern, and ReadBlock casts them
  // back.
  for (int i = 0; i < OPTIONS_HOTKEY_COUNT; ++i) StoreLE32(p + kHotkeysAt + 4 * i, uint32_t(b.hotkeys[i]));
  StoreLE32(p + kGoalsAt, b.scenarioGoals);
}

// p must point at OPTIONS_BLOCK_SIZE readable bytes; Load gets them from a Take that succeeded.
SOptionsBlock ReadBlock(const uint8_t* p) {
  SOptionsBlock b;
  for (const auto& [at, field] : kByteFields) b.*field = p[at];
  for (int i = 0; i < OPTIONS_HOTKEY_COUNT; ++i) b.hotkeys[i] = int32_t(LoadLE32(p + kHotkeysAt + 4 * i));
  b.scenarioGoals = LoadLE32(p + kGoalsAt);
  return b;
}

// The detail levels and key codes index tables of their readers.
bool IsInRange(const SOptionsBlock& b) {
  if (b.waterDetail > kMaxDetail || b.shipDetail > kMaxDetail || b.townDetail > kMaxDetail) return false;
  return std::all_of(std::begin(b.hotkeys), std::end(b.hotkeys),
                     [](int32_t key) { return key >= 0 && key <= kMaxKeyCode; });
}

// Reads from the file's bytes; a read that does not fit leaves the cursor where it was.
class CFileCursor {
 public:
  // Holds a reference, so the vector must outlive the cursor; Load keeps both in one scope.
  explicit CFileCursor(const std::vector<uint8_t>& data) : m_data(data) {}
  size_t Left() const { return m_data.size() - m_pos; }
  // The pointer stays valid while the vector is unchanged; with fewer than n bytes left, as with
  // Take(4) and 3 left, it returns nullptr.
  const uint8_t* Take(size_t n) {
    if (n > Left()) return nullptr;
    const uint8_t* p = m_data.data() + m_pos;
    m_pos += n;
    return p;
  }
  bool U32(uint32_t& v) {
    const uint8_t* p = Take(4);
    if (p) v = LoadLE32(p);
    return p != nullptr;
  }

 private:
  const std::vector<uint8_t>& m_data;
  size_t m_pos = 0;
};

// One optional text: a length, then that many units when it is positive.
template <class Text>
bool ReadText(CFileCursor& in, Text& text) {
  uint32_t n;
  if (!in.U32(n)) return false;
  // A zero length leaves the caller's text as it was rather than clearing it.
  if (n == 0) return true;
  constexpr size_t unit = sizeof(typename Text::value_type);
  // The comparison divides, so n × unit cannot overflow: with 5 bytes left and 2-byte units, n = 3
  // fails because 5 / 2 = 2.
  if (n > in.Left() / unit) return false;
  const uint8_t* p = in.Take(n * unit);
  Text read(n, 0);
  for (uint32_t i = 0; i < n; ++i)
    read[i] = typename Text::value_type(unit == 1 ? p[i] : LoadLE16(p + 2 * i));
  text = std::move(read);
  return true;
}
}  // namespace

// Made on the first call and shared by every COptions; each use first checks that its hook is set.
SOptionsHooks& COptions::Hooks() {
  static SOptionsHooks hooks;
  return hooks;
}

int COptions::WaterDetailCapability() {
  const auto& caps = Hooks().getDisplayCaps;
  bool dotProduct = false, bumpEnvMap = false;
  // A result of -1 means the capability is unknown because there is no hook or the query failed;
  // Gather then leaves water detail alone.
  if (!caps || !caps(dotProduct, bumpEnvMap)) return -1;
  if (!dotProduct) return 0;
  // Dot product without bump-environment mapping allows level 1; having both allows 2.
  return bumpEnvMap ? 2 : 1;
}

void COptions::Gather() {
  const SOptionsHooks& h = Hooks();
  SOptionsBlock& b = m_settings;
  // soundOff is stored only if at least one sound hook is set; with neither, the stored value
  // stands.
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
    // Sound counts as off when the music is muted or the effect player is off.
    soundOff = soundOff || !h.isEffectPlayerOn();
    sound = true;
  }
  if (sound) b.soundOff = soundOff ? 1 : 0;

  if (h.getHotkey)
    for (int action = 0; action < OPTIONS_HOTKEY_COUNT; ++action) b.hotkeys[action] = h.getHotkey(action).value_or(0);

  const int capability = WaterDetailCapability();
  // Lowers the stored water detail to what the display supports, so 2 with capability 1 becomes 1;
  // an unknown capability keeps the stored level.
  if (capability >= 0 && b.waterDetail > capability) b.waterDetail = uint8_t(capability);
}

void COptions::Apply() const {
  const SOptionsHooks& h = Hooks();
  const SOptionsBlock& b = m_settings;
  if (h.setMusic) h.setMusic({b.musicVolume, b.videoVolume, b.ambienceVolume, b.voiceVolume, b.soundOff != 0});
  // With sound off the effect player gets volume 0, while setEffectVolume below still receives the
  // stored level.
  if (h.setEffectPlayerVolume) h.setEffectPlayerVolume(b.soundOff ? 0 : b.effectVolume);
  if (h.setEffectVolume) h.setEffectVolume(b.effectVolume);
  if (h.setHotkey)
    for (int action = 0; action < OPTIONS_HOTKEY_COUNT; ++action) h.setHotkey(action, b.hotkeys[action]);
}

std::string COptions::FilePath() { return GetUserFiles().FilePath(USERFILE_SAVE) + "options.dat"; }

bool COptions::Save() const {
  // Written in the order Load reads it: magic, version, block, logo file name, first name,
  // surname, then the four choices.
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  AppendLE32(out, OPTIONS_FILE_VERSION);
  WriteBlock(out, m_settings);
  AppendLE32(out, uint32_t(m_setup.logoFile.size()));
  out.insert(out.end(), m_setup.logoFile.begin(), m_setup.logoFile.end());
  for (const std::u16string* name : {&m_setup.firstName, &m_setup.surname}) {
    AppendLE32(out, uint32_t(name->size()));
    // Names are written as 16-bit little-endian units, and their length counts units, not bytes.
    for (char16_t unit : *name) AppendLE16(out, uint16_t(unit));
  }
  for (uint8_t choice : {m_setup.attribute, m_setup.difficulty, m_setup.startTown, m_setup.startKind}) {
    // Each choice is written as a one-unit text: length 1, then the byte.
    AppendLE32(out, 1);
    out.push_back(choice);
  }
  try {
    // A thrown CException becomes false, like a failed write.
    return WriteFileReplacing(FilePath(), out);
  } catch (const CException&) {  // no save folder to be had
    return false;
  }
}

bool COptions::Load() {
  std::vector<uint8_t> data;
  try {
    // A file that cannot be read, or is larger than kMaxFileSize, fails the load without touching
    // the options.
    if (!ReadFileBytes(FilePath(), kMaxFileSize, data)) return false;
  } catch (const CException&) {
    return false;
  }
  CFileCursor in(data);
  const uint8_t* magic = in.Take(4);
  uint32_t version = 0;
  // A null magic ends the check before memcmp would read it.
  if (!magic || std::memcmp(magic, kMagic, 4) != 0 || !in.U32(version) || version != OPTIONS_FILE_VERSION) return false;
  const uint8_t* block = in.Take(OPTIONS_BLOCK_SIZE);
  if (!block) return false;
  const SOptionsBlock settings = ReadBlock(block);
  // An out-of-range block is rejected whole, and the current settings stay.
  if (!IsInRange(settings)) return false;
  // The settings are taken before the texts are read, so a file that ends later still changes them
  // even though Load returns false; each text read before that point is kept too.
  m_settings = settings;

  if (!ReadText(in, m_setup.logoFile) || !ReadText(in, m_setup.firstName) || !ReadText(in, m_setup.surname))
    return false;
  for (uint8_t* choice : {&m_setup.attribute, &m_setup.difficulty, &m_setup.startTown, &m_setup.startKind}) {
    uint32_t n;
    if (!in.U32(n)) return false;
    // A zero length keeps the current choice, as it does for the texts.
    if (n == 0) continue;
    // Each choice is one byte; a longer one is not from this program.
    const uint8_t* p = n == 1 ? in.Take(1) : nullptr;
    if (!p) return false;
    *choice = *p;
  }
  return true;
}

void COptions::KeepSettings() {
  // Holds one snapshot only; a second KeepSettings call overwrites the first.
  m_kept = m_settings;
  m_hasKept = true;
}

void COptions::RestoreSettings() {
  // Restores at most once per KeepSettings; a second call does nothing.
  if (!m_hasKept) return;
  m_settings = m_kept;
  m_hasKept = false;
}

COptions& GetOptions() {
  // The one COptions the program shares, made on the first call.
  static COptions options;
  return options;
}
