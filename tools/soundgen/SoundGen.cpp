/*
 * Builds the game's music, voice and effect files and their two ini files from a line-based score.
 * GenerateAll dispatches each line on its first field. Setting lines add keys to music ini
 * sections, music and voice lines have Synthesise make samples that are packed as Ogg Vorbis at
 * 22500 Hz, and effect and loop lines are packed as 16-bit mono WAV at 11250 Hz. Each Ogg stream
 * takes a serial hashed from its path, so reruns give the same bytes. A group line sets the
 * directory used by the music lines after it.
 */
#include "SoundGen.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace soundgen {
namespace {
constexpr int kMusicRate = 22500;  // the device's rate: nothing to resample when a track opens
constexpr int kEffectRate = 11250;
constexpr float kQuality = -0.1f;  // the lowest: the tracks stay small

// Splits on whitespace; a blank line gives no fields, and no field is ever empty.
std::vector<std::string> Fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string f; in >> f;) out.push_back(f);
  return out;
}

// The whole field must parse: "1.5x" stops after three characters and is rejected, and stod's own
// failures are turned into the same error naming the line.
double Number(const std::string& text, const std::string& line) {
  try {
    size_t used = 0;
    const double v = std::stod(text, &used);
    if (used == text.size()) return v;
  } catch (const std::exception&) {
  }
  throw std::runtime_error("not a number in score line: " + line);
}

std::string Slashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Each character is passed to tolower as unsigned char, so bytes above 127 stay valid input.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// A fixed stream serial from the file name: the same file always gets the same bytes.
int Serial(const std::string& name) {
  // 32-bit FNV-1a over the name; the top bit is cleared so the int is never negative.
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return int(h & 0x7FFFFFFF);
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

void Put(std::vector<uint8_t>& out, const unsigned char* data, long size) { out.insert(out.end(), data, data + size); }
}  // namespace

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int rate) {
  // Two bytes per 16-bit mono sample; 11250 samples make 22500 data bytes and a RIFF size of
  // 22536.
  const uint32_t data = uint32_t(samples.size() * 2);
  std::vector<uint8_t> out;
  auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&out](uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  auto tag = [&out](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
  };
  // A 44-byte little-endian header: a 16-byte fmt chunk for PCM (1), one channel, byte rate rate ×
  // 2, block align 2, 16 bits.
  tag("RIFF");
  u32(36 + data);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(uint32_t(rate));
  u32(uint32_t(rate) * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(data);
  // Clamped to [-1, 1] and scaled by 32767, so -1 gives -32767, never -32768.
  for (float s : samples) u16(uint16_t(int16_t(std::lrint(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
  return out;
}

std::vector<uint8_t> EncodeOgg(const std::vector<float>& samples, int rate, int serial) {
  vorbis_info info;
  vorbis_info_init(&info);
  // One channel, variable bit rate at kQuality.
  if (vorbis_encode_init_vbr(&info, 1, rate, kQuality) != 0) throw std::runtime_error("vorbis set-up failed");
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  std::vector<uint8_t> out;
  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  ogg_page page;
  // Flushing here ends the header pages before any audio packet goes in.
  while (ogg_stream_flush(&stream, &page) != 0) {
    Put(out, page.header, page.header_len);
    Put(out, page.body, page.body_len);
  }
  size_t at = 0;
  bool ended = false;
  while (!ended) {
    // Feeds at most 1024 samples per pass; 2500 samples go in as 1024, 1024 and 452, then a pass
    // with n = 0 signals the end through vorbis_analysis_wrote(0).
    const size_t n = std::min<size_t>(1024, samples.size() - at);
    if (n == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, int(n));
      // buffer[0] is the one channel.
      std::copy(samples.begin() + long(at), samples.begin() + long(at + n), buffer[0]);
      vorbis_analysis_wrote(&dsp, int(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          Put(out, page.header, page.header_len);
          Put(out, page.body, page.body_len);
          // The page carrying the end-of-stream flag finishes the loop.
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    // Only the pass with n = 0 can get here, so the loop ends on that pass whether or not an
    // end-of-stream page appeared.
    if (n == 0 && !ended) {
      // Everything is written: whatever remains goes out as the last page.
      while (ogg_stream_flush(&stream, &page) != 0) {
        Put(out, page.header, page.header_len);
        Put(out, page.body, page.body_len);
      }
      ended = true;
    }
  }
  // Cleared in the reverse order of setting up.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::map<std::string, std::vector<uint8_t>> GenerateAll(const std::string& score) {
  std::map<std::string, std::vector<uint8_t>> files;
  // The music ini's sections in the order first named; a sub-section that shares its
  // group's name adds to the group's section.
  std::vector<std::pair<std::string, std::string>> sections;
  // Returns the named section's text and adds an empty one at the end the first time, so sections
  // keep their first-named order and a repeated name appends.
  auto section = [&sections](const std::string& name) -> std::string& {
    for (auto& [n, text] : sections)
      if (n == name) return text;
    sections.push_back({name, ""});
    return sections.back().second;
  };
  std::ostringstream music, effects;
  std::string groupDir;
  std::istringstream in(score);
  music << "; The music of the game, written by tools/soundgen from its score.\n";
  effects << "; The sound effects of the game, one section per effect type, written by tools/soundgen.\n";
  for (std::string line; std::getline(in, line);) {
    // Drops a trailing carriage return so scores with CRLF lines parse.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> f = Fields(line);
    if (f.empty() || f[0][0] == '#') continue;
    const std::string& kind = f[0];
    auto need = [&](size_t n) {
      if (f.size() != n) throw std::runtime_error("score line with the wrong number of fields: " + line);
    };
    if (kind == "volumes") {
      need(6);
      section("DefaultVol") +=
          "Music=" + f[1] + "\nAtmo=" + f[2] + "\nVideo=" + f[3] + "\nVoice=" + f[4] + "\nSound=" + f[5] + "\n";
    } else if (kind == "pause") {
      need(2);
      section("MUSIC") += "FadeInPauseTime=" + f[1] + "\n";
    } else if (kind == "jingles") {
      need(2);
      section("JINGLES") += "Frequency=" + f[1] + "\n";
    } else if (kind == "group") {
      need(6);
      groupDir = f[2];
      section(f[1]) += "Dir=" + f[2] + "\nFadeInTime=" + f[3] + "\nFadeOutTime=" + f[4] + "\nVolume=" + f[5] + "\n";
    } else if (kind == "music") {
      need(9);
      const int count = int(Number(f[3], line));
      // Allows 1 to 20 tracks and requires a '*' in the name pattern.
      if (count < 1 || count > 20 || f[2].find('*') == std::string::npos)
        throw std::runtime_error("bad music line: " + line);
      section(f[1]) += "FileNames=" + f[2] + "\nCount=" + std::to_string(count) + "\n";
      for (int j = 0; j < count; ++j) {
        char number[8];
        // The two-digit index replaces the first '*', so "track*.ogg" with j = 3 becomes
        // "track03.ogg".
        std::snprintf(number, sizeof number, "%02d", j);
        std::string name = f[2];
        name.replace(name.find('*'), 1, number);
        const std::string path = Slashes(groupDir + "/" + name);
        // The seed rises by 7919 per track, so the tracks of one line differ yet repeat on every
        // run.
        const auto samples = Synthesise(f[4], Number(f[5], line), uint32_t(Number(f[6], line)) + uint32_t(j) * 7919u,
                                        Number(f[7], line), Number(f[8], line), kMusicRate);
        files[path] = EncodeOgg(samples, kMusicRate, Serial(path));
      }
    } else if (kind == "voice") {
      need(5);
      const auto samples =
          Synthesise("voice", Number(f[2], line), uint32_t(Number(f[3], line)), Number(f[4], line), 0, kMusicRate);
      files[Slashes(f[1])] = EncodeOgg(samples, kMusicRate, Serial(Slashes(f[1])));
    } else if (kind == "effect") {
      need(7);
      const int count = int(Number(f[6], line));
      // Allows 1 to 4 variants and requires a name starting with "SFX_TYP_".
      if (count < 1 || count > 4 || f[1].rfind("SFX_TYP_", 0) != 0) throw std::runtime_error("bad effect line: " + line);
      // The name after the 8-character prefix, in lower case: "SFX_TYP_CANNON" becomes "cannon".
      const std::string base = Lower(f[1].substr(8));
      effects << "\n[" << f[1] << "]\nCount=" << count << "\nDirectory=sfx\\effects\n";
      for (int n = 0; n < count; ++n) {
        const std::string file = count == 1 ? base + ".wav" : base + "_" + std::to_string(n) + ".wav";
        effects << "Sound" << n << "=" << file << "\n";
        // Variant 0 gets 60 and the rest split 40 by integer division: count 3 gives 60, 20, 20
        // and count 4 gives 60, 13, 13, 13.
        if (count > 1) effects << "Priority" << n << "=" << (n == 0 ? 60 : 40 / (count - 1)) << "\n";
        // Each further variant lowers f[3] by 10%, raises f[5] by 6% and shifts the seed by 101.
        const auto samples = Synthesise(f[2], Number(f[3], line) * (1.0 - 0.1 * n), uint32_t(Number(f[4], line)) + 101u * uint32_t(n),
                                        Number(f[5], line) * (1.0 + 0.06 * n), 0, kEffectRate);
        files["sfx/effects/" + file] = EncodeWav(samples, kEffectRate);
      }
    } else if (kind == "loop") {
      need(5);
      const auto samples = Synthesise(f[2], Number(f[3], line), uint32_t(Number(f[4], line)), 0, 0, kEffectRate);
      files[Slashes(f[1])] = EncodeWav(samples, kEffectRate);
    } else {
      throw std::runtime_error("unknown score line: " + line);
    }
  }
  // Written only after every line, since later lines can still add to earlier sections.
  for (const auto& [name, text] : sections) music << "\n[" << name << "]\n" << text;
  files["music/music_sarn.ini"] = Bytes(music.str());
  files["sfx/sound.ini"] = Bytes(effects.str());
  return files;
}

}  // namespace soundgen
