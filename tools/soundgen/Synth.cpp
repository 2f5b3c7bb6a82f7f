// The instruments and the little composer of the score's recipes.

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "SoundGen.h"

namespace soundgen {
namespace {
constexpr double kPi = 3.14159265358979323846;

// Deterministic pseudo-random source for every random choice in a piece. All draws come from this
// one generator in a fixed order, so a seed always reproduces the same samples, and adding or
// reordering any draw changes every later one.
class CNoise {
 public:
  // The seed is multiplied and offset before use, so seed 0 starts from state 12345 rather than
  // from zero.
  explicit CNoise(uint32_t seed) : m_state(seed * 2654435761u + 12345u) {}
  uint32_t Next() {
    m_state = m_state * 1664525u + 1013904223u;
    // The state wraps modulo 2^32. Shifting out the low 8 bits, whose periods are short in such a
    // generator, leaves a 24-bit value from 0 to 2^24 - 1.
    return m_state >> 8;
  }
  // Dividing by 2^24 gives 0 up to just under 1, never 1 itself.
  double Unit() { return double(Next()) / double(1u << 24); }  // 0..1
  double Signed() { return Unit() * 2.0 - 1.0; }
  // n must be at least 1. The result is the remainder, 0..n-1, so Below(5) gives 0 to 4.
  int Below(int n) { return int(Next() % uint32_t(n)); }

 private:
  uint32_t m_state;
};

// A two-pole resonant band-pass (the biquad of the audio cookbook).
class CBandPass {
 public:
  CBandPass(double centre, double q, int rate) { Set(centre, q, rate); }
  // Band-pass coefficients with no x1 term, each normalised by a0. Calling Set again keeps the
  // filter's history, so the centre can move mid-stream without a jump.
  void Set(double centre, double q, int rate) {
    const double w = 2.0 * kPi * centre / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    m_b0 = alpha / a0;
    m_b2 = -alpha / a0;
    m_a1 = -2.0 * std::cos(w) / a0;
    m_a2 = (1.0 - alpha) / a0;
  }
  // Direct form: the new output mixes the input, the input from two samples back and the last two
  // outputs.
  double Run(double x) {
    const double y = m_b0 * x + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
    m_x2 = m_x1;
    m_x1 = x;
    m_y2 = m_y1;
    m_y1 = y;
    return y;
  }

 private:
  double m_b0 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0, m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

class CLowPass {
 public:
  CLowPass(double cutoff, int rate) { Set(cutoff, rate); }
  // One-pole smoothing factor. For example, a 500 Hz cutoff at 44100 Hz gives k = 1 -
  // exp(-0.0712), about 0.069, so each output moves about 7% of the way toward the input.
  void Set(double cutoff, int rate) { m_k = 1.0 - std::exp(-2.0 * kPi * cutoff / rate); }
  double Run(double x) { return m_y += m_k * (x - m_y); }

 private:
  double m_k = 0, m_y = 0;
};

// Equal-tempered pitch, with note 69 at 440 Hz. Each 12 notes doubles the frequency, so note 57 is
// 220 Hz.
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Mixing buffer in doubles at the piece's own rate. Add drops writes past the end, so a note that
// runs over the piece's length is cut off rather than written out of range.
struct SBuffer {
  std::vector<double> s;
  int rate;
  void Add(size_t at, double v) {
    if (at < s.size()) s[at] += v;
  }
};

// One note of an instrument into the buffer.
void Pluck(SBuffer& b, double start, double freq, double length, double amp, CNoise& noise) {
  // Karplus-Strong: a burst of noise in a delay line, softened each round.
  const size_t at = size_t(start * b.rate);
  const size_t n = size_t(length * b.rate);
  // The delay line's length sets the pitch, truncated and at least 2 samples. At 22050 Hz a 220 Hz
  // note gets a 100-sample line, which is slightly flat of the exact value.
  const size_t period = std::max<size_t>(2, size_t(b.rate / freq));
  std::vector<double> line(period);
  for (double& v : line) v = noise.Signed();
  for (size_t i = 0; i < n; ++i) {
    const size_t k = i % period;
    const double out = line[k];
    // Each pass averages a sample with its neighbour and scales it by just under one half. This
    // dulls and shrinks the line on every round, so the tone darkens and dies away.
    line[k] = 0.498 * (line[k] + line[(k + 1) % period]);
    // Linear fade over the last 64 samples against a click at the cut. For example, 32 samples
    // from the end the fade is 0.5.
    const double fade = i + 64 > n ? double(n - i) / 64.0 : 1.0;
    b.Add(at + i, out * amp * fade);
  }
}

// Additive tone: partials at whole multiples of freq, weighted by the list. The envelope rises
// linearly over attack seconds, then decays as exp(-decay·t); an attack of 0 skips the rise.
void Tone(SBuffer& b, double start, double freq, double length, double amp, double attack, double decay,
          const std::vector<double>& partials = {1.0, 0.35, 0.12}) {
  const size_t at = size_t(start * b.rate);
  const size_t n = size_t(length * b.rate);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / b.rate;
    double env = t < attack ? t / attack : std::exp(-(t - attack) * decay);
    // The last 128 samples ramp to zero, on top of the decay.
    if (i + 128 > n) env *= double(n - i) / 128.0;
    double v = 0;
    for (size_t p = 0; p < partials.size(); ++p) v += partials[p] * std::sin(2.0 * kPi * freq * double(p + 1) * t);
    b.Add(at + i, v * env * amp);
  }
}

// Struck-metal tone: four partials at non-whole ratios, each higher one decaying faster (rates 2,
// 4.5, 7 and 9.5 per second).
void Bell(SBuffer& b, double start, double freq, double length, double amp) {
  const size_t at = size_t(start * b.rate);
  const size_t n = size_t(length * b.rate);
  const double ratios[] = {1.0, 2.76, 5.40, 8.93};
  const double weights[] = {1.0, 0.5, 0.25, 0.12};
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / b.rate;
    double v = 0;
    for (int p = 0; p < 4; ++p) v += weights[p] * std::sin(2.0 * kPi * freq * ratios[p] * t) * std::exp(-t * (2.0 + p * 2.5));
    const double fade = i + 128 > n ? double(n - i) / 128.0 : 1.0;
    // t·400 reaches 1 after 2.5 ms, which softens the strike's onset.
    b.Add(at + i, v * amp * std::min(1.0, t * 400.0) * fade);
  }
}

// Low-passed noise under an exponential decay, with a 2 ms rise. It draws one noise value per
// sample, so its length changes every later random draw.
void NoiseBurst(SBuffer& b, double start, double length, double amp, double cutoff, double decay, CNoise& noise) {
  CLowPass lp(cutoff, b.rate);
  const size_t at = size_t(start * b.rate);
  const size_t n = size_t(length * b.rate);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / b.rate;
    b.Add(at + i, lp.Run(noise.Signed()) * amp * std::exp(-t * decay) * std::min(1.0, t * 500.0));
  }
}

// Speech-like murmur: a pulse train through two vowel formants, syllable by syllable.
void Babble(SBuffer& b, double start, double length, double pitch, double amp, CNoise& noise) {
  // Pairs of formant centres in Hz, one pair per vowel. Each syllable picks one pair at random.
  static const double kFormants[5][2] = {{730, 1090}, {530, 1840}, {270, 2290}, {570, 840}, {300, 870}};
  CBandPass f1(500, 6, b.rate), f2(1500, 8, b.rate);
  double phase = 0;
  size_t i = size_t(start * b.rate);
  // Writes go straight into s, so the end is clamped to the buffer here instead of through Add.
  const size_t end = std::min(b.s.size(), size_t((start + length) * b.rate));
  while (i < end) {
    // Syllables last 0.12 to 0.24 s. Since rate is at least 4000, each syllable is at least 480
    // samples and never empty.
    const size_t syllable = size_t((0.12 + 0.12 * noise.Unit()) * b.rate);
    const int vowel = noise.Below(5);
    f1.Set(kFormants[vowel][0], 6, b.rate);
    f2.Set(kFormants[vowel][1], 8, b.rate);
    // Each syllable's pitch is varied by up to ±10% around the given pitch.
    const double p = pitch * (0.9 + 0.2 * noise.Unit());
    for (size_t k = 0; k < syllable && i < end; ++k, ++i) {
      phase += p / b.rate;
      double pulse = 0;
      // The phase accumulator fires one unit pulse each time it wraps. At 120 Hz and 24000 Hz that
      // is one pulse every 200 samples.
      if (phase >= 1.0) {
        phase -= 1.0;
        pulse = 1.0;
      }
      const double x = pulse + 0.02 * noise.Signed();
      // A half-sine over the syllable, so each one swells and fades to silence.
      const double env = std::sin(kPi * double(k) / double(syllable));
      b.s[i] += (f1.Run(x) * 1.0 + f2.Run(x) * 0.6) * env * amp * 4.0;
    }
  }
}

// Glide from one frequency to another, changing linearly in frequency. Phase is summed sample by
// sample, so the pitch moves without jumps; the whole glide sits under a half-sine envelope.
void Sweep(SBuffer& b, double start, double length, double from, double to, double amp) {
  const size_t at = size_t(start * b.rate);
  const size_t n = size_t(length * b.rate);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double u = double(i) / double(n);
    phase += (from + (to - from) * u) / b.rate;
    b.Add(at + i, std::sin(2.0 * kPi * phase) * amp * std::sin(kPi * u));
  }
}

// Sea, wind and storm: filtered noise that swells.
void Surf(SBuffer& b, double amp, double cutoff, double swell, double gusts, CNoise& noise) {
  // The same noise feeds two low-passes. The second, at 0.3 of the cutoff and weighted higher,
  // gives the deep rumble.
  CLowPass lp(cutoff, b.rate), lp2(cutoff * 0.3, b.rate);
  // A random starting phase, so that two seeds do not swell in step.
  const double phase = noise.Unit() * 2.0 * kPi;
  for (size_t i = 0; i < b.s.size(); ++i) {
    const double t = double(i) / b.rate;
    // The swell runs between 0.1 and 1.0, with a period of swell seconds.
    const double wave = 0.55 + 0.45 * std::sin(2.0 * kPi * t / swell + phase);
    // Gusts come from the product of two slow sines with 2.3 s and 5.1 s periods. The gusts value
    // sets how deep they go.
    const double gust = 1.0 + gusts * std::sin(2.0 * kPi * t / 2.3 + phase * 2.0) * std::sin(2.0 * kPi * t / 5.1);
    const double x = noise.Signed();
    b.s[i] += (lp.Run(x) * 0.7 + lp2.Run(x) * 1.5) * amp * wave * gust;
  }
}

// Semitone offsets of the seven scale degrees.
const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10};

int ScaleNote(const std::vector<int>& scale, int root, int degree) {
  // Floor division by 7, so negative degrees fall into lower octaves. Degree -1 gives octave -1
  // and index 6, the seventh degree an octave down; degree 9 gives octave 1 and index 2.
  const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  return root + 12 * octave + scale[size_t(degree - octave * 7)];
}

// A little piece: chords, a bass, a tune wandering over the scale, and drums where asked.
void Compose(SBuffer& b, const std::string& recipe, double root, double tempo, CNoise& noise) {
  // lament and battle are the only minor pieces. All other recipes use the major scale and its
  // chords.
  const bool minor = recipe == "lament" || recipe == "battle";
  const std::vector<int>& scale = minor ? kMinor : kMajor;
  // Tempo is floored at 30 beats per minute, so a beat is never longer than 2 s. At 120 the beat
  // is 0.5 s and a bar is 2 s.
  const double beat = 60.0 / std::max(30.0, tempo);
  const double seconds = double(b.s.size()) / b.rate;
  // Chord roots as scale degrees, one per bar, repeating every four bars.
  static const int kMajorChords[4] = {0, 5, 3, 4};
  static const int kMinorChords[4] = {0, 5, 2, 4};
  const int* chords = minor ? kMinorChords : kMajorChords;
  const int rootNote = int(root);
  const bool drums = recipe == "battle" || recipe == "fanfare";
  const bool bells = recipe == "bells";
  const bool court = recipe == "court";
  // The tune starts on scale degree 7, 8 or 9, an octave above the root.
  int degree = 7 + noise.Below(3);
  // A bar is started whenever it begins before the end. Its notes past the end are dropped by Add.
  for (int bar = 0; bar * 4 * beat < seconds; ++bar) {
    const double barStart = bar * 4 * beat;
    const int chord = chords[bar % 4];
    // Chord pad, soft.
    for (int k = 0; k < 3; ++k)
      Tone(b, barStart, Midi(ScaleNote(scale, rootNote - 12, chord + 2 * k)), 4 * beat + 0.3, 0.05, 0.4, 0.35,
           {1.0, 0.2});
    // Bass on the first and third beat.
    for (int k = 0; k < 2; ++k)
      Pluck(b, barStart + 2 * k * beat, Midi(ScaleNote(scale, rootNote - 24, chord)), 2 * beat, 0.35, noise);
    // The tune.
    const int steps = recipe == "jingle" || recipe == "battle" ? 8 : 4;
    for (int s = 0; s < steps; ++s) {
      // About one step in six is a rest. Because the skip comes before the walk, the tune holds
      // its place over the rest, and a rest on step 0 skips that bar's reset to the chord.
      if (noise.Below(6) == 0) continue;  // a rest now and then
      const double at = barStart + s * 4 * beat / steps;
      // Random walk of -2 to +2 degrees, kept within degrees 3 to 13. On each bar's first step it
      // is reset to the chord's root or third, an octave up.
      degree += noise.Below(5) - 2;
      degree = std::clamp(degree, 3, 13);
      if (s == 0) degree = chord + 7 + 2 * noise.Below(2);
      const double f = Midi(ScaleNote(scale, rootNote, degree));
      if (bells)
        Bell(b, at, f, 1.2, 0.16);
      else if (court)
        Tone(b, at, f, 4 * beat / steps + 0.15, 0.12, 0.03, 3.0, {1.0, 0.5, 0.3, 0.15});
      else
        Pluck(b, at, f, 4 * beat / steps + 0.3, 0.3, noise);
    }
    if (drums)
      for (int k = 0; k < 4; ++k) {
        // Beats 1 and 3 get a dark, loud burst plus a 55 Hz thump. Beats 2 and 4 get a quieter,
        // brighter burst.
        NoiseBurst(b, barStart + k * beat, 0.25, k % 2 ? 0.25 : 0.45, k % 2 ? 3000 : 500, 18, noise);
        if (k % 2 == 0) Tone(b, barStart + k * beat, 55, 0.3, 0.35, 0.002, 14, {1.0});
      }
  }
}

// Short sounds by name, each fitted to the buffer's length len in seconds. Parts given fixed
// lengths are cut off by Add in shorter buffers, and an unknown name throws.
void Effect(SBuffer& b, const std::string& recipe, double pitch, CNoise& noise) {
  const double len = double(b.s.size()) / b.rate;
  if (recipe == "click") {
    Tone(b, 0, pitch, std::min(len, 0.08), 0.5, 0.001, 60, {1.0, 0.4});
    NoiseBurst(b, 0, std::min(len, 0.03), 0.3, 4000, 150, noise);
  } else if (recipe == "wood") {
    Pluck(b, 0, pitch, len, 0.6, noise);
    NoiseBurst(b, 0, 0.05, 0.4, 1500, 80, noise);
  } else if (recipe == "knock" || recipe == "hammer") {
    // Hits are spaced evenly, each 5% higher than the last. A hammer strikes at 0, len/3 and
    // 2·len/3.
    const int hits = recipe == "hammer" ? 3 : 2;
    for (int k = 0; k < hits; ++k) {
      const double at = k * len / hits;
      Tone(b, at, pitch * (1.0 + 0.05 * k), 0.15, 0.45, 0.001, 30, {1.0, 0.6, 0.3});
      NoiseBurst(b, at, 0.06, 0.35, 2500, 90, noise);
    }
  } else if (recipe == "cannon") {
    NoiseBurst(b, 0, len, 0.9, 700, 5, noise);
    Tone(b, 0, pitch, len, 0.6, 0.003, 6, {1.0, 0.3});
  } else if (recipe == "hit" || recipe == "crack") {
    NoiseBurst(b, 0, len, 0.8, recipe == "hit" ? 2500 : 1200, recipe == "hit" ? 9 : 4, noise);
    // Six crackles at random times within the first 60% of the sound.
    for (int k = 0; k < 6; ++k) NoiseBurst(b, noise.Unit() * len * 0.6, 0.04, 0.4, 5000, 60, noise);
  } else if (recipe == "musket") {
    NoiseBurst(b, 0, len, 0.8, 5000, 12, noise);
    // The second, darker layer starts 20 ms after the crack.
    NoiseBurst(b, 0.02, len - 0.02, 0.4, 600, 6, noise);
  } else if (recipe == "splash") {
    NoiseBurst(b, 0, len, 0.6, 3500, 5, noise);
    for (int k = 0; k < 5; ++k) Sweep(b, 0.05 + noise.Unit() * len * 0.6, 0.08, 600, 1400, 0.15);
  } else if (recipe == "bell") {
    Bell(b, 0, pitch, len, 0.45);
  } else if (recipe == "chime") {
    Bell(b, 0, pitch, len, 0.3);
    Bell(b, len * 0.3, pitch * 1.5, len * 0.7, 0.3);
  } else if (recipe == "creak") {
    Sweep(b, 0, len, pitch, pitch * 1.35, 0.3);
    Sweep(b, 0, len, pitch * 2.01, pitch * 2.6, 0.12);
    NoiseBurst(b, 0, len, 0.1, 800, 2, noise);
  } else if (recipe == "saw") {
    for (int k = 0; k < 3; ++k) NoiseBurst(b, k * len / 3, len / 3, 0.4, 2000 + 800 * k, 3, noise);
  } else if (recipe == "scribble") {
    // Noise band-passed at three times the pitch. It pulses 9 times a second, and the whole sits
    // under a half-sine over the length.
    CBandPass bp(pitch * 3, 2, b.rate);
    for (size_t i = 0; i < b.s.size(); ++i) {
      const double t = double(i) / b.rate;
      b.s[i] += bp.Run(noise.Signed()) * 0.6 * (0.5 + 0.5 * std::sin(2 * kPi * 9 * t)) * std::sin(kPi * t / len);
    }
  } else if (recipe == "bubble") {
    for (int k = 0; k < 6; ++k) Sweep(b, noise.Unit() * len * 0.8, 0.07, pitch, pitch * 2.2, 0.3);
  } else if (recipe == "fire") {
    NoiseBurst(b, 0, len, 0.25, 900, 1, noise);
    for (int k = 0; k < 14; ++k) NoiseBurst(b, noise.Unit() * len * 0.9, 0.02, 0.5, 6000, 200, noise);
  } else if (recipe == "birds") {
    for (int k = 0; k < 4; ++k) {
      const double at = k * len / 4 + 0.05 * noise.Unit();
      Sweep(b, at, 0.09, pitch, pitch * 1.4, 0.3);
      Sweep(b, at + 0.1, 0.07, pitch * 1.3, pitch * 0.9, 0.25);
    }
  } else if (recipe == "babble") {
    Babble(b, 0, len, pitch, 0.5, noise);
  } else if (recipe == "sword") {
    Bell(b, 0, pitch, len, 0.3);
    NoiseBurst(b, 0, 0.05, 0.5, 7000, 100, noise);
  } else if (recipe == "swish" || recipe == "whoosh") {
    CBandPass bp(800, 1.5, b.rate);
    for (size_t i = 0; i < b.s.size(); ++i) {
      const double u = double(i) / double(b.s.size());
      // The sign of pitch sets the direction: positive sweeps the centre from 400 up to 2800 Hz,
      // otherwise from 2800 down to 400.
      bp.Set(pitch > 0 ? 400 + 2400 * u : 2800 - 2400 * u, 1.5, b.rate);
      b.s[i] += bp.Run(noise.Signed()) * 0.9 * std::sin(kPi * u);
    }
  } else if (recipe == "fanfare" || recipe == "lament") {
    const std::vector<int>& scale = recipe == "fanfare" ? kMajor : kMinor;
    // The triad's degrees enter at 0, len/4 and len/2 and all hold to the end: rising 0, 2, 4 for
    // the fanfare, falling 4, 2, 0 for the lament.
    const int steps[3] = {0, 2, 4};
    for (int k = 0; k < 3; ++k)
      Tone(b, k * len / 4, Midi(ScaleNote(scale, int(pitch), steps[recipe == "fanfare" ? k : 2 - k])), len - k * len / 4,
           0.2, 0.01, 3.5, {1.0, 0.5, 0.35, 0.2});
  } else if (recipe == "wind") {
    Surf(b, 0.35, 900, 2.7, 0.5, noise);
  } else if (recipe == "thunder") {
    NoiseBurst(b, 0, len, 1.2, 300, 3.5, noise);
    NoiseBurst(b, 0.05, len * 0.5, 0.5, 1500, 10, noise);
  } else if (recipe == "bark") {
    for (int k = 0; k < 2; ++k) {
      // Two barks, each 50 ms shorter than half the length, leaving a gap between them.
      Babble(b, k * len / 2, len / 2 - 0.05, pitch, 0.5, noise);
      NoiseBurst(b, k * len / 2, 0.08, 0.3, 2000, 40, noise);
    }
  } else if (recipe == "bleat") {
    for (size_t i = 0; i < b.s.size(); ++i) {
      const double t = double(i) / b.rate;
      // A 4% vibrato at 11 Hz, with a partial at twice the frequency.
      const double f = pitch * (1.0 + 0.04 * std::sin(2 * kPi * 11 * t));
      b.s[i] += (std::sin(2 * kPi * f * t) + 0.4 * std::sin(4 * kPi * f * t)) * 0.3 * std::sin(kPi * t / len);
    }
  } else {
    throw std::runtime_error("unknown recipe: " + recipe);
  }
}
}  // namespace

// Renders one piece: the recipe picks the generator, every random draw comes from one seeded
// CNoise, and the result is levelled and faded. NaN seconds fails the check, since comparisons
// with NaN are false.
std::vector<float> Synthesise(const std::string& recipe, double seconds, uint32_t seed, double pitch, double tempo,
                              int rate) {
  if (!(seconds > 0 && seconds <= 60) || rate < 4000) throw std::runtime_error("bad length for " + recipe);
  SBuffer b{std::vector<double>(size_t(seconds * rate)), rate};
  CNoise noise(seed);
  if (recipe == "theme" || recipe == "battle" || recipe == "jingle" || recipe == "fanfare" || recipe == "lament" ||
      recipe == "bells" || recipe == "court") {
    // Pieces of 5 s or more are composed. Shorter ones go to Effect, which has short forms only of
    // fanfare and lament and throws for the other music names.
    if (seconds >= 5)
      Compose(b, recipe, pitch, tempo, noise);
    else
      Effect(b, recipe, pitch, noise);
  } else if (recipe == "waves") {
    Surf(b, 0.4, 1200, 7.5, 0.1, noise);
  } else if (recipe == "storm") {
    Surf(b, 0.55, 2200, 4.0, 0.6, noise);
    // Thunder roughly every 3 to 6 s, starting 1 to 3 s in, with none in the last 1.5 s.
    for (double t = 1.0 + 2.0 * noise.Unit(); t < seconds - 1.5; t += 3.0 + 3.0 * noise.Unit())
      NoiseBurst(b, t, 1.4, 0.8, 250, 2.5, noise);
  } else if (recipe == "town") {
    Surf(b, 0.12, 600, 9.0, 0.2, noise);
    // Town events come every 0.9 to 2.4 s. One in three is a bell at 600, 900 or 1200 Hz; the rest
    // are murmurs.
    for (double t = 0.4; t < seconds - 1.0; t += 0.9 + 1.5 * noise.Unit()) {
      if (noise.Below(3) == 0)
        Bell(b, t, 600 + 300 * noise.Below(3), 1.0, 0.08);
      else
        Babble(b, t, 0.6 + 0.6 * noise.Unit(), 120 + 120 * noise.Unit(), 0.15, noise);
    }
  } else if (recipe == "voice") {
    // 0.1 s of silence is left at each end.
    Babble(b, 0.1, seconds - 0.2, pitch, 0.55, noise);
  } else {
    Effect(b, recipe, pitch, noise);
  }
  // Level to a common peak, with short fades at both ends against clicks.
  double peak = 1e-9;
  for (double v : b.s) peak = std::max(peak, std::fabs(v));
  // Scales the loudest sample to 0.7, whatever the recipe's own level.
  const double gain = 0.7 / peak;
  // Fades last 10 ms but at most a quarter of the piece. At 22050 Hz that is 220 samples.
  const size_t edge = std::min<size_t>(b.s.size() / 4, size_t(rate / 100));
  std::vector<float> out(b.s.size());
  for (size_t i = 0; i < b.s.size(); ++i) {
    double v = b.s[i] * gain;
    if (i < edge) v *= double(i) / double(edge);
    // The fade-out reaches 1/(edge+1), not zero, on the last sample.
    if (i + edge >= b.s.size()) v *= double(b.s.size() - i) / double(edge + 1);
    out[i] = float(v);
  }
  return out;
}

}  // namespace soundgen
