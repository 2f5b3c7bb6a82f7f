#pragma once
// Damaged copies of content files (screen files, animation scripts, pictures) made with the
// caller's generator: bytes changed, put in, taken out or flipped, lines doubled or indented
// further, the end cut off, numbers made huge or negative.

#include <random>
#include <string>

// One to four damages of a kind that text and binary files suffer.
inline std::string Mutate(std::string s, std::mt19937& rng) {
  auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
  const char kBytes[] = {'\t', ' ', '\n', '"', '=', '#', '<', '>', '-', '0', '9', 'x', '\0', '\xFF', ',', '_'};
  const int damages = 1 + int(rng() % 4);
  for (int d = 0; d < damages; ++d) {
    switch (rng() % 7) {
      case 0:
        if (!s.empty()) s[pick(s.size())] = char(rng());
        break;
      case 1: s.insert(pick(s.size() + 1), 1, kBytes[rng() % sizeof kBytes]); break;
      case 2:
        if (!s.empty()) {
          const size_t at = pick(s.size());
          s.erase(at, 1 + pick(16));
        }
        break;
      case 3: {  // a line twice, or a tab more in front of it
        const size_t at = s.find('\n', pick(s.size()));
        if (at != std::string::npos) s.insert(at + 1, rng() % 2 ? "\t" : s.substr(0, std::min<size_t>(at, 40)));
        break;
      }
      case 4: s.resize(pick(s.size() + 1)); break;
      case 5:
        if (!s.empty()) s[pick(s.size())] ^= char(1 << (rng() % 8));
        break;
      default: {  // a number made huge or negative
        const size_t at = s.find_first_of("0123456789", pick(s.size()));
        if (at != std::string::npos) s.insert(at, rng() % 2 ? "-" : "99999999");
        break;
      }
    }
  }
  return s;
}
