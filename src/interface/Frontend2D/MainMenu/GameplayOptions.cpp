/*
 * Backs the gameplay options page: five toggle switches bound to option bytes, a three-step
 * difficulty selector, a logo picker and two help dialogs. The logo list is a static shared for
 * the program's run and is rebuilt at each Setup: default archive logos first, then the player's
 * own logos, sorted. Two logo displays take turns: a new logo loads into the hidden one, which
 * fades in while the other fades out. In a running game the page shows the game's flag, and
 * WriteLogo copies the chosen logo over the flag before saving the choice; outside a game it only
 * saves the choice.
 */
#include "Frontend2D/MainMenu/GameplayOptions.h"

#include <algorithm>
#include <memory>

#include "Base/SfxPlayer.h"
#include "Base/TextFormat.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/ExTooltip.h"
#include "Frontend2D/Drawables/GameStates.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/UserFileList.h"
#include "Frontend2D/MainMenu/FrontEndServices.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/NewGameSetup.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Options.h"
#include "Simulation/Welt.h"
#include "Synchronisation/SaveFile.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "plexa/Button.h"
#include "plexa/EngineLink.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "yor/Yor.h"

namespace {
constexpr int kIconIncrement = 86, kIconDecrement = 87, kClickSound = 90;
// Indexed by the SWITCH_ values, in the same order in which SwitchByte maps them to option bytes.
constexpr const char* kSwitchNames[CGameplayOptions::SWITCH_COUNT] = {
    "OPE_Btn_Tooltips", "OPE_Btn_Videos", "OPE_Btn_Schiffsinfo", "OPE_Btn_PauseGame", "OPE_Btn_mapscrolling"};

std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

struct SLogoList {
  std::vector<std::string> files;
  bool built = false;
};
SLogoList& Logos() {
  // A function-local static, so every page sees one list; each ListLogos call rebuilds it.
  static SLogoList list;
  return list;
}

// The number has two digits: 0 gives "DefaultLogos/Logo_00.bmp".
std::string DefaultLogo(int number) { return FormatText("DefaultLogos/Logo_%02d.bmp", number); }

// The running game's flag.
std::string GameFlagPath() { return GetUserFiles().FilePath(USERFILE_RUN) + CGameInfo::kLogoFile; }

// A logo is an archive name (a default one) or the full path of a user file (the player's
// own, and the game's flag), read at most 1 MiB.
bool IsUserFile(const std::string& file) { return !file.empty() && file.front() == '/'; }

bool LoadLogo(CDynamicImg* display, const std::string& file) {
  if (!display) return false;
  // Archive names load directly. User files are read up to kMaxLogoSize and loaded from memory,
  // and an empty file fails.
  if (!IsUserFile(file)) return display->LoadImage(file);
  std::vector<uint8_t> bytes;
  return ReadFileBytes(file, CGameInfo::kMaxLogoSize, bytes) && !bytes.empty() &&
         display->LoadImageFromMemory(bytes.data(), bytes.size(), "?.bmp");
}

// An own logo is listed when it decodes as a picture of exactly 96 x 64.
bool IsOwnLogo(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, CGameInfo::kMaxLogoSize, bytes) || bytes.empty()) return false;
  try {
    const std::unique_ptr<NYor::CImage> image = NYor::DecodeImage(bytes.data(), bytes.size(), "?.bmp");
    return image && image->Width() == CGameplayOptions::kLogoWidth && image->Height() == CGameplayOptions::kLogoHeight;
  } catch (NYor::IYorException* e) {
    // The decoder throws an interface pointer; it is released and the file is not listed.
    e->Release();
    return false;
  }
}

// The main game's tooltips the player may switch off.
void SetOptionalTooltips(bool on) {
  // Without a main game state nothing changes.
  if (IMainGameState* game = GetMainGameState()) game->GetTTipManager().EnableTTGroup(kOptionalTooltips, on);
}
}  // namespace

CGameplayOptions::CGameplayOptions(CMainMenu* menu) : m_menu(menu) {}

CGameplayOptions::~CGameplayOptions() = default;

bool CGameplayOptions::IsInGame() const { return m_menu && m_menu->IsInGame(); }

const std::vector<std::string>& CGameplayOptions::LogoList() { return Logos().files; }

uint8_t& CGameplayOptions::SwitchByte(int which) {
  SOptionsBlock& settings = GetOptions().Settings();
  switch (which) {
    case SWITCH_TOOLTIPS: return settings.tooltips;
    case SWITCH_VIDEOS: return settings.videos;
    case SWITCH_SHIP_INFO: return settings.shipInformation;
    case SWITCH_PAUSE: return settings.pauseGame;
    // The default branch covers SWITCH_MAP_SCROLLING and also any out-of-range value, so callers
    // check the range first, as OnSwitchToggled does.
    default: return settings.edgeScrolling;
  }
}

void CGameplayOptions::ListLogos() {
  SLogoList& list = Logos();
  list.files.clear();
  std::vector<SUserFileEntry> found;
  ListUserFiles(USERFILE_LOGOS, ".bmp", found);
  const std::string folder = GetUserFiles().FilePath(USERFILE_LOGOS);
  std::vector<std::string> own;
  for (const SUserFileEntry& entry : found) {
    // Listed entries carry no extension, so the full path is rebuilt with ".bmp".
    const std::string path = folder + entry.name + ".bmp";
    if (IsOwnLogo(path)) own.push_back(path);
  }
  // Sorting fixes the order, and so the indices, of own logos whatever order the listing returns.
  std::sort(own.begin(), own.end());
  // Defaults take indices 0 to kDefaultLogos - 1; WriteGameFlag treats any higher index as an own
  // logo.
  for (int i = 0; i < kDefaultLogos; ++i) list.files.push_back(DefaultLogo(i));
  list.files.insert(list.files.end(), own.begin(), own.end());
  list.built = true;
}

void CGameplayOptions::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  ListLogos();
  const CGameInfo& info = GetGameInfo();
  const bool levelMayChange = info.m_abChoices[CGameInfo::kChoiceLevel];
  const bool logoMayChange = info.m_abChoices[CGameInfo::kChoiceLogo];

  for (int which = 0; which < SWITCH_COUNT; ++which) {
    NPlexa::CButton* button = FindControl<NPlexa::CButton>(kSwitchNames[which], "CButton");
    m_switches[which] = button;
    button->SetToggle(true);
    // Each button's lambda keeps its own index, so one handler serves all five switches.
    button->SignalToggled().connect([this, which](bool on) { OnSwitchToggled(which, on); });
    button->ConnectClicked([] { PlaySfx(kClickSound); });
  }

  const NPlexa::CPoint at{5, 6};
  m_displays[0] = FindControl<CDynamicImg>("OPE_LogoDisplay1", "CDynamicImg");
  m_displays[1] = FindControl<CDynamicImg>("OPE_LogoDisplay2", "CDynamicImg");
  m_front = 0;
  m_logoNext = FindControl<CIconButton>("OPE_Btn_logo_inc", "CIconButton");
  m_logoPrevious = FindControl<CIconButton>("OPE_Btn_logo_dec", "CIconButton");
  m_logoNext->SetIcon(0, kIconIncrement, &at, true, true);
  m_logoPrevious->SetIcon(0, kIconDecrement, &at, true, true);
  for (CIconButton* button : {m_logoNext, m_logoPrevious}) {
    button->SetClickSound(kClickSound);
    button->Enable(logoMayChange);
  }
  m_logoNext->ConnectClicked(sigc::mem_fun(*this, &CGameplayOptions::NextLogo));
  m_logoPrevious->ConnectClicked(sigc::mem_fun(*this, &CGameplayOptions::PreviousLogo));

  m_helpLevel = FindControl<CIconButton>("OPE_Help_Diff", "CIconButton");
  m_helpLogo = FindControl<CIconButton>("OPE_Help_logo", "CIconButton");
  m_helpLevel->SetClickSound(kClickSound);
  m_helpLogo->SetClickSound(kClickSound);
  m_helpLevel->ConnectClicked(sigc::mem_fun(*this, &CGameplayOptions::ShowDifficultyHelp));
  m_helpLogo->ConnectClicked(sigc::mem_fun(*this, &CGameplayOptions::ShowLogoHelp));

  // Outside a game the difficulty starts at the one chosen last (the options keep it in range).
  if (levelMayChange && !IsInGame()) GetGameInfo().m_uLevel = uint8_t(std::min<int>(GetOptions().Setup().difficulty, 2));
  m_levelText = FindControl<NPlexa::CTextBox>("OPE_TbValue_Level", "CTextBox");
  auto* levelDown = FindControl<CIconButton>("OPE_BtnDec_Level", "CIconButton");
  auto* levelUp = FindControl<CIconButton>("OPE_BtnInc_Level", "CIconButton");
  levelDown->SetIcon(0, kIconDecrement, &at, true, true);
  levelUp->SetIcon(0, kIconIncrement, &at, true, true);
  levelDown->SetClickSound(kClickSound);
  levelUp->SetClickSound(kClickSound);
  m_level.Reset();
  m_level.ConnectValueChanged(sigc::mem_fun(*this, &CGameplayOptions::OnLevelChanged));
  m_level.SetButtons(levelUp, levelDown);
  m_level.SetLabels(m_levelText, nullptr);
  m_level.SetOptions(true, false);
  // Three levels, 0 to 2; a larger stored level shows as 2.
  m_level.SetCount(3);
  m_level.SetIndex(std::min<int>(GetGameInfo().m_uLevel, 2));
  m_level.Enable(levelMayChange);

  if (IsInGame()) {
    ShowGameFlag();
  } else {
    const std::vector<std::string>& logos = LogoList();
    const auto found = std::find(logos.begin(), logos.end(), GetOptions().Setup().logoFile);
    // A saved logo no longer in the list falls back to index 0, the first default.
    m_logoIndex = found == logos.end() ? 0 : int32_t(found - logos.begin());
    if (!logos.empty()) ShowLogo(logos[size_t(m_logoIndex)]);
  }
  // Sets the switches' checked states from the option bytes.
  Update();
}

void CGameplayOptions::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CGameplayOptions::ResetControls() {
  for (NPlexa::CButton*& button : m_switches) button = nullptr;
  m_displays[0] = m_displays[1] = nullptr;
  m_logoNext = m_logoPrevious = nullptr;
  m_helpLevel = m_helpLogo = nullptr;
  m_levelText = nullptr;
  m_level.Reset();
  CBaseControl::ResetControls();
}

void CGameplayOptions::ObjectGone(NPlexa::CObject* object) {
  for (NPlexa::CButton*& button : m_switches) Forget(button, object);
  Forget(m_displays[0], object);
  Forget(m_displays[1], object);
  Forget(m_logoNext, object);
  Forget(m_logoPrevious, object);
  Forget(m_helpLevel, object);
  Forget(m_helpLogo, object);
  Forget(m_levelText, object);
  CBaseControl::ObjectGone(object);
}

void CGameplayOptions::Update() {
  // A hidden page is left untouched.
  if (!IsShown()) return;
  for (int which = 0; which < SWITCH_COUNT; ++which)
    if (m_switches[which]) m_switches[which]->SetChecked(SwitchByte(which) != 0);
}

void CGameplayOptions::OnSwitchToggled(int which, bool on) {
  if (which < 0 || which >= SWITCH_COUNT) return;
  // In a game the tooltip change takes effect at once; the option byte is written in every case.
  if (which == SWITCH_TOOLTIPS && IsInGame()) SetOptionalTooltips(on);
  SwitchByte(which) = on ? 1 : 0;
}

void CGameplayOptions::OnLevelChanged(int level) {
  // Out-of-range levels are ignored. A valid level is written to the world, the game info and the
  // saved options.
  if (level < 0 || level > 2) return;
  if (m_levelText) m_levelText->SetText(Text(FormatText("IDCV_LEVEL_%d", level).c_str()));
  GetWelt().SetLevel(uint8_t(level));
  // The next game's level too, when no world runs to take it.
  GetGameInfo().m_uLevel = uint8_t(level);
  GetOptions().Setup().difficulty = uint8_t(level);
}

void CGameplayOptions::ShowHelp(const char* caption, const char* text) {
  if (!m_menu) return;
  if (CGenericDialog* box = m_menu->ShowMessage(Text(caption), Text(text)))
    box->AddButton(1, Text("IDCV_OK"), true, [this] {
      if (m_menu) m_menu->CloseMessage();
    });
}

void CGameplayOptions::ShowDifficultyHelp() { ShowHelp("IDCV_SE_SCHWIERIGKEIT", "IDCV_SE_SCHWIERIGKEIT_HELP"); }
void CGameplayOptions::ShowLogoHelp() { ShowHelp("IDCV_SE_LOGO_HLP_CAP", "IDCV_SE_LOGO_HLP_TXT"); }

void CGameplayOptions::ShowLogo(const std::string& file) {
  CDynamicImg* behind = m_displays[1 - m_front];
  CDynamicImg* front = m_displays[m_front];
  if (!behind || !front) return;
  // When the file fails, the first list entry is tried. If that fails too, nothing changes, and
  // m_front and both displays stay as they were.
  if (!LoadLogo(behind, file)) {
    const std::vector<std::string>& logos = LogoList();
    if (logos.empty() || !LoadLogo(behind, logos.front())) return;
  }
  for (CDynamicImg* display : m_displays) {
    if (!display->HasTexture()) continue;
    if (NSkarnel::ITextureManager* textures = NPlexa::TextureMgr())
      display->SetSourceRect(NPlexa::CRect{0, 0, int(textures->GetHeight(display->Texture())),
                                           int(textures->GetWidth(display->Texture()))});
  }
  // With m_front 0, the logo was loaded into display 1, which fades in while display 0 fades out;
  // m_front then becomes 1.
  behind->FadeIn(kFadeMilliseconds);
  front->FadeOut(kFadeMilliseconds);
  m_front = 1 - m_front;
}

void CGameplayOptions::ShowGameFlag() {
  // -1 marks the flag as shown, with no list entry. NextLogo and PreviousLogo both go to 0 from
  // it, and WriteLogo writes nothing.
  m_logoIndex = -1;
  ShowLogo(GameFlagPath());
}

void CGameplayOptions::NextLogo() {
  const int32_t count = int32_t(LogoList().size());
  if (count == 0) return;
  // With 12 logos, index 11 wraps to 0 and -1 goes to 0; any other out-of-range index also
  // restarts at 0.
  m_logoIndex = m_logoIndex + 1 < count && m_logoIndex >= -1 ? m_logoIndex + 1 : 0;
  ShowLogo(LogoList()[size_t(m_logoIndex)]);
}

void CGameplayOptions::PreviousLogo() {
  const int32_t count = int32_t(LogoList().size());
  if (count == 0) return;
  // With 12 logos, index 0 wraps to 11, and an index outside the list restarts at 0.
  if (m_logoIndex < 0 || m_logoIndex >= count)
    m_logoIndex = 0;
  else if (m_logoIndex == 0)
    m_logoIndex = count - 1;
  else
    --m_logoIndex;
  ShowLogo(LogoList()[size_t(m_logoIndex)]);
}

void CGameplayOptions::ResetToDefaults() {
  // Defaults: videos, ship information, tooltips and map scrolling on; pause off.
  SwitchByte(SWITCH_VIDEOS) = 1;
  SwitchByte(SWITCH_SHIP_INFO) = 1;
  SwitchByte(SWITCH_TOOLTIPS) = 1;
  if (IsInGame()) SetOptionalTooltips(true);
  SwitchByte(SWITCH_PAUSE) = 0;
  SwitchByte(SWITCH_MAP_SCROLLING) = 1;
  // In a game the flag is shown again. Otherwise the first default logo is shown, and only when it
  // is not already chosen, which avoids a needless cross-fade.
  if (IsInGame()) {
    ShowGameFlag();
  } else if (m_logoIndex != 0) {
    m_logoIndex = 0;
    if (!LogoList().empty()) ShowLogo(LogoList().front());
  }
  // The middle level, and only when the level may change.
  if (GetGameInfo().m_abChoices[CGameInfo::kChoiceLevel]) m_level.SetIndex(1);
  Update();
}

void CGameplayOptions::WriteGameFlag() {
  const std::vector<std::string>& logos = LogoList();
  std::vector<uint8_t> bytes;
  const std::string target = GameFlagPath();
  // An own logo is copied over the flag; when that fails, the first default logo is taken.
  if (m_logoIndex >= kDefaultLogos) {
    // Needs an index inside the list; WriteLogo checks this before calling.
    if (CNewGameSetup::ReadLogo(logos[size_t(m_logoIndex)], bytes) && WriteFileReplacing(target, bytes)) return;
    m_logoIndex = 0;
  }
  const std::string& file = logos[size_t(m_logoIndex)];
  if (!CNewGameSetup::ReadLogo(file, bytes))
    throw CException(0, NKestrand::FormatString("defaultlogo not found! path: '%s'", file.c_str()));
  // Both failures throw, and WriteLogo catches them, so a running game goes on with its old flag.
  if (!WriteFileReplacing(target, bytes)) throw CException(0, "writing defaultlogo failed!");
}

void CGameplayOptions::WriteLogo() {
  const std::vector<std::string>& logos = LogoList();
  // Index -1, the flag shown, writes nothing.
  if (m_logoIndex < 0 || size_t(m_logoIndex) >= logos.size()) return;
  if (IsInGame()) {
    try {
      WriteGameFlag();
    } catch (const CException& e) {
      // A page change in a running game must not end it: the flag and the choice stay.
      NKestrand::Log().Printf(1, "CGameplayOptions::WriteLogo - %s\n", e.what());
      return;
    }
  }
  // The choice is saved only after the flag was written, or outside a game.
  GetOptions().Setup().logoFile = logos[size_t(m_logoIndex)];
  if (IsInGame())
    if (IFrontEndGame* game = GetFrontEndServices().game) game->RefreshPlayerLogo();
}
