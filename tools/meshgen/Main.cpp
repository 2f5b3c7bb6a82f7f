// meshgen <data folder>: writes the placeholder models and scene files of the 3D scenes into
// <data folder>/scenes/: the harbour behind the main menu, the gull, the ships, the sea battle's
// models and seas, the town view's harbour and the duel's figures; the sea battle's water and particle settings into
// <data folder>/CV2Water/ and <data folder>/CV2Particle/; the sea battle's ship colliders into <data folder>/CV2ShipCollider/; and the duel's
// clips into <data folder>/Fechtkampf/Animations/.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "Fencing.h"
#include "Hulls.h"
#include "Models.h"
#include "Scenes.h"
#include "SeaBattle.h"
#include "TownHarbour.h"
#include "vlkext/ParticleDefinition.h"
#include "vlkext/WaterSettings.h"

namespace {
std::string Two(int i) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", i);
  return b;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = std::filesystem::path(argv[1]) / "scenes";
  const std::filesystem::path colliders = std::filesystem::path(argv[1]) / "CV2ShipCollider";
  try {
    auto writeTo = [](const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
      const std::filesystem::path path = folder / name;
      std::filesystem::create_directories(path.parent_path());
      std::ofstream out(path, std::ios::binary);
      out << bytes;
      if (!out) throw std::runtime_error("cannot write " + path.string());
    };
    auto write = [&](const std::string& name, const std::string& bytes) { writeTo(root, name, bytes); };
    // Every model is read back as the engine reads it before it is written.
    auto mesh = [&](const std::string& name, const NSkarnel::CMesh& model) {
      const std::string bytes = model.Write();
      NSkarnel::CMesh check;
      std::string error;
      if (!check.Read(bytes, &error)) throw std::runtime_error(name + ": " + error);
      write(name, bytes);
    };
    mesh("harbour/kai.mesh", QuayModel());
    for (int i = 0; i < kHouseVariants; ++i) mesh("harbour/haus" + std::to_string(i + 1) + ".mesh", HouseModel(i));
    mesh("harbour/kirche.mesh", ChurchModel());
    mesh("harbour/palme.mesh", PalmModel());
    mesh("harbour/leuchtturm.mesh", BeaconTowerModel());
    mesh("harbour/feuerkorb.mesh", FireBasketModel());
    for (int type = 0; type < kShipTypeCount; ++type) {
      mesh("ships/schiff" + Two(type) + ".mesh", ShipModel(type));
      write("ships/Schiff" + Two(type) + ".xml", ShipPictureScene(type));
    }
    mesh("ships/flagge.mesh", FlagModel());
    mesh("moeve/koerper.mesh", GullBodyModel());
    mesh("moeve/fluegel_links.mesh", GullWingModel(true));
    mesh("moeve/fluegel_rechts.mesh", GullWingModel(false));
    write("moeve/Moeve8.xml", GullScene());
    write("Hauptmenu.xml", HarbourScene());
    for (int type = 0; type < kHullTypes; ++type) writeTo(colliders, ColliderName(type), ColliderFile(type));
    writeTo(colliders, "list.txt", ColliderList());
    // The sea battle's ships, markers, rocks and seas, and its water and particle settings, each
    // read back as the extension reads it.
    for (const auto& [name, bytes] : SeaBattleFiles()) {
      std::string error;
      if (name.rfind("CV2Particle/", 0) == 0) {
        NVlkExt::CParticleDefinition check;
        if (!check.Parse(name, bytes, &error)) throw std::runtime_error(error);
      } else if (name.rfind("CV2Water/", 0) == 0) {
        NVlkExt::SWaterSettings check;
        if (!check.Parse(name, bytes, &error)) throw std::runtime_error(error);
      }
      writeTo(argv[1], name, bytes);
    }
    // The town view's harbour: towers, trees, quay pieces and the trees' sway loops.
    for (const auto& [name, bytes] : TownHarbourFiles()) writeTo(argv[1], name, bytes);
    // The duel's scene, figures and clips.
    for (const auto& [name, bytes] : FencingFiles()) writeTo(argv[1], name, bytes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
