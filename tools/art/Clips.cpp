/*
 * Builds the game's clip files: WriteClip draws each frame through the clip's callback, encodes it
 * as a dithered opaque PNG and packs the PNGs behind a small little-endian header. GameText looks
 * keys up in string tables read once from ART_TEXT_FOLDER. DrawCaption lays such a text, in
 * capitals, on a dark band at the bottom of a frame.
 */
#include "Clips.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

#include "PixelFont.h"
#include "Shapes.h"

namespace fs = std::filesystem;

namespace {
// Little-endian: the low byte comes first, and Put32 likewise writes the low 16 bits first.
void Put16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Every "KEY=text" line of the string tables; '#' and ';' begin comments.
std::map<std::string, std::string> ReadTexts() {
  std::map<std::string, std::string> texts;
  std::vector<fs::path> tables;
  for (const auto& entry : fs::directory_iterator(ART_TEXT_FOLDER))
    if (entry.path().extension() == ".txt") tables.push_back(entry.path());
  // Tables are read in sorted path order and emplace keeps a key's first value, so when two tables
  // hold a key, the earlier file wins.
  std::sort(tables.begin(), tables.end());
  for (const fs::path& table : tables) {
    std::ifstream in(table, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      // A trailing carriage return is stripped, so tables with Windows line ends read the same.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#' || line[0] == ';') continue;
      const size_t equals = line.find('=');
      if (equals != std::string::npos) texts.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
  }
  return texts;
}

std::string Capitals(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  return text;
}
}  // namespace

void WriteClip(const fs::path& data, const SClip& clip) {
  const fs::path path = data / clip.file;
  fs::create_directories(path.parent_path());
  std::vector<std::string> frames;
  // One scratch PNG beside the output is reused for every frame and removed once all frames have
  // been read back.
  const fs::path scratch = path.string() + ".frame.png";
  for (int i = 0; i < clip.frames; ++i) {
    const CCanvas frame = clip.draw(i);
    if (frame.Width() != clip.width || frame.Height() != clip.height)
      throw std::runtime_error("a frame of " + clip.file + " has another size");
    frame.SavePng(scratch.string(), false);
    std::ifstream in(scratch, std::ios::binary);
    frames.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::remove(scratch);
  // After the tag come five values: a 16-bit 1, then the frame count, width and height as 16 bits
  // each, then the 32-bit frame time in milliseconds. Each frame's byte length follows, then the
  // PNG data in frame order.
  std::string out = "CVID";
  Put16(out, 1);
  Put16(out, uint32_t(clip.frames));
  Put16(out, uint32_t(clip.width));
  Put16(out, uint32_t(clip.height));
  Put32(out, clip.frameMs);
  for (const std::string& f : frames) Put32(out, uint32_t(f.size()));
  for (const std::string& f : frames) out += f;
  std::ofstream(path, std::ios::binary) << out;
}

std::string GameText(const std::string& key) {
  // The tables are read once, on the first call.
  static const std::map<std::string, std::string> texts = ReadTexts();
  const auto found = texts.find(key);
  if (found == texts.end() || found->second.empty()) throw std::runtime_error("no text for " + key);
  return found->second;
}

int DrawCaption(CCanvas& c, const std::string& text, int keepRight) {
  const std::string caps = Capitals(text);
  const int room = c.Width() - keepRight - 8;
  std::vector<std::string> lines{caps};
  double scale = 2;
  // Tries scale 2, then scale 1 on one line, then scale 1 on two lines; a caption that fits none
  // of these throws.
  if (CPixelFont::Width(caps, 2) > room) {
    scale = 1;
    if (CPixelFont::Width(caps, 1) > room) {
      // Two lines, broken at the space nearest the middle.
      size_t best = std::string::npos;
      // The strict < keeps the earlier of two spaces equally near the middle; a 20-character
      // caption with spaces at 8, 11 and 15 breaks at 11.
      for (size_t at = caps.find(' '); at != std::string::npos; at = caps.find(' ', at + 1))
        if (best == std::string::npos || std::abs(int(at) - int(caps.size() / 2)) < std::abs(int(best) - int(caps.size() / 2)))
          best = at;
      if (best == std::string::npos) throw std::runtime_error("the caption \"" + text + "\" does not fit");
      lines = {caps.substr(0, best), caps.substr(best + 1)};
      for (const std::string& line : lines)
        if (CPixelFont::Width(line, 1) > room) throw std::runtime_error("the caption \"" + text + "\" does not fit");
    }
  }
  const int lineHeight = int(CPixelFont::kHeight * scale) + 3;
  // lineHeight is the font height at the chosen scale plus 3, and the band adds 7 pixels, with the
  // text starting 5 below the band's top.
  const int band = int(lines.size()) * lineHeight + 7;
  c.Fill({Rect(0, c.Height() - band, c.Width(), c.Height())}, Rgb(16, 10, 6, 0.62));
  double y = c.Height() - band + 5;
  for (const std::string& line : lines) {
    // Floored so the hard-filled glyphs start on whole pixels; the text is centred in the width
    // left of keepRight, and the shadow drawn first lies one pixel down and to the right.
    const double x = std::floor((c.Width() - keepRight - CPixelFont::Width(line, scale)) / 2.0);
    c.Fill(CPixelFont::Glyphs(line, x + 1, y + 1, scale), Rgb(0, 0, 0, 0.7), false);
    c.Fill(CPixelFont::Glyphs(line, x, y, scale), Rgb(250, 238, 204), false);
    y += lineHeight;
  }
  return band;
}
