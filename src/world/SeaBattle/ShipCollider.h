#pragma once
// The collision volume of one ship type: a voxel grid in the ship's model space with the matrix
// that maps model coordinates into grid cells, the type's cannon mount points and its deck
// value. Cannon balls are traced through it. Each type's collider is loaded once from
// "CV2ShipCollider/<name>", the name standing on line t of "CV2ShipCollider/list.txt", and
// shared by every ship of the type (CSeaBattle::CreateShipCollider). The files are outside
// input: every size and count is checked against the bytes before it is used.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Base/Matrix4.h"

class CShipCollider {
 public:
  static constexpr int32_t kMaxMounts = 120;
  static constexpr size_t kMaxList = 4096;
  static constexpr const char* kListFile = "CV2ShipCollider/list.txt";
  static constexpr const char* kFolder = "CV2ShipCollider/";
  // Samples of one trace at most: a ball of any speed is traced in bounded time.
  static constexpr int32_t kMaxSteps = 4096;

  struct SMount {
    float x, height, y;
  };

  CShipCollider() = default;
  // Loads the collider of the type through the archives. Throws CException "Filesize may
  // cause an Buffer-Overflow" for a list above 4096 bytes, and the corrupt-file text for a
  // file that is missing, damaged or not where the list says.
  explicit CShipCollider(uint8_t type);

  // The name on line `type` of the list: it ends at a newline, carriage return, blank, comma or
  // semicolon. Empty when the list has fewer lines.
  static std::string NameInList(const uint8_t* data, size_t size, uint8_t type);
  // Reads a collider file's bytes; the name is the one in the list, for the failure text.
  void Parse(uint8_t type, const std::string& name, const uint8_t* data, size_t size);

  // worldToGrid = inverse(the ship's world matrix) × modelToGrid.
  void SetTransform(const CMatrix4& world);
  // n + 1 samples from `from` to `to` (x, height, y), the first solid one ends the trace.
  bool Trace(const float (&from)[3], const float (&to)[3], int32_t n) const;
  bool IsSolid(int32_t ix, int32_t iy, int32_t iz) const;

  int32_t GetMountCount() const { return static_cast<int32_t>(m_Mounts.size()); }
  const SMount& GetMount(int32_t index) const { return m_Mounts[static_cast<size_t>(index)]; }
  float GetDeckValue() const { return m_fDeckValue; }
  int32_t GetSizeX() const { return m_iSizeX; }
  int32_t GetSizeY() const { return m_iSizeY; }
  int32_t GetSizeZ() const { return m_iSizeZ; }
  const CMatrix4& GetModelToGrid() const { return m_ModelToGrid; }

 private:
  int32_t m_iSizeX = 0, m_iSizeY = 0, m_iSizeZ = 0;
  std::vector<uint32_t> m_Voxels;
  std::vector<SMount> m_Mounts;
  uint32_t m_auReserved[10] = {};
  float m_fDeckValue = 0;
  CMatrix4 m_ModelToGrid;
  CMatrix4 m_WorldToGrid;
};
