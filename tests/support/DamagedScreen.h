#pragma once
// A damaged screen file built as the game builds one: the screen, created and shown, or null
// when the loader refused it, in which case the refusal must name the file and the line.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "plexa/Drawable.h"
#include "plexa/DrawableFactory.h"
#include "plexa/PlexaFile.h"
#include "plexa/SkarnelClient.h"
#include "support/BuildTree.h"
#include "support/DamagedText.h"

// The game's interface pictures and animation scripts copied below a folder, beside the damaged
// screen files a test writes into its "scripts".
inline void CopyInterfacePictures(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  const fs::path data = SourceDir() / "data";
  fs::create_directories(root / "scripts");
  fs::create_directories(root / "images");
  fs::copy(data / "images/interface", root / "images/interface", fs::copy_options::recursive);
  for (const auto& entry : fs::directory_iterator(data / "scripts"))
    if (entry.path().extension() == ".anim") fs::copy_file(entry.path(), root / "scripts" / entry.path().filename());
}

inline NPlexa::CDrawable* BuildDamagedScreen(const std::string& text) {
  NPlexa::CPlexaFile file;
  NPlexa::CDrawable* d =
      file.Parse(text, "damaged.screen") ? NPlexa::g_pDrawableFab->CreateFromFile(nullptr, file) : nullptr;
  if (!d) {
    EXPECT_EQ(file.LastError().compare(0, 15, "damaged.screen:"), 0) << file.LastError();
    return nullptr;
  }
  d->Create();
  d->Show(true);
  return d;
}

// Calls f on the drawable and on every descendant that is no internal piece of another.
template <class F>
void ForEachOwnDrawable(NPlexa::CDrawable* d, F&& f) {
  f(d);
  for (NPlexa::CObject* c : d->Children())
    if (auto* child = dynamic_cast<NPlexa::CDrawable*>(c); child && !(child->Flags() & NPlexa::CDrawable::FLAG_INTERNAL))
      ForEachOwnDrawable(child, f);
}

struct SDamagedScreens {
  int built = 0, refused = 0;
  std::set<std::string> classes;  // of every drawable built
};

// Rounds of damaged screens: the seed's text of the round (seed (round)) damaged, built, each own
// drawable driven (drive (drawable)), three frames drawn with the clock moved on (advance ())
// before each, the mouse moved somewhere, and the screen destroyed.
template <class FSeed, class FDrive, class FAdvance>
SDamagedScreens RunDamagedScreens(NPlexa::CW32SkarnelClient& client, int rounds, std::mt19937& rng, FSeed&& seed,
                                  FDrive&& drive, FAdvance&& advance) {
  SDamagedScreens run;
  for (int i = 0; i < rounds; ++i) {
    NPlexa::CDrawable* d = BuildDamagedScreen(Mutate(seed(i), rng));
    if (!d) {
      ++run.refused;
      continue;
    }
    ++run.built;
    ForEachOwnDrawable(d, [&](NPlexa::CDrawable* each) {
      run.classes.insert(each->ClassName());
      drive(each);
    });
    for (int frame = 0; frame < 3; ++frame) {
      advance();
      client.Render();
    }
    client.GetWindowManager().MouseMove(NPlexa::CPoint{int(rng() % 800), int(rng() % 600)}, 0, 0);
    d->Destroy();
  }
  return run;
}
