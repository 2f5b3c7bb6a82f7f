#pragma once
// The fonts of the game by name, defined in "fonts/fonts.ini" of the archives: one section
// per font with its face (a font file in "fonts/"), size, colour, style and shadow, and one
// section per text-flow setting of the rich text boxes. A face the archives lack is taken
// from the system's DejaVu folder, so that a development run from data/ has text as well.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plexa/Font.h"

namespace NPlexa {

// How inline pictures of rich text sit in their line.
struct STextFlow {
  enum EAlign { ALIGN_CENTER, ALIGN_BASELINE, ALIGN_TOP };
  EAlign align = ALIGN_CENTER;
  // Whether a picture taller than the text makes its line taller.
  bool height = true;
};

class CFontManager {
 public:
  static constexpr const char* kDefaultFont = "FONT_DEFAULT";
  static constexpr const char* kFontsFile = "fonts/fonts.ini";
  static constexpr const char* kSystemFaceFolder = "/usr/share/fonts/truetype/dejavu/";

  CFontManager();
  ~CFontManager();
  // The font of that name; an unknown name gives the default font (logged once). nullptr
  // only when no face at all can be opened.
  CFont* GetFont(const std::string& name);
  bool IsDefined(const std::string& name);
  // A text-flow setting; unknown names give the plain setting.
  STextFlow GetTextFlow(const std::string& name);
  // Defines or redefines a font (fonts.ini does this for the game).
  void Define(const std::string& name, const SFontDef& def);
  // Forgets every font and definition; the next use reads fonts.ini again.
  void Reset();

 private:
  void LoadDefinitions();
  struct SFace;
  TTF_Font* OpenFace(const std::string& face, int size);

  bool m_loaded = false;
  std::map<std::string, SFontDef> m_defs;
  std::map<std::string, STextFlow> m_flows;
  std::map<std::string, std::unique_ptr<CFont>> m_fonts;
  std::map<std::string, std::shared_ptr<SFace>> m_faces;
  std::vector<std::string> m_warned;
};

extern CFontManager* g_pFontMgr;

}  // namespace NPlexa
