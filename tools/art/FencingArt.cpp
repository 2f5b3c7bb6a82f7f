// The duel's pictures: the backdrops (a ship's deck, a town wall), the two spark sheets and the
// pause sign shown while a move is refused.

#include <filesystem>
#include <string>

#include "Interface.h"
#include "Shapes.h"

namespace {
// Every backdrop fills 1024 x 768, and the floor's seams and shading are laid out against these
// sizes.
constexpr int kWidth = 1024, kHeight = 768;
// Where the figures stand: the floor's far edge on the picture.
constexpr double kHorizon = 560;

CCanvas Sky(const SColor& top, const SColor& bottom) {
  CCanvas c(kWidth, kHeight);
  // The gradient reaches the bottom colour at the horizon. Floor repaints everything below it, so
  // only the rows above 560 keep this sky.
  c.Shade(0, 0, kWidth, kHeight, [&](double, double y) { return Mix(top, bottom, y / kHorizon); });
  return c;
}

// Planks running into the picture, or stone slabs, below the horizon.
void Floor(CCanvas& c, const SColor& near, const SColor& far, bool planks, CRandom& random) {
  // The floor shades from the far colour at the horizon to the near colour at the bottom edge.
  c.Shade(0, int(kHorizon), kWidth, kHeight, [&](double, double y) { return Mix(far, near, (y - kHorizon) / (kHeight - kHorizon)); });
  const SColor seam = Rgb(30, 20, 12, 0.55);
  if (planks) {
    for (int i = -12; i <= 12; ++i) {
      // The seams spread from 48 px apart at the horizon to 130 px apart at the bottom, all
      // fanning out from x 512. Seam 1 runs from x 560 to 642, and the outer seams leave the
      // picture.
      const double x0 = 512 + i * 48.0, x1 = 512 + i * 130.0;
      c.Fill({{{x0 - 1, kHorizon}, {x0 + 1, kHorizon}, {x1 + 2, kHeight}, {x1 - 2, kHeight}}}, seam);
    }
  } else {
    // The stone joints grow apart toward the viewer, each gap being 14 px plus a quarter of the
    // depth below the horizon; this gives lines at 574, 591.5 and 613.4.
    for (double y = kHorizon + 14; y < kHeight; y += 14 + (y - kHorizon) * 0.25)
      c.Fill({Rect(0, y, kWidth, y + 2)}, seam);
  }
  // Each of the 90 smudges draws four numbers from the caller's generator, so anything drawn from
  // that generator before Floor changes where the smudges fall.
  for (int i = 0; i < 90; ++i) {
    const double x = random.Range(0, kWidth), y = random.Range(kHorizon + 6, kHeight - 4);
    c.Fill({Ellipse(x, y, random.Range(4, 16), random.Range(1, 3))}, Rgb(20, 14, 8, 0.18));
  }
}

CCanvas ShipBackdrop(int variant) {
  // The generator is seeded by the variant, so each backdrop comes out the same on every run.
  CRandom random(40 + variant);
  CCanvas c = variant == 0 ? Sky(Rgb(88, 140, 200), Rgb(196, 220, 236)) : Sky(Rgb(214, 120, 70), Rgb(250, 210, 150));
  // The sea behind the rail.
  c.Shade(0, 430, kWidth, int(kHorizon), [&](double, double y) {
    return Mix(variant == 0 ? Rgb(30, 90, 130) : Rgb(70, 70, 110), Rgb(20, 60, 90), (y - 430) / 130);
  });
  // Mast, yard and sails.
  const double mx = variant == 0 ? 250 : 800;
  c.Fill({Rect(mx - 16, 0, mx + 16, kHorizon)}, Rgb(96, 62, 34));
  c.Fill({Rect(mx - 260, 60, mx + 260, 74)}, Rgb(86, 56, 30));
  c.Fill({{{mx - 240, 76}, {mx + 240, 76}, {mx + 270, 330}, {mx - 270, 330}}}, Rgb(236, 228, 204, 0.95));
  // Six ropes fan out from the yard down past the rail; rope 0 runs from (mx - 200, 74) to (mx -
  // 330, 520).
  for (int i = 0; i < 6; ++i)
    c.Fill({Capsule({mx - 200.0 + i * 80, 74}, {mx - 330.0 + i * 130, 520}, 1.5)}, Rgb(60, 44, 30, 0.8));
  // The rail and its posts.
  c.Fill({Rect(0, 470, kWidth, 492)}, Rgb(118, 78, 42));
  // Posts every 90 px from x 20 join the rail to the deck edge, which spans y 548 to 560.
  for (int x = 20; x < kWidth; x += 90) c.Fill({Rect(x, 488, x + 14, kHorizon)}, Rgb(100, 64, 34));
  c.Fill({Rect(0, kHorizon - 12, kWidth, kHorizon)}, Rgb(90, 58, 30));
  Floor(c, Rgb(170, 120, 72), Rgb(128, 88, 50), true, random);
  return c;
}

CCanvas WallBackdrop(int variant) {
  CRandom random(60 + variant);
  // The variant indexes these three-entry arrays, so only 0, 1 and 2 are valid.
  const SColor skies[3][2] = {{Rgb(96, 150, 210), Rgb(200, 224, 240)},
                              {Rgb(60, 70, 120), Rgb(220, 150, 110)},
                              {Rgb(140, 160, 180), Rgb(210, 214, 220)}};
  CCanvas c = Sky(skies[variant][0], skies[variant][1]);
  const SColor stones[3] = {Rgb(176, 160, 128), Rgb(150, 136, 120), Rgb(190, 176, 150)};
  // The wall's top lies at 180, 210 or 240, and the battlements, courses, gate and window all move
  // with it.
  const double top = 180 + variant * 30;
  // The wall with its battlements and courses of stone.
  c.Fill({Rect(0, top, kWidth, kHorizon)}, stones[variant]);
  for (int x = 0; x < kWidth; x += 128) c.Fill({Rect(x, top - 48, x + 72, top)}, stones[variant]);
  // Courses run every 32 px. The upright joints, 80 px apart, shift by 40 on alternate courses
  // according to the parity of y / 32.
  for (double y = top + 32; y < kHorizon; y += 32) {
    c.Fill({Rect(0, y, kWidth, y + 3)}, Rgb(90, 80, 64, 0.6));
    const double shift = (int(y) / 32) % 2 ? 0 : 40;
    for (double x = shift; x < kWidth; x += 80) c.Fill({Rect(x, y - 29, x + 3, y)}, Rgb(90, 80, 64, 0.5));
  }
  // A gate or a window by variant.
  if (variant != 1) c.Fill({Rounded(430, top + 90, 600, kHorizon, 60)}, Rgb(50, 38, 28));
  if (variant == 1) c.Fill({Rounded(200, top + 80, 260, top + 180, 24)}, Rgb(40, 34, 30));
  // Sixty moss patches lie between the wall's top and the horizon, drawn from the generator before
  // Floor.
  for (int i = 0; i < 60; ++i)
    c.Fill({Ellipse(random.Range(0, kWidth), random.Range(top, kHorizon), random.Range(6, 20), random.Range(3, 8))},
           Rgb(60, 70, 40, 0.15));
  Floor(c, Rgb(150, 140, 126), Rgb(120, 112, 100), false, random);
  return c;
}

// A sheet of frames of 128 x 128, four to a row: a burst growing and fading.
CCanvas Sparks(int frames, const SColor& core, const SColor& glow, int rays) {
  // The row count rounds up: 12 frames fill three rows of a 512 x 384 sheet, and 15 frames fill
  // four rows with one cell left empty.
  const int rows = (frames + 3) / 4;
  CCanvas c(4 * 128, rows * 128);
  for (int f = 0; f < frames; ++f) {
    // t takes the middle of each frame's share of 0 to 1, so fade never reaches 0 or 1; with 12
    // frames, frame 0 has t = 1/24.
    const double t = (f + 0.5) / frames;
    const double cx = (f % 4) * 128 + 64, cy = (f / 4) * 128 + 64;
    const double fade = 1.0 - t;
    c.Fill({Ellipse(cx, cy, 10 + 40 * t, 10 + 40 * t)}, SColor{glow.r, glow.g, glow.b, 0.35 * fade});
    for (int r = 0; r < rays; ++r) {
      const double a = r * 6.283185307179586 / rays + f * 0.21;
      // The rays reach at most 62 px from the centre and the glow 50, so every frame stays inside
      // its 128 px cell. Each frame also turns the rays by a further 0.21 rad.
      const double inner = 6 + 20 * t, outer = 18 + 44 * t;
      c.Fill({TaperedStroke({cx + Cos(a) * inner, cy + Sin(a) * inner}, {cx + Cos(a) * outer, cy + Sin(a) * outer},
                            3.0 * fade + 0.5, 0.3)},
             SColor{core.r, core.g, core.b, fade});
    }
    // A white centre shrinks from a radius of about 8 toward 2 as the burst fades.
    c.Fill({Ellipse(cx, cy, 6 * fade + 2, 6 * fade + 2)}, SColor{1, 1, 1, fade});
  }
  return c;
}

// The pause sign: two bars in a round shield.
CCanvas PauseSign() {
  // A dark ring of radius 44 surrounds a red disc of radius 40, with two light bars 12 px wide and
  // 44 tall on either side of the centre.
  CCanvas c(96, 96);
  c.Fill({Ellipse(48, 48, 44, 44)}, Rgb(40, 20, 16, 0.8));
  c.Fill({Ellipse(48, 48, 40, 40)}, Rgb(170, 40, 30, 0.9));
  c.Fill({Rounded(30, 26, 42, 70, 3)}, Rgb(250, 240, 220));
  c.Fill({Rounded(54, 26, 66, 70, 3)}, Rgb(250, 240, 220));
  return c;
}
}  // namespace

// Two ship backdrops and three wall backdrops, then the two spark sheets of 12 and 15 frames, then
// the pause sign.
void WriteFencingArt(const std::filesystem::path& data) {
  for (int i = 0; i < 2; ++i) SaveArt(data, "Fechtkampf/background_ship_" + std::to_string(i) + ".yor", ShipBackdrop(i));
  for (int i = 0; i < 3; ++i) SaveArt(data, "Fechtkampf/background_wall_" + std::to_string(i) + ".yor", WallBackdrop(i));
  SaveArt(data, "Fechtkampf/anim_funken.yor", Sparks(12, Rgb(255, 240, 160), Rgb(255, 200, 80), 10));
  SaveArt(data, "Fechtkampf/anim_treffer.yor", Sparks(15, Rgb(255, 80, 60), Rgb(200, 20, 20), 7));
  SaveArt(data, "Fechtkampf/pause.yor", PauseSign());
}
