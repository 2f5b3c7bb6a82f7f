/*
 * Extends the political map with the route editor's controls and route drawing. Setup binds the
 * delete button and message boxes and creates a line client laid over the map picture;
 * ResetControls and ObjectGone drop those pointers again. OnTownClicked passes a town on as
 * TownClicked only while editable and only if it differs from the last clicked town; OnDeleteLast
 * clears that memory before emitting DeleteLastClicked. DrawRoute clears and redraws every line on
 * each call, so the caller always passes the whole route.
 */
#include "Frontend2D/AutoTrade/AutoHandelKarte.h"

#include "Base/TextCache.h"
#include "Frontend2D/Drawables/DrawClient.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/WorldTexts.h"
#include "plexa/Button.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBox.h"

CAutoHandelKarte::CAutoHandelKarte() = default;

CAutoHandelKarte::~CAutoHandelKarte() = default;

void CAutoHandelKarte::Setup(NPlexa::CObject* parent) {
  CPoliticalMap::Setup(parent);
  NPlexa::CDrawable* screen = GetScreen();
  if (!screen) return;
  // The sub screen is loaded first because the AHK_ controls looked up below live in it.
  CreateSubScreen(screen, kScreenFile)->Show(true);
  m_deleteLast = FindControl<NPlexa::CButton>("AHK_BtnDelLast", "CIconButton");
  m_deleteLast->ConnectClicked(sigc::mem_fun(*this, &CAutoHandelKarte::OnDeleteLast));
  // The line client is created by type name and may be null, which is why every later use of
  // m_lines checks it.
  m_lines = static_cast<CDrawClient*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CDrawClient", "AHK_LinienClient", screen));
  if (m_lines) {
    m_lines->Create();
    if (CDynamicImg* map = MapImage()) {
      m_lines->SetPos(map->Pos());
      m_lines->SetSize(map->Width(), map->Height());
      // Over the map's picture, under the towns.
      m_lines->InsertBefore(map);
    }
    m_lines->Show(true);
  }
  m_frame1 = FindControl<NPlexa::CTextBox>("AHK_Msg_Frame_1", "CTextBox");
  m_text = FindControl<NPlexa::CTextBox>("AHK_Msg_Txt", "CTextBox");
  m_warning = FindControl<NPlexa::CTextBox>("AHK_Warn", "CTextBox");
  m_frame2 = FindControl<NPlexa::CTextBox>("AHK_Msg_Frame_2", "CTextBox");
  m_warning->Show(false);
  m_frame2->Show(false);
  m_frame1->Show(true);
  m_text->Show(true);
  if (CIconButton* legend = LegendButton()) legend->Enable(false);
  // The button follows the flag as it stands, so a SetEditable made before Setup still takes
  // effect here.
  m_deleteLast->Enable(m_editable);
}

void CAutoHandelKarte::ResetControls() {
  m_deleteLast = nullptr;
  m_lines = nullptr;
  m_frame1 = m_text = m_frame2 = m_warning = nullptr;
  CPoliticalMap::ResetControls();
}

void CAutoHandelKarte::ObjectGone(NPlexa::CObject* object) {
  CPoliticalMap::ObjectGone(object);
  Forget(m_deleteLast, object);
  Forget(m_lines, object);
  Forget(m_frame1, object);
  Forget(m_text, object);
  Forget(m_frame2, object);
  Forget(m_warning, object);
}

void CAutoHandelKarte::SetEditable(bool editable) {
  m_editable = editable;
  // Before Setup the button is still null; only the flag is stored then, and Setup applies it.
  if (m_deleteLast) m_deleteLast->Enable(editable);
}

void CAutoHandelKarte::OnTownClicked(CStadtHandle town) {
  // A second click on the same town is ignored, so one town is never added twice in a row;
  // m_lastClicked changes only after the signal went out.
  if (!m_editable || town == m_lastClicked) return;
  TownClicked.emit(town);
  m_lastClicked = town;
}

void CAutoHandelKarte::OnDeleteLast() {
  // The same town may then be clicked again.
  m_lastClicked = CStadtHandle();
  if (m_editable) DeleteLastClicked.emit();
}

void CAutoHandelKarte::SetTownTooltip(CStadtHandle handle, CIconButton* button) {
  const CStadt* town = handle.Get();
  if (!town || !button) return;
  const std::u16string name = TownName(handle);
  std::u16string text;
  // Founded towns get the player text with the name only; any other town gets its name plus a
  // symbol picked by its nation, counted from INTEXT_NATION_ENGLAND.
  if (town->HasState(NTownState::kFounded))
    text = NPlexa::g_pStringMgr->Format("IDCV_AHK_TOOLTIP_SPIELER", {name});
  else
    text = NPlexa::g_pStringMgr->Format(
        "IDCV_AHK_TOOLTIP", {name, IntextSymbolText(uint8_t(town->GetNation() + INTEXT_NATION_ENGLAND))});
  button->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, text);
}

NPlexa::CPoint CAutoHandelKarte::MapPosition(CStadtHandle town) const {
  const CStadt* t = town.Get();
  if (!t) return NPlexa::CPoint{};
  const CMapPos pos = t->GetPos();
  // Each coordinate is scaled and then truncated: a chart x of 401 at a scale of 0.5 gives 200.
  return NPlexa::CPoint{int(float(pos.x) * ScaleX()), int(float(pos.y) * ScaleY())};
}

void CAutoHandelKarte::DrawRoute(const std::vector<CStadtHandle>& towns) {
  // The glow is hidden first and comes back only when the route's first town has a button.
  if (NPlexa::CStatic* glow = Glow()) glow->Show(false);
  if (m_lines) m_lines->ClearLines();
  NPlexa::CPoint previous{};
  // The shadow is drawn one pixel right and down, one pixel wide, beneath the two-pixel white
  // line.
  const NPlexa::CPoint shadow{1, 1};
  for (size_t i = 0; i < towns.size(); ++i) {
    const NPlexa::CPoint p = MapPosition(towns[i]);
    if (i == 0) {
      const CIconButton* marker = TownButton(towns[i]);
      if (NPlexa::CStatic* glow = Glow(); glow && marker) {
        glow->Show(true);
        glow->SetPos(marker->Pos() + GlowOffset());
      }
    } else if (m_lines) {
      m_lines->AddLine(previous + shadow, p + shadow, kDashed, 1, kShadowColour);
      m_lines->AddLine(previous, p, kDashed, 2, kLineColour);
    }
    previous = p;
  }
  // A route of towns A, B, C gets the legs A-B and B-C and then the closing line C-A; with two
  // towns a closing line would only retrace A-B.
  if (towns.size() >= 3 && m_lines) m_lines->AddLine(previous, MapPosition(towns.front()), kDashed, 2, kClosingColour);
  if (m_text) m_text->Show(true);
  if (m_frame1) m_frame1->Show(true);
  // Below kFullRoute towns the second frame shows; from 16 on, the warning shows in its place.
  if (m_frame2) m_frame2->Show(towns.size() < kFullRoute);
  if (m_warning) m_warning->Show(towns.size() >= kFullRoute);
}
