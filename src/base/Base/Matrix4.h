#pragma once
// The program's 4 × 4 float matrix for row vectors (p' = p × m): 16 floats row by row, rows 0
// to 2 the axes and row 3 the translation. The affine form has column 3 = (0, 0, 0, 1); its
// product combines only the 3 × 3 parts and the translations. Used by the tilted views'
// camera, the sea battle, the duel and the interface's 3D pictures.

#include <cstddef>

class CMatrix4 {
 public:
  // The identity.
  CMatrix4() {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
  }
  // 16 values row by row.
  explicit CMatrix4(const float (&values)[16]) {
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = values[i];
  }
  // The affine form from 12 values, three for each row 0 to 3.
  explicit CMatrix4(const float (&values)[12]) {
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 3; ++c) m[r][c] = values[r * 3 + c];
      m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
  }
  // Every element the value, or only the diagonal.
  static CMatrix4 Filled(float value) {
    CMatrix4 out;
    for (auto& row : out.m)
      for (float& v : row) v = value;
    return out;
  }
  static CMatrix4 Diagonal(float value) {
    CMatrix4 out = Filled(0.0f);
    for (int i = 0; i < 4; ++i) out.m[i][i] = value;
    return out;
  }

  float& operator()(int row, int column) { return m[row][column]; }
  float operator()(int row, int column) const { return m[row][column]; }
  const float* Data() const { return &m[0][0]; }

  // this × other.
  CMatrix4 operator*(const CMatrix4& other) const {
    CMatrix4 out = Filled(0.0f);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) out.m[r][c] += m[r][k] * other.m[k][c];
    return out;
  }
  // this × other of the affine forms: the 3 × 3 parts multiplied, row 3 = this row 3 × the
  // other's 3 × 3 part + the other's row 3.
  CMatrix4 MultiplyAffine(const CMatrix4& other) const {
    CMatrix4 out;
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 3; ++c) {
        float sum = r == 3 ? other.m[3][c] : 0.0f;
        for (int k = 0; k < 3; ++k) sum += m[r][k] * other.m[k][c];
        out.m[r][c] = sum;
      }
      out.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    return out;
  }
  // Columns 0 to 2 copied, column 3 set to (0, 0, 0, 1).
  CMatrix4 AffineCopy() const {
    CMatrix4 out = *this;
    for (int r = 0; r < 4; ++r) out.m[r][3] = r == 3 ? 1.0f : 0.0f;
    return out;
  }

  friend bool operator==(const CMatrix4& a, const CMatrix4& b) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (a.m[r][c] != b.m[r][c]) return false;
    return true;
  }

 private:
  float m[4][4];
};
