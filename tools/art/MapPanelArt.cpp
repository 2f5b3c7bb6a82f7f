// The map panel's pictures: the water under the town minimap and the sea-battle map (a calm
// blue sea with soft swells, 256 x 256, opaque), and a placeholder clip for every interior and
// event video of the game menu: three frames of 168 x 142 with the video's name and a lantern
// that moves from frame to frame, in the video format of docs/video-files.md.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ExactMath.h"
#include "Frontend2D/Ingame/VideoFiles.h"
#include "Interface.h"
#include "PixelFont.h"
#include "Shapes.h"

namespace {
namespace fs = std::filesystem;

constexpr int kClipWidth = 168, kClipHeight = 142, kFrames = 3;
constexpr uint32_t kFrameMs = 400;

CCanvas Water() {
  constexpr int kSize = 256;
  CCanvas c(kSize, kSize);
  const SColor deep = Rgb(28, 70, 120), shallow = Rgb(52, 108, 158);
  c.Shade(0, 0, kSize, kSize, [&](double x, double y) {
    const double swell = 0.5 + 0.25 * Sin(x * 0.11 + y * 0.05) + 0.25 * Sin(y * 0.17 - x * 0.03);
    return Mix(deep, shallow, swell);
  });
  return c;
}

// The words of a file's name in capitals ("videos/innenraeume/Gouv_General_En.wmv" gives
// "GOUV", "GENERAL", "EN"), for the pixel font.
std::vector<std::string> Words(const std::string& file) {
  std::string name = file.substr(file.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  std::vector<std::string> words(1);
  for (char ch : name) {
    if (ch == '_') {
      if (!words.back().empty()) words.emplace_back();
      continue;
    }
    words.back() += ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
  }
  return words;
}

CCanvas Frame(const std::string& file, int frame) {
  const bool interior = file.find("innenraeume") != std::string::npos;
  const bool rank = file.find("aufstieg") != std::string::npos;
  const SColor top = interior ? Rgb(124, 88, 54) : rank ? Rgb(150, 118, 40) : Rgb(40, 86, 130);
  const SColor bottom = interior ? Rgb(62, 40, 26) : rank ? Rgb(84, 60, 16) : Rgb(18, 40, 70);
  CCanvas c(kClipWidth, kClipHeight);
  c.Shade(0, 0, kClipWidth, kClipHeight, [&](double, double y) { return Mix(top, bottom, y / kClipHeight); });
  // A floor or a horizon, and the lantern moving across.
  c.Fill({Rect(0, 104, kClipWidth, kClipHeight)}, Rgb(0, 0, 0, 0.25));
  const double lx = 34 + frame * 50.0;
  c.Fill({Ellipse(lx, 84, 14, 14)}, Rgb(255, 210, 110, 0.35));
  c.Fill({Ellipse(lx, 84, 7, 8)}, Rgb(255, 236, 170));
  c.Fill({Rect(lx - 1, 58, lx + 1, 76)}, Rgb(50, 36, 24));
  // The name, one word a line, centred in the upper part.
  const std::vector<std::string> words = Words(file);
  double y = 12;
  for (const std::string& word : words) {
    const double scale = CPixelFont::Width(word, 2) <= kClipWidth - 8 ? 2 : 1;
    const double x = (kClipWidth - CPixelFont::Width(word, scale)) / 2.0;
    c.Fill(CPixelFont::Glyphs(word, x + 1, y + 1, scale), Rgb(0, 0, 0, 0.6), false);
    c.Fill(CPixelFont::Glyphs(word, x, y, scale), Rgb(250, 240, 210), false);
    y += CPixelFont::kHeight * scale + 4;
  }
  return c;
}

void Put16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The clip file: the header, the frame sizes and the frames as PNG files.
void WriteClip(const fs::path& data, const std::string& file) {
  const fs::path path = data / file;
  fs::create_directories(path.parent_path());
  std::vector<std::string> frames;
  const fs::path scratch = path.string() + ".frame.png";
  for (int i = 0; i < kFrames; ++i) {
    Frame(file, i).SavePng(scratch.string(), false);
    std::ifstream in(scratch, std::ios::binary);
    frames.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::remove(scratch);
  std::string out = "CVID";
  Put16(out, 1);
  Put16(out, kFrames);
  Put16(out, kClipWidth);
  Put16(out, kClipHeight);
  Put32(out, kFrameMs);
  for (const std::string& f : frames) Put32(out, uint32_t(f.size()));
  for (const std::string& f : frames) out += f;
  std::ofstream(path, std::ios::binary) << out;
}
}  // namespace

void WriteMapPanelArt(const std::filesystem::path& data) {
  SaveArt(data, "images/Minimap_Wasser.yor", Water());
  std::set<std::string> written;
  for (const SMenuVideo& video : kMenuVideos)
    if (written.insert(video.file).second) WriteClip(data, video.file);
}
