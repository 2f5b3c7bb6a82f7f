#pragma once
// The game's message boxes on a stack, as a game menu keeps them: the stand-in menus of the
// question tests and of the headless player show their questions this way.

#include <memory>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/GenericDialog.h"

using MessageBoxStack = std::vector<std::unique_ptr<CGenericDialog>>;

// A new box with its caption and text, made the top of the stack.
inline CGenericDialog* PushMessageBox(MessageBoxStack& boxes, const std::u16string& caption, const std::u16string& text,
                                      bool modal) {
  auto box = std::make_unique<CGenericDialog>();
  box->Setup(nullptr);
  box->SetCaption(caption);
  box->SetText(text);
  box->SetModal(modal);
  boxes.push_back(std::move(box));
  return boxes.back().get();
}
