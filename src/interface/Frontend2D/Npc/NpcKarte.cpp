/*
 * Shows a sea-chart panel with a marker for each known town and highlighted, clickable markers for
 * up to four towns chosen by the caller. Setup must run first: it loads the screen, computes the
 * chart-to-screen scale that PlaceMarker uses for every marker, and loads the town table that
 * AddTowns reads goods from. While the panel exists it shows its own tooltip, then restores the
 * previous one. An event filter decides which tooltip is active by checking whether the mouse is
 * over the screen. ResetControls undoes all of this, and both Close and the destructor call it.
 */
#include "Frontend2D/Npc/NpcKarte.h"

#include <cstdlib>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/ExTooltip.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Npc/NpcPanels.h"
#include "Frontend2D/SeaChart/SeemapConfig.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/StadtTabelle.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "plexa/DrawableFactory.h"
#include "plexa/SkarnelClient.h"
#include "plexa/StringManager.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;

namespace {
constexpr int kQuitIcon = 25;
constexpr uint32_t kTownTint = 0x96FFFFFF;
constexpr uint8_t kSymbolGoods = 19;  // goods with an in-text symbol

// Gives null when there is no client context, so every tooltip step below is skipped.
NPlexa::CTTipManager* Tooltips() {
  NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context();
  return client ? &client->GetTTipManager() : nullptr;
}
}  // namespace

CNpcKarte::CNpcKarte() = default;

CNpcKarte::~CNpcKarte() { ResetControls(); }

void CNpcKarte::Setup(NPlexa::CObject* parent) {
  if (!LoadPanelScreen(*this, parent, kScreenFile)) return;
  CDrawable* screen = GetScreen();
  const SSeemapConfig chart = ReadSeemapConfig();
  // Chart units map to screen pixels by the magnitude of the screen size; for example, a 500-pixel
  // screen over a 1000-unit chart gives a scale of 0.5.
  m_fScaleX = float(std::abs(screen->Width())) / float(chart.sizeX);
  m_fScaleY = float(std::abs(screen->Height())) / float(chart.sizeY);

  m_pHighlightTmpl = FindControl<CIconButton>("NPK_Btn_01", "CIconButton");
  m_pTownTmpl = FindControl<CIconButton>("NPK_Btn_02", "CIconButton");
  m_pQuit = FindControl<CIconButton>("NPK_Quit", "CIconButton");
  const CPoint quitAt{7, 6};
  m_pQuit->SetIcon(0, kQuitIcon, &quitAt, true, true);
  m_pQuit->ConnectClicked([this] { RequestClose(); });

  m_pTownTable = std::make_unique<CStadtTabelle>();
  m_pTownTable->Load();
  // Only towns in the known state get a marker, named by their town number; a town whose handle is
  // empty is skipped.
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    const CStadt* town = handle.Get();
    if (!town || !town->HasState(NTownState::kKnown)) return;
    const CMapPos pos = town->GetPos();
    CIconButton* marker = PlaceMarker(m_pTownTmpl, FormatText("AHK_StadtDrawable_%i", int32_t(town->GetTownNumber())),
                                      pos.x, pos.y, true);
    if (!marker) return;
    // Applies the tint to looks 0 to 5 so the marker keeps it in each of those states.
    for (int look = 0; look < 6; ++look) marker->SetStateColor(look, kTownTint);
  });

  if (NPlexa::CTTipManager* tooltips = Tooltips()) {
    // Keeps the tooltip drawable and its delay that UseOwnTooltip(false) puts back; with no
    // drawable, kDefaultDelay is kept instead.
    m_pPreviousTooltip = tooltips->TooltipDrawable();
    m_uPreviousDelay = m_pPreviousTooltip ? m_pPreviousTooltip->TTipDelay() : kDefaultDelay;
  }
  m_pTooltip = static_cast<CExTooltip*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CExTooltip", "Cv2ExTooltip", nullptr));
  auto* tmpl = FindControl<NPlexa::CTextBoxEx>("NPK_TooltipTmpl", "CTextBoxEx");
  if (m_pTooltip) {
    m_pTooltip->Create();
    m_pTooltip->SetFromTemplate(tmpl);
  }
  // The template only supplies the style of the tooltip, so it is hidden even when no tooltip was
  // created.
  tmpl->Show(false);
  screen->SetPos(GetLayoutPos("TMPL_AutoHandelKarte"));
  if (m_pTooltip) {
    m_pTooltip->SetFloating(true);
    m_pTooltip->SetBounds(screen->AbsRect());
  }
  // m_bFiltering records that the filter was installed, so ResetControls removes it only in that
  // case.
  UseOwnTooltip(true);
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) {
    client->InstallEventFilter(this);
    m_bFiltering = true;
  }
}

// Centres a copy of the template on the scaled point; with scale 0.5, x 400 and width 20, left is
// 200 - 10 = 190. With keepOffEdge, a marker that would pass kEdgeGap from the right edge is moved
// left so its right side sits at that limit.
CIconButton* CNpcKarte::PlaceMarker(CIconButton* tmpl, const std::string& name, int x, int y, bool keepOffEdge) {
  CDrawable* screen = GetScreen();
  if (!screen || !tmpl) return nullptr;
  auto* marker = static_cast<CIconButton*>(NPlexa::g_pDrawableFab->CreateTypeCopy("CIconButton", name, screen, tmpl));
  if (!marker) return nullptr;
  marker->Create();
  marker->Enable(true);
  marker->Show(true);
  const int w = std::abs(marker->Width()), h = std::abs(marker->Height());
  int left = int(float(x) * m_fScaleX) - w / 2;
  const int top = int(float(y) * m_fScaleY) - h / 2;
  const int limit = std::abs(screen->Width()) - kEdgeGap;
  if (keepOffEdge && left + w > limit) left = limit - w;
  marker->SetPos(left, top);
  return marker;
}

void CNpcKarte::AddTowns(const std::array<uint8_t, 4>& towns) {
  if (!GetScreen() || !m_pHighlightTmpl) return;
  // A town number with no position entry gets no marker, and its index is skipped.
  const CSeaMarkerPosTable& positions = GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions);
  for (int32_t i = 0; i < 4; ++i) {
    const uint8_t number = towns[size_t(i)];
    CMapPos pos;
    if (!positions.GetEntry(number, pos)) continue;
    CIconButton* marker =
        PlaceMarker(m_pHighlightTmpl, FormatText("AHK_StadtDrawable_add_%i", i), pos.x, pos.y, false);
    if (!marker) continue;
    // The signal carries the slot index 0 to 3, not the town number.
    marker->ConnectClicked([this, i] { m_townClicked.emit(i); });
    std::u16string goods;
    // Only the first table row with this town number is used; goods kinds at or above kSymbolGoods
    // are skipped, and kind 3, for example, becomes the tag
    // "<g:scripts/INTEXT_WARE_03_800x600.screen>".
    for (uint32_t index = 0; m_pTownTable && index < m_pTownTable->GetCount(); ++index) {
      if (m_pTownTable->GetTownNumber(index) != number) continue;
      for (uint32_t slot = 0; slot < CStadtTabelle::kGoodsEntries; ++slot) {
        const uint8_t kind = m_pTownTable->GetGoods(index, slot);
        if (kind >= kSymbolGoods) continue;
        const std::string tag = FormatText("<g:scripts/INTEXT_WARE_%02d_800x600.screen>", int32_t(kind));
        goods.append(tag.begin(), tag.end());
      }
      break;
    }
    const std::u16string name = NPlexa::g_pStringMgr->GetText(FormatText("ID_TOWN_%02d", int32_t(number)).c_str());
    marker->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, NPlexa::g_pStringMgr->Format("IDCV_FORMAT_NPC_TOWNMAP_TT", {name, goods}));
  }
}

// Without its own tooltip, the panel falls back to the remembered drawable, which may be null.
void CNpcKarte::UseOwnTooltip(bool own) {
  NPlexa::CTTipManager* tooltips = Tooltips();
  if (!tooltips) return;
  if (own && m_pTooltip) {
    m_pTooltip->SetTTipDelay(kOwnDelay);
    tooltips->SetTooltipDrawable(m_pTooltip);
  } else {
    if (m_pPreviousTooltip) m_pPreviousTooltip->SetTTipDelay(m_uPreviousDelay);
    tooltips->SetTooltipDrawable(m_pPreviousTooltip);
  }
}

bool CNpcKarte::EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) {
  CDrawable* screen = GetScreen();
  // Returns false in every case, so the mouse move still reaches its other receivers.
  if (!event || event->Type() != NPlexa::EVENT_MOUSE_MOVE || !screen || !screen->IsShown()) return false;
  UseOwnTooltip(screen->AbsRect().Contains(static_cast<NPlexa::CMouseEvent*>(event)->Point()));
  return false;
}

void CNpcKarte::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CNpcKarte::ResetControls() {
  if (m_bFiltering) {
    if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
    m_bFiltering = false;
  }
  // The previous tooltip is restored before the panel's own is destroyed, so the manager is not
  // left holding the destroyed drawable.
  if (m_pTooltip) {
    UseOwnTooltip(false);
    m_pTooltip->SetTTipText(u"");
    m_pTooltip->Destroy();
    m_pTooltip = nullptr;
  }
  m_pPreviousTooltip = nullptr;
  m_uPreviousDelay = kDefaultDelay;
  // A second call finds the flag and the tooltip cleared and skips those steps.
  m_pHighlightTmpl = m_pTownTmpl = m_pQuit = nullptr;
  m_pTownTable.reset();
  CBaseControl::ResetControls();
}

void CNpcKarte::ObjectGone(NPlexa::CObject* object) {
  // Each pointer the panel keeps is passed to Forget along with the object that went away.
  CBaseControl::ObjectGone(object);
  Forget(m_pHighlightTmpl, object);
  Forget(m_pTownTmpl, object);
  Forget(m_pQuit, object);
  Forget(m_pTooltip, object);
  Forget(m_pPreviousTooltip, object);
}
