#include "Synchronisation/Synchronisation.h"

#include <algorithm>

#include "Base/EngineHost.h"
#include "Base/FormatArg.h"
#include "Base/UserFiles.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Battles/LandBattle.h"
#include "Simulation/Captain.h"
#include "Simulation/Events/EventBase.h"
#include "Simulation/Events/EventLocalTraders.h"
#include "Simulation/Events/EventNationStatistic.h"
#include "Simulation/Events/EventPeace.h"
#include "Simulation/Events/EventPiratesIslandCheck.h"
#include "Simulation/Events/EventPlayerStatistic.h"
#include "Simulation/Events/EventStorm.h"
#include "Simulation/Events/EventTownCalamities.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Globals.h"
#include "Simulation/Haendler.h"
#include "Simulation/LobbyRegistration.h"
#include "Simulation/Map/DistanceMap.h"
#include "Simulation/Map/MapObject.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/MissionLink.h"
#include "Simulation/Names.h"
#include "Simulation/Nation.h"
#include "Simulation/RTEventSystem.h"
#include "Simulation/Ships/Harbour.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/House.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/ProductionTables.h"
#include "Simulation/Towns/StadtCreate.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/NewGameHooks.h"
#include "Synchronisation/Packer.h"
#include "Synchronisation/SaveFile.h"
#include "Synchronisation/SaveSections.h"
#include "plexa/StringManager.h"
#include "plexa/Text.h"
#include "win/Folders.h"
#include "win/Time.h"

namespace {
uint32_t g_uFrameClock = 0;
uint32_t g_uTickFraction = 0;
// The automatic saves take their names in turn for the whole run of the program: a new game
// or a load goes on with the next name rather than overwriting the game before's last save.
uint8_t g_uAutoSaveCounter = 1;

// Made at program start.
const bool g_made = (GetSynchronisation(), true);

// The text of a key as UTF-8, empty when no table has it.
std::string TextOf(const char* key) {
  if (!NPlexa::g_pStringMgr) return {};
  const std::u16string* text = NPlexa::g_pStringMgr->Find(key);
  return text ? NPlexa::Utf16ToUtf8(*text) : std::string();
}

uint32_t GameStartTime() {
  IWorldGame* game = GetWorldServices().game;
  return game ? game->GetStartTime() : CSynchronisation::kDefaultStartTime;
}
}  // namespace

SNewGameHooks& GetNewGameHooks() {
  static SNewGameHooks hooks;
  return hooks;
}

CSynchronisation& GetSynchronisation() {
  static CSynchronisation synchronisation;
  return synchronisation;
}

uint32_t GetFrameClock() { return g_uFrameClock; }
uint32_t GetTickFraction() { return g_uTickFraction; }
uint8_t GetAutoSaveCounter() { return g_uAutoSaveCounter; }

CSynchronisation::CSynchronisation() {
  // Made before this object, so that they outlive it at exit.
  GetWorldServices();
  GetWelt();
}

uint32_t CSynchronisation::DefaultClock() { return win::timeGetTime(); }

void CSynchronisation::Step() {
  g_uFrameClock = ReadClock();
  if (m_bRunning) {
    if (m_bBattleFastMode)
      FastConversion(g_uFrameClock);
    else
      NormalConversion(g_uFrameClock);
  }
  UpdatePlayTime();
  ExecuteActions();
  m_Actions.Clear();
}

void CSynchronisation::ExecuteActions() {
  // Count and link are read afresh: an order queued while the orders run is run in this step.
  for (const CActionBlock* block = &m_Actions; block; block = block->GetNext())
    for (uint16_t i = 0; i < block->GetCount(); ++i) {
      const CAction action = block->GetRecord(i);
      if (static_cast<uint32_t>(action.m_iType) < 65536) action.Execute();
    }
}

void CSynchronisation::NormalConversion(uint32_t now) {
  // The clock wraps after 49 days: "later" is a positive difference in 32 bits.
  const uint32_t elapsed = static_cast<int32_t>(now - m_uLastTickTime) > 0 ? now - m_uLastTickTime : 0;
  uint32_t ticks = elapsed / m_uTickLength;
  const uint32_t rest = elapsed % m_uTickLength;
  if (ticks > kMaxTicksPerFrame) {
    ticks = kMaxTicksPerFrame;
    g_uTickFraction = 0;
  } else {
    g_uTickFraction = static_cast<uint32_t>((uint64_t{rest} << 16) / m_uTickLength);
  }
  m_uLastTickTime = now - rest;
  RunTicks(ticks);

  if (now < m_uAutoSaveTimer)
    m_uAutoSaveTimer = now;
  else if (m_uAutoSaveInterval != 0 && now - m_uAutoSaveTimer > m_uAutoSaveInterval && !m_bBattleFastMode)
    AutoSave();
}

void CSynchronisation::FastConversion(uint32_t now) {
  const uint32_t elapsed = static_cast<int32_t>(now - m_uLastTickTime) > 0 ? now - m_uLastTickTime : 0;
  const uint32_t intervals = elapsed / m_uFastTickLength;
  const uint32_t rest = elapsed % m_uFastTickLength;
  const uint32_t ticks = m_bFastForward ? (intervals < 3 ? 8 * intervals : 24) : std::min<uint32_t>(intervals, 4);
  m_uLastTickTime = now - rest;
  RunTicks(ticks);
  g_uTickFraction = 0;
}

void CSynchronisation::RunTicks(uint32_t count) {
  for (uint32_t i = 1; i <= count; ++i) DoTick(i == count);
}

void CSynchronisation::DoTick(bool lastOfFrame) {
  SWorldServices& services = GetWorldServices();
  CWelt& world = GetWelt();
  m_bInTick = true;
  bool held = false;
  if (services.battles)
    world.Battles().WalkTakingNextFirst([&](CBattleHandle battle) {
      if (!services.battles->Step(battle)) return true;
      m_bInTick = false;
      services.battles->OnWorldHeld(battle);
      held = true;
      return false;
    });
  if (held) return;
  m_bBattleFastMode = false;
  try {
    if (lastOfFrame && services.convoys) services.convoys->UpdateVisibility();
    world.Tick();
  } catch (...) {
    m_bInTick = false;
    throw;
  }
  m_bInTick = false;
}

void CSynchronisation::UpdatePlayTime() {
  const uint32_t now = ReadClock();
  if (m_bRunning && now >= m_uPlayTimeSample) m_uPlayTime += now - m_uPlayTimeSample;
  m_uPlayTimeSample = now;
}

void CSynchronisation::SetSpeed(uint32_t index) {
  m_uTickLength = kSpeedTickLength[index < kSpeedCount ? index : 0];
}

void CSynchronisation::SpeedUp() {
  for (uint32_t length : kSpeedTickLength)
    if (length < m_uTickLength) {
      m_uTickLength = length;
      return;
    }
}

void CSynchronisation::SpeedDown() {
  for (uint32_t i = kSpeedCount; i-- > 0;)
    if (kSpeedTickLength[i] > m_uTickLength) {
      m_uTickLength = kSpeedTickLength[i];
      return;
    }
}

void CSynchronisation::SetFastForward(bool on) {
  if (on) {
    if (m_uTickLength != kFastForwardTickLength) {
      m_uSavedTickLength = m_uTickLength;
      m_uTickLength = kFastForwardTickLength;
    }
  } else if (m_uSavedTickLength != 0 && m_uTickLength == kFastForwardTickLength) {
    m_uTickLength = m_uSavedTickLength;
  }
  m_bFastForward = on;
}

void CSynchronisation::SetFastTickLength(uint32_t ms) {
  if (ms != 0) m_uFastTickLength = ms;
}

void CSynchronisation::Pause() {
  // Play time counts up to the pause, and only from the resume on again: a loading screen
  // or a menu between the two, with no frame of the game, is no play time.
  UpdatePlayTime();
  m_bRunning = false;
  if (IWorldMissions* missions = GetWorldServices().missions) missions->TriggerPauseGame(true);
}

void CSynchronisation::Resume() {
  SWorldServices& services = GetWorldServices();
  if (services.questions && services.questions->HasPendingQuestion()) return;
  if (!m_bRunning) m_uPlayTimeSample = ReadClock();
  m_bRunning = true;
  m_uLastTickTime = ReadClock();
  if (services.missions) services.missions->TriggerPauseGame(false);
}

std::string CSynchronisation::AutoSaveName(uint32_t counter) const {
  // The format comes from a text table: only its first %d is filled, every other % stays.
  return FillDataFormat(m_sAutoSaveFormat, 'd', {std::to_string(counter)});
}

void CSynchronisation::AutoSave() {
  if (!GetWelt().CanSaveGame()) return;
  g_uAutoSaveCounter = static_cast<uint8_t>(g_uAutoSaveCounter <= 3 ? g_uAutoSaveCounter + 1 : 1);
  if (!m_sAutoSaveFormat.empty())
    if (IWorldGame* game = GetWorldServices().game) game->SaveGame(AutoSaveName(g_uAutoSaveCounter));
  m_uAutoSaveTimer = g_uFrameClock;
}

bool CSynchronisation::QuickSave() {
  // Save names are UTF-8 like every file name of the game, so no code page is needed.
  const std::string name = TextOf("IDCV_SCHNELLSPEICHERN_NAME");
  if (name.empty()) return false;
  IWorldGame* game = GetWorldServices().game;
  return game && game->SaveGame(name);
}

void CSynchronisation::EnterMainGame() {
  // A game started or loaded long after the last automatic save is not saved over at once.
  ResetAutoSaveTimer();
  m_uAutoSaveInterval = kAutoSaveInterval;
  m_sAutoSaveFormat = TextOf("IDCV_AUTOSAVE_NAME");
  RegisterLobbyApplication();
}

void CSynchronisation::UpdateScene() {
  if (!g_pScene) return;
  g_pScene->IsLogicStepDue();
  g_pScene->Update();
}

int32_t CSynchronisation::PreRunStep() {
  Step();
  CWelt& world = GetWelt();
  if (world.Traders().IsEmpty()) return 0;
  const uint32_t done = world.GetGameTime() - GameStartTime();
  if (done >= kPreRunTicks) return 25;
  for (int i = 0; i < 32; ++i) DoTick(false);
  m_bInTick = false;
  return static_cast<int32_t>(std::min<uint32_t>(done * 25 / kPreRunTicks, 24));
}

bool CSynchronisation::IsPreRunning() const { return GetWelt().GetGameTime() - GameStartTime() < kPreRunTicks; }

void CSynchronisation::ResetGame() {
  NavData_Release();
  GetWelt().Reset();
  GetMapListAnchor().Reset();
  GetEventSystem().Clear();
  GetRTEventSystem().Clear();
  GetWelt().Islands().Clear();
  PiratesIslands_Reset();
  // What the world keeps beside its tables for the running game: a second game in the program
  // must play as the first.
  CCaptain::ResetBuccaneerNames();
  LandBattles_Reset();
  // Neither generator is saved: a load draws from them as in a program just started (a new
  // game seeds them next).
  GetWelt().GetRandom() = CRandom();
  m_Random = CRandom();
  GetWelt().Storms().Clear();
  SeaMarkerPosTables_Clear();
  GetMessageSystem().Clear();
  GetLetterHandler().Reset();
  if (IMissionLink* missions = GetMissionLink()) missions->ResetMissions();
  GetGlobals().Reset();
  GetNames().Reset();
  m_uPlayTime = 0;
  m_uPlayTimeSample = ReadClock();
  // The speed stays as the player set it, a setting of his for the program run (a load brings
  // the saved one); fast-forward lasts only while its key is held.
  m_bFastForward = false;
  Pause();
  m_bBattleFastMode = false;
  if (IWorldQuestions* questions = GetWorldServices().questions) questions->Clear();
  // The houses of a world without player reach their levels at once.
  CHouse::SetLevelDelay(1);
  // A new game or load left half-way (a stage that threw) starts again from its first stage.
  m_iLoadStep = 0;
}

int32_t CSynchronisation::NewGameStep() {
  CWelt& world = GetWelt();
  const int32_t stage = m_iLoadStep;
  switch (stage) {
    case 0:
      ResetGame();
      world.GetRandom().Seed(m_uNewGameSeed);
      m_Random.Seed(m_uNewGameSeed ^ 0x5EA5EEDu);
      break;
    case 1:
      for (uint32_t type = 0; type < CSeaMarkerPosTable::kTypeCount; ++type) GetSeaMarkerPosTable(type).LoadFromIni(type);
      SeaMarkers_ResetTreasurePositions();
      break;
    case 2:
      BattleConst_Load();
      break;
    case 3:
      GetMapListAnchor().Reset();
      GetMapListAnchor().Place();
      world.NewWorld();
      break;
    case 4:
      NavData_Load();
      break;
    case 5:
      m_uPlayTimeSample = ReadClock();
      world.SetTime(GameStartTime());
      GetGlobals().LockMessageSystem(true);
      LoadGoodsBasePrices();
      GetNames().RecountNames();
      break;
    case 6:
      LoadGoodsDemand();
      NBuildings::LoadBuildingCosts();
      LoadProductionTables();
      CStadtCreate(kNewGameTowns);
      break;
    case 7:
      GetDistanceMap().Init();
      break;
    case 8:
      for (uint8_t n = 0; n < CWelt::kNationCount; ++n)
        if (CNation* nation = world.GetNation(n)) {
          nation->DailyUpdate();
          nation->NewGameInit();
        }
      break;
    case 9:
      CreateWorldEvents();
      break;
    case 10:
      if (const auto& load = GetNewGameHooks().loadScriptPath) load(GetGameInfo().m_sScriptFolder);
      break;
    default:
      m_iLoadStep = 0;
      return kNewGameDone;
  }
  m_iLoadStep = stage + 1;
  return stage;
}

void CSynchronisation::CreateWorldEvents() {
  CEventNationStatistic::Start();
  for (uint32_t region : {1u, 2u, 3u, 0u}) CEventLocalTraders::Create(region);
  CEventTownCalamities::Create();
  CEventPiratesIslandCheck::Create();
  CEventStorm::Create();
  CEventPeace::Create();
}

void CSynchronisation::StartPlay() {
  if (GetPlayerHandle().Get()) return;
  GetLetterHandler().RemoveAllExcept(NLetterType::kChronicleNationRelations);
  CAction::DoCreatePlayer();
  // The chain of treasure chests starts with the first one: each chest opened lays the next.
  SeaMarkers_PlaceFirstChest();
  GetGlobals().LockMessageSystem(false);
  const SNewGameHooks& hooks = GetNewGameHooks();
  if (hooks.runStartScripts) hooks.runStartScripts();
  if (!GetGameInfo().m_bScenario && hooks.scheduleWelcomeQuestion) hooks.scheduleWelcomeQuestion();
  // One player statistics event, from the start of the next day.
  CEventPlayerStatistic::Start();
}

void CSynchronisation::ReloadStaticData() {
  NavData_Release();
  if (NavData_Load()) NavData().ResizeTownRouteCache(64);
  LoadGoodsDemand();
  NBuildings::LoadBuildingCosts();
  LoadProductionTables();
  // Tables 0 and 1 come with the save.
  for (uint32_t type : {CSeaMarkerPosTable::kButtonPositions, CSeaMarkerPosTable::kPirateApproaches,
                        CSeaMarkerPosTable::kPirateHideouts})
    GetSeaMarkerPosTable(type).LoadFromIni(type);
  LoadGoodsBasePrices();
  BattleConst_Load();
  GetMapListAnchor().Reset();
  GetMapListAnchor().Place();
}

void CSynchronisation::SaveToStream(MemStream& stream) {
  stream.WriteU32(kSaveVersion);
  GetGameInfo().Save(stream);
  // Fast-forward is a passing state: the save keeps the speed it interrupts.
  const bool fastForward = m_bFastForward && m_uSavedTickLength != 0;
  stream.WriteU32(fastForward ? m_uSavedTickLength : m_uTickLength);
  stream.WriteU32(m_uBattleTickLength);
  stream.WriteU32(0);
  stream.WriteU64(m_uPlayTime);
  SaveImageSections(stream);
}

void CSynchronisation::LoadFromStream(MemStream& stream, bool writeLogo) {
  ResetGame();
  ReloadStaticData();
  const uint32_t version = stream.ReadU32();
  if (version < kSaveVersion) throw CLoadExeption(kSaveSectionsSource, kLineOldVersion);
  GetGameInfo().Load(stream, version, writeLogo);
  const uint32_t tickLength = stream.ReadU32();
  const uint32_t battleTickLength = stream.ReadU32();
  // The tick conversion divides by both.
  if (tickLength == 0 || battleTickLength == 0) throw CLoadExeption(kSaveSectionsSource, kLineNoTickLength);
  m_uTickLength = tickLength;
  m_uBattleTickLength = m_uFastTickLength = battleTickLength;
  stream.ReadU32();
  m_uPlayTime = stream.ReadU64();
  LoadImageSections(stream, version);
  CheckPiratesIslandsAfterLoad();
  RepairShipPoolAfterLoad();
  RestoreShipRepairEvents();
  m_uPlayTimeSample = ReadClock();
  // Ten minutes of the loaded game before its first automatic save (a load over a running
  // game never passes through EnterMainGame).
  ResetAutoSaveTimer();
  ElectGuardsAfterLoad();
  // The houses of a world with its player change their levels slowly.
  CHouse::SetLevelDelay(GetPlayerHandle().Get() ? 20 : 1);
}

void CSynchronisation::ClearAfterFailedLoad() {
  ResetGame();
  GetGameInfo().Reset();
}

bool CSynchronisation::SaveGame(const std::string& name) {
  std::string path;
  if (!SaveGamePath(name, path)) return false;
  try {
    GetGameInfo().Update();
    const std::vector<uint8_t> raw = MemStream::SaveTwoPass([this](MemStream& stream) { SaveToStream(stream); });
    // Never replace a save with one that could not be loaded again.
    if (raw.size() > SAVE_RAW_LIMIT) return false;
    return WriteFileReplacing(path, PackBuffer(raw));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CSynchronisation::LoadGame(const std::string& name) {
  std::vector<uint8_t> raw;
  if (!ReadSaveImage(name, raw)) return false;
  try {
    ResetGame();
    MemStream stream(raw.data(), raw.size());
    LoadFromStream(stream, true);
  } catch (const CLoadExeption&) {
    ClearAfterFailedLoad();
    return false;
  } catch (...) {
    ClearAfterFailedLoad();
    throw;
  }
  // A logo waiting as "1.bmp" replaces the one the save brought (nothing when there is none).
  const std::string run = GetUserFiles().FilePath(USERFILE_RUN);
  win::MoveFileExA((run + "1.bmp").c_str(), (run + CGameInfo::kLogoFile).c_str(), win::MOVEFILE_REPLACE_EXISTING);
  return true;
}

int32_t CSynchronisation::LoadStep(const std::string& name) {
  const auto end = [this] {
    m_LoadImage.clear();
    m_LoadImage.shrink_to_fit();
    m_iLoadStep = 0;
  };
  try {
    switch (m_iLoadStep) {
      case 0:
        if (!ReadSaveImage(name, m_LoadImage)) {
          end();
          return -1;
        }
        m_iLoadStep = 1;
        return 10;
      case 1:
        ResetGame();
        m_iLoadStep = 2;
        return 20;
      case 2: {
        MemStream stream(m_LoadImage.data(), m_LoadImage.size());
        LoadFromStream(stream, true);
        m_iLoadStep = 3;
        return 30;
      }
      default:
        end();
        return 40;
    }
  } catch (const CLoadExeption&) {
    ClearAfterFailedLoad();
    end();
    return -1;
  } catch (...) {
    ClearAfterFailedLoad();
    end();
    throw;
  }
}

bool CSynchronisation::ReadSaveSummary(const std::string& name, CGameInfo& info, bool writeLogo) {
  std::vector<uint8_t> raw;
  if (!ReadSaveImage(name, raw) || raw.size() < 4) return false;
  try {
    MemStream stream(raw.data(), raw.size());
    if (stream.ReadU32() != kSaveVersion) return false;
    info.Load(stream, kSaveVersion, writeLogo);
    return true;
  } catch (...) {
    return false;
  }
}
