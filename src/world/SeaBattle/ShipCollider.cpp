/*
 * Loads a ship type's collision grid and answers whether points or segments hit it. The
 * constructor finds the file name on the type's line of the list, reads that file whole and hands
 * its bytes to Parse. Parse reads through a little-endian reader whose every read is covered by a
 * size check, and it sets the members only after all checks have passed. SetTransform places the
 * grid in the world, and Trace samples a segment through m_WorldToGrid, asking IsSolid about each
 * sampled cell.
 */
#include "SeaBattle/ShipCollider.h"

#include <cmath>
#include <cstring>

#include "Base/ArchiveFile.h"
#include "Base/TextFormat.h"
#include "kestrand/Exception.h"

namespace {
constexpr char kMagic[4] = {'C', 'o', 'l', '2'};
// Header to the grid sizes, and the fixed part after the voxels and mounts: the mount count,
// the deck value, ten reserved words and the end magic.
constexpr size_t kHeader = 80;
// kHeader is 4 bytes of magic, 16 floats and 3 sizes, which makes 80 bytes. Once the mount count
// is read, kTail − 4 = 48 bytes remain for the deck value, the reserved words and the end magic.
constexpr size_t kTail = 4 + 4 + 40 + 4;
// Bytes a collider file may hold: far more than any ship needs, little enough to read whole.
constexpr size_t kMaxFile = 64u << 20;

// Always throws, so callers need no return path. The type is printed as a number.
[[noreturn]] void Corrupt(uint8_t type, const std::string& name, const char* what) {
  throw CException(0, FormatText("Error while trying to load the %d 's ShipCollider, The following File is corrupt: %s %s",
                                 static_cast<int>(type), name.c_str(), what));
}
// The start-sign text marks a file that could not be read or lacks the opening magic. Every later
// failure, and a list without the type's line, uses the end-sign text.
constexpr const char* kStartFails = "<Wrong STARTSIGN Fails>";
constexpr const char* kEndFails = "<Wrong ENDSIGN Fails>";

// A cursor over a byte span. U32, F32 and Magic read without bounds checks, so an earlier Has must
// cover each read.
class CReader {
 public:
  CReader(const uint8_t* data, size_t size) : m_p(data), m_n(size) {}
  // Written as m_n − m_at so that no addition can wrap. m_at stays ≤ m_n as long as every read
  // follows a Has.
  bool Has(size_t bytes) const { return bytes <= m_n - m_at; }
  uint32_t U32() {
    uint32_t v = 0;
    // Little-endian whatever the host: bytes 01 02 03 04 give 0x04030201.
    for (int i = 0; i < 4; ++i) v |= uint32_t{m_p[m_at + i]} << (8 * i);
    m_at += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() {
    const uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  bool Magic() {
    const bool ok = std::memcmp(m_p + m_at, kMagic, 4) == 0;
    m_at += 4;
    return ok;
  }
  size_t Left() const { return m_n - m_at; }

 private:
  const uint8_t* m_p;
  size_t m_n;
  size_t m_at = 0;
};
}  // namespace

CShipCollider::CShipCollider(uint8_t type) {
  std::vector<uint8_t> list;
  // The read has no size limit; the list's size is checked afterwards.
  if (!CArchiveFile::ReadAll(kListFile, ~size_t{0}, list)) Corrupt(type, kListFile, kStartFails);
  if (list.size() > kMaxList) throw CException(0, "Filesize may cause an Buffer-Overflow");
  const std::string name = NameInList(list.data(), list.size(), type);
  if (name.empty()) Corrupt(type, kListFile, kEndFails);
  std::vector<uint8_t> bytes;
  if (!CArchiveFile::ReadAll(kFolder + name, kMaxFile, bytes)) Corrupt(type, name, kStartFails);
  Parse(type, name, bytes.data(), bytes.size());
}

std::string CShipCollider::NameInList(const uint8_t* data, size_t size, uint8_t type) {
  size_t at = 0;
  // Skips `type` newlines, so for type 2 the name starts after the second newline.
  for (uint32_t line = 0; line < type; ++line) {
    while (at < size && data[at] != '\n') ++at;
    if (at == size) return "";
    ++at;
  }
  std::string name;
  while (at < size && !std::strchr("\n\r ,;", data[at]) && data[at] != 0) name.push_back(static_cast<char>(data[at++]));
  return name;
}

void CShipCollider::Parse(uint8_t type, const std::string& name, const uint8_t* data, size_t size) {
  CReader in(data, size);
  if (!in.Has(4) || !in.Magic()) Corrupt(type, name, kStartFails);
  if (!in.Has(kHeader - 4)) Corrupt(type, name, kEndFails);
  float rows[16];
  for (float& v : rows) v = in.F32();
  const int32_t sx = in.I32(), sy = in.I32(), sz = in.I32();
  if (sx < 0 || sy < 0 || sz < 0) Corrupt(type, name, kEndFails);
  // Cells are packed 32 to a word. A 64×64×64 grid is 262144 cells, which is 8192 words or 32768
  // bytes.
  const uint64_t cells = uint64_t(sx) * uint64_t(sy) * uint64_t(sz);
  // The voxel words must fit in what is left before they are allocated.
  const uint64_t words = (cells + 31) / 32;
  if (words > in.Left() / 4) Corrupt(type, name, kEndFails);
  std::vector<uint32_t> voxels(static_cast<size_t>(words));
  for (uint32_t& w : voxels) w = in.U32();
  if (!in.Has(4)) Corrupt(type, name, kEndFails);
  const int32_t mounts = in.I32();
  // One check covers every read that is left: 12 bytes per mount plus the 48 bytes of the tail.
  // The count is held to 0..120.
  if (mounts < 0 || mounts > kMaxMounts || !in.Has(size_t(mounts) * 12 + kTail - 4)) Corrupt(type, name, kEndFails);
  std::vector<SMount> points(static_cast<size_t>(mounts));
  for (SMount& m : points) {
    m.x = in.F32();
    m.height = in.F32();
    m.y = in.F32();
  }
  const float deck = in.F32();
  uint32_t reserved[10];
  for (uint32_t& r : reserved) r = in.U32();
  if (!in.Magic()) Corrupt(type, name, kEndFails);

  // If Parse throws, the object keeps its previous contents.
  m_ModelToGrid = CMatrix4(rows);
  // Until SetTransform is called, world and model coordinates agree.
  m_WorldToGrid = m_ModelToGrid;
  m_iSizeX = sx;
  m_iSizeY = sy;
  m_iSizeZ = sz;
  m_Voxels = std::move(voxels);
  m_Mounts = std::move(points);
  m_fDeckValue = deck;
  std::memcpy(m_auReserved, reserved, sizeof reserved);
}

// Trace uses the matrix from the latest call, so this must follow every move of the ship.
void CShipCollider::SetTransform(const CMatrix4& world) { m_WorldToGrid = world.InverseAffine().MultiplyAffine(m_ModelToGrid); }

bool CShipCollider::IsSolid(int32_t ix, int32_t iy, int32_t iz) const {
  if (ix < 0 || iy < 0 || iz < 0 || ix >= m_iSizeX || iy >= m_iSizeY || iz >= m_iSizeZ) return false;
  // x varies fastest, then y, then z. In a 10×4 grid, cell (3, 2, 1) is index 3 + 10 × (2 + 4 × 1)
  // = 63, which is bit 31 of word 1.
  const uint64_t i = uint64_t(ix) + uint64_t(m_iSizeX) * (uint64_t(iy) + uint64_t(m_iSizeY) * uint64_t(iz));
  return (m_Voxels[static_cast<size_t>(i / 32)] >> (i % 32)) & 1u;
}

bool CShipCollider::Trace(const float (&from)[3], const float (&to)[3], int32_t n) const {
  // n is kept in 1..kMaxSteps and the samples include both ends, so n = 2 from 0 to 10 tests 0, 5
  // and 10.
  if (n < 1) n = 1;
  if (n > kMaxSteps) n = kMaxSteps;
  const float step[3] = {(to[0] - from[0]) / n, (to[1] - from[1]) / n, (to[2] - from[2]) / n};
  const int32_t sizes[3] = {m_iSizeX, m_iSizeY, m_iSizeZ};
  for (int32_t i = 0; i <= n; ++i) {
    float v[4] = {from[0] + i * step[0], from[1] + i * step[1], from[2] + i * step[2], 1.0f};
    m_WorldToGrid.Transform(v);
    int32_t cell[3];
    bool inside = true;
    for (int a = 0; a < 3 && inside; ++a) {
      // Truncated towards zero: −1 < v < 0 counts as the first layer; anything else outside
      // the grid (or no number at all) is no voxel.
      inside = v[a] > -1.0f && v[a] < static_cast<float>(sizes[a]);
      if (inside) cell[a] = static_cast<int32_t>(v[a]);
    }
    if (inside && IsSolid(cell[0], cell[1], cell[2])) return true;
  }
  return false;
}
