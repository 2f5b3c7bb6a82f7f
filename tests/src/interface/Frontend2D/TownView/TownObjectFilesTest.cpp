// Town-object templates from ".let" files: the file's layout into a graphics record, the frame
// sets and their texture references, the classes' records and variants, the object table's
// bookkeeping, and damaged files, which must load nothing and never read beyond their end.

#include <gtest/gtest.h>

#include <random>

#include "Frontend2D/TownView/Objects/TownGateObject.h"
#include "Frontend2D/TownView/Objects/TownObjectDraw.h"
#include "TownObjectFiles.h"

namespace {
using namespace townobj;

TEST_F(TownObjectFiles, AFileFillsItsRecordAndSectionsAtTheIndexItNames) {
  SLet let;
  let.index = 500;
  let.classValues = {4, -1};
  SFrames shadow{{}, -3, 4, {{1, 2, 3, 4}}, ""};
  SFrames build{{}, 0, 0, {{0, 0, 68, 50}}, "let/smoke.tga"};
  SFrames fire{{}, 10, 20, {{0, 0, 1, 1}}, ""};
  SFrames smokeA{{100, 0}, 5, 6, {{0, 0, 8, 8}, {8, 0, 8, 8}}, "let/smoke.tga"};
  SFrames smokeB{{100, 1}, 5, 6, {{16, 0, 8, 8}}, ""};
  let.sections = {{0, shadow}, {4, smokeA}, {1, build}, {2, fire}, {4, smokeB}, {3, smokeA}};
  ASSERT_TRUE(Load(let));

  EXPECT_EQ(table.Capacity(), 600u);
  EXPECT_EQ(table.HighestIndex(), 500u);
  const CTownObjectGfx* g = Gfx(500);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(textures.lastKind, NSkarnel::kTextureKindSquare);
  EXPECT_STREQ(textures.GetName(g->mainTexture), "let/house.tga");
  EXPECT_EQ(g->objectIndex, 500);
  EXPECT_EQ(g->type, 7);
  EXPECT_EQ(std::vector<int>({g->pictureX, g->pictureY, g->width, g->height, g->columns, g->rows}),
            std::vector<int>({2, 3, 68, 50, 2, 2}));
  ASSERT_EQ(g->strips.size(), 3u);
  EXPECT_EQ(g->strips[2].x, 34);
  ASSERT_TRUE(g->shadow && g->construction);
  EXPECT_EQ(g->shadow->offsetX, -3);
  EXPECT_EQ(g->shadow->texture, g->mainTexture);
  EXPECT_STREQ(textures.GetName(g->construction->texture), "let/smoke.tga");
  ASSERT_EQ(g->fireAnchors.size(), 1u);
  EXPECT_EQ(g->fireAnchors[0][0]->offsetY, 20);
  // Kind 3 is list 1 and kind 4 list 2; list 0 stays empty.
  ASSERT_EQ(g->animations.size(), 3u);
  EXPECT_TRUE(g->animations[0].empty());
  EXPECT_EQ(g->animations[1].size(), 1u);
  ASSERT_EQ(g->animations[2].size(), 2u);
  EXPECT_EQ(g->animations[2][0]->frameCount, 2);
  EXPECT_EQ(g->animations[2][1]->parameters, std::vector<int32_t>({100, 1}));
  // The main texture: the record, the shadow, the fire anchor and smokeB.
  EXPECT_EQ(textures.Refs("let/house.tga"), 4);

  table.Clear();
  EXPECT_EQ(textures.TextureCount(), 0u) << "a reference outlived the table";
}

TEST_F(TownObjectFiles, AFrameSetOnTheParentsTextureLeavesNoReferenceAfterBothReleases) {
  SLet let;
  let.sections = {{0, SFrames{{}, 0, 0, {{0, 0, 1, 1}}, ""}}};
  ASSERT_TRUE(Load(let));
  auto* object = static_cast<CLoadedTownObject*>(table.GetObject(7));
  std::unique_ptr<CFrameSet> shadow = std::move(object->gfx.shadow);
  EXPECT_EQ(textures.Refs("let/house.tga"), 2);
  ReleaseGfx(object->gfx);
  EXPECT_EQ(textures.Refs("let/house.tga"), 1);
  shadow.reset();
  EXPECT_EQ(textures.TextureCount(), 0u);
}

// The build menu's construction picture is a reference of the caller's own.
TEST_F(TownObjectFiles, TheConstructionPictureIsANewReference) {
  SLet let;
  let.sections = {{1, SFrames{{}, -3, 4, {{2, 50, 30, 40}}, ""}}};
  ASSERT_TRUE(Load(let));
  const CTownObjectGfx& record = *Gfx(7);
  NPlexa::CRect frame;
  int16_t x = 0, y = 0;
  const NSkarnel::TextureHandle t = GetConstructionPicture(record, frame, x, y);
  ASSERT_NE(t, 0u);
  EXPECT_EQ(std::vector<int>({frame.left, frame.top, frame.Width(), frame.Height(), x, y}),
            std::vector<int>({2, 50, 30, 40, -3, 4}));
  EXPECT_EQ(textures.Refs("let/house.tga"), 3) << "the record, its construction picture and the caller";
  textures.ReleaseTexture(t);
  CTownObjectGfx bare;
  EXPECT_EQ(GetConstructionPicture(bare, frame, x, y), 0u);
  // Only the classes with a build progress answer it: a church does, a type without a class
  // not.
  EXPECT_EQ(table.GetObject(7)->ConstructionPicture(frame, x, y), 0u);
  SLet church = let;
  church.index = 8, church.type = 30, church.classValues = {3};
  ASSERT_TRUE(Load(church, "let/church.let"));
  const NSkarnel::TextureHandle c = table.GetObject(8)->ConstructionPicture(frame, x, y);
  EXPECT_NE(c, 0u);
  textures.ReleaseTexture(c);
}

TEST_F(TownObjectFiles, RefusedFilesLeaveNothingInTheTable) {
  SLet good;
  ASSERT_TRUE(Load(good, "let/first.let"));
  struct SCase {
    const char* what;
    std::function<std::string(SLet&)> make;
  };
  const std::vector<SCase> cases = {
      {"index in use", [](SLet& l) { return l.Bytes(); }},
      {"index 0", [](SLet& l) { return l.index = 0, l.Bytes(); }},
      {"type 100", [](SLet& l) { return l.index = 8, l.type = 100, l.Bytes(); }},
      {"type 42 has no object", [](SLet& l) { return l.index = 8, l.type = 42, l.Bytes(); }},
      {"no footprint", [](SLet& l) { return l.index = 8, l.columns = l.rows = 0, l.Bytes(); }},
      {"not a .let file", [](SLet& l) { return l.index = 8, "\x01" + l.Bytes().substr(1); }},
      {"missing main picture", [](SLet& l) { return l.index = 8, l.texture = "let/none.tga", l.Bytes(); }},
      {"cut short", [](SLet& l) { return l.index = 8, l.Bytes().substr(0, 60); }},
      {"class values beyond the end",
       [](SLet& l) {
         l.index = 8;
         std::string b = l.Bytes();
         b[36] = '\x7f';
         return b;
       }},
      {"name without its NUL",
       [](SLet& l) {
         l.index = 8;
         l.texture = "let/house.tgaX";
         std::string b = l.Bytes();
         b[b.find("X")] = 'Y';
         b[b.find("Y") + 1] = 'Z';
         return b;
       }},
      {"section kind out of range",
       [](SLet& l) { return l.index = 8, l.sections = {{70000, SFrames{}}}, l.Bytes(); }},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    SLet let;
    Write("let/bad.let", c.make(let));
    EXPECT_FALSE(LoadLetFile(table, "let/bad.let"));
    EXPECT_EQ(table.HighestIndex(), 7u);
    EXPECT_EQ(table.GetObject(8), nullptr);
    EXPECT_EQ(textures.Refs("let/house.tga"), 1);
  }
  EXPECT_FALSE(LoadLetFile(table, "let/absent.let"));
}

TEST_F(TownObjectFiles, AnEngineFaultWhileLoadingAPictureLeavesItsSlotEmpty) {
  textures.throwing.insert("let/smoke.tga");
  SLet let;
  let.sections = {{1, SFrames{{}, 0, 0, {{0, 0, 1, 1}}, "let/smoke.tga"}}};
  ASSERT_TRUE(Load(let));
  ASSERT_TRUE(Gfx(7)->construction);
  EXPECT_EQ(Gfx(7)->construction->texture, 0u);
  NSkarnel::TextureHandle slot = 0;
  EXPECT_FALSE(LoadTextureByName("let/smoke.tga", slot));
  EXPECT_EQ(slot, 0u);
}

// Random damage to a good file, with a fixed seed: loading may fail but never reads outside
// the file (the sanitizers watch) and never leaves a reference behind.
TEST_F(TownObjectFiles, MutatedFilesNeverCrash) {
  SLet let;
  let.classValues = {1, 2, 3};
  let.sections = {{0, SFrames{{}, 0, 0, {{0, 0, 1, 1}}, ""}},
                  {1, SFrames{{}, 0, 0, {{0, 0, 1, 1}}, "let/smoke.tga"}},
                  {2, SFrames{{}, 1, 1, {{0, 0, 1, 1}}, ""}},
                  {5, SFrames{{100, 0, 3, 2, 0, 1, 1}, 0, 0, {{0, 0, 1, 1}, {1, 0, 1, 1}}, ""}}};
  const std::string original = let.Bytes();
  std::mt19937 random(1234);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = original;
    const int changes = 1 + int(random() % 4);
    for (int i = 0; i < changes; ++i) {
      const size_t at = random() % bytes.size();
      switch (random() % 3) {
        case 0: bytes[at] = char(random()); break;
        case 1: bytes[at] = char(0xFF); break;
        default: bytes.resize(at); break;
      }
      if (bytes.empty()) break;
    }
    CLoadedTownObject object;
    LoadGfxRecord(object, bytes.data(), bytes.size(), object.gfx);
    ReleaseGfx(object.gfx);
    ASSERT_EQ(textures.TextureCount(), 0u) << "round " << round;
  }
}

TEST_F(TownObjectFiles, TemplatesFillTheSharedRecordOfTheirVariant) {
  // Type 37's variant from the file is c0 + 4 (c1 + 2 c2): 3 + 4 (1 + 2) = 15.
  SLet wall;
  wall.type = 37;
  wall.classValues = {3, 1, 1};
  ASSERT_TRUE(Load(wall, "let/wall.let"));
  const CTownObjectGfx* record = TownTypeRecord(37, 15);
  EXPECT_EQ(Gfx(7), record);
  EXPECT_EQ(record->mainTexture != 0, true);
  // A placed object of the same kind draws from that record and answers its sub-variant.
  TownObjectBinding() = STownObjectBinding{3, 0, 1};
  std::unique_ptr<CTownObject> placed = CreateTownObject(37, 1, false, 0);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->GetGfx(), record);
  EXPECT_EQ(placed->SubVariant(), 1);

  // A template whose class values are too few, or point beyond the records, loads nothing.
  SLet few = wall;
  few.index = 8;
  few.classValues = {3, 1};
  EXPECT_FALSE(Load(few, "let/few.let"));
  SLet beyond = wall;
  beyond.index = 8;
  beyond.classValues = {3, 3, 3};
  EXPECT_FALSE(Load(beyond, "let/beyond.let"));
  EXPECT_EQ(table.GetObject(8), nullptr);

  // A tree keeps its own record and takes its variant from the first value; an unknown type
  // loads as an object of its own that only draws its strips.
  SLet tree;
  tree.index = 9, tree.type = 5, tree.classValues = {2};
  ASSERT_TRUE(Load(tree, "let/tree.let"));
  EXPECT_EQ(table.GetObject(9)->SubVariant(), 2);
  EXPECT_NE(Gfx(9), nullptr);
  SLet unknown;
  unknown.index = 10, unknown.type = 7;
  ASSERT_TRUE(Load(unknown, "let/seven.let"));
  EXPECT_NE(dynamic_cast<CLoadedTownObject*>(table.GetObject(10)), nullptr);
  EXPECT_TRUE(Gfx(10)->animations.empty());

  table.Clear();
  ReleaseTownTypeRecords();
  EXPECT_EQ(textures.TextureCount(), 0u);
}

TEST(TownObjectClasses, PlacedVariantsFollowTheArgumentAndTheBoundTown) {
  struct SCase {
    int32_t type, a, state;
    STownObjectBinding town;
    int32_t record, sub;
  };
  const STownObjectBinding plain{3, 0, 0, 1, 1};
  const SCase cases[] = {
      {1, 36, 0, plain, 8, 8},
      {1, 5, 0, plain, 5, 5},
      {41, 2, 0, plain, 6, 6},
      {41, 5, 0, plain, 5, 5},
      {62, 3, 0, {3, 0, 1, 25, 12}, 21, 10},
      {62, 3, 0, {3, 0, 1, 28, 12}, 7, 3},
      {37, 1, 0, {3, 0, 1, 1, 1}, 15, 1},
      {31, 0, 0, {3, 2, 1, 1, 1}, 11, 0},
      {34, 1, 0, {3, 1, 1, 1, 1}, 5, 1},
      {45, 3, 0, {3, 0, 1, 1, 1}, 7, 3},
      {60, 0, 2, plain, 1, 1},
      {60, 0, 1, plain, 0, 0},
      {39, 0, 0, plain, 0, 0},
      {73, 0, 0, plain, 0, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " a " + std::to_string(c.a));
    TownObjectBinding() = c.town;
    std::unique_ptr<CTownObject> object = CreateTownObject(c.type, c.a, false, c.state);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->type, c.type);
    EXPECT_EQ(object->GetGfx(), TownTypeRecord(c.type, c.record));
    EXPECT_EQ(object->SubVariant(), c.sub);
  }
  TownObjectBinding() = plain;
  for (int32_t type : {5, 42, 7}) EXPECT_FALSE(CreateTownObject(type, 0, false, 0)) << type;
  EXPECT_TRUE(dynamic_cast<CTownGateObject*>(CreateTownObject(45, 0, false, 0).get()));
  // A variant beyond its class's records has no record to draw.
  EXPECT_EQ(CreateTownObject(3, 24, false, 0)->GetGfx(), nullptr);
}

// Every type the house map, the surface files and the build menu place has a class.
TEST(TownObjectClasses, EveryPlacedTypeHasAClass) {
  for (int32_t type : {1, 3, 25, 26, 35, 37, 38, 45, 62, 36, 31, 46, 47, 32, 30, 33, 34, 39, 41, 59, 60, 61, 63, 64, 65,
                       66, 67, 68})
    EXPECT_NE(FindTownTypeClass(type), nullptr) << type;
  for (int32_t type = 71; type <= 99; ++type) {
    if (type <= 86 || type >= 90) {
      EXPECT_NE(FindTownTypeClass(type), nullptr) << type;
    }
  }
}

TEST(TownObjectTable, IndicesTypeListsAndTruncation) {
  CTownObjectTable table;
  auto object = [](int32_t type) {
    auto o = std::make_unique<CLoadedTownObject>();
    o->gfx.type = uint8_t(type);
    o->type = type;
    return o;
  };
  // Placed objects before anything is loaded stay through an early truncation.
  ASSERT_TRUE(table.PutAt(object(3), 2));
  table.TruncateToLoaded();
  EXPECT_NE(table.GetObject(2), nullptr);
  table.Clear();
  EXPECT_EQ(table.FreeIndex(), 1u) << "an empty table starts at 1";

  for (uint32_t i : {1u, 2u, 4u, 6u}) ASSERT_TRUE(table.PutAt(object(i == 2 ? 9 : 3), i));
  table.SealLoaded();
  EXPECT_EQ(table.LoadedCount(), 6u);
  EXPECT_EQ(table.CountOfType(3), 3u);
  int32_t n = -1;
  EXPECT_EQ(table.NthOfType(3, n), 6u);
  EXPECT_EQ(n, 2);
  n = 3;
  EXPECT_EQ(table.NthOfType(3, n), 1u);
  EXPECT_EQ(n, 0);
  n = 0;
  EXPECT_EQ(table.NthOfType(50, n), 0u);

  // Loaded objects stay unless forced; placed ones go above them.
  table.RemoveAt(4, false);
  EXPECT_NE(table.GetObject(4), nullptr);
  EXPECT_EQ(table.FreeIndex(), 7u);
  ASSERT_TRUE(table.PutAt(object(3), 7));
  ASSERT_TRUE(table.PutAt(object(3), 11));
  table.RemoveAt(11, false);
  EXPECT_EQ(table.HighestIndex(), 7u) << "the three empty indices below drop with it";

  // A full table hands out its capacity; putting there grows it by 100 beyond.
  for (uint32_t i = 8; i < table.Capacity(); ++i) ASSERT_TRUE(table.PutAt(object(1), i));
  const uint32_t capacity = table.Capacity();
  EXPECT_EQ(table.FreeIndex(), capacity);
  ASSERT_TRUE(table.PutAt(object(1), capacity));
  EXPECT_EQ(table.Capacity(), capacity + 100);

  table.SetCountingMode(true, table.LoadedCount() + 1);
  EXPECT_EQ(table.FreeIndex(), 7u);
  EXPECT_EQ(table.FreeIndex(), 8u);

  table.TruncateToLoaded();
  EXPECT_EQ(table.Capacity(), 7u);
  EXPECT_EQ(table.HighestIndex(), 6u);
  EXPECT_EQ(table.GetObject(7), nullptr);
  table.Clear();
  EXPECT_EQ(table.FreeIndex(), 1u) << "clearing leaves counting mode";
}

}  // namespace
