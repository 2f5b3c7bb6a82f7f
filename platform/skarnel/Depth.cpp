/*
 * Turns row-vector matrices into OpenGL's column form, and remaps a projection's depth as
 * DepthToClip does.
 */
#include "skarnel/Depth.h"

#include <glm/matrix.hpp>

namespace NSkarnel {

glm::mat4 ColumnMatrixOfRows(const glm::mat4& rows, bool projection) {
  const glm::mat4 columns = glm::transpose(rows);
  if (!projection) return columns;
  glm::mat4 toClip(1.0f);
  toClip[2][2] = 2.0f;
  toClip[3][2] = -1.0f;
  return toClip * columns;
}

}  // namespace NSkarnel
