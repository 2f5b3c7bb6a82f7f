/*
 * Renders the generated chart into an in-memory RGB canvas and packs it as a PNG. DrawChartPicture
 * paints one pixel per grid cell and then adds layers, each blended over the last: land and water
 * made land, sea shaded by clearance, a darker coast, faint town routes given in map units of four
 * per cell, route nodes, town dots, name labels and a legend. CCanvas holds the pixels and clips
 * every write. DrawText turns SDL_ttf glyph alpha into a halo and then ink. SBox records occupied
 * areas so that each label avoids the town dots and the labels placed before it. EncodePng then
 * wraps the rows in IHDR, IDAT and IEND chunks, using zlib for compression and CRC.
 */
#include "ChartPicture.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace navgen {

namespace {

struct SRgb {
    uint8_t r, g, b;
};

// Row-major pixel buffer with three bytes per pixel, starting black. Every drawing call ends in
// Blend, so every shape is clipped to the canvas.
class CCanvas {
public:
    CCanvas(int w, int h) : m_W(w), m_H(h), m_Px(size_t(w) * h * 3, 0) {}
    int W() const { return m_W; }
    int H() const { return m_H; }
    void Blend(int x, int y, SRgb c, double a)
    {
        // Points off the canvas and zero or negative alpha are dropped silently, so callers may
        // draw shapes that hang over the edge. Alpha above 1 is capped.
        if (x < 0 || y < 0 || x >= m_W || y >= m_H || a <= 0)
            return;
        a = std::min(a, 1.0);
        uint8_t* p = &m_Px[(size_t(y) * m_W + x) * 3];
        // Linear mix toward the colour: with p[0] = 100, c.r = 200 and a = 0.25 the channel
        // becomes lround(125) = 125.
        p[0] = uint8_t(std::lround(p[0] + (c.r - p[0]) * a));
        p[1] = uint8_t(std::lround(p[1] + (c.g - p[1]) * a));
        p[2] = uint8_t(std::lround(p[2] + (c.b - p[2]) * a));
    }
    void Put(int x, int y, SRgb c) { Blend(x, y, c, 1.0); }
    void Line(double x0, double y0, double x1, double y1, SRgb c, double a)
    {
        // One more than the longest axis extent, so neighbouring samples are at most one pixel
        // apart. From (0,0) to (3,1), steps is 4 and the loop blends five points at t = 0, 0.25,
        // 0.5, 0.75 and 1.
        const int steps = int(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = double(i) / steps;
            // A pixel hit by several samples or by several routes is blended each time, so ways
            // shared by many faint routes build up into a visible lane.
            Blend(int(std::floor(x0 + (x1 - x0) * t)), int(std::floor(y0 + (y1 - y0) * t)), c, a);
        }
    }
    void Disc(double cx, double cy, double r, SRgb c, double a = 1.0)
    {
        // Scans the bounding square widened by one pixel, so the soft rim is never cut off.
        for (int y = int(std::floor(cy - r - 1)); y <= int(std::ceil(cy + r + 1)); ++y)
            for (int x = int(std::floor(cx - r - 1)); x <= int(std::ceil(cx + r + 1)); ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                // Coverage comes from the distance of the pixel centre. It is full within r - 0.5,
                // fades linearly and is zero beyond r + 0.5. With r = 2.4, a centre 2.4 away gets
                // half the alpha.
                Blend(x, y, c, a * std::clamp(r + 0.5 - d, 0.0, 1.0));
            }
    }
    // Half-open: x1 and y1 themselves are not filled.
    void Rect(int x0, int y0, int x1, int y1, SRgb c, double a)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Blend(x, y, c, a);
    }
    const std::vector<uint8_t>& Pixels() const { return m_Px; }

private:
    int m_W, m_H;
    std::vector<uint8_t> m_Px;
};

// Holds SDL_ttf open for its lifetime and throws when TTF_Init fails.
struct STtf {
    STtf()
    {
        if (TTF_Init() != 0)
            throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
    }
    ~STtf() { TTF_Quit(); }
};

using FontPtr = std::unique_ptr<TTF_Font, decltype(&TTF_CloseFont)>;
using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Draws text with a light halo so that it reads on land and sea alike.
void DrawText(CCanvas& canvas, TTF_Font* font, const std::string& text, int x, int y, SRgb colour, SRgb halo)
{
    // Glyphs are rendered in white because only their alpha is used. The colour is applied later
    // by Blend.
    SurfacePtr s(TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255}), SDL_FreeSurface);
    if (!s)
        throw std::runtime_error(std::string("TTF_RenderUTF8_Blended: ") + TTF_GetError());
    // ARGB8888 makes each pixel one uint32 with alpha in the top byte, which alphaAt reads through
    // the surface pitch.
    SurfacePtr argb(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
    if (!argb)
        throw std::runtime_error("cannot convert a text surface");
    auto alphaAt = [&](int px, int py) -> double {
        // Returns zero outside the surface, so the halo pass can look one pixel past every edge.
        if (px < 0 || py < 0 || px >= argb->w || py >= argb->h)
            return 0.0;
        const auto* row = static_cast<const uint8_t*>(argb->pixels) + size_t(py) * argb->pitch;
        const uint32_t v = reinterpret_cast<const uint32_t*>(row)[px];
        return double(v >> 24) / 255.0;
    };
    // Halo pass over the text area plus a one-pixel border. Each pixel takes the largest glyph
    // alpha in its 3x3 neighbourhood, which widens the text by a pixel, and blends it at 85%.
    for (int py = -1; py <= argb->h; ++py)
        for (int px = -1; px <= argb->w; ++px) {
            double h = 0;
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox)
                    h = std::max(h, alphaAt(px + ox, py + oy));
            canvas.Blend(x + px, y + py, halo, h * 0.85);
        }
    // The ink is drawn second so that it lies on top of its own halo.
    for (int py = 0; py < argb->h; ++py)
        for (int px = 0; px < argb->w; ++px)
            canvas.Blend(x + px, y + py, colour, alphaAt(px, py));
}

struct SBox {
    int x0, y0, x1, y1;
    // Half-open boxes with strict comparisons: two boxes that only share an edge do not overlap.
    bool Overlaps(const SBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

} // namespace

// Expects rgb to hold width * height * 3 bytes, top row first.
Bytes EncodePng(int width, int height, const std::vector<uint8_t>& rgb)
{
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        // Each PNG scanline starts with its filter type byte.
        raw.push_back(0); // no filter
        raw.insert(raw.end(), rgb.begin() + long(size_t(y) * width * 3), rgb.begin() + long(size_t(y + 1) * width * 3));
    }
    // compressBound gives the worst-case size. The buffer is cut to the real size once compress2
    // reports it.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    packed.resize(packedSize);

    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Writes the length as four big-endian bytes, then the type and data, then a CRC32 taken over
    // the type and data only.
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        const uint32_t len = uint32_t(data.size());
        for (int i = 3; i >= 0; --i)
            png.push_back(uint8_t(len >> (8 * i)));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        const uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
        for (int i = 3; i >= 0; --i)
            png.push_back(uint8_t(crc >> (8 * i)));
    };
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {uint32_t(width), uint32_t(height)})
        for (int i = 3; i >= 0; --i)
            ihdr.push_back(uint8_t(v >> (8 * i)));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no filter, no interlace
    chunk("IHDR", ihdr);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

Bytes DrawChartPicture(const SChartPictureInput& in)
{
    // All the pointer inputs must be set. rawMask is read at the grid's coordinates, so it must be
    // at least as large as the grid.
    const CNavGrid& grid = *in.grid;
    const CNavGrid& raw = *in.rawMask;
    CCanvas canvas(grid.Width(), grid.Height());
    const std::vector<float> clearance = grid.Clearance();

    const SRgb land{214, 196, 150}, lockedWater{168, 178, 170}, shallow{150, 196, 226}, deep{52, 106, 168};
    for (int y = 0; y < grid.Height(); ++y)
        for (int x = 0; x < grid.Width(); ++x) {
            if (grid.IsLand(x, y)) {
                // Grid land that the raw mask shows as water is water that was made land, and it
                // gets its own colour.
                canvas.Put(x, y, raw.IsLand(x, y) ? land : lockedWater);
                continue;
            }
            // Clearance is scaled so that 0 gives the shallow colour and 40 or more the deep
            // colour. At 20, t = 0.5 and red becomes 150 + (52 - 150) * 0.5 = 101.
            const double t = std::clamp(double(clearance[size_t(grid.Index(x, y))]) / 40.0, 0.0, 1.0);
            canvas.Put(x, y, SRgb{uint8_t(shallow.r + (deep.r - shallow.r) * t), uint8_t(shallow.g + (deep.g - shallow.g) * t),
                                  uint8_t(shallow.b + (deep.b - shallow.b) * t)});
        }
    // Coast line: land cells beside water, slightly darker.
    for (int y = 0; y < grid.Height(); ++y)
        for (int x = 0; x < grid.Width(); ++x)
            if (raw.IsLand(x, y) && grid.IsLand(x, y)) {
                // Only true land in both masks can be coast. A cell is coast when one of its four
                // neighbours inside the grid is water. Cells at the border do not count the
                // outside as water.
                bool coast = false;
                for (int o = 0; o < 4 && !coast; ++o) {
                    const int nx = x + (o == 0) - (o == 1), ny = y + (o == 2) - (o == 3);
                    coast = grid.Inside(nx, ny) && !grid.IsLand(nx, ny);
                }
                if (coast)
                    canvas.Blend(x, y, SRgb{120, 100, 60}, 0.6);
            }

    // Routes between towns, faintly: where many share a way it shows as a lane.
    for (const auto& route : *in.routes)
        for (size_t i = 1; i < route.size(); ++i)
            canvas.Line(route[i - 1].x / 4.0, route[i - 1].y / 4.0, route[i].x / 4.0, route[i].y / 4.0, SRgb{255, 250, 220}, 0.08);
    const SGraph& g = *in.graph;
    // Each node is a one-cell-radius dot centred in its cell.
    for (const SCell& c : g.nodes)
        canvas.Disc(c.x + 0.5, c.y + 0.5, 1.0, SRgb{255, 255, 255}, 0.9);

    // Declared before the fonts so that they are destroyed first and closed before TTF_Quit runs.
    STtf ttf;
    FontPtr font(TTF_OpenFont(in.fontPath.c_str(), 11), TTF_CloseFont);
    FontPtr titleFont(TTF_OpenFont(in.fontPath.c_str(), 15), TTF_CloseFont);
    if (!font || !titleFont)
        throw std::runtime_error("cannot open font " + in.fontPath);

    const SRgb gameTown{178, 24, 30}, laterTown{120, 40, 150}, ink{30, 30, 30}, halo{255, 255, 250};
    std::vector<SBox> boxes;
    // The 7x7 area around every town dot is reserved before any label is placed, so no label
    // covers a town, including towns labelled later.
    for (const STown& t : *in.towns)
        boxes.push_back({t.cell.x - 3, t.cell.y - 3, t.cell.x + 4, t.cell.y + 4});
    for (const STown& t : *in.towns) {
        const bool game = t.number < in.gameTowns;
        // A halo disc under the coloured dot keeps it visible on any background.
        canvas.Disc(t.cell.x + 0.5, t.cell.y + 0.5, 3.2, halo);
        canvas.Disc(t.cell.x + 0.5, t.cell.y + 0.5, 2.4, game ? gameTown : laterTown);
    }
    // Labels: the first free spot of eight around the town, else the least crowded one.
    for (const STown& t : *in.towns) {
        int tw = 0, th = 0;
        // If the measurement fails, tw and th stay 0.
        TTF_SizeUTF8(font.get(), t.name.c_str(), &tw, &th);
        const int cx = t.cell.x, cy = t.cell.y;
        // Tried in this order: right, left, above and below the dot, then the four diagonal
        // corners.
        const int spots[8][2] = {{cx + 5, cy - th / 2},  {cx - 5 - tw, cy - th / 2}, {cx - tw / 2, cy - 5 - th},
                                 {cx - tw / 2, cy + 5},  {cx + 4, cy - th - 2},      {cx + 4, cy + 2},
                                 {cx - 4 - tw, cy - th - 2}, {cx - 4 - tw, cy + 2}};
        // The large start value makes the first spot always the best one so far.
        int bestSpot = 0, bestHits = 1 << 30;
        auto inside = [&](int s) {
            // Keeps the label on the canvas, with a one-pixel margin at the sides.
            return std::pair{std::clamp(spots[s][0], 1, canvas.W() - tw - 1), std::clamp(spots[s][1], 0, canvas.H() - th)};
        };
        for (int s = 0; s < 8; ++s) {
            const auto [sx, sy] = inside(s);
            const SBox b{sx - 1, sy, sx + tw + 1, sy + th};
            int hits = 0;
            for (const SBox& o : boxes)
                hits += b.Overlaps(o) ? 1 : 0;
            if (hits < bestHits) {
                bestHits = hits;
                bestSpot = s;
            }
            // Stops at the first spot that hits nothing. Otherwise the fewest hits win, and a tie
            // keeps the earlier spot because of the strict comparison.
            if (hits == 0)
                break;
        }
        const auto [lx, ly] = inside(bestSpot);
        // The chosen label is added to the boxes so that later labels avoid it.
        boxes.push_back({lx - 1, ly, lx + tw + 1, ly + th});
        DrawText(canvas, font.get(), t.name, lx, ly, t.number < in.gameTowns ? ink : laterTown, halo);
    }

    // Legend in the south-west, over the Pacific that counts as land.
    const int lx = 14, ly = canvas.H() - 150;
    // A translucent panel 338 pixels wide that starts 158 pixels above the bottom and ends 10
    // above it.
    canvas.Rect(lx - 8, ly - 8, lx + 330, canvas.H() - 10, halo, 0.85);
    DrawText(canvas, titleFont.get(), in.title, lx, ly, ink, halo);
    struct SItem {
        SRgb colour;
        bool dot;
        const char* text;
    };
    const SItem items[] = {{deep, false, "sea (darker: farther from land)"},
                           {land, false, "land"},
                           {lockedWater, false, "water ships cannot reach (counts as land)"},
                           {SRgb{200, 200, 200}, true, "route node; faint lines: routes between towns"},
                           {gameTown, true, "town of a new game (numbers 0-59)"},
                           {laterTown, true, "town that can be founded later (60-75)"}};
    // Entries start 26 pixels below the title and are 18 pixels apart. Dots and swatches sit
    // beside the text.
    int y = ly + 26;
    for (const SItem& it : items) {
        if (it.dot)
            canvas.Disc(lx + 6, y + 7, 3, it.colour);
        else
            canvas.Rect(lx, y + 2, lx + 12, y + 12, it.colour, 1.0);
        DrawText(canvas, font.get(), it.text, lx + 20, y, ink, halo);
        y += 18;
    }
    // The canvas pixels go straight to the encoder, so the PNG has one pixel per grid cell.
    return EncodePng(canvas.W(), canvas.H(), canvas.Pixels());
}

} // namespace navgen
