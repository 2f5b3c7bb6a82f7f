/*
 * Builds the political map screen: Setup loads the screen file, derives map scales from the sea
 * chart size, copies one of three template buttons onto every known town and installs an event
 * filter, while ShowOverlay paints nation colours from a file that gives a town number for each
 * pixel. Town buttons live in m_buttons, keyed by their handle value, and ObjectGone and
 * DestroyTownButtons keep that map in step with destroyed controls. Mouse moves reaching
 * EventFilter switch the tooltip manager between the map's own floating tooltip and the one it
 * held before. ResetControls undoes all of this and runs from the constructor, the destructor and
 * Close.
 */
#include "Frontend2D/Logbook/PoliticalMap.h"

#include <cstdlib>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/ExTooltip.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/SeaChart/SeemapConfig.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "archive/Archive.h"
#include "plexa/DrawableFactory.h"
#include "plexa/EngineLink.h"
#include "plexa/SkarnelClient.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBoxEx.h"
#include "plexa/WindowManager.h"
#include "skarnel/TextureManager.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;

namespace {
// Icon numbers handed to SetIcon: one for the close button, one for a town with the player's
// office, and one for a town whose trade counter holds a licence.
constexpr int kQuitIcon = 25;
constexpr int kOfficeIcon = 19;
constexpr int kLicenceIcon = 12;

// The context client's tooltip manager, or nullptr when there is no context client; every caller
// here checks for null.
NPlexa::CTTipManager* Tooltips() {
  NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context();
  return client ? &client->GetTTipManager() : nullptr;
}

// A town counts as the player's once it has the founded state; such towns get the own template, no
// office or licence icon, and the player's tooltip text.
bool IsPlayerTown(const CStadt& town) { return town.HasState(NTownState::kFounded); }

// The area file's bytes through the engine's archive; empty when it is not there.
std::vector<uint8_t> ReadAreaFile(const char* name) {
  std::vector<uint8_t> bytes;
  NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
  if (!textures) return bytes;
  ARC_HANDLE archive = textures->GetArchiveHandle();
  const void* data = nullptr;
  int size = 0;
  if (!arc_CreateMemMapped(archive, name, &data, &size)) return bytes;
  // The mapped bytes are copied before the release below, so the vector stays valid after the
  // archive gives the mapping back; a size of 0 yields an empty vector.
  if (data && size > 0) bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  arc_ReleaseMemMapped(archive, name);
  return bytes;
}
}  // namespace

// Both the constructor and the destructor run ResetControls, so a map destroyed without Close
// still removes its event filter, gives the saved tooltip back and destroys its town buttons.
CPoliticalMap::CPoliticalMap() { ResetControls(); }

CPoliticalMap::~CPoliticalMap() { ResetControls(); }

void CPoliticalMap::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  CDrawable* screen = GetScreen();
  // Sizes of 0 or less keep the defaults (the scales divide by them).
  const SSeemapConfig chart = ReadSeemapConfig();
  // Example: an 800-pixel-wide screen and a chart sizeX of 1600 give m_fScaleX 0.5, so a town at
  // chart x 1000 is centred at screen x 500.
  m_fScaleX = float(std::abs(screen->Width())) / float(chart.sizeX);
  m_fScaleY = float(std::abs(screen->Height())) / float(chart.sizeY);

  m_pBtnNormal = FindControl<CIconButton>("PKA_Btn_01", "CIconButton");
  m_pBtnNoRep = FindControl<CIconButton>("PKA_Btn_02", "CIconButton");
  m_pBtn03 = FindControl<CIconButton>("PKA_Btn_03", "CIconButton");
  m_pBtnOwn = FindControl<CIconButton>("PKA_Btn_blue", "CIconButton");
  // The own-town template stays hidden; only its copies on founded towns are shown.
  m_pBtnOwn->Show(false);

  m_pQuit = FindControl<CIconButton>("PKA_Quit", "CIconButton");
  m_pQuit->ConnectClicked([this] { RequestClose(); });
  const CPoint quitAt{7, 6};
  m_pQuit->SetIcon(0, kQuitIcon, &quitAt, true, true);

  // Town buttons are copied from the templates found above, so this call must come after them;
  // CreateTownButtons makes no buttons if any of the three templates it uses is missing.
  CreateTownButtons();

  m_pGlow = FindControl<NPlexa::CStatic>("PKA_Glow", "CStatic");
  m_pGlow->Show(false);
  // The glow's place relative to the first template, given out by GlowOffset so the glow can be
  // put at the same offset from any town button.
  m_glowOffset = CPoint{m_pGlow->Pos().x - m_pBtnNormal->Pos().x, m_pGlow->Pos().y - m_pBtnNormal->Pos().y};

  m_pMap = FindControl<CDynamicImg>("PKA_Map2", "CDynamicImg");
  if (m_pMap->LoadImage(kMapImage)) m_pMap->SetSourceRect(NPlexa::CRect{0, 0, m_pMap->Height(), m_pMap->Width()});
  m_pCoast = FindControl<CDynamicImg>("PKA_Coast", "CDynamicImg");
  m_pCoast->Show(false);

  // m_bFiltering records that the filter went in, so ResetControls removes it only when it was
  // installed, and only once.
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) {
    client->InstallEventFilter(this);
    m_bFiltering = true;
  }
  // The first template stays as the legend's button.
  m_pBtnNormal->Enable(false);
}

void CPoliticalMap::CreateTownButtons() {
  DestroyTownButtons();
  CDrawable* screen = GetScreen();
  if (!screen || !m_pBtnNormal || !m_pBtnNoRep || !m_pBtnOwn) return;
  const CHaendlerHandle playerHandle = GetPlayerHandle();
  const CHaendler* player = playerHandle.Get();
  const int mapWidth = std::abs(screen->Width());
  // Each known town gets one button, named after its handle value; unknown towns and handles
  // without a town are skipped.
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    const CStadt* town = handle.Get();
    if (!town || !town->HasState(NTownState::kKnown)) return;
    const bool own = IsPlayerTown(*town);
    const uint8_t nation = town->GetNation();
    // Own towns are never marked no-reputation; another town is when there is no player, when its
    // nation is 4 or above, or when the player's reputation level with that nation is 0. Such
    // buttons get the no-reputation template and no click handler below.
    const bool noReputation = !own && (!player || nation >= 4 || player->GetRepLevel(nation) == 0);
    CIconButton* tmpl = own ? m_pBtnOwn : noReputation ? m_pBtnNoRep : m_pBtnNormal;
    auto* button = static_cast<CIconButton*>(NPlexa::g_pDrawableFab->CreateTypeCopy(
        "CIconButton", FormatText("PKA_StadtDrawable_%i", int32_t(handle.GetValue())), screen, tmpl));
    if (!button) return;
    button->Create();
    button->Enable(true);
    button->Show(true);
    if (!own) {
      // Only foreign towns carry an icon, and the office icon wins over the licence icon when both
      // apply.
      int icon = -1;
      if (FindKontor(playerHandle, handle))
        icon = kOfficeIcon;
      else if (town->GetTradeCounter().HoldsLicence())
        icon = kLicenceIcon;
      if (icon >= 0) button->SetIcon(0, icon, nullptr, true, true);
    }
    SetTownTooltip(handle, button);
    if (!noReputation) button->ConnectClicked([this, handle] { OnTownClicked(handle); });
    const int w = std::abs(button->Width()), h = std::abs(button->Height());
    const CMapPos pos = town->GetPos();
    // Buttons are centred on the scaled town position; one that would reach within kEdgeGap of the
    // right edge is pulled back. Example: map width 800, button width 20 and x 790 give 810 > 790,
    // so x becomes 770.
    int x = int(float(pos.x) * m_fScaleX) - w / 2;
    const int y = int(float(pos.y) * m_fScaleY) - h / 2;
    if (x + w > mapWidth - kEdgeGap) x = mapWidth - w - kEdgeGap;
    button->SetPos(x, y);
    // DestroyTownButtons at the start has emptied the map, so each town's entry is set once per
    // build.
    m_buttons[handle.GetValue()] = button;
  });
}

void CPoliticalMap::DestroyTownButtons() {
  // Taken out first: a destroyed button reaches ObjectGone, which edits the map.
  std::map<uint32_t, CIconButton*> buttons;
  buttons.swap(m_buttons);
  for (auto& [value, button] : buttons)
    if (button) button->Destroy();
}

CIconButton* CPoliticalMap::TownButton(CStadtHandle town) const {
  const auto it = m_buttons.find(town.GetValue());
  return it == m_buttons.end() ? nullptr : it->second;
}

void CPoliticalMap::SetTownTooltip(CStadtHandle handle, CIconButton* button) {
  const CStadt* town = handle.Get();
  if (!town || !button) return;
  const std::u16string name = TownName(handle);
  const std::u16string inhabitants = FormatInhabitants(town->GetPopulation());
  std::u16string text;
  if (IsPlayerTown(*town)) {
    // Own towns show name and inhabitants; other towns add the nation's in-text symbol, found by
    // offsetting INTEXT_NATION_ENGLAND by the nation number, and the nation's name.
    text = NPlexa::g_pStringMgr->Format("IDT_POLITICAL_MAP_SPIELER", {name, inhabitants});
  } else {
    const uint8_t nation = town->GetNation();
    text = NPlexa::g_pStringMgr->Format(
        "IDT_POLITICAL_MAP", {name, IntextSymbolText(uint8_t(nation + INTEXT_NATION_ENGLAND)), NationName(nation), inhabitants});
  }
  button->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, text);
}

void CPoliticalMap::OnTownClicked(CStadtHandle town) { m_townChosen.emit(town); }

std::vector<uint32_t> CPoliticalMap::BuildOverlayPixels(const std::vector<uint8_t>& area, int width, int height,
                                                        const std::vector<CStadtHandle>& towns) {
  std::vector<uint32_t> pixels;
  // An area of the wrong size yields an empty vector, which ShowOverlay takes as nothing to draw.
  if (width <= 0 || height <= 0 || area.size() != size_t(width) * size_t(height)) return pixels;
  // The colour of each town number, looked up once: 0 for none.
  uint32_t colour[256] = {};
  // Slot i belongs to town number i. Towns at kTownNumbers or beyond, unknown towns and nations 4
  // and above keep colour 0, as does any area byte of 60 or higher.
  for (size_t number = 0; number < towns.size() && number < size_t(kTownNumbers); ++number) {
    const CStadt* town = towns[number].Get();
    if (!town || !town->HasState(NTownState::kKnown) || town->GetNation() >= 4) continue;
    const uint8_t nation = town->GetNation();
    // The stored colour's alpha is replaced by the nation's: nation 1 gives (0xFF6400B4 &
    // 0x00FFFFFF) | 0xE6 << 24 = 0xE66400B4.
    colour[number] = (kNationColors[nation] & 0x00FFFFFFu) | (uint32_t(kNationAlpha[nation]) << 24);
  }
  pixels.resize(area.size());
  // Each byte of the area picks its own pixel's colour, so a 3 by 2 area gives six pixels in the
  // same row order.
  for (size_t i = 0; i < area.size(); ++i) pixels[i] = colour[area[i]];
  return pixels;
}

void CPoliticalMap::ShowOverlay(bool show) {
  if (!m_pCoast) return;
  if (show) {
    // Index i holds the handle of town number i; numbers without a living town keep a default
    // handle.
    std::vector<CStadtHandle> towns(kTownNumbers);
    for (int number = 0; number < kTownNumbers; ++number) {
      const CStadtHandle town = GetTownHandleByNumber(uint8_t(number));
      if (town.Get()) towns[size_t(number)] = town;
    }
    const int width = std::abs(m_pCoast->Width()), height = std::abs(m_pCoast->Height());
    const std::vector<uint32_t> pixels = BuildOverlayPixels(ReadAreaFile(kAreaFile), width, height, towns);
    // Pixels are 32-bit, so the row pitch is width * 4. When no pixels are built or the image is
    // not created, no source rect is set, and the overlay is still shown or hidden as asked.
    if (!pixels.empty() && m_pCoast->CreateFromPixels(pixels.data(), width, height, width * 4))
      m_pCoast->SetSourceRect(NPlexa::CRect{8, 8, height - 4, width - 8});
  }
  m_pCoast->Show(show);
}

void CPoliticalMap::CreateTooltip() {
  CDrawable* screen = GetScreen();
  if (!screen) return;
  // Asked again, the tooltip from before stays the one to give back.
  NPlexa::CTTipManager* tooltips = Tooltips();
  if (tooltips && !m_bOwnTooltip) {
    // Saved only while the map's own tooltip is not the manager's; otherwise the map would save
    // its own tooltip as the one to give back.
    m_pSavedTooltip = tooltips->TooltipDrawable();
    m_uSavedDelay = m_pSavedTooltip ? m_pSavedTooltip->TTipDelay() : kDefaultDelay;
  }
  auto* tmpl = FindControl<NPlexa::CTextBoxEx>("PKA_TooltipTmpl", "CTextBoxEx");
  // The floating tooltip is created once and reused on later calls, but it takes the template's
  // look and the screen's bounds on every call.
  if (!m_pTooltip) {
    m_pTooltip = static_cast<CExTooltip*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CExTooltip", "Cv2ExTooltip", nullptr));
    if (m_pTooltip) m_pTooltip->Create();
  }
  if (m_pTooltip) {
    m_pTooltip->SetFromTemplate(tmpl);
    m_pTooltip->SetFloating(true);
    m_pTooltip->SetBounds(screen->AbsRect());
  }
  tmpl->Show(false);
  // Opened from a button outside the map, the mouse still rests there: that button's tooltip
  // stays the interface's, not a text of the map's own window cut at the map's edge.
  NPlexa::CWindowManager* wm = NPlexa::CContextObject::WindowManager();
  UseOwnTooltip(!wm || OwnTooltipServes(wm->GetMousePos()));
}

bool CPoliticalMap::OwnTooltipServes(NPlexa::CPoint mouse) const {
  const CDrawable* screen = GetScreen();
  const bool overQuit = m_pQuit && m_pQuit->IsShown() && m_pQuit->AbsRect().Contains(mouse);
  // True only over the map's screen and not over a shown close button; false when there is no
  // screen.
  return screen && !overQuit && screen->AbsRect().Contains(mouse);
}

void CPoliticalMap::UseOwnTooltip(bool own) {
  NPlexa::CTTipManager* tooltips = Tooltips();
  // Nothing happens without a manager or an own tooltip, or when the wanted state is already set,
  // so repeated mouse moves change nothing.
  if (!tooltips || !m_pTooltip || own == m_bOwnTooltip) return;
  if (own) {
    // The own tooltip shows after kOwnDelay (100); giving it back restores the saved tooltip's
    // delay, which is kDefaultDelay (1000) when none was saved.
    m_pTooltip->SetTTipDelay(kOwnDelay);
    tooltips->SetTooltipDrawable(m_pTooltip);
  } else {
    if (m_pSavedTooltip) m_pSavedTooltip->SetTTipDelay(m_uSavedDelay);
    tooltips->SetTooltipDrawable(m_pSavedTooltip);
  }
  m_bOwnTooltip = own;
}

bool CPoliticalMap::EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) {
  CDrawable* screen = GetScreen();
  // Only mouse moves while the screen is shown matter. The filter always returns false, so every
  // event still reaches its target.
  if (!event || event->Type() != NPlexa::EVENT_MOUSE_MOVE || !screen || !screen->IsShown()) return false;
  UseOwnTooltip(OwnTooltipServes(static_cast<NPlexa::CMouseEvent*>(event)->Point()));
  return false;
}

void CPoliticalMap::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CPoliticalMap::ResetControls() {
  if (m_bFiltering) {
    if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
    m_bFiltering = false;
  }
  m_pBtnNormal = m_pBtnNoRep = m_pBtn03 = m_pBtnOwn = m_pQuit = nullptr;
  m_pGlow = nullptr;
  m_pMap = m_pCoast = nullptr;
  // The templates are already nulled here, and DestroyTownButtons does not use them.
  DestroyTownButtons();
  if (m_pTooltip) {
    // The manager gets its saved tooltip back before the own one is destroyed, so the manager is
    // not left pointing at a destroyed drawable.
    UseOwnTooltip(false);
    m_pTooltip->SetTTipText(u"");
    m_pTooltip->Destroy();
    m_pTooltip = nullptr;
  }
  m_bOwnTooltip = false;
  // The saved delay is restored again for the case where the own tooltip was never swapped in;
  // then the pointer and delay go back to their empty values.
  if (m_pSavedTooltip) m_pSavedTooltip->SetTTipDelay(m_uSavedDelay);
  m_pSavedTooltip = nullptr;
  m_uSavedDelay = kDefaultDelay;
  CBaseControl::ResetControls();
}

// Every held pointer to the gone object is dropped, and a town button that is the gone object
// leaves m_buttons, so TownButton does not hand out a destroyed button.
void CPoliticalMap::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  Forget(m_pBtnNormal, object);
  Forget(m_pBtnNoRep, object);
  Forget(m_pBtn03, object);
  Forget(m_pBtnOwn, object);
  Forget(m_pQuit, object);
  Forget(m_pGlow, object);
  Forget(m_pMap, object);
  Forget(m_pCoast, object);
  Forget(m_pTooltip, object);
  Forget(m_pSavedTooltip, object);
  for (auto it = m_buttons.begin(); it != m_buttons.end();)
    if (static_cast<const NPlexa::CObject*>(it->second) == object)
      it = m_buttons.erase(it);
    else
      ++it;
}
