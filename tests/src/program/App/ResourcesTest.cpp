/*
 * Checks the pictures built into the program through the win:: resource calls. Each kResources
 * entry must be found by type and id, be byte for byte the PNG under res/<type>/<id>.png, and
 * decode with SDL_image to its listed size and depth. Pointer entries must have an opaque top-left
 * hot spot and a shape on a clear ground. The gen_placeholder_art tool must draw the same set of
 * files again, byte for byte.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/BuildTree.h"
#include "support/TempTree.h"
#include "win/Resources.h"

namespace fs = std::filesystem;

namespace {
const fs::path kResourceDir = SourceDir() / "src/program/App/res";

// A Picture gets no pointer checks; a ColourPointer may use any colour where it is opaque; a
// PlainPointer may only use opaque black, opaque white or clear pixels.
enum class EKind { Picture, ColourPointer, PlainPointer };

struct SResource {
  const char* type;
  int id;
  int width, height, bytesPerPixel;
  EKind kind;
};
const SResource kResources[] = {
    {"ICON", 147, 32, 32, 4, EKind::Picture},       {"CURSOR", 155, 32, 32, 4, EKind::ColourPointer},
    {"CURSOR", 157, 32, 32, 4, EKind::ColourPointer}, {"CURSOR", 161, 32, 32, 4, EKind::PlainPointer},
    {"CURSOR", 162, 32, 32, 4, EKind::PlainPointer},  {"BITMAP", 158, 1024, 768, 3, EKind::Picture},
};

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr Decode(const void* data, size_t size) {
  // The 1 makes SDL_image close the memory stream itself; a failed decode gives an empty
  // SurfacePtr.
  return SurfacePtr(IMG_Load_RW(SDL_RWFromConstMem(data, int(size)), 1), &SDL_FreeSurface);
}

// Pixel (x, y) as RGBA, whatever the surface's format.
SDL_Color PixelAt(SDL_Surface* surface, int x, int y) {
  // Steps down y rows by the pitch, then over x pixels, and copies just BytesPerPixel bytes (3 for
  // the backdrop, 4 for the others) into a zeroed word for SDL_GetRGBA.
  const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
  Uint32 value = 0;
  std::memcpy(&value, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
  SDL_Color c;
  SDL_GetRGBA(value, surface->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}
}  // namespace

TEST(Resources, EveryPictureIsEmbeddedAsCommittedAndDecodes) {
  for (const SResource& r : kResources) {
    SCOPED_TRACE(std::string(r.type) + " " + std::to_string(r.id));
    win::HRSRC found = win::FindResourceA(nullptr, r.id, r.type);
    ASSERT_NE(found, nullptr);
    const size_t size = win::SizeofResource(nullptr, found);
    const void* data = win::LockResource(win::LoadResource(nullptr, found));
    ASSERT_NE(data, nullptr);
    // Between 64 bytes and 4 MiB (4u << 20 = 4194304 bytes).
    EXPECT_GT(size, 64u);
    EXPECT_LT(size, 4u << 20);
    // The build embeds the file as it is now, not a stale copy.
    const std::string file = ReadWholeFile(kResourceDir / r.type / (std::to_string(r.id) + ".png"));
    EXPECT_TRUE(size == file.size() && std::memcmp(data, file.data(), size) == 0);

    SurfacePtr picture = Decode(data, size);
    ASSERT_TRUE(picture) << IMG_GetError();
    EXPECT_EQ(picture->w, r.width);
    EXPECT_EQ(picture->h, r.height);
    EXPECT_EQ(picture->format->BytesPerPixel, r.bytesPerPixel);  // the backdrop is 24-bit
  }
  // The lookup matches both type and id, so icon 147 is not found as a cursor.
  EXPECT_EQ(win::FindResourceA(nullptr, 147, "CURSOR"), nullptr);
}

TEST(Resources, PointersHaveTheirTipOnTheHotSpot) {
  for (const SResource& r : kResources) {
    if (r.kind == EKind::Picture) continue;
    SCOPED_TRACE(r.id);
    win::HRSRC found = win::FindResourceA(nullptr, r.id, r.type);
    ASSERT_NE(found, nullptr);
    SurfacePtr pointer = Decode(win::LockResource(found), win::SizeofResource(nullptr, found));
    ASSERT_TRUE(pointer);
    // The hot spot is the top-left pixel: it must be part of the drawing.
    EXPECT_EQ(PixelAt(pointer.get(), 0, 0).a, 255);
    // Clear means alpha 0. Opaque means alpha 255 and, for a plain pointer, black or white as
    // well. Every other pixel, such as a half-transparent one, counts as other.
    int opaque = 0, clear = 0, other = 0;
    for (int y = 0; y < pointer->h; ++y)
      for (int x = 0; x < pointer->w; ++x) {
        SDL_Color c = PixelAt(pointer.get(), x, y);
        bool blackOrWhite = (c.r == 0 && c.g == 0 && c.b == 0) || (c.r == 255 && c.g == 255 && c.b == 255);
        if (c.a == 0) ++clear;
        else if (c.a == 255 && (r.kind == EKind::ColourPointer || blackOrWhite)) ++opaque;
        else ++other;
      }
    // A shape on a clear ground, not a filled square.
    EXPECT_GT(opaque, 60);
    // Out of 32 × 32 = 1024 pixels, more than 60 are drawn and more than 150 are clear.
    EXPECT_GT(clear, 150);
    if (r.kind == EKind::PlainPointer) {
      EXPECT_EQ(other, 0) << "plain pointers are black, white or clear";
    }
  }
}

TEST(Resources, ToolDrawsTheCommittedFilesAgain) {
  TempTree tree("art");
  // The paths are in single quotes for the shell, and the tool's output is thrown away.
  const std::string command =
      "'" + BinaryPath("bin/gen_placeholder_art") + "' '" + tree.Root().string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<std::string> committed = FilesBelow(kResourceDir);
  // The tool must write the same list of files as the committed folder before their contents are
  // compared one by one.
  ASSERT_EQ(FilesBelow(tree.Root()), committed);
  for (const std::string& name : committed)
    EXPECT_TRUE(ReadWholeFile(tree / name) == ReadWholeFile(kResourceDir / name))
        << name << " differs from what the tool draws: run gen_placeholder_art " << kResourceDir.string();
}
