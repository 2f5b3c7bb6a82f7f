/*
 * Serves the game's fonts by name from a single function-local instance exposed through
 * g_pFontMgr. Every public lookup first calls LoadDefinitions, which reads fonts.ini once. GetFont
 * builds each font on first request from its definition and the face file's bytes. The bytes are
 * shared per face name in m_faces, because SDL_ttf reads the face from that memory for as long as
 * the font lives.
 */
#include "plexa/FontManager.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "kestrand/Logging.h"
#include "plexa/ArchiveManager.h"
#include "plexa/IniFile.h"

namespace NPlexa {
namespace {
CFontManager& Instance() {
  static CFontManager manager;
  return manager;
}

uint32_t ParseColour(const std::string& text, uint32_t def) {
  if (text.empty()) return def;
  char* end = nullptr;
  // Base 0 takes "0x" hex, a leading 0 as octal, or decimal; trailing characters or a value above
  // 32 bits give the default.
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  return (end && *end == '\0' && v <= 0xFFFFFFFFull) ? uint32_t(v) : def;
}
}  // namespace

CFontManager* g_pFontMgr = &Instance();

// A face's file bytes, kept while fonts read from them.
struct CFontManager::SFace {
  std::string data;
};

CFontManager::CFontManager() = default;

CFontManager::~CFontManager() { Reset(); }

void CFontManager::Reset() {
  // Fonts go before the face bytes they read from.
  m_fonts.clear();
  m_faces.clear();
  m_defs.clear();
  m_flows.clear();
  m_warned.clear();
  m_loaded = false;
}

void CFontManager::Define(const std::string& name, const SFontDef& def) {
  // Loading first means a later lazy read of fonts.ini cannot overwrite this definition; the
  // cached font is dropped so the next GetFont rebuilds it.
  LoadDefinitions();
  m_defs[name] = def;
  m_fonts.erase(name);
}

void CFontManager::LoadDefinitions() {
  if (m_loaded) return;
  m_loaded = true;
  // The plain settings hold without fonts.ini.
  m_defs[kDefaultFont] = SFontDef{};
  m_flows["TEXTFLUSS_KEINEHOEHE"] = STextFlow{STextFlow::ALIGN_CENTER, false};
  m_flows["TEXTFLUSS_BASELINE"] = STextFlow{STextFlow::ALIGN_BASELINE, true};
  CIniFile ini;
  if (!ini.Load(kFontsFile)) return;
  for (const std::string& section : ini.Sections()) {
    const char* s = section.c_str();
    // A section with an "align" key is a text-flow setting, not a font.
    if (ini.HasKey(s, "align")) {
      STextFlow flow;
      const std::string align = ini.GetString(s, "align");
      flow.align = align == "baseline" ? STextFlow::ALIGN_BASELINE
                   : align == "top"    ? STextFlow::ALIGN_TOP
                                       : STextFlow::ALIGN_CENTER;
      flow.height = ini.GetPrivateProfileIntA(s, "height", 1) != 0;
      m_flows[section] = flow;
      continue;
    }
    SFontDef def;
    def.face = ini.GetString(s, "face", def.face);
    // Sizes outside 4 to 200 are clamped to those bounds.
    def.size = std::clamp(ini.GetPrivateProfileIntA(s, "size", def.size), 4, 200);
    def.color = ParseColour(ini.GetString(s, "color"), def.color);
    def.bold = ini.GetPrivateProfileIntA(s, "bold", 0) != 0;
    def.italic = ini.GetPrivateProfileIntA(s, "italic", 0) != 0;
    def.shadow = ParseColour(ini.GetString(s, "shadow"), 0);
    m_defs[section] = def;
  }
}

TTF_Font* CFontManager::OpenFace(const std::string& face, int size) {
  if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
  // A face name is a plain file name in the fonts folder.
  if (face.empty() || face.find('/') != std::string::npos || face.find('\\') != std::string::npos ||
      face.find("..") != std::string::npos)
    return nullptr;
  // The slot is created empty by the lookup and erased again when no bytes are found, so no empty
  // entry stays behind.
  auto& slot = m_faces[face];
  if (!slot) {
    auto loaded = std::make_shared<SFace>();
    if (!ReadArchiveFile(("fonts/" + face).c_str(), loaded->data)) {
      std::ifstream in(kSystemFaceFolder + face, std::ios::binary);
      loaded->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (loaded->data.empty()) {
      m_faces.erase(face);
      return nullptr;
    }
    slot = loaded;
  }
  // The stream reads the kept bytes in place; passing 1 lets the opened font close the stream when
  // it is closed.
  SDL_RWops* rw = SDL_RWFromConstMem(slot->data.data(), int(slot->data.size()));
  return rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
}

bool CFontManager::IsDefined(const std::string& name) {
  LoadDefinitions();
  return m_defs.count(name) != 0;
}

CFont* CFontManager::GetFont(const std::string& name) {
  LoadDefinitions();
  auto found = m_fonts.find(name);
  if (found != m_fonts.end()) return found->second.get();
  auto def = m_defs.find(name);
  if (def == m_defs.end()) {
    // Each unknown name is logged only once.
    if (std::find(m_warned.begin(), m_warned.end(), name) == m_warned.end()) {
      m_warned.push_back(name);
      NKestrand::Log().Printf(1, "Plexa: unknown font '%s', the default font stands in\n", name.c_str());
    }
    // An unknown default name returns nullptr instead of recursing forever.
    return name == kDefaultFont ? nullptr : GetFont(kDefaultFont);
  }
  TTF_Font* face = OpenFace(def->second.face, def->second.size);
  // A missing face falls back to the default face at the font's own size.
  if (!face && def->second.face != SFontDef{}.face) face = OpenFace(SFontDef{}.face, def->second.size);
  if (!face) {
    NKestrand::Log().Printf(0, "Plexa: no face for the font '%s'\n", name.c_str());
    // A failure is not cached, so the next call tries to open the face again.
    return nullptr;
  }
  auto font = std::make_unique<CFont>(name, def->second, face);
  CFont* result = font.get();
  m_fonts[name] = std::move(font);
  return result;
}

STextFlow CFontManager::GetTextFlow(const std::string& name) {
  LoadDefinitions();
  auto found = m_flows.find(name);
  return found == m_flows.end() ? STextFlow{} : found->second;
}

}  // namespace NPlexa
