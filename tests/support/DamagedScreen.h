#pragma once
// A damaged screen file built as the game builds one: the screen, created and shown, or null
// when the loader refused it, in which case the refusal must name the file and the line.

#include <gtest/gtest.h>

#include <string>

#include "plexa/Drawable.h"
#include "plexa/DrawableFactory.h"
#include "plexa/PlexaFile.h"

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
