#pragma once
// Animation scripts (".anim"): the frames of an animation as parts of one picture. A text
// file, one statement a line ('#' starts a comment):
//
//   image images/interface/icons.png   the picture holding the frames (required)
//   size 32 32                          the standard size (default: the first frame's)
//   delay 100                           milliseconds per frame (default 100)
//   mode loop | once | pingpong         how it runs (default loop)
//   frame X Y W H [DX DY [MS]]          one frame: its part of the picture, an offset where
//                                       it is drawn and its own duration
//   grid X Y W H COUNT [COLUMNS]        COUNT frames of W x H from (X, Y), left to right,
//                                       COLUMNS to a row (default: all in one row)
//   start                               runs from the moment it is loaded
//   border N                            drawn in another size, each frame is cut into nine
//                                       parts: corners of N pixels keep their size, edges and
//                                       middle stretch (bars and frames)
//
// Files are parsed once and kept; every error names the file and the line.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plexa/Geometry.h"

namespace NPlexa {

struct SAnimFrame {
  CRect source;  // part of the picture
  CPoint offset;
  uint32_t duration = 100;
};

struct SAnimData {
  enum EMode { MODE_LOOP, MODE_ONCE, MODE_PINGPONG };
  std::string image;
  CPoint size;
  std::vector<SAnimFrame> frames;
  EMode mode = MODE_LOOP;
  bool start = false;
  int border = 0;
};

class CAnimFile {
 public:
  static constexpr int kMaxFrames = 1024;
  static constexpr int kMaxSide = 8192;
  static constexpr size_t kMaxFileSize = 256u << 10;

  // Parses script text; nullptr (error logged with file:line, kept in error) when it is wrong.
  static std::shared_ptr<const SAnimData> Parse(const std::string& text, const std::string& fileName,
                                                std::string* error = nullptr);
  // A script of the archives, parsed once and kept; nullptr when missing or wrong.
  static std::shared_ptr<const SAnimData> Load(const std::string& fileName);
  static void ClearCache();
};

}  // namespace NPlexa
