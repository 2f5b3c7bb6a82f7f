/*
 * Runs the automatic-trade panel of the control interface: a page loaded from a screen file whose
 * six buttons are wired to handlers, and the selected convoy it works on. The edit and map buttons
 * create a CAutoTradeCenter on demand, together with a modal backdrop behind the interface bar.
 * Closing goes through CloseEditor, which removes both. Without an editor, deleting the route and
 * toggling active act on the convoy's route directly; maintenance always does. Update refreshes
 * the toggles and shows the buttons only when the captain's summed skills reach the required
 * total, otherwise a note.
 */
#include "Frontend2D/AutoTrade/InterfaceAutoHandel.h"

#include "Base/TextFormat.h"
#include "Frontend2D/AutoTrade/AutoTradeCenter.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Simulation/Captain.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "plexa/Button.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"

namespace {
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

// The route of a convoy the panel may edit: the player's own (made on first use); null for
// any other convoy, which has none.
CAutoTradeLogic* RouteOf(CConvoyHandle convoy) {
  CKonvoi* k = convoy.Get();
  return k ? k->GetAutoTradeRoute() : nullptr;
}

// Throws CException when the convoy is gone or has no route.
CAutoTradeLogic& RouteOrThrow(CConvoyHandle convoy) {
  CAutoTradeLogic* route = RouteOf(convoy);
  if (!route) throw CException(0, "CAutoTradeCenter::ActivateCurrentRoute - convoy has no autotrade logic");
  return *route;
}
}  // namespace

CInterfaceAutoHandel::CInterfaceAutoHandel() = default;

// Closing the editor here resets the centre and removes the modal backdrop before the panel goes.
CInterfaceAutoHandel::~CInterfaceAutoHandel() { CloseEditor(); }

// The cast gives null when the peers' menu is not a CGameMenu, so every caller tests the result.
CGameMenu* CInterfaceAutoHandel::Menu() const { return dynamic_cast<CGameMenu*>(GetGameScreenPeers().menu); }

// Sums the skills from barter through navigation inclusive, by their enum values. It gives 0 when
// the convoy or its captain is gone.
int32_t CInterfaceAutoHandel::CaptainSkills(CConvoyHandle convoy) {
  const CKonvoi* k = convoy.Get();
  const CCaptain* captain = k ? k->GetCaptainHandle().Get() : nullptr;
  int32_t skills = 0;
  if (captain)
    for (uint8_t s = CCaptain::CSKILL_BARTER; s <= CCaptain::CSKILL_NAVIGATION; ++s) skills += captain->GetSkill(s);
  return skills;
}

void CInterfaceAutoHandel::Setup(NPlexa::CObject* parent) {
  // When the screen cannot be loaded, no button is looked up or connected.
  if (!SetupFromFile(parent, kScreenFile)) return;
  m_loadSave = FindControl<NPlexa::CButton>("IAH_Btn_LadenSpeichern", "CIconButton");
  m_loadSave->ConnectClicked([this] {
    if (CGameMenu* menu = Menu()) menu->OpenRouteFiles();
  });
  m_mapButton = FindControl<NPlexa::CButton>("IAH_Btn_Karte", "CIconButton");
  m_mapButton->ConnectClicked([this] { OnMapButton(); });
  m_deleteButton = FindControl<NPlexa::CButton>("IAH_Btn_Undo", "CIconButton");
  // Null asks the confirmation question first; the yes answer calls again with the dialog.
  m_deleteButton->ConnectClicked([this] { OnDeleteRoute(nullptr); });
  m_editButton = FindControl<NPlexa::CButton>("IAH_Btn_Edit", "CIconButton");
  m_editButton->ConnectClicked([this] { OnEditButton(); });
  m_active = FindControl<NPlexa::CButton>("IAH_Aktiv", "CButton");
  m_active->SignalToggled().connect([this](bool on) { OnActiveToggled(on); });
  m_maintenance = FindControl<NPlexa::CButton>("IAH_Wartung", "CButton");
  m_maintenance->SignalToggled().connect([this](bool on) { OnMaintenanceToggled(on); });
}

void CInterfaceAutoHandel::Close() {
  CBaseControl::Close();
  // The buttons went with the screen; the editor goes when the bar shows another tab (the
  // control interface's tab change).
  m_loadSave = m_mapButton = m_deleteButton = m_active = m_editButton = m_maintenance = nullptr;
}

// Closes this panel's editor, then has the menu close its own editor as well.
void CInterfaceAutoHandel::ResetControls() {
  CloseEditor();
  if (CGameMenu* menu = Menu()) menu->CloseAutoTradeEditor();
}

void CInterfaceAutoHandel::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  Forget(m_loadSave, object);
  Forget(m_mapButton, object);
  Forget(m_deleteButton, object);
  Forget(m_active, object);
  Forget(m_editButton, object);
  Forget(m_maintenance, object);
}

// --- the convoy and the centre -------------------------------------------------------------

void CInterfaceAutoHandel::SetConvoy(CConvoyHandle convoy) {
  // With an editor open, a convoy that has a route reloads the draft. SetConvoy on the centre
  // throws without a route, hence the check.
  m_convoy = convoy;
  if (m_centre) {
    // Another trader's convoy has no route to edit: as for a convoy that is gone.
    if (RouteOf(convoy))
      m_centre->SetConvoy(convoy);
    else
      CloseEditor();
  } else if (CGameMenu* menu = Menu()) {
    menu->CloseAutoTradeEditor();
  }
}

void CInterfaceAutoHandel::ShowModal(bool show) {
  CGameMenu* menu = Menu();
  if (show) {
    // The backdrop screen is made once and kept until the modal is hidden. A failed creation
    // returns before the menu registers anything.
    if (!m_modal.GetScreen()) {
      NPlexa::CDrawable* screen = NPlexa::g_pDrawableFab->CreateTypeRaw("CDrawable", "IAH_ModalScreen", nullptr);
      if (!screen) return;
      screen->Create();
      m_modal.SetScreen(screen);
    }
    // Behind the window that holds this page (the interface bar), so that it stays in reach.
    NPlexa::CDrawable* holder = GetScreen();
    // Walks up while a grandparent exists, so it stops at the root's child: for page, tab, bar,
    // root, that is the bar.
    while (holder && holder->ParentDrawable() && holder->ParentDrawable()->ParentDrawable())
      holder = holder->ParentDrawable();
    if (holder) m_modal.GetScreen()->InsertAfter(holder);
    if (menu) {
      menu->SetModal(&m_modal, true);
      menu->ChangeOpenCount(true);
    }
    return;
  }
  // Hiding undoes the menu's registration and open count in the same pair that showing made, then
  // destroys the backdrop.
  if (menu) {
    menu->SetModal(&m_modal, false);
    menu->ChangeOpenCount(false);
  }
  m_modal.SetModal(false);
  if (NPlexa::CDrawable* screen = m_modal.GetScreen()) {
    m_modal.SetScreen(nullptr);
    screen->Destroy();
  }
}

void CInterfaceAutoHandel::CreateCentre() {
  m_centre = std::make_unique<CAutoTradeCenter>();
  m_centre->SetGameMenu(Menu());
  ShowModal(true);
}

void CInterfaceAutoHandel::CloseEditor() {
  if (!m_centre) return;
  ShowModal(false);
  // m_centre is emptied before Reset, so a handler that runs during Reset sees no editor. The
  // centre is destroyed when this scope ends.
  std::unique_ptr<CAutoTradeCenter> centre = std::move(m_centre);
  centre->Reset();
}

// Only with an editor open. When other modals are counted, only when this backdrop holds the modal
// background.
bool CInterfaceAutoHandel::TakesCloseRequest(int32_t modalCount) const {
  return m_centre && (modalCount <= 0 || m_modal.GetModalBackground());
}

// --- the buttons ---------------------------------------------------------------------------

void CInterfaceAutoHandel::OnEditButton() {
  // Needed because the centre's SetConvoy below throws for a convoy without a route.
  if (!RouteOf(m_convoy)) return;
  if (!m_centre) {
    if (CGameMenu* menu = Menu()) menu->CloseAll(false);
    CreateCentre();
  } else if (m_centre->IsConsoleOpen()) {
    // The button toggles the editor (a map opened from the console goes first).
    if (m_centre->IsRouteMapOpen())
      m_centre->CloseRouteMap();
    else
      CloseEditor();
    return;
  }
  if (CGameMenu* menu = Menu()) menu->CloseAutoTradeEditor();
  m_centre->OpenEditor();
  // The draft is loaded after OpenEditor, so it is read into the editor's screens that are now
  // open.
  m_centre->SetConvoy(m_convoy);
  if (m_deleteButton) m_deleteButton->Enable(true);
}

void CInterfaceAutoHandel::OnMapButton() {
  // A second press while the map is open closes it, the same way as the map's quit button.
  if (m_centre && m_centre->IsRouteMapOpen()) {
    OnMapClosed();
    return;
  }
  if (!m_centre) {
    if (!RouteOf(m_convoy)) return;
    CreateCentre();
    m_centre->SetConvoy(m_convoy);
  }
  if (CGameMenu* menu = Menu()) menu->CloseAll(true);
  m_centre->OpenRouteMap(true);
  // The map's own quit button asks: it goes at the next frame, outside its click.
  m_centre->ConnectRouteMapClose([this] {
    if (CGameMenu* menu = Menu())
      menu->Later([this] { OnMapClosed(); });
    else
      OnMapClosed();
  });
}

void CInterfaceAutoHandel::OnMapClosed() {
  if (!m_centre) return;
  // With the console open only the map goes; otherwise the whole editor closes.
  if (m_centre->IsConsoleOpen())
    m_centre->CloseRouteMap();
  else
    CloseEditor();
}

void CInterfaceAutoHandel::OnDeleteRoute(CGenericDialog* box) {
  CGameMenu* menu = Menu();
  if (!box) {
    if (!menu) return;
    if (CGenericDialog* question =
            menu->ShowMessageBox(Text("IDCV_POP_ROUTE_LOESCHEN_HDR"), Text("IDCV_POP_ROUTE_LOESCHEN_TXT"), true, false,
                                 this)) {
      question->AddButton(2, Text("IDCV_JA"), true, [this, question] { OnDeleteRoute(question); });
      question->AddButton(2, Text("IDCV_NEIN"), true, [this, question] {
        if (CGameMenu* m = Menu()) m->CloseMessageBoxLater(question);
      });
    }
    return;
  }
  // The answer does nothing when the convoy has gone while the question was open.
  if (!m_convoy.Get()) return;
  if (menu) menu->CloseMessageBoxLater(box);
  // With an editor, the centre's Undo handles the deletion so that its draft follows; otherwise
  // the route is cleared directly.
  if (m_centre)
    m_centre->Undo();
  else if (CAutoTradeLogic* route = RouteOf(m_convoy))
    route->ClearRoute();
}

void CInterfaceAutoHandel::OnActiveToggled(bool on) {
  if (!m_convoy.Get()) return;
  // Through the centre while it exists, so the draft and the route agree.
  if (m_centre)
    m_centre->ActivateCurrentRoute(on);
  else
    RouteOrThrow(m_convoy).SetActive(on, 0);
}

void CInterfaceAutoHandel::OnMaintenanceToggled(bool on) {
  if (!m_convoy.Get()) return;
  RouteOrThrow(m_convoy).SetReequip(on);
}

// --- refresh -------------------------------------------------------------------------------

void CInterfaceAutoHandel::Update() {
  // Nothing is refreshed while the page is hidden, or when the convoy or its route is gone.
  if (!IsShown() || !m_convoy.Get()) return;
  const CAutoTradeLogic* route = RouteOf(m_convoy);
  if (!route) return;
  if (m_centre) m_centre->Update();
  if (m_active) m_active->SetChecked(route->IsActive());
  if (m_maintenance) m_maintenance->SetChecked(route->GetReequip());
  const int32_t skills = CaptainSkills(m_convoy);
  const bool experienced = skills >= CAutoTradeLogic::kRequiredSkills;
  for (NPlexa::CButton* button : {m_loadSave, m_mapButton, m_deleteButton, m_active, m_editButton, m_maintenance})
    if (button) button->Show(experienced);
  auto* note = FindControl<NPlexa::CTextBoxEx>("IAH_ZuwenigErf_Txt", "CTextBoxEx");
  auto* frame = FindControl<NPlexa::CStatic>("IAH_ZuwenigErf_Frame", "CStatic");
  auto* text = FindControl<NPlexa::CTextBox>("IAH_Txt", "CTextBox");
  auto* check = FindControl<NPlexa::CTextBox>("IAH_Wartung_Check", "CTextBox");
  // The message is filled with the required total first and the captain's total second.
  if (!experienced)
    note->SetText(NPlexa::g_pStringMgr->Format(
        "IDCV_IAH_ZUWENIG_ERFAHRUNG",
        {FormatNumber(CAutoTradeLogic::kRequiredSkills, true), FormatNumber(skills, true)}));
  note->Show(!experienced);
  frame->Show(!experienced);
  text->Show(experienced);
  check->Show(experienced);
}
