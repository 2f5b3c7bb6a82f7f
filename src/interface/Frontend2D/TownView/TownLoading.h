#pragma once
// The town view's content: the binding to the visited town or pirates' island
// (CLightningBase), the town-object templates from ".let" files in their staged groups, and
// the scene of a visit: the surface objects, the ground tiles and textures, the building-plot
// tile and the map symbols. Registered as the view's loading seam and the start menu's staged
// town-scene loader for the program's run.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Frontend2D/MainMenu/FrontEndServices.h"
#include "Frontend2D/TownView/TownViewSeams.h"
#include "Simulation/Templates/Handles.h"
#include "Frontend2D/TownView/Objects/TownObjectTable.h"
#include "skarnel/TextureManager.h"

class CStadt;
class CPiratesIsland;
class CSeaBattle;

// The town or island the view shows, and what its objects read of it.
class CLightningBase {
 public:
  static constexpr uint8_t kUnbound = 255;
  static constexpr size_t kPlotMapSize = 128 * 226;

  // Binds to the town of the handle, else to the island of the first island battle that has a
  // sea battle; neither throws CException "CLightningBase: SetActCity cannot find HouseMap".
  void SetActCity(CStadtHandle town);
  void Reset();
  // Rain over the town: a town's storm days, an island's storm mark.
  bool GetRainFlag() const;
  // The plot map of a building type (-1: none); only a town fills one.
  void SetPlotType(int32_t type);
  bool IsPlotMapValid() const { return m_plotValid; }
  // The entry of the 80-entry tables: a town's number, an island plot's group of four.
  uint32_t TableIndex() const;

  CStadtHandle townHandle;
  CStadt* town = nullptr;
  CPiratesIsland* island = nullptr;
  const uint8_t* cellKinds = nullptr;
  CSeaBattle* seaBattle = nullptr;
  std::vector<uint8_t> plotMap;
  int32_t plotType = -1;
  uint8_t townNumber = kUnbound, nation = kUnbound, seatKind = kUnbound, style = kUnbound, townFlag = 0;

 private:
  bool m_plotValid = false;
};

class CTownViewLoading final : public ITownViewLoading, public ITownSceneLoader {
 public:
  // The ".let" templates of group 1 to 6, in loading order.
  static const std::vector<std::string>& LetGroup(int group);
  static const char* const kMapSymbols[5];
  // The walker graphics (".lcr") of group 1 to 3 in loading order; group 3 are the soldiers.
  static const std::vector<std::string>& LcrGroup(int group);

  ~CTownViewLoading() override;

  // The view's seam.
  void LoadAll(CLightningView& view) override;
  void BindTown(CLightningView& view, CStadtHandle town) override;
  void PrepareTown(CLightningView& view) override;
  bool GetHarbourBattleOrigin(CLightningView& view, int32_t& column, int32_t& row) override;
  void LoadTownScene(CLightningView& view) override;
  void LoadGroundTiles(CLightningView& view) override;
  uint32_t GroundTile(CLightningView& view, int32_t index) override {
    return (void)view, index >= 0 && size_t(index) < m_tiles.size() ? m_tiles[size_t(index)] : 0;
  }
  void ShowBuildings(CLightningView& view) override;
  void ReleaseScene(CLightningView& view) override;
  bool GetRainFlag(CLightningView& view) override { return (void)view, m_base.GetRainFlag(); }
  const CHouseMap* BoundHouseMap(const CLightningView& view) override;
  void SetPlotType(CLightningView& view, int32_t type) override { (void)view, m_base.SetPlotType(type); }
  bool IsPlotMapValid(CLightningView& view) override { return (void)view, m_base.IsPlotMapValid(); }

  // The start menu's staged loading into the one town view.
  void EnterTown(CStadtHandle town) override;
  void RunStage(int32_t stage) override;
  void RunStage(CLightningView& view, int32_t stage);

  // Loads one group of ".let" templates into the view's table; the number loaded.
  int LoadLetGroup(CTownObjectTable& table, int group);
  // One group of walker graphics through the walkers, and the harbour scene's build: skipped
  // while those parts are absent.
  void LoadLcrGroup(CLightningView& view, int group);
  void BuildHarbourScene(CLightningView& view);
  // Places the surface objects of the bound town; false when its file cannot be read.
  bool LoadSurfaceObjects(CLightningView& view);
  // Places the surface objects of a file in memory through the building seams' view, the
  // table in counting mode meanwhile; at town detail 0 every second tree stays away.
  static void PlaceSurfaceObjects(CTownObjectTable& table, uint8_t detail, const uint8_t* data, size_t size);
  void LoadGroundTiles(bool harbourBattle, uint8_t detail);
  void LoadMapSymbols();
  void LoadPlotTile();
  // The town's file name ("" unbound).
  std::string TownFileName() const;

  CLightningBase& Base() { return m_base; }
  NSkarnel::TextureHandle GroundTile(int i) const { return m_tiles[size_t(i)]; }
  NSkarnel::TextureHandle GroundTexture(int i) const { return m_ground[size_t(i)]; }
  NSkarnel::TextureHandle PlotTile() const { return m_plotTile; }
  NSkarnel::TextureHandle MapSymbol(int i) const { return m_symbols[size_t(i)]; }
  // Releases every texture the loading holds (the view's reset and the program's end).
  void ReleaseTextures();

 private:
  CLightningBase m_base;
  std::array<NSkarnel::TextureHandle, 5> m_tiles{};
  std::array<NSkarnel::TextureHandle, 5> m_ground{};
  std::array<NSkarnel::TextureHandle, 5> m_symbols{};
  NSkarnel::TextureHandle m_plotTile = 0;
};

CTownViewLoading& GetTownViewLoading();
