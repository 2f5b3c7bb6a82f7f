/*
 * Binds the town view to the visited town, or else to a pirates' island under battle, and loads
 * the content of a visit: ".let" object templates, walker graphics, surface objects, ground tiles,
 * the plot tile and the map symbols. At delayed initialization one CTownViewLoading instance is
 * registered both as the view's loading seam and as the front end's town-scene loader. At shutdown
 * it clears only the registrations that still point to it, then releases its textures. BindTown
 * sets the CLightningBase binding and ReleaseScene resets it; the loaders read its town number to
 * build file names. Loading runs either all at once (LoadAll) or in numbered stages (RunStage),
 * where stage 10 seals the templates between the ".let" groups and the walker groups.
 */
#include "Frontend2D/TownView/TownLoading.h"

#include <cstdio>
#include <cstring>

#include "Base/EngineHost.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/LoadedTownObject.h"
#include "Frontend2D/TownView/Objects/TownObjectClasses.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Towns/BuildingSeams.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/TownNames.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"
#include "kestrand/Exception.h"

namespace {
// The first lambda runs at delayed initialization and the second at shutdown. The shutdown lambda
// clears a seam only while it still points here, so another implementation registered later is
// left in place.
const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) {
      GetTownViewSeams().loading = &GetTownViewLoading();
      GetFrontEndServices().townScene = &GetTownViewLoading();
    },
    [] {
      if (GetTownViewSeams().loading == &GetTownViewLoading()) GetTownViewSeams().loading = nullptr;
      if (GetFrontEndServices().townScene == &GetTownViewLoading()) GetFrontEndServices().townScene = nullptr;
      GetTownViewLoading().ReleaseTextures();
    },
    "TownLoading: InGameInterface");

// The ground-set table below has one entry per view-table index. TableIndex returns kTableEntries
// when unbound, so LoadGroundTiles checks the range before indexing.
constexpr size_t kTableEntries = NTownNames::kViewTableEntries;

// The set of ground textures, by the same index.
constexpr uint8_t kGroundSets[kTableEntries] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 2, 0, 0, 1, 1, 1, 1, 2, 2,
    2, 2, 0, 1, 2, 2,
};

// The slot is set to 0 even when there is no texture manager, so it never keeps a handle after a
// release. Releasing an empty slot only sets it to 0 again.
void Release(NSkarnel::TextureHandle& texture) {
  if (texture && g_pTextureMgr) g_pTextureMgr->ReleaseTexture(texture);
  texture = 0;
}

// A picture of the archives in its own size. A picture the engine cannot take is reported and
// gives none; so does a missing one.
NSkarnel::TextureHandle LoadPicture(const std::string& name) {
  if (!g_pTextureMgr) return 0;
  try {
    return g_pTextureMgr->LoadTexture(name.c_str(), NSkarnel::kTextureKindPicture);
  } catch (NSkarnel::IBaseException* e) {
    // The engine throws its exception by pointer. It is reported and released here, so a failed
    // load only yields 0.
    e->Report(__FILE__, __LINE__);
    e->Release();
    return 0;
  }
}

// The town square's variant on the Christmas days reads the game's date.
void DateIntoBinding() {
  // The date is read on each call, so the binding holds the current game date when the objects are
  // created.
  const SDate date = GetWelt().GetDate();
  TownObjectBinding().day = date.day;
  TownObjectBinding().month = date.month;
}

void Replace(NSkarnel::TextureHandle& slot, NSkarnel::TextureHandle texture) {
  // The old texture is released first, so reloading a slot does not keep the previous texture
  // alive.
  Release(slot);
  slot = texture;
}
}  // namespace

// ---- The binding ----

void CLightningBase::Reset() {
  // Returns to the unbound state. The uint8_t fields go to kUnbound, which TableIndex and
  // TownFileName treat as no town. shrink_to_fit frees the plot map's memory, not just its
  // contents.
  townHandle = CStadtHandle();
  town = nullptr;
  island = nullptr;
  cellKinds = nullptr;
  seaBattle = nullptr;
  plotMap.clear();
  plotMap.shrink_to_fit();
  plotType = -1;
  townNumber = nation = seatKind = style = kUnbound;
  townFlag = 0;
  m_plotValid = false;
}

void CLightningBase::SetActCity(CStadtHandle handle) {
  // Every rebind invalidates the plot map, so SetPlotType must run again before the map is read
  // for the new town.
  plotMap.clear();
  m_plotValid = false;
  plotType = -1;
  CBattleArray* battles = GetBattleArray();
  if (CStadt* t = handle.Get()) {
    townHandle = handle;
    town = t;
    island = nullptr;
    seaBattle = nullptr;
    if (battles)
      for (CBaseElement* b = battles->First(); b; b = battles->Next(b->GetHandle()))
        if (b->GetType() == BATTLE_HARBOUR && b->GetTown().GetIndex() == handle.GetIndex() && b->IsFighting()) {
          // Only a harbour battle of this town that is still fighting provides a sea battle.
          // Otherwise seaBattle stays null, and GetHarbourBattleOrigin reports no origin.
          seaBattle = b->GetSeaBattle();
          break;
        }
    cellKinds = t->GetHouseMap().GetCells().data();
    townNumber = t->GetTownNumber();
    nation = t->GetNation();
    const uint32_t flags = t->GetFlags();
    // The viceroy flag takes precedence. A town with both flags gets 2, one with only the governor
    // flag gets 1, and any other town gets 0.
    seatKind = (flags & NTownFlags::kViceroySeat) ? 2 : (flags & NTownFlags::kGovernorSeat) ? 1 : 0;
    // Our art has one building style.
    style = 3;
    // townFlag is 1 for a large town or for any seat, and 0 otherwise.
    townFlag = (t->GetState() & NTownState::kLargeTown) || (flags & NTownFlags::kSeat) ? 1 : 0;
    return;
  }
  // This is reached only when the handle names no town. The first island battle that has both a
  // sea battle and a live island is bound, with an empty town handle.
  if (battles)
    for (CBaseElement* b = battles->First(); b; b = battles->Next(b->GetHandle())) {
      if (b->GetType() != BATTLE_ISLAND || !b->GetSeaBattle()) continue;
      CPiratesIsland* found = b->GetIsland().Get();
      if (!found) continue;
      townHandle = CStadtHandle();
      town = nullptr;
      island = found;
      seaBattle = b->GetSeaBattle();
      const CHouseMap* map = found->AccessBauplatz();
      cellKinds = map ? map->GetCells().data() : nullptr;
      townNumber = found->GetPlotNumber();
      // Only the low three bits of the island's flags give the nation.
      nation = found->GetFlags() & 7;
      seatKind = 0;
      townFlag = 0;
      style = 3;
      return;
    }
  // Neither a town nor an island battle matched. BindTown catches this and resets the binding.
  throw CException(0, "CLightningBase: SetActCity cannot find HouseMap");
}

bool CLightningBase::GetRainFlag() const {
  // A bound town takes precedence. With neither a town nor an island bound, there is no rain.
  if (town) return town->GetStormDays() != 0;
  return island && island->HasStormMark();
}

void CLightningBase::SetPlotType(int32_t type) {
  // A negative type, or an island binding without a town, only marks the map invalid and leaves
  // its old content in place.
  if (type < 0 || !town) {
    m_plotValid = false;
    return;
  }
  // The map is sized on first use and again after Reset. plotType goes to -1 so the fill below
  // always runs on a fresh map.
  if (plotMap.size() != kPlotMapSize) {
    plotMap.assign(kPlotMapSize, 0);
    plotType = -1;
  }
  // The mask is refilled only when the type changes. Asking for type 7 and then 7 again fills
  // once; asking for 7 and then 8 fills twice.
  if (type != plotType) town->FillBuildMask(plotMap.data(), uint8_t(type), 0);
  plotType = type;
  m_plotValid = true;
}

uint32_t CLightningBase::TableIndex() const {
  // An unbound town maps to kTableEntries, one past the last valid entry, so callers must check
  // the range before indexing a table.
  return townNumber == kUnbound ? kTableEntries : NTownNames::ViewTableEntry(townNumber);
}

// ---- The loading ----

const char* const CTownViewLoading::kMapSymbols[5] = {
    "Images/Module_Stadtkarte/CreatureSelection.yor", "Images/Module_Stadtkarte/Warnsymbol.yor",
    "Images/Module_Stadtkarte/Missionssymbol.yor", "Images/ZielKreuz.yor", "Images/TestKreuzVoll.yor"};

CTownViewLoading& GetTownViewLoading() {
  static CTownViewLoading loading;
  return loading;
}

CTownViewLoading::~CTownViewLoading() = default;

void CTownViewLoading::ReleaseTextures() {
  // Releases the fifteen tile, ground and symbol slots and the plot tile. Each slot ends at 0, so
  // a second call has nothing left to release.
  for (auto* list : {&m_tiles, &m_ground, &m_symbols})
    for (NSkarnel::TextureHandle& t : *list) Release(t);
  Release(m_plotTile);
}

std::string CTownViewLoading::TownFileName() const {
  // An unbound town, or a number without a name, gives an empty string. The loaders treat that as
  // nothing to load.
  const char* name = m_base.townNumber == CLightningBase::kUnbound ? nullptr : NTownNames::GetName(m_base.townNumber);
  return name ? name : "";
}

int CTownViewLoading::LoadLetGroup(CTownObjectTable& table, int group) {
  int loaded = 0;
  // Counts only the files that LoadLetFile accepts. A failing file is skipped, and loading goes on
  // with the next one.
  for (const std::string& file : LetGroup(group)) loaded += LoadLetFile(table, file) ? 1 : 0;
  return loaded;
}

void CTownViewLoading::LoadMapSymbols() {
  // Stops when there is no texture manager, or at the first symbol that throws. In both cases the
  // later slots keep their previous textures.
  for (size_t i = 0; i < m_symbols.size(); ++i) {
    if (!g_pTextureMgr) return;
    try {
      Replace(m_symbols[i], g_pTextureMgr->LoadTexture(kMapSymbols[i], NSkarnel::kTextureKindPicture));
    } catch (NSkarnel::IBaseException* e) {
      // The rest of the list stays as it was.
      e->Report(__FILE__, __LINE__);
      e->Release();
      return;
    }
  }
}

void CTownViewLoading::LoadPlotTile() { Replace(m_plotTile, LoadPicture("Images/Bodentexturen/Bauplatz_1x1.yor")); }

// The groups are built once by an immediately invoked lambda. Group 1 has 8 worker files (four
// numbers, each with two load variants), 12 townsfolk files and 2 sailor files, 22 in all. Group 2
// has six animals and four workers. Group 3 lists the two soldier files four times each.
const std::vector<std::string>& CTownViewLoading::LcrGroup(int group) {
  static const std::vector<std::vector<std::string>> groups = [] {
    std::vector<std::vector<std::string>> g(3);
    for (int n = 1; n <= 4; ++n)
      for (const char* load : {"mit", "ohne"}) g[0].push_back("lcr/arbeiter" + std::to_string(n) + "_" + load + ".lcr");
    for (const char* kind : {"frau", "kind", "mann"})
      for (int n = 1; n <= 4; ++n) g[0].push_back(std::string("lcr/") + kind + std::to_string(n) + ".lcr");
    g[0].push_back("lcr/matrose.lcr");
    g[0].push_back("lcr/matrose_dicht.lcr");
    for (const char* animal : {"moewe", "spatz", "Flammingo", "Papagei", "Hund", "Ziege"})
      g[1].push_back(std::string("lcr/") + animal + ".lcr");
    for (int n = 1; n <= 4; ++n) g[1].push_back("lcr/arbeiter_" + std::to_string(n) + ".lcr");
    // Each load of a soldier's file makes one more soldier walker.
    for (int n = 0; n < 4; ++n) {
      g[2].push_back("lcr/musketenschuetze_spanien.lcr");
      g[2].push_back("lcr/saebeltraeger_spanien.lcr");
    }
    return g;
  }();
  static const std::vector<std::string> none;
  return group >= 1 && group <= 3 ? groups[size_t(group - 1)] : none;
}

void CTownViewLoading::LoadLcrGroup(CLightningView& view, int group) {
  // Without a registered walkers seam, the group is skipped silently.
  if (ITownViewWalkers* walkers = GetTownViewSeams().walkers)
    for (const std::string& file : LcrGroup(group)) walkers->LoadLcrFile(view, file);
}

void CTownViewLoading::BuildHarbourScene(CLightningView& view) {
  if (ITownViewHarbour* harbour = GetTownViewSeams().harbour) harbour->BuildScene(view);
}

// The order matters: SealLoaded follows all six template groups and precedes the walker groups,
// and the harbour scene is built last.
void CTownViewLoading::LoadAll(CLightningView& view) {
  LoadMapSymbols();
  for (int group = 1; group <= 6; ++group) LoadLetGroup(view, group);
  view.SealLoaded();
  for (int group = 1; group <= 3; ++group) LoadLcrGroup(view, group);
  BuildHarbourScene(view);
}

void CTownViewLoading::EnterTown(CStadtHandle town) {
  if (CLightningView* view = GetLightningView()) view->EnterTown(town, false);
}

void CTownViewLoading::RunStage(int32_t stage) {
  if (CLightningView* view = GetLightningView()) RunStage(*view, stage);
}

// Each stage number does at most one step. A caller stepping from 0 to 14 repeats LoadAll's order,
// with group 6 loaded at stage 9.
void CTownViewLoading::RunStage(CLightningView& view, int32_t stage) {
  if (stage == 0) LoadMapSymbols();
  if (stage >= 1 && stage <= 5) LoadLetGroup(view, stage);
  if (stage == 9) LoadLetGroup(view, 6);
  if (stage == 10) view.SealLoaded();
  if (stage >= 11 && stage <= 13) LoadLcrGroup(view, stage - 10);
  if (stage == 14) BuildHarbourScene(view);
  // 6 to 8 are empty steps of the progress bar.
}

void CTownViewLoading::BindTown(CLightningView& view, CStadtHandle town) {
  (void)view;
  // Resetting first means that a failed bind leaves nothing of the previous town behind.
  m_base.Reset();
  try {
    m_base.SetActCity(town);
  } catch (const CException& e) {
    // Neither a town nor an island battle: the view goes on with nothing bound.
    std::fprintf(stderr, "%s\n", e.what());
    m_base.Reset();
  }
  STownObjectBinding& binding = TownObjectBinding();
  // Out-of-range values are clamped for the objects. After a failed bind, style and seatKind are
  // kUnbound (255), which gives binding style 3 and seat 0.
  binding.style = m_base.style <= 3 ? m_base.style : 3;
  binding.seat = m_base.seatKind <= 2 ? m_base.seatKind : 0;
  binding.flag = m_base.townFlag;
}

void CTownViewLoading::PrepareTown(CLightningView& view) {
  (void)view;
  // Only a town builds a harbour view. An island binding or an empty one does nothing here.
  if (m_base.town) m_base.town->BuildHarbourView();
}

bool CTownViewLoading::GetHarbourBattleOrigin(CLightningView& view, int32_t& column, int32_t& row) {
  (void)view;
  // There is an origin only while a sea battle is bound and the name table has an origin for this
  // index.
  return m_base.seaBattle && NTownNames::GetHarbourBattleOrigin(m_base.TableIndex(), column, row);
}

void CTownViewLoading::LoadTownScene(CLightningView& view) {
  // The previous scene's objects are cleared first, so the new scene starts empty.
  if (ITownViewGrid* grid = GetTownViewSeams().grid) grid->ClearObjects(view);
  // The sea, the town's 3D harbour and the fire list, before the surface objects place trees.
  if (ITownViewHarbour* harbour = GetTownViewSeams().harbour) harbour->SetupScene(view);
  LoadPlotTile();
  LoadSurfaceObjects(view);
}

bool CTownViewLoading::LoadSurfaceObjects(CLightningView& view) {
  const std::string town = TownFileName();
  ARC_HANDLE archive = g_pTextureMgr ? g_pTextureMgr->GetArchiveHandle() : nullptr;
  // Returns false without writing the date into the binding when either the town name or the
  // archive is missing.
  if (town.empty() || !archive) return false;
  const std::string name = "towns/" + town + "_SurfaceObjects.dat";
  DateIntoBinding();
  const void* data = nullptr;
  int size = 0;
  // The file is memory-mapped and released after placing. A negative size is treated as empty.
  if (!arc_CreateMemMapped(archive, name.c_str(), &data, &size)) return false;
  PlaceSurfaceObjects(view, view.GetTownDetail(), static_cast<const uint8_t*>(data), size_t(size > 0 ? size : 0));
  arc_ReleaseMemMapped(archive, name.c_str());
  return true;
}

void CTownViewLoading::PlaceSurfaceObjects(CTownObjectTable& table, uint8_t detail, const uint8_t* data, size_t size) {
  ITownView* target = GetBuildingSeams().view;
  // Counting mode is on only during placement. The second argument is one past the number of
  // templates loaded so far.
  table.SetCountingMode(true, table.LoadedCount() + 1);
  uint32_t trees = 0;
  // Each record is 8 bytes: column, row, two unread bytes, then a little-endian variant and a
  // little-endian type. A trailing partial record is ignored, and a column of 255 ends the list
  // early.
  for (size_t at = 0; data && at + 8 <= size; at += 8) {
    const uint8_t* r = data + at;
    const uint8_t column = r[0], row = r[1];
    if (column == 255) break;
    // For example, bytes 05 00 at offsets 4 and 5 give variant 5, and bytes 10 01 at offsets 6 and
    // 7 give type 0x0110, which is 272.
    const uint16_t variant = uint16_t(r[4] | r[5] << 8), type = uint16_t(r[6] | r[7] << 8);
    // Unknown types are skipped, not treated as errors. Every tree advances the counter whatever
    // the detail, so at detail 0 the 2nd, 4th, 6th and later even trees are dropped.
    if (type >= CTownObjectTable::kTypes) continue;
    // At the lowest detail every second tree stays away.
    if (type == CTreeObject::kType && (++trees % 2) == 0 && detail == 0) continue;
    // The house map's (row, column) is the view's (column, row).
    if (target) target->AddTownObject(column, row, uint8_t(type), variant, 0);
  }
  table.SetCountingMode(false, 0);
}

void CTownViewLoading::LoadGroundTiles(CLightningView& view) {
  // The objects are flagged as changed before the tiles are reloaded.
  view.SetObjectsChanged();
  LoadGroundTiles(view.IsHarbourBattle(), view.GetTownDetail());
}

void CTownViewLoading::LoadGroundTiles(bool harbourBattle, uint8_t detail) {
  // All old tiles and ground textures are released first, so a town without a name ends with empty
  // slots.
  for (NSkarnel::TextureHandle& t : m_tiles) Release(t);
  for (NSkarnel::TextureHandle& t : m_ground) Release(t);
  const std::string town = TownFileName();
  if (town.empty()) return;
  const unsigned variant = harbourBattle ? 1 : 0;
  // Tile index t loads file number t, except that at detail 0 tile 2 loads file 1. For a town
  // named X at detail 0 with no battle, tile 2 reads towns\X_1_0.yor.
  for (unsigned t = 0; t < m_tiles.size(); ++t) {
    // The painted ground map is no part of a harbour battle.
    if (t == 4 && variant == 1) break;
    char name[128];
    std::snprintf(name, sizeof name, "towns\\%s_%u_%u.yor", town.c_str(), t == 2 && detail == 0 ? 1 : t,
                  variant);
    m_tiles[t] = LoadPicture(name);
    // Only a missing tile 4 gets a replacement, created under the same name with a 256 by 256
    // size. Other missing tiles stay 0.
    if (m_tiles[t] || t != 4 || !g_pTextureMgr) continue;
    // Without a painted map a transparent one stands in for it.
    NSkarnel::TextureDesc desc;
    desc.width = desc.height = 256;
    try {
      m_tiles[t] = g_pTextureMgr->CreateTexture(name, NSkarnel::kTextureKindPicture, desc);
    } catch (NSkarnel::IBaseException* e) {
      e->Report(__FILE__, __LINE__);
      e->Release();
    }
  }
  const uint32_t index = m_base.TableIndex();
  // An unbound or out-of-range index falls back to ground set 0.
  const int set = index < kTableEntries ? kGroundSets[index] : 0;
  for (size_t i = 0; i < m_ground.size(); ++i) {
    char name[96];
    // For example, set 2 loads Bodentextur_2_0.yor to Bodentextur_2_4.yor into the five ground
    // slots.
    std::snprintf(name, sizeof name, "Images/Bodentexturen/Bodentextur_%d_%d.yor", set, int(i));
    m_ground[i] = LoadPicture(name);
  }
}

void CTownViewLoading::ShowBuildings(CLightningView& view) {
  (void)view;
  // The date is refreshed here as well, before the buildings are set up.
  DateIntoBinding();
  if (m_base.town) {
    m_base.town->SetupTownView();
  } else if (m_base.island) {
    if (ITownView* target = GetBuildingSeams().view) m_base.island->Draw(*target);
  }
}

const CHouseMap* CTownViewLoading::BoundHouseMap(const CLightningView& view) {
  (void)view;
  // Returns the town's own house map first, then the island's plot map, and null when nothing is
  // bound.
  if (m_base.town) return &m_base.town->GetHouseMap();
  return m_base.island ? m_base.island->AccessBauplatz() : nullptr;
}

void CTownViewLoading::ReleaseScene(CLightningView& view) {
  // The town re-read from its handle: it may be gone since the binding.
  if (CStadt* town = m_base.townHandle.Get()) town->ClearView();
  if (ITownViewHarbour* harbour = GetTownViewSeams().harbour) harbour->ReleaseScene(view);
  // Only the plot tile is released here. The ground tiles and map symbols stay loaded until the
  // next LoadGroundTiles, LoadMapSymbols or ReleaseTextures. Reset then unbinds the town.
  Release(m_plotTile);
  m_base.Reset();
}
