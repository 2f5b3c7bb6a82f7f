/*
 * Turns a walker table into picture and descriptor files, returned as bytes keyed by their path
 * under lcr/. GenerateAll first adds the two shared shadow pictures, then reads each table line
 * into an SLine and passes it to AddWalker. AddWalker picks the SLook for the line's look and
 * draws every direction and frame into one CSheet grid with DrawPerson, DrawAnimal or DrawBird.
 * For looks with an overlay it also builds a white outline sheet, then writes the binary
 * descriptor with CBytes. Every picture goes through EncodePng, so the .yor files hold PNG data,
 * and a later table line with the same name replaces the earlier files.
 */
#include "WalkerArt.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace walkerart {
namespace {

// Directions are the sheet's rows, 0 to 7: 0 and 4 are straight, 1 to 3 lean right, 5 to 7 lean
// left, and 3 to 5 face the viewer, so 0 is the only direction seen straight from behind.
constexpr int kDirections = 8;

struct SRgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

// A row-major RGBA canvas that starts fully transparent; Put ignores pixels off the sheet and At
// returns a transparent pixel there, so shapes may run past the edges without harm.
class CSheet {
 public:
  // The product is taken in size_t so large sheets do not overflow int.
  CSheet(int w, int h) : m_w(w), m_h(h), m_px(size_t(w) * size_t(h)) {}
  int W() const { return m_w; }
  int H() const { return m_h; }
  void Put(int x, int y, SRgba c) {
    if (x >= 0 && y >= 0 && x < m_w && y < m_h) m_px[size_t(y) * size_t(m_w) + size_t(x)] = c;
  }
  SRgba At(int x, int y) const {
    return x >= 0 && y >= 0 && x < m_w && y < m_h ? m_px[size_t(y) * size_t(m_w) + size_t(x)] : SRgba{};
  }
  // A rectangle with zero or negative width or height draws nothing.
  void Rect(int x, int y, int w, int h, SRgba c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Put(i, j, c);
  }
  // Pixel centres inside the ellipse.
  void Ellipse(double cx, double cy, double rx, double ry, SRgba c) {
    // Tests every pixel in the bounding box by its centre against the normalised ellipse; for
    // example, a centre of (10, 5) with radii 1 fills exactly the 2 x 2 block from (9, 4) to (10,
    // 5).
    for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
      for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
        const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) Put(x, y, c);
      }
  }
  // A line of squares of the width, from one point to another.
  void Line(double x0, double y0, double x1, double y1, int width, SRgba c) {
    // Samples steps + 1 points, where steps is the longer axis span plus one, and puts a square
    // with its top-left corner at each floored point; from (0, 0) to (3, 1) that gives steps = 4
    // and squares at x = 0, 0, 1, 2, 3.
    const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
      const double t = double(i) / steps;
      Rect(int(std::floor(x0 + (x1 - x0) * t)), int(std::floor(y0 + (y1 - y0) * t)), width, width, c);
    }
  }
  // Flattens the pixels to r, g, b, a bytes in row order, the layout EncodePng checks for.
  std::vector<uint8_t> Rgba() const {
    std::vector<uint8_t> out;
    out.reserve(m_px.size() * 4);
    for (const SRgba& p : m_px) out.insert(out.end(), {p.r, p.g, p.b, p.a});
    return out;
  }

 private:
  int m_w, m_h;
  std::vector<SRgba> m_px;
};

// Capitals of 3 x 5 pixels for the labels.
const std::map<char, std::array<const char*, 5>>& Glyphs() {
  // Rows run from top to bottom and a '1' marks a lit pixel; only these nine letters can be used
  // as labels.
  static const std::map<char, std::array<const char*, 5>> glyphs = {
      {'A', {"010", "101", "111", "101", "101"}}, {'F', {"111", "100", "110", "100", "100"}},
      {'G', {"011", "100", "101", "101", "011"}}, {'H', {"101", "101", "111", "101", "101"}},
      {'K', {"101", "110", "100", "110", "101"}}, {'M', {"101", "111", "111", "101", "101"}},
      {'S', {"011", "100", "010", "001", "110"}}, {'V', {"101", "101", "101", "101", "010"}},
      {'Z', {"111", "001", "010", "100", "111"}}};
  return glyphs;
}

// Draws the glyph with its top-left at (x, y); a letter missing from the table throws, which stops
// the whole run.
void Label(CSheet& s, char letter, int x, int y, SRgba c) {
  const auto it = Glyphs().find(letter);
  if (it == Glyphs().end()) throw std::runtime_error(std::string("no glyph for the label ") + letter);
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 3; ++i)
      if (it->second[size_t(j)][i] == '1') s.Put(x + i, y + j, c);
}

// The value is read as hex and the alpha is always opaque; "FF8000" gives 255, 128, 0, 255.
SRgba Colour(const std::string& hex) {
  if (hex.size() != 6) throw std::runtime_error("a colour is six hex digits: " + hex);
  const unsigned long v = std::stoul(hex, nullptr, 16);
  return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
}

// Scales each colour channel by an integer percentage, clamped at 255, and keeps the alpha; 200 at
// 55 percent gives 110.
SRgba Shade(SRgba c, int percent) {
  const auto f = [percent](uint8_t v) { return uint8_t(std::min(255, v * percent / 100)); };
  return {f(c.r), f(c.g), f(c.b), c.a};
}

constexpr SRgba kSkin{236, 196, 156, 255}, kHair{70, 45, 30, 255}, kDark{40, 32, 28, 255}, kWhite{250, 250, 250, 255},
                kSteel{190, 190, 200, 255}, kWood{110, 70, 35, 255};

// The sideways part of a direction: -1 left, 0 straight, 1 right; and whether it faces the
// viewer.
int SideOf(int d) { return d == 1 || d == 2 || d == 3 ? 1 : d == 5 || d == 6 || d == 7 ? -1 : 0; }
bool FacesViewer(int d) { return d == 3 || d == 4 || d == 5; }

// One table row, read in the order name, type, look, colour, label, speed, fps.
struct SLine {
  std::string name;
  int type = 0;
  std::string look;
  SRgba colour;
  char label = 'A';
  int speed = 0, fps = 0;
};

// The frame count and animation triples go straight into the descriptor; overlay asks for an
// outline sheet and an extra rectangle per frame.
struct SLook {
  int w, h;          // frame cell
  int ax, ay;        // the ground point in the cell
  int frames;        // per direction
  std::vector<std::array<int32_t, 3>> animations;
  bool overlay;
  const char* shadow;
  int shadowW, shadowH;
};

SLook LookOf(const std::string& look) {
  // The first two values of each triple match the frame ranges DrawPerson switches on (0 to 3, 4
  // to 5, 6 to 7, and for guards 8 to 11, 12 to 14, 15 to 17); only guards have 18 frames, so only
  // they reach the running, striking and dying poses.
  const std::vector<std::array<int32_t, 3>> route = {{0, 3, 2}, {4, 5, 3}, {6, 7, 5}};
  if (look == "person" || look == "worker" || look == "child")
    return {20, 40, 10, 38, 8, route, false, "lcr/schatten_mensch.yor", 14, 5};
  if (look == "guard") {
    auto all = route;
    all.insert(all.end(), {{8, 11, 6}, {12, 14, 15}, {15, 17, 17}});
    return {20, 40, 10, 38, 18, all, true, "lcr/schatten_mensch.yor", 14, 5};
  }
  if (look == "dog" || look == "goat") return {24, 16, 12, 14, 8, route, false, "lcr/schatten_tier.yor", 18, 5};
  if (look == "bird") return {24, 16, 12, 15, 7, {{0, 3, 0}, {4, 6, 1}}, false, "lcr/schatten_tier.yor", 18, 5};
  throw std::runtime_error("unknown look " + look);
}

// One person at a cell's origin: the frame j of direction d.
void DrawPerson(CSheet& s, int ox, int oy, const SLine& line, int d, int j, bool worker, bool child, bool guard) {
  const int side = SideOf(d);
  // Children are drawn lower: their head starts further down.
  const int top = child ? 12 : 0;
  // Y maps a height on the adult figure to sheet rows, so a child's hip at 27 lands at oy + 12 +
  // 18.9.
  const double scale = child ? 0.7 : 1.0;
  const auto Y = [&](double v) { return oy + top + v * scale; };
  const SRgba body = line.colour, legs = Shade(line.colour, 55);
  int legA = 0, legB = 0, lift = 0;
  bool armsUp = false, lying = false, running = false, striking = false;
  int dying = -1;
  // Frames 0 to 3 walk with the legs swapping, 4 to 5 stand, with frame 5 raised one pixel, 6 to 7
  // raise the arms, 8 to 11 run, 12 to 14 strike (all but 12), and 15 to 17 fall, ending lying
  // down.
  if (j <= 3) {
    legA = (j == 1) ? -3 : (j == 3 ? 2 : 0);
    legB = (j == 3) ? -3 : (j == 1 ? 2 : 0);
  } else if (j <= 5) {
    lift = j == 5 ? 1 : 0;
  } else if (j <= 7) {
    armsUp = true;
    lift = j == 7 ? 1 : 0;
  } else if (j <= 11) {
    running = true;
    legA = (j % 2) ? -5 : 3;
    legB = (j % 2) ? 3 : -5;
  } else if (j <= 14) {
    striking = j != 12;
  } else {
    dying = j - 15;
    lying = dying == 2;
  }
  const int cx = ox + 10;
  // The lying frame draws only a flat body, a head toward the facing side and the label, then
  // returns.
  if (lying) {
    // Stretched out on the ground.
    s.Ellipse(cx, oy + 35, 9, 3, body);
    s.Ellipse(cx + (side >= 0 ? 8 : -8), oy + 34, 3, 3, kSkin);
    Label(s, line.label, cx - 1, oy + 33, kWhite);
    return;
  }
  // The falling frames push the whole figure down, by 3 pixels in frame 15 and by 8 in frame 16.
  const double sink = dying == 1 ? 8 : dying == 0 ? 3 : 0;
  const auto YS = [&](double v) { return Y(v) + sink; };
  // Legs.
  const int spread = running ? 2 : 0;
  // Each leg runs from the hip at 27 to the foot at 37; a negative offset lifts the foot and, in
  // side views, shifts it by half the offset, so frame 1 facing right moves leg A one pixel left
  // and three pixels up.
  s.Line(cx - 3 - spread, YS(27), cx - 3 - spread + side * legA / 2, YS(37) + std::min(legA, 0), 3, legs);
  s.Line(cx + 1 + spread, YS(27), cx + 1 + spread + side * legB / 2, YS(37) + std::min(legB, 0), 3, legs);
  // Body, and the load on a worker's back.
  if (worker && line.name.find("_mit") != std::string::npos)
    s.Ellipse(cx - side * 5, YS(18) - lift, 5, 6, kWood);
  // The body narrows for children: int(11 * 0.7) gives 7 pixels wide.
  s.Rect(int(cx - 5 * scale), int(YS(15) - lift), int(11 * scale), int(14 * scale), body);
  // Arms.
  const SRgba arm = Shade(body, 80);
  if (armsUp) {
    s.Line(cx - 6, YS(16) - lift, cx - 8, YS(8) - lift, 2, arm);
    s.Line(cx + 5, YS(16) - lift, cx + 7, YS(8) - lift, 2, arm);
  } else {
    s.Line(cx - 7, YS(16) - lift, cx - 7 + side, YS(26) - lift, 2, arm);
    s.Line(cx + 5, YS(16) - lift, cx + 5 + side, YS(26) - lift, 2, arm);
  }
  // Head: the face toward the viewer, the hair away from it, a nose to the side.
  const double hy = YS(9) - lift;
  // The head is skin-coloured except in direction 0, seen from behind, where it is all hair; its
  // radius is 5 for adults and about 3.7 for children.
  s.Ellipse(cx, hy, 4.5 * scale + 0.5, 4.5 * scale + 0.5, FacesViewer(d) || side != 0 ? kSkin : kHair);
  if (FacesViewer(d)) {
    s.Put(cx - 2, int(hy), kDark);
    s.Put(cx + 1, int(hy), kDark);
  } else if (side == 0) {
    s.Ellipse(cx, hy - 1, 4, 3, kHair);
  }
  // In side views the hair sits toward the back and one skin pixel at side * 5 stands for the
  // nose.
  if (side != 0) {
    s.Ellipse(cx - side * 2, hy - 2, 3, 2, kHair);
    s.Put(cx + side * 5, int(hy), kSkin);
  }
  // Guards get a dark band across the head, and a weapon whose reach grows by 10 pixels in
  // striking frames.
  if (guard) {
    s.Rect(cx - 6, int(hy - 6), 13, 3, kDark);
    // Muskets (type 2) are long and dark; sabres (type 3) short and bright.
    const bool musket = line.type == 2;
    const int reach = striking ? 10 : 0;
    const int hand = side >= 0 ? cx + 6 : cx - 8;
    const int dir = side >= 0 ? 1 : -1;
    if (musket)
      s.Line(hand, YS(24) - lift - reach / 2, hand + dir * (reach + 2), YS(8) - lift + reach, 2, kWood);
    else
      s.Line(hand, YS(22) - lift, hand + dir * (4 + reach), YS(14) - lift + reach / 2, 1, kSteel);
  }
  // The label goes on the chest last, so nothing covers it.
  Label(s, line.label, cx - 1, int(YS(19) - lift), kWhite);
}

void DrawAnimal(CSheet& s, int ox, int oy, const SLine& line, int d, int j, bool goat) {
  const int side = SideOf(d);
  const SRgba body = line.colour, dark = Shade(line.colour, 50);
  const int cx = ox + 12, cy = oy + 8;
  // Legs alternate only in frames 0 to 3; frames 6 and 7 lower the head by 5 pixels in side views.
  const int phase = j <= 3 ? j % 2 : 0;
  const bool grazing = j >= 6;
  for (int leg = 0; leg < 4; ++leg) {
    const int lx = cx - 6 + leg * 4;
    s.Rect(lx, cy + 2, 2, 4 + ((leg + phase) % 2), dark);
  }
  if (side == 0)
    s.Ellipse(cx, cy, 5, 5, body);
  else
    s.Ellipse(cx, cy, 8, 4, body);
  // In side views the head sits 8 pixels toward the facing side; seen straight on it sits below
  // the body when facing the viewer and above it when facing away.
  const int hx = side == 0 ? cx : cx + side * 8;
  const int hy = side == 0 ? (FacesViewer(d) ? cy + 3 : cy - 4) : cy - 3 + (grazing ? 5 : 0);
  s.Ellipse(hx, hy, 3, 3, Shade(body, 90));
  if (goat) {
    s.Put(hx - 1, hy - 3, dark);
    s.Put(hx + 1, hy - 3, dark);
  } else if (side != 0) {
    // Dogs seen from the side get a tail opposite the head that bobs with the leg phase; goats get
    // two horn pixels instead.
    s.Line(cx - side * 8, cy - 2, cx - side * 10, cy - 5 + phase, 1, dark);
  }
  Label(s, line.label, cx - 1, cy - 2, kDark);
}

void DrawBird(CSheet& s, int ox, int oy, const SLine& line, int d, int j) {
  const int side = SideOf(d);
  const SRgba body = line.colour, wing = Shade(line.colour, 75);
  const int cx = ox + 12, cy = oy + 8;
  // One wing height per bird frame; frames 4 to 6 hold the wings level and spread them wider.
  static constexpr int kWingY[7] = {-6, -2, 3, -2, 0, 0, 0};
  const int wy = kWingY[j];
  const int span = j >= 4 ? 11 : 9;
  s.Line(cx, cy, cx - span, cy + wy, 2, wing);
  s.Line(cx, cy, cx + span, cy + wy, 2, wing);
  s.Ellipse(cx, cy, side == 0 ? 3 : 5, side == 0 ? 5 : 3, body);
  s.Put(cx + (side == 0 ? 0 : side * 5), cy + (side == 0 ? (FacesViewer(d) ? 5 : -5) : 0), kDark);
  Label(s, line.label, cx - 1, cy - 2, Shade(body, 40));
}

// The silhouette: the pixels just outside the figure, in white.
CSheet Outline(const CSheet& figure) {
  CSheet out(figure.W(), figure.H());
  for (int y = 0; y < figure.H(); ++y)
    for (int x = 0; x < figure.W(); ++x) {
      // A transparent pixel turns white when any of its eight neighbours is opaque; the outline
      // has the same size as the sheet, so the frame rectangles fit both.
      if (figure.At(x, y).a) continue;
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy)
        for (int dx = -1; dx <= 1 && !edge; ++dx) edge = figure.At(x + dx, y + dy).a != 0;
      if (edge) out.Put(x, y, kWhite);
    }
  return out;
}

// Appends integers in little-endian order to a byte buffer.
class CBytes {
 public:
  void U8(uint8_t v) { m_b.push_back(v); }
  void U16(uint16_t v) { m_b.insert(m_b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
  void I32(int32_t v) {
    const uint32_t u = uint32_t(v);
    m_b.insert(m_b.end(), {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
  }
  // The length with the NUL, then the name and its NUL.
  void Name(const std::string& name) {
    I32(int32_t(name.size() + 1));
    m_b.insert(m_b.end(), name.begin(), name.end());
    m_b.push_back(0);
  }
  std::vector<uint8_t>& Bytes() { return m_b; }

 private:
  std::vector<uint8_t> m_b;
};

void AddShadows(std::map<std::string, std::vector<uint8_t>>& files) {
  // "person" and "dog" stand for the two shadow paths that every look uses; each shadow is an
  // opaque black ellipse filling its picture.
  for (const char* look : {"person", "dog"}) {
    const SLook l = LookOf(look);
    CSheet shadow(l.shadowW, l.shadowH);
    shadow.Ellipse(l.shadowW / 2.0, l.shadowH / 2.0, l.shadowW / 2.0, l.shadowH / 2.0, SRgba{0, 0, 0, 255});
    files[l.shadow] = EncodePng(shadow.W(), shadow.H(), shadow.Rgba());
  }
}

void AddWalker(std::map<std::string, std::vector<uint8_t>>& files, const SLine& line) {
  const SLook look = LookOf(line.look);
  // Each cell is two pixels larger than the look, which leaves a one-pixel transparent border
  // around every frame; a person sheet is 8 x 22 = 176 pixels wide and 8 x 42 = 336 high.
  const int cellW = look.w + 2, cellH = look.h + 2;
  CSheet sheet(cellW * look.frames, cellH * kDirections);
  for (int d = 0; d < kDirections; ++d)
    for (int j = 0; j < look.frames; ++j) {
      const int ox = j * cellW + 1, oy = d * cellH + 1;
      if (line.look == "bird")
        DrawBird(sheet, ox, oy, line, d, j);
      else if (line.look == "dog" || line.look == "goat")
        DrawAnimal(sheet, ox, oy, line, d, j, line.look == "goat");
      else
        DrawPerson(sheet, ox, oy, line, d, j, line.look == "worker", line.look == "child", line.look == "guard");
    }
  const std::string figureName = "lcr/" + line.name + ".yor";
  const std::string overlayName = "lcr/" + line.name + "_umriss.yor";
  files[figureName] = EncodePng(sheet.W(), sheet.H(), sheet.Rgba());
  if (look.overlay) {
    const CSheet outline = Outline(sheet);
    files[overlayName] = EncodePng(outline.W(), outline.H(), outline.Rgba());
  }

  // The descriptor header, all little-endian: a zero byte, 7 with an overlay or 6 without, a zero
  // u16, then type, two zeros, speed, direction count and fps, and a zero byte.
  CBytes b;
  b.U8(0);
  b.U8(look.overlay ? 7 : 6);
  b.U16(0);
  b.I32(line.type);
  b.I32(0);
  b.I32(0);
  b.I32(line.speed);
  b.I32(kDirections);
  b.I32(line.fps);
  b.U8(0);
  // Type 14 writes a count of five followed by those five values; every other type writes a count
  // of 1 and a single 0.
  if (line.type == 14) {
    // Base height, height range, extra-animation threshold, countdown maximum and range.
    b.I32(5);
    for (int32_t v : {60, 120, 3, 24, 12}) b.I32(v);
  } else {
    b.I32(1);
    b.I32(0);
  }
  // The number of animation triples, then each triple's three values.
  b.I32(int32_t(look.animations.size()));
  for (const auto& a : look.animations)
    for (int32_t v : a) b.I32(v);
  b.Name(look.shadow);
  if (look.overlay) b.Name(overlayName);
  // For each direction, the frame count and then, per frame: the ground point in sheet
  // coordinates, the shadow picture's rectangle with a destination centred on that point, the
  // outline rectangle when there is one, and the frame's inclusive bounds. For a person at d = 1,
  // j = 2 that gives the point (55, 81), the shadow at (48, 79) and bounds from (45, 43) to (64,
  // 82).
  for (int d = 0; d < kDirections; ++d) {
    b.I32(look.frames);
    for (int j = 0; j < look.frames; ++j) {
      const int x0 = j * cellW + 1, y0 = d * cellH + 1;
      const int ax = x0 + look.ax, ay = y0 + look.ay;
      b.I32(ax);
      b.I32(ay);
      for (int32_t v : {0, 0, look.shadowW, look.shadowH, ax - look.shadowW / 2, ay - look.shadowH / 2}) b.I32(v);
      if (look.overlay)
        for (int32_t v : {x0, y0, look.w, look.h, x0, y0}) b.I32(v);
      for (int32_t v : {x0, y0, x0 + look.w - 1, y0 + look.h - 1}) b.I32(v);
    }
  }
  b.Name(figureName);
  b.I32(0);
  files["lcr/" + line.name + ".lcr"] = b.Bytes();
}

// Writes one PNG chunk: the data length big-endian, the four-letter type, the data, then a CRC-32
// over the type and data.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  const uint32_t n = uint32_t(data.size());
  out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uint32_t crc = uint32_t(crc32(0, out.data() + start, uInt(out.size() - start)));
  out.insert(out.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
}
}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
  // Every row must be complete RGBA data; anything else throws.
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
    throw std::runtime_error("a picture of the wrong size");
  std::vector<uint8_t> raw;
  raw.reserve(rgba.size() + size_t(height));
  for (int y = 0; y < height; ++y) {
    // Each row starts with filter byte 0, so no filtering is applied.
    raw.push_back(0);
    raw.insert(raw.end(), rgba.begin() + long(size_t(y) * size_t(width) * 4),
               rgba.begin() + long(size_t(y + 1) * size_t(width) * 4));
  }
  // compressBound gives room for the worst case, and compress2 replaces packedSize with the actual
  // size, which the resize then keeps.
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK)
    throw std::runtime_error("compress2 failed");
  packed.resize(packedSize);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const uint32_t w = uint32_t(width), h = uint32_t(height);
  // IHDR: width and height big-endian, bit depth 8, colour type 6 for RGBA, then zero compression,
  // filter and interlace methods.
  Chunk(out, "IHDR",
        {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 24), uint8_t(h >> 16),
         uint8_t(h >> 8), uint8_t(h), 8, 6, 0, 0, 0});
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", {});
  return out;
}

// Blank lines and lines starting with '#' are skipped but still counted, so an error names the
// real table line; a line of spaces alone, a missing field or a label longer than one character
// throws, and fields past the seventh are ignored.
std::map<std::string, std::vector<uint8_t>> GenerateAll(const std::string& table) {
  std::map<std::string, std::vector<uint8_t>> files;
  AddShadows(files);
  std::istringstream in(table);
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    if (text.empty() || text[0] == '#') continue;
    std::istringstream fields(text);
    SLine line;
    std::string colour, label;
    if (!(fields >> line.name >> line.type >> line.look >> colour >> label >> line.speed >> line.fps) || label.size() != 1)
      throw std::runtime_error("line " + std::to_string(number) + " of the walker table does not read");
    line.colour = Colour(colour);
    line.label = label[0];
    AddWalker(files, line);
  }
  return files;
}

}  // namespace walkerart
