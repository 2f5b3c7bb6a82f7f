/*
 * The new-game page. Setup loads the screen, copies the remembered choices from the options into
 * the game info where the game info allows each choice, builds the start-town list and binds three
 * spinners (town, attribute, start capital) and the two name boxes. The board's start plank stays
 * enabled only while both names are filled and CanStartNewGame agrees. Name edits are held to the
 * box width and to a combined length, and key code 9 moves the focus between the boxes. Commit
 * writes the choices back to the game info and to the remembered options, then copies a logo file
 * into the user's run folder.
 */
#include "Frontend2D/MainMenu/NewGameSetup.h"

#include <algorithm>
#include <filesystem>

#include "Base/ArchiveFile.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/Drawables/Minimap.h"
#include "Frontend2D/MainMenu/FrontEndServices.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Options.h"
#include "Synchronisation/SaveFile.h"
#include "plexa/EditBox.h"
#include "plexa/EngineLink.h"
#include "plexa/Font.h"
#include "plexa/FontManager.h"
#include "plexa/IniFile.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"

namespace {
// The localised string for a key of the string manager.
std::u16string Text(const std::string& key) { return NPlexa::g_pStringMgr->GetText(key.c_str()); }

constexpr int kIconIncrement = 86, kIconDecrement = 87;
constexpr int kMarkerChosen = 3, kMarkerOther = 4, kMarkerFlags = 5;
constexpr int16_t kMapWidth = 4864, kMapHeight = 3840;
constexpr const char* kMapPicture = "images/Minimap_BG.yor";

int Clamp(int value, int low, int high) { return std::clamp(value, low, high); }

// Lowers ASCII letters only; every other byte stays as it is.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// A remembered default logo: a picture below the archives' "DefaultLogos" folder.
bool IsDefaultLogoPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::string lower = Lower(path);
  // The prefix test ignores case, and backslashes already count as slashes. For example,
  // "DefaultLogos\a.tga" passes this test.
  if (lower.rfind("defaultlogos/", 0) != 0) return false;
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    // Empty, "." and ".." parts are refused. This also refuses "defaultlogos/" itself (its last
    // part is empty) and any path climbing out with "..".
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// A remembered own logo: a file of the user's logo folder, after links and "..".
bool IsOwnLogoPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  // weakly_canonical resolves links and ".." for the part that exists, so both paths are compared
  // in their resolved form. Any filesystem error refuses the path.
  const fs::path folder = fs::weakly_canonical(GetUserFiles().FilePath(USERFILE_LOGOS), error);
  if (error) return false;
  const fs::path file = fs::weakly_canonical(path, error);
  if (error) return false;
  const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  (void)rest;
  // The folder must be a whole-element prefix of the file, and the folder itself does not count as
  // a file.
  return end == folder.end() && file != folder;
}
}  // namespace

// Rows by difficulty level (m_uLevel 0 to 2), columns by start-capital choice. Level 1 with choice
// 2 gives 40000.
const int32_t CNewGameSetup::kStartCapital[3][3] = {
    {30000, 40000, 50000},
    {20000, 30000, 40000},
    {5000, 15000, 25000},
};

CNewGameSetup::CNewGameSetup(CMenuBoard* board, CMainMenu* menu) : m_board(board), m_menu(menu) {}

CNewGameSetup::~CNewGameSetup() {
  // Only boxes still known get their filter removed; Close and ObjectGone null the pointers.
  for (NPlexa::CEditBox* box : {m_firstName, m_lastName})
    if (box) box->RemoveEventFilter(this);
}

// Wires one spinner from controls named by the part: decrement and increment buttons, the value
// label and an optional description. The spinner is reset first, and value changes go to the given
// member slot.
void CNewGameSetup::BindChooser(CValueSpinner& chooser, const char* part, const char* valueClass,
                                const char* description, void (CNewGameSetup::*slot)(int)) {
  const std::string suffix = part;
  auto* dec = FindControl<CIconButton>("SE_BtnDec_" + suffix, "CIconButton");
  auto* inc = FindControl<CIconButton>("SE_BtnInc_" + suffix, "CIconButton");
  NPlexa::CDrawable* value = FindControl("SE_TbValue_" + suffix, valueClass);
  NPlexa::CDrawable* text = description ? FindControl(description, "CTextBoxEx") : nullptr;
  const NPlexa::CPoint at{5, 6};
  dec->SetIcon(0, kIconDecrement, &at, true, true);
  inc->SetIcon(0, kIconIncrement, &at, true, true);
  dec->SetClickSound(90);
  inc->SetClickSound(90);
  chooser.Reset();
  chooser.SetButtons(inc, dec);
  chooser.SetLabels(value, text);
  chooser.ConnectValueChanged(sigc::mem_fun(*this, slot));
}

void CNewGameSetup::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  CGameInfo& info = GetGameInfo();
  COptions& options = GetOptions();
  const SOptionsSetup& remembered = options.Setup();
  const auto& may = info.m_abChoices;
  // Each remembered value is taken only where the game info leaves that choice open; the level is
  // held to 0 to 2.
  if (may[CGameInfo::kChoiceLevel]) info.m_uLevel = uint8_t(Clamp(remembered.difficulty, 0, 2));

  NPlexa::CIniFile ini;
  ini.Load("scripts\\game.ini");
  // Outside input: a limit of 0 would leave the boxes no room at all.
  m_nameLimit = uint32_t(Clamp(ini.GetPrivateProfileIntA("Interface", "NameLen", int(kDefaultNameLimit)), 2, 100));
  if (auto* dummy = FindControl<NPlexa::CStatic>("SE_BgDummy", "CStatic")) dummy->Animation()->Ping(true);
  m_firstName = FindControl<NPlexa::CEditBox>("SE_Edit_Vorname", "CEditBox");
  m_lastName = FindControl<NPlexa::CEditBox>("SE_Edit_Nachname", "CEditBox");
  m_map = FindControl<CMinimap>("SE_Map", "CMinimap");
  m_map->SetWorldSize(kMapWidth, kMapHeight);
  if (NSkarnel::ITextureManager* textures = NPlexa::TextureMgr()) {
    // The map keeps its own reference.
    const NSkarnel::TextureHandle picture = textures->LoadTexture(kMapPicture, NSkarnel::kTextureKindPicture);
    m_map->SetMapImage(picture);
    if (picture) textures->ReleaseTexture(picture);
  }
  m_map->SetOthersRed(0);

  if (may[CGameInfo::kChoiceStartKind]) info.m_iStartKind = remembered.startKind;
  if (may[CGameInfo::kChoiceAttribute]) info.m_uAttribute = remembered.attribute;
  if (may[CGameInfo::kChoiceStartTown]) info.m_iStartTown = remembered.startTown;
  BuildTownList();

  BindChooser(m_town, "Stadt", "CTextBoxEx", nullptr, &CNewGameSetup::OnTownChanged);
  m_town.SetOptions(true, true);
  m_town.SetCount(uint32_t(m_towns.size()));
  // When the remembered town is not in the list, the last town is chosen; an empty list gives
  // index -1.
  int selected = int(m_towns.size()) - 1;
  for (size_t i = 0; i < m_towns.size(); ++i)
    if (int32_t(m_towns[i].town) == info.m_iStartTown) selected = int(i);
  m_town.SetIndex(selected);
  m_town.Enable(may[CGameInfo::kChoiceStartTown]);

  BindChooser(m_attribute, "Eigenschaft", "CTextBox", "SE_TbEx_Eigenschaft", &CNewGameSetup::PlayerAttributeText);
  m_attribute.SetOptions(true, false);
  m_attribute.SetCount(4);
  // Four attributes; a remembered value above 3 is shown as 3.
  m_attribute.SetIndex(Clamp(info.m_uAttribute, 0, 3));
  m_attribute.Enable(may[CGameInfo::kChoiceAttribute]);

  BindChooser(m_capital, "Startkapital", "CTextBox", "SE_TbEx_Startkapital", &CNewGameSetup::StartCapitalText);
  m_capital.SetOptions(true, false);
  m_capital.SetCount(3);
  m_capital.SetIndex(Clamp(info.m_iStartKind, 0, 2));
  m_capital.Enable(may[CGameInfo::kChoiceStartKind]);

  if (may[CGameInfo::kChoiceNames]) {
    info.m_sFirstName = remembered.firstName;
    info.m_sSurname = remembered.surname;
  }
  // Names drawn from the interface's own generator, so the set-up never moves the world's.
  if (info.m_sFirstName.empty())
    info.m_sFirstName = Text(FormatText("ID_VNAME_%03d", InterfaceRandom().Next() % kFirstNames));
  if (info.m_sSurname.empty()) info.m_sSurname = Text(FormatText("ID_NNAME_%03d", InterfaceRandom().Next() % kSurnames));
  for (NPlexa::CEditBox* box : {m_firstName, m_lastName}) {
    box->InstallEventFilter(this);
    // The box takes one character less than the limit, and OnNameChanged also limits both names
    // together.
    box->MaxLengthCh(m_nameLimit - 1);
    box->Enable(may[CGameInfo::kChoiceNames]);
  }
  m_firstName->SetText(info.m_sFirstName);
  m_lastName->SetText(info.m_sSurname);
  // Read back from the boxes, so the accepted texts match whatever the boxes kept.
  m_acceptedFirst = m_firstName->Text();
  m_acceptedLast = m_lastName->Text();
  m_firstName->SignalChanged().connect(sigc::mem_fun(*this, &CNewGameSetup::OnFirstNameChanged));
  m_lastName->SignalChanged().connect(sigc::mem_fun(*this, &CNewGameSetup::OnLastNameChanged));
  // Sets the start plank for the names just filled in.
  UpdateStartButton();
}

// Lists only governor towns, plus the fixed start town when that choice is closed. When the tables
// are missing or fail to load, the list stays empty.
void CNewGameSetup::BuildTownList() {
  m_towns.clear();
  IStartTownTables* tables = GetFrontEndServices().townTables;
  if (!tables || !tables->Load()) return;
  const CGameInfo& info = GetGameInfo();
  const bool townFixed = !info.m_abChoices[CGameInfo::kChoiceStartTown];
  for (int n = 0; n < kTownCount; ++n) {
    const uint8_t town = uint8_t(n);
    if (!tables->IsGovernorTown(town) && !(townFixed && n == info.m_iStartTown)) continue;
    StartTownEntry entry;
    entry.name = Text(FormatText("ID_TOWN_%02d", n));
    entry.nation = tables->GetNation(town);
    entry.town = town;
    tables->GetPosition(town, entry.position);
    m_towns.push_back(std::move(entry));
  }
  tables->Free();
}

void CNewGameSetup::UpdateStartButton() {
  if (!m_board || !m_firstName || !m_lastName) return;
  // Both names must be non-empty and a new game must be allowed.
  m_board->EnableButton(CMainMenu::BUTTON_START, !m_firstName->Text().empty() && !m_lastName->Text().empty() &&
                                                      CMainMenu::CanStartNewGame());
}

void CNewGameSetup::Update() {
  // Redrawn every frame, so a change of level or of scenario flow shows without a value change.
  if (m_capital.GetIndex() >= 0) StartCapitalText(m_capital.GetIndex());
}

void CNewGameSetup::OnTownChanged(int value) {
  if (value < 0 || size_t(value) >= m_towns.size()) return;
  const StartTownEntry& chosen = m_towns[size_t(value)];
  // The nation picks an in-text symbol offset by 3, so nation 2 shows symbol 5; past 25 the error
  // text is shown.
  const uint32_t symbol = uint32_t(chosen.nation) + 3;
  std::u16string text = chosen.name + u"  <gs:TEXTFLUSS_KEINEHOEHE>";
  text += symbol <= 25 ? IntextSymbolText(symbol) : std::u16string(u"error intext symbol");
  if (auto* box = dynamic_cast<NPlexa::CTextBox*>(FindAnyControl("SE_TbValue_Stadt"))) box->SetText(text);
  if (!m_map) return;
  m_map->ClearObjectMarkers();
  // Markers use the list index as id; only the chosen town gets the chosen marker.
  for (size_t i = 0; i < m_towns.size(); ++i)
    m_map->AddObjectMarker(uint32_t(i), m_towns[i].position.x, m_towns[i].position.y,
                           int(i) == value ? kMarkerChosen : kMarkerOther, kMarkerFlags);
}

void CNewGameSetup::PlayerAttributeText(int value) {
  if (auto* box = dynamic_cast<NPlexa::CTextBox*>(FindAnyControl("SE_TbValue_Eigenschaft")))
    box->SetText(Text(FormatText("IDCV_PLAYER_EIGENSCHAFT_%d", value)));
  if (auto* box = dynamic_cast<NPlexa::CTextBox*>(FindAnyControl("SE_TbEx_Eigenschaft")))
    box->SetText(Text(FormatText("IDCV_PLAYER_EIGENSCHAFT_%d_DESC", value)));
}

void CNewGameSetup::StartCapitalText(int value) {
  auto* valueBox = dynamic_cast<NPlexa::CTextBox*>(FindAnyControl("SE_TbValue_Startkapital"));
  auto* description = dynamic_cast<NPlexa::CTextBox*>(FindAnyControl("SE_TbEx_Startkapital"));
  if (!valueBox || !description) return;
  // A scenario sets the capital itself, so fixed texts replace the choice.
  if (m_menu && m_menu->IsScenarioFlow()) {
    valueBox->SetText(Text("IDCV_LEVEL_SCENARIO"));
    description->SetText(Text("IDCV_MM_AUTO_STARTKAPITAL"));
    return;
  }
  const int choice = Clamp(value, 0, 2);
  const int level = Clamp(GetGameInfo().m_uLevel, 0, 2);
  valueBox->SetText(Text(FormatText("IDCV_PLAYER_STARTKAPITAL_%d", choice)));
  // The description is formatted with the gold amount from kStartCapital for the current level and
  // choice.
  description->SetText(NPlexa::g_pStringMgr->Format(FormatText("IDCV_PLAYER_STARTKAPITAL_%d_DESC", choice).c_str(),
                                                    {FormatGold(kStartCapital[level][choice], false)}));
}

void CNewGameSetup::OnNameChanged(NPlexa::CEditBox* box, std::u16string& accepted, const std::u16string& other) {
  if (!box) return;
  const std::u16string typed = box->Text();
  // Only growth is checked, so deleting is always accepted.
  if (typed.size() > accepted.size()) {
    const NPlexa::CFont* font = NPlexa::g_pFontMgr->GetFont(box->FontName());
    const bool tooWide = font && font->GetStrSize(typed).x > box->Width();
    // Example with a limit of 20: a 12-letter first name plus a 9-letter surname gives 21 and is
    // refused.
    const bool tooLong = typed.size() + other.size() > m_nameLimit;
    if (tooWide || tooLong) {
      // Restores the last accepted text, so the refused keystroke vanishes.
      box->SetText(accepted);
      return;
    }
  }
  accepted = box->Text();
  UpdateStartButton();
}

void CNewGameSetup::OnFirstNameChanged() { OnNameChanged(m_firstName, m_acceptedFirst, m_acceptedLast); }
void CNewGameSetup::OnLastNameChanged() { OnNameChanged(m_lastName, m_acceptedLast, m_acceptedFirst); }

bool CNewGameSetup::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  // Only key-downs while the page is shown, and only key code 9, are looked at.
  if (!event || event->Type() != NPlexa::EVENT_KEY_DOWN || !IsShown()) return false;
  if (static_cast<NPlexa::CKeyEvent*>(event)->Key() != 9) return false;
  if (target == m_firstName && m_lastName)
    m_lastName->SetFocus();
  else if (target == m_lastName && m_firstName)
    m_firstName->SetFocus();
  // The event always goes on to the box; the filter only moves the focus.
  return false;
}

void CNewGameSetup::Close() {
  for (NPlexa::CEditBox* box : {m_firstName, m_lastName}) {
    if (!box) continue;
    // Focus and filters are released while the pointers are still valid; ResetControls nulls them
    // afterwards.
    box->KillFocus();
    box->RemoveEventFilter(this);
  }
  ResetControls();
  CBaseControl::Close();
}

void CNewGameSetup::ResetControls() {
  m_firstName = nullptr;
  m_lastName = nullptr;
  m_map = nullptr;
  // The town list is left as it is; the next Setup rebuilds it.
  m_nameLimit = 0;
  m_attribute.Reset();
  m_town.Reset();
  m_capital.Reset();
  CBaseControl::ResetControls();
}

void CNewGameSetup::ObjectGone(NPlexa::CObject* object) {
  Forget(m_firstName, object);
  Forget(m_lastName, object);
  if (object == m_map) {
    m_map = nullptr;
  }
  CBaseControl::ObjectGone(object);
}

bool CNewGameSetup::ReadLogo(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (path.empty()) return false;
  // A leading '/' marks an own logo file and anything else an archive path. Both reads are capped
  // at kMaxLogoSize, and an empty path reads nothing.
  if (path.front() == '/') return IsOwnLogoPath(path) && ReadFileBytes(path, CGameInfo::kMaxLogoSize, bytes);
  return IsDefaultLogoPath(path) && CArchiveFile::ReadAll(path, CGameInfo::kMaxLogoSize, bytes);
}

void CNewGameSetup::Commit() {
  CGameInfo& info = GetGameInfo();
  SOptionsSetup& remembered = GetOptions().Setup();
  info.m_uAttribute = uint8_t(Clamp(m_attribute.GetIndex(), 0, 3));
  const int chosen = m_town.GetIndex();
  if (chosen >= 0 && size_t(chosen) < m_towns.size()) {
    info.m_iStartTown = m_towns[size_t(chosen)].town;
    info.m_iTown = info.m_iStartTown;
    remembered.startTown = m_towns[size_t(chosen)].town;
  }
  info.m_iStartKind = Clamp(m_capital.GetIndex(), 0, 2);
  remembered.startKind = uint8_t(info.m_iStartKind);
  remembered.attribute = info.m_uAttribute;
  if (m_firstName && m_lastName) {
    // A name is remembered only when it differs from the one Setup put into the game info, so a
    // drawn name left untouched is not stored.
    if (m_firstName->Text() != info.m_sFirstName) remembered.firstName = m_firstName->Text();
    if (m_lastName->Text() != info.m_sSurname) remembered.surname = m_lastName->Text();
    info.m_sFirstName = m_firstName->Text();
    info.m_sSurname = m_lastName->Text();
  }
  // Only the user's logo folder and the default logos are read; anything else takes logo 0.
  std::vector<uint8_t> logo;
  // Falls back to the default logo, and throws when that cannot be read either.
  if (!ReadLogo(remembered.logoFile, logo) && !ReadLogo(kDefaultLogo, logo))
    throw CException(0, "defaultlogo not found!");
  const std::string target = GetUserFiles().FilePath(USERFILE_RUN) + CGameInfo::kLogoFile;
  // The logo goes to a fixed file in the user's run folder, and a failed write throws.
  if (!WriteFileReplacing(target, logo)) throw CException(0, "writing defaultlogo failed!");
}
