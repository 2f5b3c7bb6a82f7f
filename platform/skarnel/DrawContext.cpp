/*
 * Connects 3D and extension drawing to the running renderer. The context and the serial come from
 * RunningRenderer: with no renderer running, making the device current fails and the serial is 0.
 * The other helpers set raw OpenGL state on whatever context is current, so callers must make the
 * device current first.
 */
#include "skarnel/DrawContext.h"

#include <epoxy/gl.h>

#include "skarnel/EngineAccess.h"
#include "skarnel/EngineRenderer.h"

namespace NSkarnel {

bool MakeDeviceCurrent() {
  CEngineRenderer* renderer = RunningRenderer();
  // This is also false for a renderer with the null device, whose backend does not draw.
  return renderer && renderer->MakeCurrentForDrawing();
}

uint32_t DeviceSerial() {
  CEngineRenderer* renderer = RunningRenderer();
  return renderer ? renderer->DeviceSerial() : 0;
}

void FinishDrawing() {
  // With no drawing device there is nothing to wait for, and glFinish is skipped.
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
  // Passing null data gives storage only, whose contents stay undefined until the texture is drawn
  // into or cleared.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
}

bool DefineTargetFramebuffer(unsigned framebuffer, unsigned texture, unsigned depthStencil, int width, int height) {
  DefineTargetTexture(texture, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
  // An incomplete framebuffer is left bound and uncleared, and the caller gets false.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  // The scissor test is turned off and every mask opened so that the clear reaches the whole new
  // buffer, whatever the last drawing left set; these settings stay in place after the return.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  // Clears to opaque black, a depth of 1 (the farthest) and a stencil of 0.
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return true;
}

}  // namespace NSkarnel
