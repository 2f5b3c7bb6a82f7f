#pragma once
// The credits page: a roll of titles, subtitles, names, texts, pictures and spaces, built by
// the script "scripts/Credits.lua" through seven functions, scrolled upwards through a window
// at the script's speed. Texts fade in at the window's bottom and out at its top; once the roll
// has passed completely it starts again from the bottom.
//
// The script is outside input: it runs in a fresh script state of its own (the sandbox, the
// instruction budget and the memory cap of the script layer) with the seven functions alone; an
// error or an overrun is logged and leaves the roll as far as it was built. Picture names are
// archive names only; counts, sizes and the speed are bounded.

#include <cstdint>
#include <string>
#include <string_view>

#include "Frontend2D/Drawables/BaseControl.h"

class CMainMenu;
class CScrollObject;
namespace NPlexa {
class CStatic;
class CStaticImg;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CCreditsScreen : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "CREDITS_800x600.screen";
  static constexpr const char* kRollFile = "CREDITS_SCROLLER_800x600.screen";
  static constexpr const char* kScript = "scripts/Credits.lua";
  static constexpr uint32_t kDefaultSpeed = 100;
  // The height of a roll without elements.
  static constexpr int kEmptyRoll = 20;
  // Bounds on what the script can ask for.
  static constexpr size_t kMaxScriptBytes = 1 << 20;
  static constexpr uint32_t kMaxElements = 2000;
  static constexpr size_t kMaxKeyBytes = 256;
  static constexpr int kMaxSpace = 4096;
  static constexpr uint32_t kMaxSpeed = 10000;
  static constexpr int kMaxRollHeight = 1 << 22;
  static constexpr size_t kMaxPictureBytes = 8 << 20;

  enum ETextKind { TEXT_TITLE, TEXT_SUBTITLE, TEXT_NAME, TEXT_TEXT, TEXT_KIND_COUNT };

  explicit CCreditsScreen(CMainMenu* menu);
  ~CCreditsScreen() override;

  // Each frame event moves the roll (the event goes on).
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  // Loads the screen and the roll, binds the templates (the CreateControl exception and the
  // screen-file ones for what is missing) and runs the script.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // "scripts/Credits.lua" of the archives as one chunk; a missing file leaves the roll empty.
  void RunScript();
  // A chunk of script text run as the credits script.
  void RunChunk(std::string_view text, const char* chunkName);

  // What the script functions do.
  void AddText(ETextKind kind, const std::string& key);
  void AddImage(const std::string& file, int spacing);
  void AddSpace(int pixels);
  void SetScrollSpeed(int64_t pixelsPerSecond);
  // One frame's move at the time given.
  void Scroll(uint32_t now);
  // The alpha of a text whose centre lies that far below the top of a window of that height.
  static uint8_t FadeAlpha(int centre, int windowHeight);

  NPlexa::CDrawable* Roll() const { return m_roll; }
  uint32_t Speed() const { return m_speed; }
  uint32_t ElementCount() const { return m_elements; }

  // The credits screen the script functions reach; none outside the screen's life.
  static CCreditsScreen* Current();

 private:
  void Fade();
  void SetAlpha(NPlexa::CTextBox* box, uint8_t alpha);
  NPlexa::CDrawable* CopyTemplate(NPlexa::CDrawable* templ);
  void GrowRoll(int height);

  CMainMenu* m_menu;
  CScrollObject* m_window = nullptr;
  NPlexa::CStatic* m_background = nullptr;
  NPlexa::CDrawable* m_roll = nullptr;
  NPlexa::CTextBox* m_templates[TEXT_KIND_COUNT] = {};
  NPlexa::CStaticImg* m_imageTemplate = nullptr;
  NPlexa::CObject* m_filtered = nullptr;
  uint32_t m_elements = 0;
  uint32_t m_speed = kDefaultSpeed;
  uint32_t m_lastMove = 0;
  float m_accumulated = 0.0f;
  uint32_t m_steps = 0;
  bool m_elementsFull = false;
};
