/*
 * Test support for loading town-object files: a reference-counting texture manager, a byte-by-byte
 * ".let" file builder, a fixture and a recording town view. SetUp makes a fresh folder per test
 * and mounts it as the disc folder of a new archive set. It writes two pictures there and installs
 * the counting manager in the global slot, so every texture the loader takes or releases passes
 * through it. TearDown empties the table and shared records before putting back the previous
 * manager and freeing the archive.
 */
#pragma once
// Town-object files for tests: textures by name with counted references over a folder on disc
// (the archive), ".let" files built field by field, and a fixture with an object table.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "Base/EngineHost.h"
#include "Frontend2D/TownView/Objects/LoadedTownObject.h"
#include "Frontend2D/TownView/Objects/TownObjectClasses.h"
#include "Frontend2D/TownView/Objects/TownObjectTable.h"
#include "Simulation/Towns/BuildingSeams.h"
#include "skarnel/Exception.h"

namespace townobj {


// Textures by name with counted references; a name listed in `throwing` raises an engine
// exception. The archive is a folder on disc.
class CCountingTextures final : public NSkarnel::ITextureManager {
 public:
  // Thrown by pointer from LoadTexture; Release deletes it, and the other hooks do nothing.
  struct SFault final : NSkarnel::IGenericException {
    void Report(const char*, int) override {}
    void Release() override { delete this; }
    void Handle() override {}
    const char* GetText() const override { return "test"; }
    void AddLocation(const char*, int) override {}
  };
  NSkarnel::TextureHandle CreateTexture(const char* name, uint32_t, const NSkarnel::TextureDesc&) override {
    return New(name);
  }
  // Kind and name are recorded before any throw, so failed loads are logged too. A name that is
  // already live gets another reference on the same handle: loading "let/house.tga" twice returns
  // one handle with a count of 2.
  NSkarnel::TextureHandle LoadTexture(const char* name, uint32_t kind) override {
    lastKind = kind;
    loaded.push_back(name);
    if (throwing.count(name)) throw new SFault;
    for (auto& [handle, t] : live)
      if (t.first == name) {
        ++t.second;
        return handle;
      }
    return New(name);
  }
  // A handle this manager never issued, or has already erased, is ignored.
  void AddRef(NSkarnel::TextureHandle t) override {
    if (live.count(t)) ++live[t].second;
  }
  // At zero the entry is erased, so TextureCount reaches 0 only after every reference has been
  // released.
  void ReleaseTexture(NSkarnel::TextureHandle t) override {
    auto it = live.find(t);
    if (it != live.end() && --it->second.second == 0) live.erase(it);
  }
  bool IsValid(NSkarnel::TextureHandle t) const override { return live.count(t) != 0; }
  const char* GetName(NSkarnel::TextureHandle t) const override {
    auto it = live.find(t);
    return it == live.end() ? "" : it->second.first.c_str();
  }
  // Every handle reports 64 for its sizes, and pixel access always fails.
  uint32_t GetWidth(NSkarnel::TextureHandle) const override { return 64; }
  uint32_t GetHeight(NSkarnel::TextureHandle) const override { return 64; }
  uint32_t GetEdge(NSkarnel::TextureHandle) const override { return 64; }
  bool WritePixels(NSkarnel::TextureHandle, const void*, uint32_t) override { return false; }
  bool ReadPixels(NSkarnel::TextureHandle, void*, uint32_t) const override { return false; }
  bool WriteRect(NSkarnel::TextureHandle, int, int, int, int, const void*, uint32_t) override { return false; }
  ARC_HANDLE GetArchiveHandle() const override { return archive; }
  void SetArchiveSource(std::function<ARC_HANDLE()>) override {}
  NSkarnel::IImageLoader* GetImageLoader() override { return nullptr; }
  size_t TextureCount() const override { return live.size(); }
  // Returns 0 for a name with no live handle.
  int Refs(const std::string& name) const {
    for (auto& [handle, t] : live)
      if (t.first == name) return t.second;
    return 0;
  }

  ARC_HANDLE archive = nullptr;
  // Maps each handle to its name and reference count.
  std::map<NSkarnel::TextureHandle, std::pair<std::string, int>> live;
  std::set<std::string> throwing;
  uint32_t lastKind = 0;
  std::vector<std::string> loaded;

 private:
  // Because of the pre-increment, handles start at 1 and are never reused, so 0 never names a
  // texture.
  NSkarnel::TextureHandle New(const char* name) {
    live[++next] = {name, 1};
    return next;
  }
  NSkarnel::TextureHandle next = 0;
};

// A frame set as the file lays it out.
struct SFrames {
  std::vector<int32_t> parameters;
  int16_t x = 0, y = 0;
  std::vector<SStripRect> frames;
  std::string texture;  // empty: the parent's
};

// A ".let" file under construction: the header, class values, strips, main texture and
// sections, every number in a 32-bit slot.
struct SLet {
  // Object 7 of type 7 is the default, which is the index the fixture's tests look up.
  uint16_t index = 7;
  uint32_t type = 7;
  uint16_t px = 2, py = 3, width = 68, height = 50;
  uint8_t columns = 2, rows = 2;
  std::vector<int32_t> classValues;
  std::string texture = "let/house.tga";
  std::vector<std::pair<uint32_t, SFrames>> sections;

  // Bytes are written in host order. After the two lead bytes and the 16-bit index come nine
  // header words, so the class-value count sits at byte 36 (4 + 8 × 4).
  std::string Bytes() const {
    std::string b;
    auto put = [&](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    auto name = [&](const std::string& n) {
      put(uint32_t(n.size() + 1));
      b.append(n);
      b.push_back('\0');
    };
    b.push_back('\0');
    b.push_back('R');
    b.append(reinterpret_cast<const char*>(&index), 2);
    for (uint32_t v : {type, 0u, uint32_t(px), uint32_t(py), uint32_t(width), uint32_t(height), uint32_t(columns),
                       uint32_t(rows), uint32_t(classValues.size())})
      put(v);
    for (int32_t v : classValues) put(uint32_t(v));
    // There are columns + rows − 1 strips, each 17 wide, with strip i at x = 17i: a 2 × 2
    // footprint gives three strips, the last at 34.
    for (int i = 0; i < columns + rows - 1; ++i)
      for (uint32_t v : {uint32_t(17 * i), 0u, 17u, uint32_t(height)}) put(v);
    // A name is its length including the NUL, then its characters, then the NUL.
    name(texture);
    put(uint32_t(sections.size()));
    for (const auto& [kind, f] : sections) {
      put(kind);
      put(uint32_t(f.parameters.size()));
      for (int32_t p : f.parameters) put(uint32_t(p));
      // Offsets pass through uint16_t, so −3 is written as 0x0000FFFD, not sign-extended.
      put(uint32_t(uint16_t(f.x)));
      put(uint32_t(uint16_t(f.y)));
      put(uint32_t(f.frames.size()));
      for (const SStripRect& r : f.frames)
        for (uint32_t v : {r.x, r.y, r.w, r.h}) put(v);
      // An empty texture name is written as a zero length. Otherwise the name is written and
      // followed by a zero word.
      if (f.texture.empty()) {
        put(0);
      } else {
        name(f.texture);
        put(0);
      }
    }
    return b;
  }
};

class TownObjectFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Suite, test and process id make the folder unique, and it is wiped first so leftovers from
    // an earlier run can't be read.
    folder = std::filesystem::temp_directory_path() /
             ("townobj_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "let");
    // Relative names such as "let/house.tga" resolve to files written under this folder.
    textures.archive = arc_CreateArchiveSet();
    arc_SetDiscFolder(textures.archive, folder.c_str(), true);
    // The old manager is kept here and restored in TearDown.
    saved = g_pTextureMgr;
    g_pTextureMgr = &textures;
    Write("let/house.tga", "picture");
    Write("let/smoke.tga", "picture");
  }
  void TearDown() override {
    // Objects and shared type records are released while the counting manager is still installed,
    // so their releases reach it.
    table.Clear();
    ReleaseTownTypeRecords();
    TownObjectBinding() = STownObjectBinding{};
    g_pTextureMgr = saved;
    arc_ReleaseArchiveSet(textures.archive);
    std::filesystem::remove_all(folder);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
  // Writes the file under the given name, then returns whether the table accepted it.
  bool Load(const SLet& let, const std::string& name = "let/test.let") {
    Write(name, let.Bytes());
    return LoadLetFile(table, name);
  }
  // Null when the table holds no object at that index.
  const CTownObjectGfx* Gfx(uint32_t index) const {
    const CTownObject* o = table.GetObject(index);
    return o ? o->GetGfx() : nullptr;
  }

  std::filesystem::path folder;
  CCountingTextures textures;
  NSkarnel::ITextureManager* saved = nullptr;
  CTownObjectTable table;
};

// A town view that records the objects placed on it, in order.
class CRecordingTownView final : public ITownView {
 public:
  struct SPlaced {
    uint8_t row, column, object;
    uint16_t variant;
    int32_t extra;
  };
  CStadtHandle GetShownTown() const override { return {}; }
  // Appends every call in order, with its arguments unchanged.
  void AddTownObject(uint8_t row, uint8_t column, uint8_t object, uint16_t variant, int32_t extra) override {
    placed.push_back({row, column, object, variant, extra});
  }
  void RemoveObjects(uint8_t, uint8_t, uint8_t, uint8_t, bool) override {}
  void ShowProgress(uint8_t, uint8_t, uint32_t, uint32_t) override {}
  void ShowMark(uint8_t, uint8_t, uint8_t) override {}
  void DrawMarker(uint8_t, uint8_t, uint8_t) override {}
  void ShowFarmSpot(uint8_t, uint8_t) override {}
  uint16_t GetCursorVariant() const override { return 0; }
  void AddStreetSegment(uint8_t, uint8_t, uint8_t, uint8_t) override {}
  void ClearHighlights() override {}
  void HighlightObjectAt(uint8_t, uint8_t) override {}
  std::vector<SPlaced> placed;
};

}  // namespace townobj
