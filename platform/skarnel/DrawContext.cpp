#include "skarnel/DrawContext.h"

#include <epoxy/gl.h>

#include "skarnel/EngineAccess.h"
#include "skarnel/EngineRenderer.h"

namespace NSkarnel {

bool MakeDeviceCurrent() {
  CEngineRenderer* renderer = RunningRenderer();
  return renderer && renderer->MakeCurrentForDrawing();
}

uint32_t DeviceSerial() {
  CEngineRenderer* renderer = RunningRenderer();
  return renderer ? renderer->DeviceSerial() : 0;
}

void FinishDrawing() {
  if (MakeDeviceCurrent()) glFinish();
}

void ResetDrawState() {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDisable(GL_CLIP_DISTANCE0);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glUseProgram(0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DefineTargetTexture(unsigned texture, int width, int height) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace NSkarnel
