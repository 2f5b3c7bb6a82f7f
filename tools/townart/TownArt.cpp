// gen_town_art <out folder> <TownObjects.txt> <plot folder>: the town view's placeholder content,
// drawn at build time into <out folder> for the archives:
// - let/<name>.let and let/<name>.yor: one town-object template per line of the table, its
//   picture, construction picture, shadow and overlay frames in one texture;
// - towns/<town>_SurfaceObjects.dat: trees, bushes and rocks on free land, walls and gates at
//   the plot's gates;
// - towns/<town>_<t>_<v>.yor: the ground layers' coverage from the plot (tiles 0 to 3, ground
//   variants 0 and 1) and a transparent painted ground map (tile 4);
// - images/Bodentexturen/: the ground textures and the building-plot tile; the map symbols.
// The same table and plots always give the same files.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "HarbourCoast.h"
#include "Hash.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/HouseMap.h"
#include "Simulation/Towns/TownNames.h"
#include "vlkext/Coast.h"

namespace fs = std::filesystem;

namespace {

// ---- Pictures ----

struct SPoint {
  double x, y;
};

struct SRgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

class CPicture {
 public:
  CPicture(int w, int h) : m_w(w), m_h(h), m_px(size_t(w) * size_t(h)) {}
  int W() const { return m_w; }
  int H() const { return m_h; }
  void Put(int x, int y, SRgba c) {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
    SRgba& d = m_px[size_t(y) * size_t(m_w) + size_t(x)];
    if (c.a == 255 || d.a == 0) {
      d = c;
      return;
    }
    // Source over, straight alpha.
    const int a = c.a + d.a * (255 - c.a) / 255;
    auto mix = [&](uint8_t s, uint8_t t) { return uint8_t(a ? (s * c.a + t * d.a * (255 - c.a) / 255) / a : 0); };
    d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), uint8_t(a)};
  }
  // A convex or concave polygon, filled where pixel centres lie inside (even-odd).
  void Polygon(const std::vector<std::array<double, 2>>& p, SRgba c) {
    for (int y = 0; y < m_h; ++y) {
      const double cy = y + 0.5;
      std::vector<double> xs;
      for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        if ((a[1] <= cy) != (b[1] <= cy)) xs.push_back(a[0] + (cy - a[1]) * (b[0] - a[0]) / (b[1] - a[1]));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2)
        for (int x = int(std::ceil(xs[i] - 0.5)); x + 0.5 < xs[i + 1]; ++x) Put(x, y, c);
    }
  }
  void Rect(int x, int y, int w, int h, SRgba c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Put(i, j, c);
  }
  void Ellipse(double cx, double cy, double rx, double ry, SRgba c) {
    for (int y = int(cy - ry); y <= int(cy + ry) + 1; ++y)
      for (int x = int(cx - rx); x <= int(cx + rx) + 1; ++x) {
        const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) Put(x, y, c);
      }
  }
  void Blit(const CPicture& from, int dx, int dy) {
    for (int y = 0; y < from.m_h; ++y)
      for (int x = 0; x < from.m_w; ++x) Put(dx + x, dy + y, from.m_px[size_t(y) * size_t(from.m_w) + size_t(x)]);
  }
  void Save(const fs::path& path) const {
    fs::create_directories(path.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, m_w, m_h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) throw std::runtime_error(SDL_GetError());
    for (int y = 0; y < m_h; ++y)
      std::copy_n(reinterpret_cast<const uint8_t*>(&m_px[size_t(y) * size_t(m_w)]), size_t(m_w) * 4,
                  static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
    const int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) throw std::runtime_error("cannot write " + path.string());
  }

 private:
  int m_w, m_h;
  std::vector<SRgba> m_px;
};

SRgba Shade(SRgba c, double f) {
  auto s = [f](uint8_t v) { return uint8_t(std::clamp(int(v * f), 0, 255)); };
  return {s(c.r), s(c.g), s(c.b), c.a};
}

// ---- The ".let" file ----

class CLetWriter {
 public:
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(char(v >> (8 * i)));
  }
  void Rect(int x, int y, int w, int h) {
    U32(uint32_t(x)), U32(uint32_t(y)), U32(uint32_t(w)), U32(uint32_t(h));
  }
  void Name(const std::string& n) {
    U32(uint32_t(n.size() + 1));
    bytes.append(n);
    bytes.push_back('\0');
  }
  struct SFrames {
    std::vector<int32_t> parameters;
    int x = 0, y = 0;
    std::vector<std::array<int, 4>> frames;
  };
  // A section whose frames lie in the parent's texture (name length 0).
  void Section(uint32_t kind, const SFrames& f) {
    U32(kind);
    U32(uint32_t(f.parameters.size()));
    for (int32_t p : f.parameters) U32(uint32_t(p));
    U32(uint32_t(uint16_t(f.x))), U32(uint32_t(uint16_t(f.y))), U32(uint32_t(f.frames.size()));
    for (const auto& r : f.frames) Rect(r[0], r[1], r[2], r[3]);
    U32(0);
  }
  std::string bytes;
};

struct STemplate {
  std::string name;
  int type = 0;
  int values[3] = {};
  int columns = 1, rows = 1, height = 21;
  std::string sections;
};

bool Has(const std::string& list, const std::string& item) {
  std::stringstream in(list);
  for (std::string s; std::getline(in, s, ',');)
    if (s == item) return true;
  return false;
}
int AnimKind(const std::string& list) {
  for (int k : {2, 4, 5, 7, 9})
    if (Has(list, "anim" + std::to_string(k))) return k;
  return 0;
}

SRgba ColourOf(int type) {
  if (type >= 90) return {200, 180, 70, 255};                     // fields
  if (type >= 71 && type <= 86) return {170, 110, 60, 255};        // farms and workshops
  if (type >= 63 && type <= 68) return {215, 200, 160, 255};       // dwellings
  if (type == 30 || type == 31 || type == 46) return {225, 225, 215, 255};
  if (type == 38 || type == 45 || type == 39) return {150, 150, 145, 255};
  if (type == 25 || type == 26 || type == 62) return {185, 170, 140, 255};
  return {160, 120, 80, 255};
}

// Roofs by kind: straw on farms, slate on public buildings, copper on the seats, canvas on the
// tents, tiles on houses; closed gates dark.
SRgba RoofOf(const STemplate& t, SRgba base) {
  if (t.type == 45) return t.values[2] == 6 || t.values[2] == 7 ? SRgba{90, 60, 40, 255} : Shade(base, 1.1);
  if (t.columns == 1) return Shade(base, 1.1);
  if (t.type >= 71 && t.type <= 86) return {200, 170, 90, 255};
  if (t.type == 63) return {235, 230, 215, 255};
  if (t.type == 30 || t.type == 59 || t.type == 61 || t.type == 60 || t.type == 33) return {80, 90, 125, 255};
  if (t.type == 31 || t.type == 46 || t.type == 47) return {70, 130, 120, 255};
  if (t.type == 34 || t.type == 36) return {110, 80, 50, 255};
  if (t.type == 41) return {225, 125, 45, 255};
  return {170, 60, 45, 255};
}

// The footprint's diamond in a picture W wide whose bottom corner lies at (17 · columns, H).
std::vector<std::array<double, 2>> Diamond(const STemplate& t, double H, double inset) {
  const double c = t.columns, r = t.rows;
  const double bx = 17 * c, by = H;
  std::vector<std::array<double, 2>> d = {
      {bx, by}, {bx + 17 * r, by - 10.5 * r}, {17 * r, by - 10.5 * (c + r)}, {0, by - 10.5 * c}};
  const double mx = (d[0][0] + d[2][0]) / 2, my = (d[0][1] + d[2][1]) / 2;
  for (auto& p : d) p = {mx + (p[0] - mx) * (1 - inset), my + (p[1] - my) * (1 - inset)};
  return d;
}

// The main picture of a template.
CPicture DrawTemplate(const STemplate& t, bool scaffold) {
  const int W = 17 * (t.columns + t.rows), H = t.height;
  CPicture p(W, H);
  const SRgba base = ColourOf(t.type);
  if (t.type == 25 || t.type == 26 || t.type == 62 || t.type >= 90) {
    // Flat: the cell itself, streets and squares paved, fields in rows.
    auto d = Diamond(t, H, 0.0);
    p.Polygon(d, Shade(base, 0.9 + 0.02 * (t.values[0] % 5)));
    if (t.type >= 90)
      for (int k = 0; k < 3; ++k)
        p.Rect(8 + 6 * k, H - 14 + 2 * k, 4, 2, Shade(base, 0.6));
    if (t.type == 62) {
      // The town square's well (or, for the festival's square, a stall) at its centre.
      const double cx = (d[0][0] + d[2][0]) / 2, cy = (d[0][1] + d[2][1]) / 2;
      p.Ellipse(cx, cy, 12, 7, t.values[0] == 10 ? SRgba{200, 40, 40, 255} : SRgba{90, 90, 100, 255});
      p.Ellipse(cx, cy, 8, 4.5, {60, 100, 170, 255});
    }
    return p;
  }
  if (t.type == 5 || (t.type == 3) || t.type == 91) {
    // Trees and bushes: a trunk under a round crown.
    const double crown = t.type == 5 ? 14 : 10;
    if (t.type != 3) p.Rect(W / 2 - 2, H - 24, 4, 20, {110, 75, 40, 255});
    p.Ellipse(W / 2.0, H - (t.type == 3 ? 12 : 30), crown, crown * 0.9,
              {uint8_t(50 + 9 * (t.values[0] % 7)), uint8_t(120 + 5 * (t.values[0] % 9)), 50, 255});
    return p;
  }
  // A box on its footprint with a roof; scaffolding for the construction picture.
  const auto d = Diamond(t, H, t.columns > 1 ? 0.12 : 0.2);
  // The walls take most of the room above the footprint's top corner, the roof the rest.
  const double wall = std::max(8.0, d[2][1] * (t.columns > 1 ? 0.6 : 0.9));
  auto up = [&](std::array<double, 2> q, double h) { return std::array<double, 2>{q[0], q[1] - h}; };
  if (scaffold) {
    const SRgba wood{140, 100, 50, 255};
    p.Polygon(d, {120, 100, 70, 255});
    for (const auto& q : d) p.Rect(int(q[0]) - 1, int(q[1] - wall), 3, int(wall), wood);
    for (int k = 1; k <= 3; ++k) {
      const double h = wall * k / 3;
      p.Polygon({up(d[3], h), up(d[0], h), up(d[0], h - 2), up(d[3], h - 2)}, wood);
      p.Polygon({up(d[0], h), up(d[1], h), up(d[1], h - 2), up(d[0], h - 2)}, wood);
    }
    return p;
  }
  p.Polygon({d[3], d[0], up(d[0], wall), up(d[3], wall)}, Shade(base, 0.8));
  p.Polygon({d[0], d[1], up(d[1], wall), up(d[0], wall)}, Shade(base, 0.65));
  const double roof = t.columns > 1 ? std::max(6.0, ((d[0][1] + d[2][1]) / 2 - wall) * 0.75) : 4.0;
  const SRgba roofColour = RoofOf(t, base);
  std::vector<std::array<double, 2>> top = {up(d[0], wall), up(d[1], wall), up(d[2], wall), up(d[3], wall)};
  p.Polygon(top, roofColour);
  if (t.columns > 1) {
    const double mx = (top[0][0] + top[2][0]) / 2, my = (top[0][1] + top[2][1]) / 2 - roof;
    p.Polygon({top[3], top[0], {mx, my}}, Shade(roofColour, 0.85));
    p.Polygon({top[0], top[1], {mx, my}}, Shade(roofColour, 0.7));
    // Windows and a door, so that strips are told apart.
    for (int k = 1; k < 4; ++k) {
      const double f = k / 4.0;
      const double x = d[3][0] + (d[0][0] - d[3][0]) * f, y = d[3][1] + (d[0][1] - d[3][1]) * f;
      p.Rect(int(x) - 2, int(y - wall * 0.7), 4, 6, {60, 70, 90, 255});
    }
  }
  return p;
}

struct SLayout {
  int W = 0, H = 0, foot = 0, overlayY = 0, textureH = 0;
};
SLayout LayoutOf(const STemplate& t) {
  SLayout l;
  l.W = 17 * (t.columns + t.rows);
  l.H = t.height;
  l.foot = int(std::lround(10.5 * (t.columns + t.rows)));
  const bool build = Has(t.sections, "build");
  l.overlayY = l.H * (build ? 2 : 1) + l.foot;
  l.textureH = l.overlayY + (AnimKind(t.sections) ? 12 : 0);
  return l;
}

// The overlay sequences of one list, whose first sequence carries `kind` parameters: two
// sequences of four 12 x 12 frames, a puff of smoke over the roof.
std::vector<CLetWriter::SFrames> Overlays(int kind, const SLayout& l) {
  std::vector<CLetWriter::SFrames> out;
  for (int s = 0; s < 2; ++s) {
    CLetWriter::SFrames f;
    // In the clear corner left of the roof: an overlay over the building's own opaque part
    // would lie behind it.
    f.x = 4 + 13 * s;
    f.y = 2;
    for (int k = 0; k < 4; ++k) f.frames.push_back({12 * k, l.overlayY, 12, 12});
    std::vector<int32_t> p = {160, s};  // frame time, ping-pong
    if (kind >= 4) p.push_back(kind == 4 ? 1 - s : 400);  // next / retry delay
    if (kind >= 4) p.push_back(kind == 4 ? 0 : 2);        // chance divisor
    if (kind >= 5) p.push_back(600);                      // pause
    if (kind >= 7) p.push_back(0), p.push_back(0);        // group, next group
    if (kind >= 9) p.push_back(2), p.push_back(2);        // plays, random extra plays
    f.parameters = p;
    out.push_back(f);
  }
  return out;
}

void WriteTemplate(const fs::path& out, const STemplate& t, uint16_t index) {
  const SLayout l = LayoutOf(t);
  CPicture texture(l.W, l.textureH);
  texture.Blit(DrawTemplate(t, false), 0, 0);
  const bool build = Has(t.sections, "build");
  if (build) texture.Blit(DrawTemplate(t, true), 0, l.H);
  const int shadowY = l.H * (build ? 2 : 1);
  if (Has(t.sections, "shadow")) {
    STemplate flat = t;
    flat.height = l.foot;
    CPicture s(l.W, l.foot);
    s.Polygon(Diamond(flat, l.foot, 0.05), {0, 0, 0, 110});
    texture.Blit(s, 0, shadowY);
  }
  const int anim = AnimKind(t.sections);
  for (int k = 0; k < 4 && anim; ++k) texture.Ellipse(12 * k + 6, l.overlayY + 6, 2 + k, 2 + k, {235, 235, 235, 200});
  const std::string textureName = "let/" + t.name + ".yor";
  texture.Save(out / textureName);

  CLetWriter w;
  w.bytes.push_back('\0');
  w.bytes.push_back('R');
  w.bytes.push_back(char(index & 0xFF));
  w.bytes.push_back(char(index >> 8));
  for (uint32_t v : {uint32_t(t.type), 0u, 0u, 0u, uint32_t(l.W), uint32_t(l.H), uint32_t(t.columns), uint32_t(t.rows), 3u})
    w.U32(v);
  for (int v : t.values) w.U32(uint32_t(v));
  // Strips: the first two cells wide, then one half cell each, ending on the footprint's lower
  // edge (its lowest point lies 17 pixels per column from the left).
  const int strips = t.columns + t.rows - 1;
  for (int i = 0; i < strips; ++i) {
    const int x0 = i == 0 ? 0 : 34 + 17 * (i - 1), x1 = i == 0 ? 34 : x0 + 17;
    const int corner = 17 * t.columns;
    const int distance = corner < x0 ? x0 - corner : corner > x1 ? corner - x1 : 0;
    const int h = std::max(1, l.H - int(distance * 21 / 34));
    w.Rect(x0, 0, x1 - x0, h);
  }
  w.Name(textureName);
  std::vector<std::pair<uint32_t, CLetWriter::SFrames>> sections;
  if (Has(t.sections, "shadow")) sections.push_back({0, {{}, 0, l.H - l.foot + 3, {{0, shadowY, l.W, l.foot}}}});
  if (build) sections.push_back({1, {{}, 0, 0, {{0, l.H, l.W, l.H}}}});
  if (Has(t.sections, "fire"))
    for (int k = 1; k <= 2; ++k) sections.push_back({2, {{}, l.W * k / 3, l.H / 2, {{0, 0, 1, 1}}}});
  if (anim)
    for (const auto& f : Overlays(anim, l)) sections.push_back({3, f});
  w.U32(uint32_t(sections.size()));
  for (const auto& [kind, f] : sections) w.Section(kind, f);
  fs::create_directories((out / "let"));
  std::ofstream(out / ("let/" + t.name + ".let"), std::ios::binary) << w.bytes;
}

std::vector<STemplate> ReadTable(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::vector<STemplate> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    STemplate t;
    fields >> t.name >> t.type >> t.values[0] >> t.values[1] >> t.values[2] >> t.columns >> t.rows >> t.height >>
        t.sections;
    if (!fields) throw std::runtime_error("bad line: " + line);
    out.push_back(t);
  }
  return out;
}

// ---- Towns ----

using tools::Hash;

bool FreeLand(const CHouseMap& map, int32_t index) {
  const uint8_t code = map.GetCode(index);
  return (code <= 1) && !map.HasStreet(index);
}

// Surface records: column (the house map's row), row (its column), two bytes 0, variant, type.
void AddRecord(std::string& out, int viewColumn, int viewRow, uint16_t variant, uint16_t type) {
  const char r[8] = {char(viewColumn), char(viewRow), 0, 0, char(variant & 0xFF), char(variant >> 8),
                     char(type & 0xFF), char(type >> 8)};
  out.append(r, 8);
}

std::string SurfaceObjects(const CHouseMap& map, uint32_t seed) {
  std::string out;
  for (int32_t row = 1; row < CHouseMap::kRows - 1; ++row)
    for (int32_t column = 2; column < CHouseMap::kColumns - 2; ++column) {
      const int32_t i = CHouseMap::IndexOf(row, column);
      const uint8_t code = map.GetCode(i);
      if (code == CHouseMap::kGate) {
        // A gate of the plot, open, and a wall piece each side of it on free ground.
        const bool northSouth = (Hash(seed + uint32_t(i)) & 1) != 0;
        AddRecord(out, row, column, northSouth ? 1 : 4, 45);
        for (int32_t side : {-2, 2}) {
          const int32_t j = CHouseMap::IndexOf(row, column + side);
          if (map.GetCode(j) <= 5 && !map.HasStreet(j))
            AddRecord(out, row, column + side, uint16_t(Hash(seed ^ uint32_t(j)) % 18), 38);
        }
        continue;
      }
      if (!FreeLand(map, i)) continue;
      const uint32_t h = Hash(seed * 977u + uint32_t(i));
      if (h % 1000 < 12) AddRecord(out, row, column, uint16_t((h >> 10) % 13), 5);
      else if (h % 1000 < 20) AddRecord(out, row, column, uint16_t((h >> 10) % 24), 3);
      else if (h % 1000 < 23) AddRecord(out, row, column, uint16_t(14 + (h >> 10) % 8), 1);
    }
  AddRecord(out, 255, 255, 0, 0);
  return out;
}

// The town's number in the name table, the first of a hideout's; -1 for another name.
int TownNumber(const std::string& town) {
  for (uint32_t n = 0; n < NTownNames::kPlotCount; ++n)
    if (town == NTownNames::GetName(n)) return int(n);
  return -1;
}

// Where a harbour battle shows the town: the view moves the town map by the harbour-battle
// shift (and everything drawn on the town, its objects and its coast, with it); the ground's
// harbour-battle variant must move the same way.
SPoint HarbourBattleShift(const std::string& town) {
  int32_t dx = 0, dy = 0;
  const int n = TownNumber(town);
  if (n < 0 || !NTownNames::GetHarbourBattleShift(uint32_t(n), dx, dy)) return {0.0, 0.0};
  return {double(dx), double(dy)};
}

// The ground layers' coverage: 0 every land cell, 1 free ground (grass), 2 land beside water
// (sand), 3 built ground; variant 1 (a harbour battle) is the same seen darker and moved as the
// harbour battle moves the town, open sea where the moved plot leaves the map.
void WriteTiles(const fs::path& out, const std::string& town, const CHouseMap& map) {
  const SPoint shift = HarbourBattleShift(town);
  auto codeAt = [&](int u, int v, int variant) {
    int x = plotgen::TexelX(u), y = plotgen::TexelY(v);
    if (variant == 1) {
      x -= int(shift.x);
      y -= int(shift.y);
      if (x < 0 || y < 0 || x >= 4352 || y >= 2373) return std::pair<uint8_t, bool>(CHouseMap::kWater, false);
    }
    return plotgen::PlotAt(map, x, y);
  };
  for (int variant = 0; variant < 2; ++variant)
    for (int t = 0; t < 4; ++t) {
      CPicture p(256, 256);
      for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) {
          const auto [code, street] = codeAt(u, v, variant);
          const bool land = code < CHouseMap::kWater;
          bool on = false;
          if (t == 0) on = land;
          if (t == 1) on = land && code <= 5 && !street;
          if (t == 2) {
            for (int du = -2; du <= 2 && !on; ++du)
              for (int dv = -2; dv <= 2 && !on; ++dv)
                on = land && codeAt(std::clamp(u + du, 0, 255), std::clamp(v + dv, 0, 255), variant).first == CHouseMap::kWater;
          }
          if (t == 3) on = land && (street || code >= 6);
          if (on) p.Put(u, v, {255, 255, 255, uint8_t(variant ? 200 : 255)});
        }
      p.Save(out / "towns" / (town + "_" + std::to_string(t) + "_" + std::to_string(variant) + ".yor"));
    }
  CPicture(256, 256).Save(out / "towns" / (town + "_4_0.yor"));
}

// ---- The harbour's coast ----

// The surf's picture: a band of foam fading out to the sea.
void WriteSurf(const fs::path& out) {
  CPicture p(64, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      const double foam = (1.0 - y / 32.0) * (0.75 + 0.25 * std::sin(x * 0.39 + y * 0.7));
      p.Put(x, y, {255, 255, 255, uint8_t(std::clamp(foam, 0.0, 1.0) * 220)});
    }
  p.Save(out / "towns/Kuesten/surf.yor");
}

// ---- Ground textures and symbols ----

void WriteGroundAndSymbols(const fs::path& out) {
  static const SRgba kLayers[3][5] = {
      {{110, 90, 60, 255}, {80, 130, 60, 255}, {215, 200, 150, 255}, {130, 115, 95, 255}, {90, 80, 70, 255}},
      {{120, 100, 65, 255}, {95, 140, 55, 255}, {225, 210, 160, 255}, {140, 120, 100, 255}, {95, 85, 70, 255}},
      {{100, 85, 60, 255}, {70, 115, 60, 255}, {205, 190, 140, 255}, {120, 105, 90, 255}, {85, 75, 65, 255}}};
  for (int set = 0; set < 3; ++set)
    for (int i = 0; i < 5; ++i) {
      CPicture p(64, 64);
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
          p.Put(x, y, Shade(kLayers[set][i], 0.92 + 0.16 * double(Hash(uint32_t(x + 64 * y + 4096 * i)) % 4) / 4));
      p.Save(out / "images/Bodentexturen" / ("Bodentextur_" + std::to_string(set) + "_" + std::to_string(i) + ".yor"));
    }
  CPicture plot(34, 21);
  plot.Polygon({{17, 0.5}, {33.5, 10.5}, {17, 20.5}, {0.5, 10.5}}, {255, 255, 255, 255});
  plot.Polygon({{17, 3}, {29, 10.5}, {17, 18}, {5, 10.5}}, {200, 230, 200, 255});
  plot.Save(out / "images/Bodentexturen/Bauplatz_1x1.yor");

  // The selection ring.
  CPicture ringOnly(35, 22);
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 35; ++x) {
      const double ox = (x + 0.5 - 17.5) / 17, oy = (y + 0.5 - 11) / 10.5;
      const double ix = (x + 0.5 - 17.5) / 13.5, iy = (y + 0.5 - 11) / 7.5;
      if (ox * ox + oy * oy <= 1 && ix * ix + iy * iy > 1) ringOnly.Put(x, y, {255, 230, 90, 255});
    }
  ringOnly.Save(out / "images/Module_Stadtkarte/CreatureSelection.yor");

  // Warning sign: 5 x 4 frames of 37 x 42, a triangle pulsing.
  CPicture warning(185, 168);
  for (int f = 0; f < 20; ++f) {
    const int fx = 37 * (f % 5), fy = 42 * (f / 5);
    const double grow = 2.0 * (f % 5);
    warning.Polygon({{fx + 18.5, fy + 4 - grow / 2}, {fx + 34 + grow / 4, fy + 38.0}, {fx + 3 - grow / 4, fy + 38.0}},
                    {230, 40, 30, 255});
    warning.Polygon({{fx + 18.5, fy + 12.0}, {fx + 28.0, fy + 34.0}, {fx + 9.0, fy + 34.0}}, {255, 220, 60, 255});
    warning.Rect(fx + 17, fy + 18, 3, 9, {30, 30, 30, 255});
    warning.Rect(fx + 17, fy + 29, 3, 3, {30, 30, 30, 255});
  }
  warning.Save(out / "images/Module_Stadtkarte/Warnsymbol.yor");

  // Mission symbol: 4 x 5 frames of 56 x 49, an exclamation mark on a shield turning.
  CPicture mission(224, 245);
  for (int f = 0; f < 20; ++f) {
    const int fx = 56 * (f % 4), fy = 49 * (f / 4);
    const double half = 6 + 18 * std::fabs(std::cos(f * 3.14159265358979 / 20));
    mission.Ellipse(fx + 28, fy + 24.5, half, 22, {40, 90, 200, 255});
    mission.Rect(fx + 26, fy + 10, 4, 19, {255, 255, 255, 255});
    mission.Rect(fx + 26, fy + 33, 4, 4, {255, 255, 255, 255});
  }
  mission.Save(out / "images/Module_Stadtkarte/Missionssymbol.yor");

  for (bool full : {false, true}) {
    CPicture cross(32, 32);
    const SRgba c = full ? SRgba{220, 30, 30, 255} : SRgba{255, 255, 255, 230};
    cross.Polygon({{4, 2}, {30, 28}, {28, 30}, {2, 4}}, c);
    cross.Polygon({{28, 2}, {30, 4}, {4, 30}, {2, 28}}, c);
    cross.Save(out / "images" / (full ? "TestKreuzVoll.yor" : "ZielKreuz.yor"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <out folder> <TownObjects.txt> <plot folder>\n", argv[0]);
    return 2;
  }
  try {
    const fs::path out = argv[1];
    const std::vector<STemplate> table = ReadTable(argv[2]);
    for (size_t i = 0; i < table.size(); ++i) WriteTemplate(out, table[i], uint16_t(i + 1));
    std::vector<fs::path> plots;
    for (const auto& entry : fs::directory_iterator(argv[3]))
      if (entry.path().filename().string().ends_with("_Stadtplatz.tow")) plots.push_back(entry.path());
    std::sort(plots.begin(), plots.end());
    uint32_t seed = 1;
    for (const fs::path& plot : plots) {
      std::ifstream in(plot, std::ios::binary);
      std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      CHouseMap map;
      MemStream stream(bytes.data(), bytes.size());
      map.Load(stream);
      std::string town = plot.filename().string();
      town.resize(town.size() - std::string("_Stadtplatz.tow").size());
      fs::create_directories(out / "towns");
      std::ofstream(out / "towns" / (town + "_SurfaceObjects.dat"), std::ios::binary) << SurfaceObjects(map, seed++);
      WriteTiles(out, town, map);
      fs::create_directories(out / "towns/Kuesten");
      const int number = TownNumber(town);
      const uint8_t direction = number < 0 ? uint8_t(0) : NTownNames::GetHarbourDirection(uint32_t(number));
      const SPoint shift = HarbourBattleShift(town);
      const NVlkExt::SCoastFile coast = plotgen::HarbourCoast(map, int32_t(shift.x), int32_t(shift.y), direction);
      std::ofstream(out / "towns/Kuesten" / (town + "_Coast.coa"), std::ios::binary)
          << (coast.vertices.empty() ? std::string() : coast.Write());
    }
    WriteSurf(out);
    WriteGroundAndSymbols(out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
