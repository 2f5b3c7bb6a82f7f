#pragma once
// Placeholder clips in the game's video format (docs/video-files.md): a few frames of one size
// shown one after another, each frame drawn by the caller. A clip shows a simple picture of
// what it stands for; a caption on it is a name from the game's own texts, never a file's name.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "Canvas.h"

struct SClip {
  std::string file;  // below the data folder
  int width = 0, height = 0, frames = 1;
  uint32_t frameMs = 400;
  std::function<CCanvas(int frame)> draw;
};

void WriteClip(const std::filesystem::path& data, const SClip& clip);

// The English text of a key of the game's string tables (the sources' data/loca); throws for a
// key that no table holds, so a caption cannot fall back on a key or a file name.
std::string GameText(const std::string& key);

// A caption across the bottom of a picture on a dark band: the text in capitals of the pixel
// font, large when it fits, else small on one line or two, kept out of the band's last
// `keepRight` pixels (where something lies over the clip). Answers the band's height.
int DrawCaption(CCanvas& c, const std::string& text, int keepRight = 0);
