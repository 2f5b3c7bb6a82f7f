/*
 * Keeps the one game-information object and joins it to the rest of the program. A service object
 * answers the world's and the synchronisation's questions from it. Update gathers the running
 * state before a save from the traders, the world's date, the synchronisation and the interface's
 * view. Save and Load write and read the block in one fixed field order that both must keep. The
 * logo travels as a length-prefixed byte block of at most kMaxLogoSize bytes.
 */
#include "Simulation/GameInfo.h"

#include <algorithm>
#include <new>

#include "Base/UserFiles.h"
#include "Simulation/Options.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/SaveFile.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"

namespace {
// Set by SetView; while null, Update records no town, sea chart (0, 0) and no selection.
IGameInfoView* g_pView = nullptr;

// What the world and the synchronisation ask of the game information, and the save games.
class CGameService : public IWorldGame {
 public:
  uint32_t GetStartTime() override { return GetGameInfo().m_uStartTime; }
  uint8_t GetLevel() override { return GetGameInfo().m_uLevel; }
  void SetLevel(uint8_t level) override { GetGameInfo().m_uLevel = level; }
  int32_t GetTown() override { return GetGameInfo().m_iTown; }
  void GetViewPosition(uint16_t& x, uint16_t& y) override {
    x = GetGameInfo().m_uViewX;
    y = GetGameInfo().m_uViewY;
  }
  CConvoyHandle GetSelectedConvoy() override { return GetGameInfo().m_SelectedConvoy; }
  bool SaveGame(const std::string& name) override { return GetSynchronisation().SaveGame(name); }
} g_Service;

// At start the service becomes the world's game seam; at shutdown it is removed if still connected
// and the information returns to its defaults.
const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) { GetWorldServices().game = &g_Service; },
    [] {
      if (GetWorldServices().game == &g_Service) GetWorldServices().game = nullptr;
      GetGameInfo().Reset();
    },
    "GameInfo:Application");

// Made at program start.
const bool g_made = (GetGameInfo(), true);

std::string LogoPath() { return GetUserFiles().FilePath(USERFILE_RUN) + CGameInfo::kLogoFile; }

// An image length of the block: at most the logo limit, and no more than the stream holds.
uint32_t ReadImageLength(MemStream& stream, int32_t tooLong) {
  const uint32_t length = stream.ReadU32();
  // A length above the logo limit throws with the caller's line code tooLong; CheckSize then holds
  // it against what the stream has left, before any memory is taken.
  if (length > CGameInfo::kMaxLogoSize) throw CLoadExeption(CGameInfo::kSource, tooLong);
  stream.CheckSize(length);
  return length;
}

std::vector<uint8_t> ReadImage(MemStream& stream, uint32_t length, int32_t noMemory) {
  std::vector<uint8_t> image;
  try {
    // A failed allocation turns into a CLoadExeption with the caller's line code, so the load
    // fails the same way as for a bad length.
    image.resize(length);
  } catch (const std::bad_alloc&) {
    throw CLoadExeption(CGameInfo::kSource, noMemory);
  }
  stream.ReadBlock(image.data(), length);
  return image;
}
}  // namespace

CGameInfo& GetGameInfo() {
  static CGameInfo info;
  return info;
}

void CGameInfo::SetView(IGameInfoView* view) { g_pView = view; }

void CGameInfo::Reset() {
  // Starts from a default-made object and carries over only the date and the selected convoy;
  // names, logo, choices and every other field return to their initializers.
  CGameInfo defaults;
  defaults.m_uDay = m_uDay;
  defaults.m_uMonth = m_uMonth;
  defaults.m_uYear = m_uYear;
  defaults.m_SelectedConvoy = m_SelectedConvoy;
  *this = std::move(defaults);
}

void CGameInfo::TakeSetup(const SOptionsSetup& setup) {
  m_sFirstName = setup.firstName;
  m_sSurname = setup.surname;
  // Example: difficulty 5 becomes 2, attribute 7 becomes 1 (7 mod 3), and a start town at or above
  // kTownNumbers becomes -1.
  m_uLevel = std::min<uint8_t>(setup.difficulty, 2);
  m_uAttribute = static_cast<uint8_t>(setup.attribute % 3);
  m_iStartKind = std::min<uint8_t>(setup.startKind, 2);
  m_iStartTown = setup.startTown < CWelt::kTownNumbers ? setup.startTown : -1;
}

void CGameInfo::Update() {
  const SWorldServices& services = GetWorldServices();
  CWelt& world = GetWelt();
  if (IWorldTraders* traders = services.traders) {
    const CHaendlerHandle player = traders->GetPlayerHandle();
    // Gold and rank keep their old values when there is no trader service or the player's trader
    // is not live.
    if (world.Traders().IsLive(player)) {
      m_iGold = traders->GetMoney(player);
      m_uRank = static_cast<uint8_t>(traders->GetRank(player));
    }
  }
  const SDate& date = world.GetDate();
  m_uDay = date.day;
  m_uMonth = date.month;
  m_uYear = date.year;
  m_uPlayTime = GetSynchronisation().GetPlayTimeSeconds();
  CStadtHandle town;
  // With a shown town the stored chart position is left as it was; without one it is zeroed first,
  // so a missing view leaves (0, 0).
  if (g_pView && g_pView->GetShownTown(town)) {
    m_iTown = static_cast<int32_t>(town.GetValue());
  } else {
    m_iTown = -1;
    m_uViewX = m_uViewY = 0;
    if (g_pView) g_pView->GetSeaChartPosition(m_uViewX, m_uViewY);
  }
  m_SelectedConvoy = g_pView ? g_pView->GetSelectedConvoy() : CConvoyHandle();
  // The logo the save carries; a file too large to be read back from a save is left out.
  if (!ReadFileBytes(LogoPath(), kMaxLogoSize, m_Logo)) m_Logo.clear();
}

// Load reads these fields in exactly this order, so any change here must be made there too.
void CGameInfo::Save(MemStream& stream) const {
  stream.WriteU8(m_uDay);
  stream.WriteU8(m_uMonth);
  stream.WriteU16(m_uYear);
  stream.WriteI32(m_iGold);
  stream.WriteU8(m_uLevel);
  stream.WriteU8(m_uRank);
  stream.WriteU8(m_uGameKind);
  stream.WriteU8(m_uAttribute);
  stream.WriteWString(m_sFirstName);
  stream.WriteWString(m_sSurname);
  // An empty string fills the slot where Load reads m_sText.
  stream.WriteString("");
  stream.WriteU32(m_uPlayTime);
  stream.WriteU32(kBlockVersion);
  stream.WriteU16(m_uViewX);
  stream.WriteU16(m_uViewY);
  m_SelectedConvoy.MemoryWrite(stream);
  stream.WriteI32(m_iTown);
  // The level choice is stored inverted: true is written as 0, and Load turns 0 back into true.
  stream.WriteU8(m_abChoices[kChoiceLevel] ? 0 : 1);
  stream.WriteU16(m_uFencingHelpCount);
  stream.WriteU8(0);
  // A logo over kMaxLogoSize is written as length 0 with no bytes, so Load's limit check passes
  // for any block written here.
  const bool logo = m_Logo.size() <= kMaxLogoSize;
  stream.WriteU32(logo ? static_cast<uint32_t>(m_Logo.size()) : 0);
  if (logo) stream.WriteBlock(m_Logo.data(), m_Logo.size());
  // An empty second image; because kBlockVersion is nonzero, Load expects this length word.
  stream.WriteU32(0);
}

// The version argument is not used; the block's own version word decides whether a second image
// follows.
void CGameInfo::Load(MemStream& stream, uint32_t, bool writeLogo) {
  m_uDay = stream.ReadU8();
  m_uMonth = stream.ReadU8();
  m_uYear = stream.ReadU16();
  m_iGold = stream.ReadI32();
  m_uLevel = stream.ReadU8();
  m_uRank = stream.ReadU8();
  m_uGameKind = stream.ReadU8();
  m_uAttribute = stream.ReadU8();
  m_sFirstName = stream.ReadWString();
  m_sSurname = stream.ReadWString();
  m_sText = stream.ReadString();
  m_uPlayTime = stream.ReadU32();
  const uint32_t blockVersion = stream.ReadU32();
  m_uViewX = stream.ReadU16();
  m_uViewY = stream.ReadU16();
  m_SelectedConvoy.MemoryRead(stream);
  m_iTown = stream.ReadI32();
  m_abChoices[kChoiceLevel] = stream.ReadU8() == 0;
  m_uFencingHelpCount = stream.ReadU16();
  stream.ReadU8();
  // Cleared first, so an exception while reading the image leaves an empty logo rather than the
  // previous one.
  m_Logo.clear();
  m_Logo = ReadImage(stream, ReadImageLength(stream, kLineLogoTooLong), kLineNoLogoMemory);
  // A second image of older blocks is read and dropped.
  if (blockVersion != 0) ReadImage(stream, ReadImageLength(stream, kLineImageTooLong), kLineNoImageMemory);
  // Only a non-empty logo replaces the file, so loading a save without a logo leaves an existing
  // "0.bmp" in place.
  if (writeLogo && !m_Logo.empty()) WriteFileReplacing(LogoPath(), m_Logo);
}
