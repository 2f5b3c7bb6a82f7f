#pragma once
// The program's 4 × 4 float matrix, used with row vectors: rows 0..2 are the axes, row 3 the
// translation. The affine form has column 3 = (0, 0, 0, 1). Built on glm like the engine, whose
// matrices are column-major: a CMatrix4 row is a glm column.

#include <glm/mat4x4.hpp>

class CMatrix4 {
 public:
  // The identity.
  CMatrix4() : m(1.0f) {}
  // 16 floats in row order.
  explicit CMatrix4(const float (&rows)[16]);
  // The affine form from 12 floats, three per row 0..3.
  static CMatrix4 Affine(const float (&rows)[12]);
  static CMatrix4 Translation(float x, float y, float z);
  static CMatrix4 Scale(float s);
  // A rotation by the angle about the x (0), y (1) or z (2) axis.
  static CMatrix4 Rotation(float angle, int axis);

  // Every element the value.
  static CMatrix4 Filled(float value);

  float At(int row, int column) const { return m[row][column]; }
  void Set(int row, int column, float v) { m[row][column] = v; }
  float& operator()(int row, int column) { return m[row][column]; }
  float operator()(int row, int column) const { return m[row][column]; }
  // Row order.
  void CopyTo(float (&out)[16]) const;

  // this × other.
  CMatrix4 operator*(const CMatrix4& other) const;
  // The product of the 3 × 3 parts and the translations only: row 3 = this row 3 × the other's
  // 3 × 3 part + the other's row 3; the result is affine.
  CMatrix4 MultiplyAffine(const CMatrix4& other) const;
  // Rows 0..3, columns 0..2 copied, column 3 (0, 0, 0, 1).
  CMatrix4 AffineCopy() const;
  // The inverse of an affine matrix: the 3 × 3 block by its adjugate over its determinant, the
  // translation −(t × the inverted block). A block without an inverse (determinant 0, or none
  // that is a number) gives the identity block, so that nothing downstream turns into NaN.
  CMatrix4 InverseAffine() const;
  // The row vector (x, y, z, w) × this.
  void Transform(float (&v)[4]) const;

  friend bool operator==(const CMatrix4& a, const CMatrix4& b) { return a.m == b.m; }

 private:
  // m[row][column]: the glm matrix seen through its columns as rows.
  glm::mat4 m;
};
