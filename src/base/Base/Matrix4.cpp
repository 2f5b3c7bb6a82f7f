/*
 * Builds and combines CMatrix4 values through m[row][column], so every loop here follows the
 * row-vector convention. The factories start from the identity and overwrite only the elements
 * they need. The affine operations read and write only columns 0..2, so column 3 of their results
 * stays the identity's (0, 0, 0, 1) whatever the inputs hold there.
 */
#include "Base/Matrix4.h"

#include <cmath>

CMatrix4::CMatrix4(const float (&rows)[16]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = rows[r * 4 + c];
}

// The result starts as the identity, so column 3 comes out (0, 0, 0, 1) without being written.
CMatrix4 CMatrix4::Affine(const float (&rows)[12]) {
  CMatrix4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = rows[r * 3 + c];
  return out;
}

CMatrix4 CMatrix4::Translation(float x, float y, float z) {
  CMatrix4 out;
  out.m[3][0] = x;
  out.m[3][1] = y;
  out.m[3][2] = z;
  return out;
}

CMatrix4 CMatrix4::Filled(float value) {
  CMatrix4 out;
  out.m = glm::mat4(glm::vec4(value), glm::vec4(value), glm::vec4(value), glm::vec4(value));
  return out;
}

// m[3][3] keeps the identity's 1, so only x, y and z are scaled: Scale(2) maps (1, 1, 1, 1) to (2,
// 2, 2, 1).
CMatrix4 CMatrix4::Scale(float s) {
  CMatrix4 out;
  for (int i = 0; i < 3; ++i) out.m[i][i] = s;
  return out;
}

CMatrix4 CMatrix4::Rotation(float angle, int axis) {
  CMatrix4 out;
  const float c = std::cos(angle), s = std::sin(angle);
  // The two axes the rotation turns, in the order that turns the first towards the second.
  const int a = axis == 0 ? 1 : axis == 1 ? 2 : 0;
  const int b = axis == 0 ? 2 : axis == 1 ? 0 : 1;
  // Any axis value other than 0 or 1 acts as z. For z at 90°, a = 0 and b = 1, so the row vector
  // (1, 0, 0, 1) transforms to (0, 1, 0, 1).
  out.m[a][a] = c;
  out.m[a][b] = s;
  out.m[b][a] = -s;
  out.m[b][b] = c;
  return out;
}

void CMatrix4::CopyTo(float (&out)[16]) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r * 4 + c] = m[r][c];
}

CMatrix4 CMatrix4::operator*(const CMatrix4& other) const {
  CMatrix4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[r][k] * other.m[k][c];
      out.m[r][c] = sum;
    }
  return out;
}

CMatrix4 CMatrix4::MultiplyAffine(const CMatrix4& other) const {
  CMatrix4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) {
      // The k loop leaves out column 3 of this matrix. For row 3 that missing term is 1 × the
      // other's translation, added here once; rows 0..2 start from 0 because their column-3 entry
      // is taken as 0.
      float sum = r == 3 ? other.m[3][c] : 0.0f;
      for (int k = 0; k < 3; ++k) sum += m[r][k] * other.m[k][c];
      out.m[r][c] = sum;
    }
  return out;
}

CMatrix4 CMatrix4::AffineCopy() const {
  CMatrix4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = m[r][c];
  return out;
}

CMatrix4 CMatrix4::InverseAffine() const {
  const auto a = [this](int r, int c) { return m[r][c]; };
  float adj[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // The cofactor of (c, r), the adjugate being the transposed cofactor matrix.
      const int r0 = (c + 1) % 3, r1 = (c + 2) % 3, c0 = (r + 1) % 3, c1 = (r + 2) % 3;
      adj[r][c] = a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0);
    }
  // The determinant is expanded along row 0, since adj[k][0] holds the cofactor of element (0, k).
  const float det = a(0, 0) * adj[0][0] + a(0, 1) * adj[1][0] + a(0, 2) * adj[2][0];
  CMatrix4 out;
  // out is still the identity here, so only the negated translation is written.
  if (det == 0 || !std::isfinite(det)) {
    for (int c = 0; c < 3; ++c) out.m[3][c] = -m[3][c];
    return out;
  }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = adj[r][c] / det;
  // The translation is chosen so that (t, 1) × this × the inverse has translation zero.
  for (int c = 0; c < 3; ++c) {
    float sum = 0;
    for (int k = 0; k < 3; ++k) sum += m[3][k] * out.m[k][c];
    out.m[3][c] = -sum;
  }
  return out;
}

void CMatrix4::Transform(float (&v)[4]) const {
  float out[4];
  for (int c = 0; c < 4; ++c) {
    float sum = 0;
    // Results are gathered in out first, because writing straight into v would change components
    // that later sums still read.
    for (int k = 0; k < 4; ++k) sum += v[k] * m[k][c];
    out[c] = sum;
  }
  for (int c = 0; c < 4; ++c) v[c] = out[c];
}
