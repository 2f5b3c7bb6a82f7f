#pragma once
// A sway loop (".bsd"): the small looping tilt of an animated shape, such as a tree in the wind.
// Keys of two tilt angles at rising times, blended linearly and played round and round. The
// format is ours (docs/engine.md, "Sway loops"); the files are outside input and every field
// is checked.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <string>
#include <vector>

namespace NSkarnel {

class CSwayLoop {
 public:
  static constexpr uint32_t kMagic = 0x57535643;  // "CVSW"
  static constexpr uint16_t kVersion = 1;
  static constexpr uint32_t kMinKeys = 2, kMaxKeys = 256;
  static constexpr uint32_t kMaxLength = 60000;  // milliseconds of one loop
  static constexpr float kMaxAngle = 0.5f;       // radians either way
  static constexpr size_t kHeaderSize = 12, kKeySize = 12;

  struct SKey {
    uint32_t time = 0;
    float tiltX = 0, tiltZ = 0;
  };

  // Reads a file's bytes; false with the byte offset of the first fault in error, and the
  // loop left as it was.
  bool Parse(const std::string& bytes, std::string* error);
  // Reads a file of the data through the engine's reader: its own name first, then the
  // folders of the search path.
  bool Load(const std::string& file, std::string* error);

  // The loop's length in milliseconds (the last key's time).
  uint32_t Length() const { return m_keys.empty() ? 0 : m_keys.back().time; }
  const std::vector<SKey>& Keys() const { return m_keys; }
  // The tilt at a time (taken round the loop): about x, then z, turning at the shape's origin.
  glm::mat4 Evaluate(uint32_t time) const;

  // A file's bytes (the content tool writes them this way).
  static std::string Write(const std::vector<SKey>& keys);

 private:
  std::vector<SKey> m_keys;
};

}  // namespace NSkarnel
