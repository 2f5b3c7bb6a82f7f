#pragma once
// Depth as the game gives it: 0 nearest to 1 farthest, what a left-handed projection with row
// vectors yields (the tilted views' camera builds its matrices that way). OpenGL's clip space
// runs from -1 to 1 instead. Both the 2D renderer's sprites with depth and the 3D renderer's
// transforms go through this one mapping, so that with the viewport's depth range of 0 to 1 a
// sprite at depth d and a mesh point of depth d land on the same value of the depth buffer
// (window depth = d) and sort exactly against each other.

#include <glm/mat4x4.hpp>

namespace NSkarnel {

// OpenGL's normalised z of the game's depth d.
constexpr float DepthToClip(float depth) { return 2.0f * depth - 1.0f; }

// The column-vector matrix OpenGL draws with, from a row-vector matrix (p' = p * m, element
// (row r, column c) at m[c][r], translation in the fourth row). A projection's depth is moved
// from 0 .. 1 to OpenGL's range as DepthToClip does (z' = 2 z - w).
glm::mat4 ColumnMatrixOfRows(const glm::mat4& rows, bool projection);

}  // namespace NSkarnel
