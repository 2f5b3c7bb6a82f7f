/*
 * Reads, checks, writes and plays sway loops. Parse checks a whole byte image into a local key
 * list and only then replaces the loop, so a failed read leaves the loop as it was. Load finds the
 * bytes through the engine's data reader and puts the file's name in front of any error. Evaluate
 * walks the keys on each call and blends the two on either side of the time. Write produces the
 * layout that Parse reads.
 */
#include "skarnel/SwayLoop.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "kestrand/Exception.h"
#include "skarnel/ByteStream.h"
#include "skarnel/Files.h"

namespace NSkarnel {
namespace {
// Always returns false, so each check can end Parse with a single return; the offset names the
// byte where the fault lies.
bool Fail(std::string* error, size_t offset, const char* reason) {
  if (error) *error = NKestrand::FormatString("byte %zu: %s", offset, reason);
  return false;
}
}  // namespace

bool CSwayLoop::Parse(const std::string& bytes, std::string* error) {
  CByteReader in(bytes);
  uint32_t magic = 0, count = 0;
  uint16_t version = 0, flags = 0;
  // The 12-byte header is magic, version, flags and key count, read in that order, so each failure
  // names the offset of its own field.
  if (!in.Read(magic) || magic != kMagic) return Fail(error, 0, "not a sway loop");
  if (!in.Read(version) || version != kVersion) return Fail(error, 4, "unknown version");
  if (!in.Read(flags) || flags != 0) return Fail(error, 6, "unknown flags");
  if (!in.Read(count)) return Fail(error, 8, "no key count");
  if (count < kMinKeys || count > kMaxKeys) return Fail(error, 8, "key count out of range");
  // The size must match exactly: two keys need 12 + 2 x 12 = 36 bytes. Because of this check,
  // every key read below has its bytes, so those reads go unchecked.
  if (bytes.size() != kHeaderSize + size_t{count} * kKeySize) return Fail(error, bytes.size(), "size does not match the keys");
  std::vector<SKey> keys(count);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = in.Position();
    SKey& k = keys[i];
    in.Read(k.time);
    in.Read(k.tiltX);
    in.Read(k.tiltZ);
    if (i == 0 && k.time != 0) return Fail(error, at, "the first key is not at 0");
    if (i > 0 && k.time <= keys[i - 1].time) return Fail(error, at, "key times do not rise");
    if (k.time > kMaxLength) return Fail(error, at, "loop too long");
    // Written as !(... <= ...) so that a NaN angle, for which every comparison is false, is
    // refused too; at + 4 is the offset of the first angle.
    if (!(std::fabs(k.tiltX) <= kMaxAngle) || !(std::fabs(k.tiltZ) <= kMaxAngle))
      return Fail(error, at + 4, "tilt out of range");
  }
  m_keys = std::move(keys);
  return true;
}

bool CSwayLoop::Load(const std::string& file, std::string* error) {
  std::string bytes;
  bool found = ReadDataFile(std::string("scenes/") + file, bytes);
  std::string tried;
  // Skips empty slots and any folder equal to the one just tried, so a folder repeated in adjacent
  // slots is read only once.
  for (int slot = 0; !found && slot < kSearchPathSlots; ++slot) {
    const std::string folder = SearchPath(slot);
    if (folder.empty() || folder == tried) continue;
    tried = folder;
    found = ReadDataFile("scenes/" + folder + file, bytes);
  }
  if (!found) {
    if (error) *error = file + ": file not found";
    return false;
  }
  if (Parse(bytes, error)) return true;
  // Parse wrote "byte <n>: <reason>"; the file's name goes in front of it.
  if (error) *error = file + ": " + *error;
  return false;
}

glm::mat4 CSwayLoop::Evaluate(uint32_t time) const {
  // An empty loop gives no tilt. A parsed loop has at least two keys, the first at 0 and the times
  // rising, so Length() is above 0 and the modulo below is defined.
  if (m_keys.size() < 2) return glm::mat4(1.0f);
  const uint32_t t = time % Length();
  // Example: with keys at 0, 1000 and 2000 ms and time 2500, t is 500, the walk stops at i = 1,
  // and f = 500 / 1000 = 0.5.
  size_t i = 1;
  while (m_keys[i].time <= t) ++i;  // t < Length(), so the last key stops the walk
  const SKey& a = m_keys[i - 1];
  const SKey& b = m_keys[i];
  const float f = float(t - a.time) / float(b.time - a.time);
  const float x = a.tiltX + (b.tiltX - a.tiltX) * f;
  const float z = a.tiltZ + (b.tiltZ - a.tiltZ) * f;
  const glm::mat4 tiltX = glm::rotate(glm::mat4(1.0f), x, glm::vec3(1, 0, 0));
  // glm::rotate multiplies on the right, so the result is the x rotation times the z rotation.
  return glm::rotate(tiltX, z, glm::vec3(0, 0, 1));
}

// Keys are written as given and not checked; keys that break Parse's rules give bytes that Parse
// refuses.
std::string CSwayLoop::Write(const std::vector<SKey>& keys) {
  CByteWriter out;
  out.Write(kMagic);
  out.Write(kVersion);
  out.Write(uint16_t{0});
  out.Write(static_cast<uint32_t>(keys.size()));
  for (const SKey& k : keys) {
    out.Write(k.time);
    out.Write(k.tiltX);
    out.Write(k.tiltZ);
  }
  return out.Data();
}

}  // namespace NSkarnel
