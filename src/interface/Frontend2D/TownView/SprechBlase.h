#pragma once
// The speech bubble over an inhabitant who speaks: a text box that sizes itself to its text,
// on a translucent white box with a dark frame. The mouse goes through it to the town view.

#include "plexa/TextBoxEx.h"

class CSprechBlase : public NPlexa::CTextBoxEx {
 public:
  static constexpr const char* kClassName = "CSprechBlase";
  static constexpr int kTypeId = 133;

  CSprechBlase(std::string name = "", NPlexa::CObject* parent = nullptr, int id = ID_NONE);
  const char* ClassName() const override { return kClassName; }
  // Never hit: clicks reach the inhabitants and buildings behind the bubble.
  void OnHit(NPlexa::CHitEvent*) override {}
  void OnDraw(NPlexa::CRenderData& render) override;

  // The colour of the frame one pixel wide round the box, and of the line inside it that sets
  // the text off from the frame.
  void SetFrameColor(uint32_t argb) { m_frame = argb; }
  uint32_t FrameColor() const { return m_frame; }
  void SetOutlineColor(uint32_t argb) { m_outline = argb; }
  uint32_t OutlineColor() const { return m_outline; }

 private:
  uint32_t m_frame = 0, m_outline = 0;
};
