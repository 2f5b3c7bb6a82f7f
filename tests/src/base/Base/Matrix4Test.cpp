// The shared 4 × 4 matrix: its forms, the full and the affine product of row-vector matrices,
// and the affine copy.

#include <gtest/gtest.h>

#include "Base/Matrix4.h"

TEST(Matrix4, AffineFormsAndProducts) {
  // A scale by 2 then a move by (1, 2, 3), and a rotation of a quarter turn about z with a move.
  const CMatrix4 scaleMove = CMatrix4::Affine({2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 2, 3});
  const CMatrix4 turn = CMatrix4::Affine({0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 0, 0});
  EXPECT_EQ(scaleMove(3, 3), 1.0f);
  EXPECT_EQ(scaleMove(0, 3), 0.0f);
  EXPECT_EQ(scaleMove(3, 2), 3.0f);

  const CMatrix4 affine = scaleMove.MultiplyAffine(turn);
  // Row 3: (1, 2, 3) through the turn, then moved by (10, 0, 0).
  EXPECT_EQ(affine(3, 0), 1.0f * 0 + 2.0f * -1 + 10.0f);
  EXPECT_EQ(affine(3, 1), 1.0f);
  EXPECT_EQ(affine(3, 2), 3.0f);
  EXPECT_EQ(affine(0, 1), 2.0f);
  EXPECT_EQ(affine, scaleMove * turn);  // both affine: the full product agrees

  // A full matrix's column 3 takes part in the full product but not in the affine one.
  CMatrix4 projective = scaleMove;
  projective(0, 3) = 0.5f;
  EXPECT_NE(projective * turn, projective.MultiplyAffine(turn));
  EXPECT_EQ(projective.AffineCopy(), scaleMove);
  EXPECT_EQ(CMatrix4() * turn, turn);
  EXPECT_EQ(CMatrix4::Scale(1.0f), CMatrix4());
  EXPECT_EQ(CMatrix4::Filled(0.0f) * turn, CMatrix4::Filled(0.0f));

  const float rows[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const CMatrix4 full(rows);
  EXPECT_EQ(full(1, 2), 7.0f);
  float copy[16];
  full.CopyTo(copy);
  EXPECT_EQ(copy[5], 6.0f);
}
