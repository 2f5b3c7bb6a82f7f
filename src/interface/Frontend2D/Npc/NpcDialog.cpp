/*
 * Drives the conversation window with a non-player character. The character owns the dialog state;
 * the window reads it into m_Page and turns it into a caption, a text, a foot line, answer buttons
 * and a body for the page type. SetNPC opens the window and starts the conversation. BuildPage
 * builds the body for the page type, RefreshPage and the Show functions update it in place, and
 * ClearButtons tears it down before each rebuild. Player actions go back to the character as
 * SetChoice, SelectNext, SelectPrev or ProcessAnswer, and the page is then refreshed or rebuilt.
 * An event filter watches the amount field's focus to hand over the game's keys and input lock.
 */
#include "Frontend2D/Npc/NpcDialog.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <type_traits>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/KonvoiAuswahl.h"
#include "Frontend2D/Drawables/RadioButtonGroup.h"
#include "Frontend2D/Drawables/SchiffAuswahl.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/Npc/NpcCaptainInfo.h"
#include "Frontend2D/Npc/NpcKarte.h"
#include "Frontend2D/Npc/NpcWarenStatus.h"
#include "Simulation/Events/EventLoan.h"
#include "Simulation/Haendler.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "missions/npc/NPC.h"
#include "missions/npc/NPCGoodsTransfer.h"
#include "missions/npc/NPCHandler.h"
#include "plexa/Button.h"
#include "plexa/DrawableFactory.h"
#include "plexa/EditBox.h"
#include "plexa/SkarnelClient.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;

namespace {
constexpr int kNextIcon = 29, kPrevIcon = 30;
constexpr int kLongButton = 2;
// Each page chooses one of these two through SetLayoutMode, either in BuildPage or in its own
// builder.
constexpr int kAnswerLayout = 2, kPanelLayout = 0;

constexpr const char* kConvoyFile = "NPC_KONVOI_SELEKTION_800x600.screen";
constexpr const char* kStoreFile = "LAGER_AUSWAHL_800x600.screen";
constexpr const char* kFestivalFile = "NPC_FESTGROESSE_800x600.screen";
constexpr const char* kGoodsFile = "NPC_GOOD_TRANSFER_800x600.screen";
constexpr const char* kLoanFile = "NPC_KREDIT_800x600.screen";
constexpr const char* kLoanLineFile = "NPC_KREDIT_ZEILE_800x600.screen";
constexpr const char* kAmountFile = "NPC_GOLD_EINGABE_800x600.screen";
constexpr const char* kButtonFile = "NPC_BUTTON_800x600.screen";
constexpr const char* kNationFile = "NPC_NATIONEN_800x600.screen";
constexpr const char* kCaptainFile = "NPC_CAPTAIN_CHOICE_800x600.screen";
// Indexed by festival size 0 to 2. The same number is the choice sent to the character and the
// value ShowFestival highlights.
constexpr const char* kFestivalNames[3] = {"klein", "mittel", "gross"};

// The page's value is read as a handle; it names a convoy or an office only if that handle
// resolves.
bool IsConvoy(int32_t value) { return CConvoyHandle(static_cast<uint32_t>(value)).Get() != nullptr; }
bool IsOffice(int32_t value) { return CKontorHandle(static_cast<uint32_t>(value)).Get() != nullptr; }

// The amount typed, read as a decimal number; digits beyond the largest amount keep it there.
int32_t ReadAmount(const std::u16string& text) {
  // int64_t keeps value * 10 + 9 from overflowing, because value never exceeds the int32 maximum
  // before each step.
  int64_t value = 0;
  for (char16_t c : text) {
    // Reading stops at the first non-digit: "12a3" gives 12, and an empty text gives 0.
    if (c < u'0' || c > u'9') break;
    // With "99999999999" the value stops at 2147483647.
    value = std::min<int64_t>(value * 10 + (c - u'0'), std::numeric_limits<int32_t>::max());
  }
  return static_cast<int32_t>(value);
}

IGameScreenSound* Sound() { return GetGameScreenPeers().sound; }

void EnableHotkeys(bool on) {
  if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->Enable(on);
}

void PopLocks() {
  // Pops the lock that EventFilter pushes when the amount field gains focus.
  if (CGameScreen* screen = GetGameScreen()) screen->PopInputLock(CNpcDialog::kLockName);
}

template <class T>
void ShowPart(T* d, bool visible) {
  if (d) d->Show(visible);
}
}  // namespace

CNpcDialog::CNpcDialog() = default;

CNpcDialog::~CNpcDialog() {
  ClearButtons();
  // Undoes the filter that SetNPC installs.
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
}

// Resolved anew on each call; it is null once the character is gone, and every caller checks for
// that.
CNPC* CNpcDialog::Npc() const { return GetNPCHandler()->GetElement(m_Npc); }

// ---------------------------------------------------------------------------------------
// The conversation

void CNpcDialog::SetNPC(CNPCHandle npc, NPlexa::CObject* parent) {
  // An open window is closed first, which ends the previous conversation while m_Npc still names
  // its character.
  if (GetScreen()) Close();
  m_Npc = npc;
  SetSizeVariant(1);
  SetStepUp(false);
  Setup(parent);
  // The filter is what sees the amount field gain and lose focus.
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->InstallEventFilter(this);
  // The conversation starts before BuildPage because BuildPage reads the page from the character's
  // dialog data.
  StartConversation();
  BuildPage();
}

void CNpcDialog::StartConversation() {
  if (CNPC* npc = Npc()) npc->StartDialog(GetPlayerHandle());
}

void CNpcDialog::EndConversation() {
  // A default handle means there is no conversation. ResetControls clears the handle, so a second
  // Close ends nothing.
  if (m_Npc == CNPCHandle()) return;
  if (CNPC* npc = Npc()) npc->EndDialog(GetPlayerHandle());
  StopVoice();
}

void CNpcDialog::StopVoice() {
  if (IGameScreenSound* sound = Sound()) sound->StopMusic(kVoiceGroup, kVoiceCategory, false);
}

void CNpcDialog::PlayVoice() {
  StopVoice();
  // A page without a voice file plays nothing, but the previous voice is still stopped.
  if (IGameScreenSound* sound = Sound(); sound && !m_Page.GetVoice().empty())
    sound->PlayFile(kVoiceGroup, m_Page.GetVoice(), kVoiceCategory, 0);
}

void CNpcDialog::Close() {
  // The conversation ends before ResetControls clears m_Npc, which EndConversation needs.
  EndConversation();
  PopLocks();
  ResetControls();
  CGenericDialog::Close();
}

void CNpcDialog::ResetControls() {
  CGenericDialog::ResetControls();
  // The game's hotkeys come back on even if the amount field had focus at closing.
  EnableHotkeys(true);
  ClearButtons();
  m_Npc = CNPCHandle();
}

void CNpcDialog::OnNPCChanged(CNPCHandle npc) {
  // The page is rebuilt only for the character shown, and only while the window has a screen.
  if (npc == m_Npc && GetScreen()) {
    ClearButtons();
    BuildPage();
  }
}

// ---------------------------------------------------------------------------------------
// The page

void CNpcDialog::RefreshPage() {
  // Without a character the page is cleared, so the window shows empty texts and no answers.
  if (CNPC* npc = Npc())
    npc->DialogData(m_Page);
  else
    m_Page.Clear();
  // Each text is set only when it differs from the one already shown.
  if (Caption() && Caption()->Text() != m_Page.GetTitle()) SetCaption(m_Page.GetTitle());
  if (TextBox() && TextBox()->Text() != m_Page.GetText()) SetText(m_Page.GetText());
  if (FootLine() && FootLine()->Text() != m_Page.GetSubText()) SetFootLineText(m_Page.GetSubText());
  ShowFootLine(!m_Page.GetSubText().empty());
  const std::vector<CNPCDialogData::SAnswer>& answers = m_Page.GetAnswers();
  // With an equal count the buttons are kept and only relabelled and enabled. Otherwise they are
  // rebuilt, and each new button captures its answer index for OnAnswer.
  if (size_t(ButtonCount()) == answers.size()) {
    for (size_t i = 0; i < answers.size(); ++i)
      if (NPlexa::CButton* button = GetButton(int(i))) {
        button->SetCaption(answers[i].text);
        // An answer with flag 0 is shown but cannot be clicked.
        button->Enable(answers[i].flag != 0);
      }
  } else {
    DestroyButtons();
    for (size_t i = 0; i < answers.size(); ++i)
      AddButton(kLongButton, answers[i].text, answers[i].flag != 0, [this, i] { OnAnswer(int32_t(i)); });
  }
  UpdateSize();
}

void CNpcDialog::BuildPage() {
  if (!GetScreen()) return;
  RefreshPage();
  // The background image is off for every page except the treasure map, which turns it back on.
  ShowBgImage(false);
  PlayVoice();
  const int32_t type = m_Page.GetType();
  switch (type) {
    case CNPCDialogData::DIALOG_CONVOY:
    case CNPCDialogData::DIALOG_SHIP:
    case CNPCDialogData::DIALOG_STORE:
      BuildConvoyPage(type);
      break;
    case CNPCDialogData::DIALOG_FESTIVAL: BuildFestivalPage(); break;
    case CNPCDialogData::DIALOG_GOODS:
    case CNPCDialogData::DIALOG_GOODS_LIST:
      BuildGoodsPage();
      break;
    case CNPCDialogData::DIALOG_LOANS: BuildLoanPage(); break;
    case CNPCDialogData::DIALOG_AMOUNT: BuildAmountPage(); break;
    case CNPCDialogData::DIALOG_TOWNS: {
      // The towns page is a single button that opens the town map over the window.
      SetLayoutMode(kPanelLayout);
      LoadSubScreen(kButtonFile);
      auto* button = FindControl<NPlexa::CButton>("NPB_Button", "CButton");
      button->ConnectClicked([this] { OpenTownMap(); });
      break;
    }
    case CNPCDialogData::DIALOG_NATIONS: BuildNationPage(); break;
    case CNPCDialogData::DIALOG_CAPTAIN: BuildCaptainPage(); break;
    case CNPCDialogData::DIALOG_TMAP:
      SetLayoutMode(kAnswerLayout);
      SetBgImage(kTreasureMap);
      ShowBgImage(true);
      break;
    default: SetLayoutMode(kAnswerLayout); break;
  }
  if (type == CNPCDialogData::DIALOG_LOANS) return;  // it laid itself out with its lines
  // The goods list loads no sub-screen of its own, so its body is the goods panel's screen.
  SetBodyDrawable(type == CNPCDialogData::DIALOG_GOODS_LIST && m_pGoodsPanel ? m_pGoodsPanel->GetScreen()
                                                                             : SubScreen());
  UpdateSize();
  EnableSpinButtons();
}

CDrawable* CNpcDialog::LoadSubScreen(const char* file) {
  CDrawable* sub = NPlexa::g_pDrawableFab->CreateType(GetScreen(), file, nullptr, nullptr);
  // A screen file that creates nothing throws CException.
  if (!sub) throw CException(0, NKestrand::FormatString("Could not screenfile: '%s'", file));
  sub->Create();
  // Every sub-screen is listed here so that ClearButtons can destroy it together with the page.
  m_SubScreens.push_back(sub);
  return sub;
}

CDrawable* CNpcDialog::PlaceAtMarker(CBaseControl& panel, CDrawable* marker) {
  CDrawable* screen = panel.GetScreen();
  // Without a marker the panel stays where its own screen file put it.
  if (screen && marker) screen->SetPos(marker->Pos());
  return screen;
}

void CNpcDialog::BindChoice(const char* prefix) {
  const std::string p(prefix);
  // Control names join the prefix and a suffix: "NGC" gives "NGC_SpinInc" and "NGC_No_Sel".
  m_pNext = FindControl<CIconButton>(p + "_SpinInc", "CIconButton");
  m_pPrev = FindControl<CIconButton>(p + "_SpinDec", "CIconButton");
  m_pNoneText = FindControl<NPlexa::CTextBoxEx>(p + "_No_Sel", "CTextBoxEx");
  m_pNoneBg = FindControl<NPlexa::CStatic>(p + "_No_Sel_Bg", "CStatic");
  const CPoint at{4, 6};
  m_pNext->SetIcon(0, kNextIcon, &at, true, true);
  m_pPrev->SetIcon(0, kPrevIcon, &at, true, true);
  // Every page with spin buttons uses the same OnNext and OnPrev; ShowStep picks what to redraw by
  // page type.
  m_pNext->ConnectClicked([this] { OnNext(); });
  m_pPrev->ConnectClicked([this] { OnPrev(); });
}

void CNpcDialog::BuildConvoyPage(int32_t type) {
  SetLayoutMode(kPanelLayout);
  CDrawable* sub = LoadSubScreen(kConvoyFile);
  // The convoy choice and the ship or store panel share this marker; the Show functions hide one
  // of them.
  CDrawable* marker = FindControl("NKS_KonvoiSel_Posider", "CDrawable");
  BindChoice("NKS");
  m_pConvoyChoice = std::make_unique<CKonvoiAuswahl>();
  m_pConvoyChoice->Setup(sub);
  PlaceAtMarker(*m_pConvoyChoice, marker);
  if (type == CNPCDialogData::DIALOG_SHIP) {
    m_pShipChoice = std::make_unique<CSchiffAuswahl>();
    m_pShipChoice->Setup(sub);
    PlaceAtMarker(*m_pShipChoice, marker);
    // ShowShip decides whether the convoy card or the ship card is visible.
    ShowShip();
  } else if (type == CNPCDialogData::DIALOG_STORE) {
    m_pStorePanel = NPlexa::g_pDrawableFab->CreateType(sub, kStoreFile, nullptr, nullptr);
    if (!m_pStorePanel) throw CException(0, NKestrand::FormatString("Could not screenfile: '%s'", kStoreFile));
    m_pStorePanel->Create();
    if (marker) m_pStorePanel->SetPos(marker->Pos());
    // ShowGoodsAndStore chooses between the convoy card, the store panel and the none-selected
    // text.
    ShowGoodsAndStore();
  } else {
    ShowConvoy();
  }
}

void CNpcDialog::BuildFestivalPage() {
  SetLayoutMode(kAnswerLayout);
  LoadSubScreen(kFestivalFile);
  for (int32_t size = 0; size < 3; ++size) {
    // Size 1 binds "NFG_Icn_Fest_mittel" and "NFG_HL_Fest_mittel".
    m_apFestivalIcons[size_t(size)] =
        FindControl<CStaticEx>(std::string("NFG_Icn_Fest_") + kFestivalNames[size], "CStaticEx");
    m_apFestivalHighlights[size_t(size)] =
        FindControl<NPlexa::CTextBox>(std::string("NFG_HL_Fest_") + kFestivalNames[size], "CTextBox");
    // Clicking an icon sends its size to the character.
    m_apFestivalIcons[size_t(size)]->SignalClicked().connect([this, size] { OnFestivalSize(size); });
  }
  ShowFestival();
}

void CNpcDialog::BuildGoodsPage() {
  CDrawable* parent = GetScreen();
  CDrawable* goodsMarker = nullptr;
  // The goods page builds its own sub-screen, with a convoy choice and a store panel at the same
  // marker. The goods list puts only the goods panel on the window's screen.
  if (m_Page.GetType() == CNPCDialogData::DIALOG_GOODS) {
    SetLayoutMode(kPanelLayout);
    parent = LoadSubScreen(kGoodsFile);
    goodsMarker = FindControl("NGT_Transfer_Posider", "CDrawable");
    CDrawable* convoyMarker = FindControl("NGT_KonvoiSel_Posider", "CDrawable");
    BindChoice("NGT");
    m_pConvoyChoice = std::make_unique<CKonvoiAuswahl>();
    m_pConvoyChoice->Setup(parent);
    PlaceAtMarker(*m_pConvoyChoice, convoyMarker);
    m_pStorePanel = NPlexa::g_pDrawableFab->CreateType(parent, kStoreFile, nullptr, nullptr);
    if (!m_pStorePanel) throw CException(0, NKestrand::FormatString("Could not screenfile: '%s'", kStoreFile));
    m_pStorePanel->Create();
    if (convoyMarker) m_pStorePanel->SetPos(convoyMarker->Pos());
  } else {
    SetLayoutMode(kAnswerLayout);
  }
  m_pGoodsPanel = std::make_unique<CNpcWarenStatus>();
  m_pGoodsPanel->Setup(parent);
  // goodsMarker stays null on the goods list, so the panel keeps its own place there.
  PlaceAtMarker(*m_pGoodsPanel, goodsMarker);
  ShowGoodsAndStore();
}

void CNpcDialog::BuildLoanPage() {
  SetLayoutMode(kPanelLayout);
  m_pLoanScreen = LoadSubScreen(kLoanFile);
  // The line screen is a template: it stays hidden, and each offer's line is copied from it.
  m_pLoanLine = NPlexa::g_pDrawableFab->CreateType(m_pLoanScreen, kLoanLineFile, nullptr, nullptr);
  if (!m_pLoanLine) throw CException(0, NKestrand::FormatString("Could not screenfile: '%s'", kLoanLineFile));
  m_pLoanLine->Create();
  m_pLoanLine->Show(false);
  // Set before the offers, so a character without offers still ends up with the zero-height body
  // below.
  SetBodyDrawable(m_pLoanScreen);
  CNPC* npc = Npc();
  const uint8_t offers = npc ? npc->QuerySpecial() : 0;
  const LoanOffer* loans = npc && offers ? npc->GetSpecialData() : nullptr;
  if (!loans) {
    m_pLoanScreen->SetSize(m_pLoanScreen->Width(), 0);
    UpdateSize();
    return;
  }
  m_pLoanButtons = std::make_unique<CRadioButtonGroup>();
  int y = 0;
  for (uint8_t i = 0; i < offers; ++i) {
    // Offer 3 gives the prefix "NPK_Credit_03_", and its controls are found as
    // "NPK_Credit_03_NPK_CheckBtn" and "NPK_Credit_03_NPK_Txt".
    const std::string name = FormatText("NPK_Credit_%02d_", int32_t(i));
    CDrawable* line = NPlexa::g_pDrawableFab->CreateTypeCopy("CScreen", name, m_pLoanScreen, m_pLoanLine);
    if (!line) continue;
    line->Create();
    line->Show(true);
    // Lines stack downwards by their heights, and the sum becomes the screen's height.
    line->SetPos(0, y);
    y += line->Height();
    m_LoanLines.push_back(line);
    m_pLoanButtons->AddButton(FindControl<NPlexa::CButton>(name + "NPK_CheckBtn", "CButton"));
    const LoanOffer& loan = loans[i];
    // The term is shown in whole units of 30 days: 90 days gives 3, and 100 days also gives 3.
    FindControl<NPlexa::CTextBoxEx>(name + "NPK_Txt", "CTextBoxEx")
        ->SetText(NPlexa::g_pStringMgr->Format("ID_NPC_TREASURER_SINGLE_LOAN",
                                               {FormatGoldInText(loan.amount), FormatGoldInText(loan.repayment),
                                                GroupDigits(loan.termDays / 30)}));
  }
  m_pLoanScreen->SetSize(m_pLoanScreen->Width(), y);
  SetBodyDrawable(m_pLoanScreen);
  UpdateSize();
  // Connected before the first offer is selected, so that this selection can reach the character
  // through OnLoanChosen.
  m_pLoanButtons->SignalSelectionChanged().connect([this](int offer) { OnLoanChosen(offer); });
  if (m_pLoanButtons->GetCount() > 0) m_pLoanButtons->Select(0);
}

void CNpcDialog::BuildAmountPage() {
  SetLayoutMode(kPanelLayout);
  LoadSubScreen(kAmountFile);
  m_pNext = FindControl<CIconButton>("NGE_SpinInc", "CIconButton");
  m_pPrev = FindControl<CIconButton>("NGE_SpinDec", "CIconButton");
  m_pAmount = FindControl<NPlexa::CEditBox>("NGE_Edit", "CEditBox");
  // Escape leaves the field, which gives the game its keys back.
  m_pAmount->KillFocusOnEscape();
  for (CIconButton* spin : {m_pNext, m_pPrev}) {
    // Held spin buttons repeat their click.
    spin->Repeat(true);
    spin->RepeatRate(200);
    spin->RepeatDelay(250);
  }
  m_pNext->ConnectClicked([this] { OnNext(); });
  m_pPrev->ConnectClicked([this] { OnPrev(); });
  m_pAmount->AllowedChars(NPlexa::g_pStringMgr->GetText("IDCV_NUMBERS"));
  // The starting value is shown, and the typed flag reset, before the change signal is connected,
  // so the starting text set here does not count as typing.
  ShowAmount();
  m_bAmountTyped = false;
  m_pAmount->SignalChanged().connect([this] { OnAmountTyped(); });
  // Enter confirms the amount just as leaving the field does.
  m_pAmount->SignalEnter().connect([this] { ConfirmAmount(); });
}

void CNpcDialog::BuildNationPage() {
  SetLayoutMode(kPanelLayout);
  LoadSubScreen(kNationFile);
  for (int32_t i = 0; i < 4; ++i) {
    // Buttons "NPN_Btn_00" to "NPN_Btn_03"; button i stands for bit i of the page's value.
    m_apNations[size_t(i)] = FindControl<NPlexa::CButton>(FormatText("NPN_Btn_%02d", i), "CButton");
    // Each click collects the whole set of checked buttons, so one handler serves all four.
    m_apNations[size_t(i)]->ConnectClicked([this] { OnNationButton(); });
  }
  ShowNations();
}

void CNpcDialog::BuildCaptainPage() {
  SetLayoutMode(kAnswerLayout);
  CDrawable* sub = LoadSubScreen(kCaptainFile);
  CDrawable* infoMarker = FindControl("NGC_CaptainInfo_Posider", "CDrawable");
  CDrawable* convoyMarker = FindControl("NGC_KonvoiSel_Posider", "CDrawable");
  BindChoice("NGC");
  m_pCaptainInfo = std::make_unique<CNpcCaptainInfo>();
  m_pCaptainInfo->Setup(sub);
  PlaceAtMarker(*m_pCaptainInfo, infoMarker);
  m_pConvoyChoice = std::make_unique<CKonvoiAuswahl>();
  m_pConvoyChoice->Setup(sub);
  PlaceAtMarker(*m_pConvoyChoice, convoyMarker);
  m_pShipChoice = std::make_unique<CSchiffAuswahl>();
  m_pShipChoice->Setup(sub);
  // The ship choice shares the convoy marker, and ShowShip shows one of the two.
  PlaceAtMarker(*m_pShipChoice, convoyMarker);
  ShowShip();
  ShowCaptain();
}

// ---------------------------------------------------------------------------------------
// What the page's value shows

void CNpcDialog::ShowNoneSelected(bool show) {
  // The text is read from the page only when it is shown.
  if (show && m_pNoneText) m_pNoneText->SetText(m_Page.GetNoneSelectedText());
  ShowPart(m_pNoneText, show);
  ShowPart(m_pNoneBg, show);
  // The spin buttons hide while nothing is selected; hiding the text later does not show them
  // again.
  if (show) {
    ShowPart(m_pNext, false);
    ShowPart(m_pPrev, false);
  }
}

template <class TPanel>
void CNpcDialog::ShowCard(TPanel& card, int32_t value) {
  using THandle = std::remove_cvref_t<decltype(card.Current())>;
  // The handle type comes from the panel's Current, so one template serves both the convoy panel
  // and the ship panel.
  const THandle handle(static_cast<uint32_t>(value));
  if (handle.Get()) {
    // The candidates shrink to the one value the character chose; stepping goes through the
    // character, not through the panel.
    card.ClearCandidates();
    card.Add(handle.GetValue());
    card.Show(true);
    card.Select(handle);
  } else {
    // A value that resolves to nothing hides the panel and shows the none-selected text instead.
    card.Show(false);
  }
  ShowNoneSelected(!handle.Get());
}

void CNpcDialog::ShowConvoy() {
  if (m_pConvoyChoice) ShowCard(*m_pConvoyChoice, m_Page.GetValue());
}

void CNpcDialog::ShowShip() {
  const int32_t value = m_Page.GetValue();
  // A convoy value, or a page without a ship choice, shows the convoy card and hides the ship
  // card.
  if (IsConvoy(value) || !m_pShipChoice) {
    if (m_pShipChoice) m_pShipChoice->Show(false);
    ShowConvoy();
    return;
  }
  if (m_pConvoyChoice) m_pConvoyChoice->Show(false);
  ShowCard(*m_pShipChoice, value);
}

void CNpcDialog::ShowGoodsAndStore() {
  const int32_t value = m_Page.GetValue();
  if (m_pGoodsPanel) {
    m_pGoodsPanel->Clear();
    CNPC* npc = Npc();
    // Each row is asked for with the page's value, so the list follows the convoy or office shown.
    if (const CNPCGoodsTransfer* goods = npc ? npc->GetGoodsTransfer() : nullptr)
      for (uint8_t i = 0; i < goods->GetCount(); ++i) {
        uint8_t kind = 0;
        int16_t amount = 0;
        bool available = false;
        goods->GetEntry(i, static_cast<uint32_t>(value), kind, amount, available);
        m_pGoodsPanel->AddGood(kind, amount, available);
      }
  }
  // The goods list has no convoy choice and stops after the goods.
  if (!m_pConvoyChoice) return;
  if (IsConvoy(value)) {
    ShowPart(m_pStorePanel, false);
    ShowConvoy();
  } else if (IsOffice(value)) {
    m_pConvoyChoice->Show(false);
    ShowPart(m_pStorePanel, true);
    ShowNoneSelected(false);
  } else {
    ShowPart(m_pStorePanel, false);
    m_pConvoyChoice->Show(false);
    ShowNoneSelected(true);
  }
}

void CNpcDialog::ShowAmount() {
  // Writes the character's value, so a corrected amount replaces what was typed.
  if (m_pAmount) m_pAmount->SetText(FormatTextW(u"%d", m_Page.GetValue()));
}

void CNpcDialog::ShowCaptain() {
  if (!m_pCaptainInfo) return;
  m_pCaptainInfo->Show(true);
  CNPC* npc = Npc();
  // For a character of another type the panel is shown but not filled.
  if (!npc || npc->GetType() != CNPC::TYPE_CAPTAIN) return;
  m_pCaptainInfo->SetCaptain(npc->GetCaptain());
  m_pCaptainInfo->Update();
}

void CNpcDialog::ShowNations() {
  // Value 5 checks buttons 0 and 2 and leaves the others up.
  for (size_t i = 0; i < m_apNations.size(); ++i)
    if (NPlexa::CButton* button = m_apNations[i]) button->SetChecked(((m_Page.GetValue() >> i) & 1) != 0);
}

void CNpcDialog::ShowFestival() {
  // Value 1 shows only the highlight for "mittel".
  for (size_t i = 0; i < m_apFestivalHighlights.size(); ++i)
    ShowPart(m_apFestivalHighlights[i], m_Page.GetValue() == int32_t(i));
}

void CNpcDialog::EnableSpinButtons() {
  // Spin flag 0 belongs to the next button and flag 1 to the previous one.
  if (m_pNext) m_pNext->Enable(m_Page.GetSpinFlag(0) != 0);
  if (m_pPrev) m_pPrev->Enable(m_Page.GetSpinFlag(1) != 0);
}

// ---------------------------------------------------------------------------------------
// The player's actions

void CNpcDialog::OnAnswer(int32_t answer) {
  // An amount the limits corrected is shown before anything is paid for it.
  if (!ConfirmAmount()) return;
  // The answer goes to the character, and the page is then built anew from its new state.
  if (CNPC* npc = Npc()) npc->ProcessAnswer(answer, -1);
  ClearButtons();
  BuildPage();
}

void CNpcDialog::OnNext() {
  // A pending typed amount is confirmed before the character steps from its value.
  ConfirmAmount();
  if (CNPC* npc = Npc()) npc->SelectNext();
  ShowStep();
}

void CNpcDialog::OnPrev() {
  ConfirmAmount();
  if (CNPC* npc = Npc()) npc->SelectPrev();
  ShowStep();
}

// Redraws the current body after a step without rebuilding it, unlike BuildPage.
void CNpcDialog::ShowStep() {
  RefreshPage();
  switch (m_Page.GetType()) {
    case CNPCDialogData::DIALOG_CONVOY: ShowConvoy(); break;
    case CNPCDialogData::DIALOG_SHIP: ShowShip(); break;
    // The store page moves through convoys and the office as the goods page does.
    case CNPCDialogData::DIALOG_STORE:
    case CNPCDialogData::DIALOG_GOODS:
    case CNPCDialogData::DIALOG_GOODS_LIST:
      ShowGoodsAndStore();
      break;
    case CNPCDialogData::DIALOG_AMOUNT: ShowAmount(); break;
    case CNPCDialogData::DIALOG_CAPTAIN:
      ShowShip();
      ShowCaptain();
      break;
    default: break;
  }
  EnableSpinButtons();
}

void CNpcDialog::OnAmountTyped() {
  if (!m_pAmount) return;
  m_bAmountTyped = true;
  // The character takes the typed amount at once, so that the answers it enables follow the
  // typing and one click gives it; the field keeps what was typed until it is confirmed.
  if (CNPC* npc = Npc()) npc->SetChoice(ReadAmount(m_pAmount->Text()));
  RefreshPage();
  // On the amount page only the spin flags follow; the field text stays as typed.
  if (m_Page.GetType() == CNPCDialogData::DIALOG_AMOUNT) EnableSpinButtons();
}

bool CNpcDialog::ConfirmAmount() {
  // With nothing typed since the last confirmation, there is nothing to confirm.
  if (!m_pAmount || !m_bAmountTyped) return true;
  // Cleared before RefreshPage, so the same typing is confirmed only once.
  m_bAmountTyped = false;
  const int32_t typed = ReadAmount(m_pAmount->Text());
  if (CNPC* npc = Npc()) npc->SetChoice(typed);
  RefreshPage();
  // A page that is no longer of the amount type has no field value to show back.
  if (m_Page.GetType() != CNPCDialogData::DIALOG_AMOUNT) return true;
  ShowAmount();
  EnableSpinButtons();
  // False when the character changed the amount: typed 5000 against a resulting value of 3000
  // shows 3000 and stops OnAnswer.
  return m_Page.GetValue() == typed;
}

void CNpcDialog::OnFestivalSize(int32_t size) {
  if (CNPC* npc = Npc()) npc->SetChoice(size);
  RefreshPage();
  ShowFestival();
}

void CNpcDialog::OnLoanChosen(int32_t offer) {
  if (CNPC* npc = Npc()) npc->SetChoice(offer);
  RefreshPage();
}

void CNpcDialog::OnNationButton() {
  int32_t bits = 0;
  // Buttons 1 and 3 checked give the bits 0b1010, which is 10.
  for (size_t i = 0; i < m_apNations.size(); ++i)
    if (m_apNations[i] && m_apNations[i]->IsChecked()) bits |= 1 << i;
  if (CNPC* npc = Npc()) npc->SetChoice(bits);
  RefreshPage();
  ShowNations();
}

void CNpcDialog::OpenTownMap() {
  // Only one town map is open at a time.
  if (m_pTownMap) return;
  m_pTownMap = std::make_unique<CNpcKarte>();
  m_pTownMap->Setup(nullptr);
  m_pTownMap->SignalTownClicked().connect([this](int32_t index) { OnTownChosen(index); });
  m_pTownMap->ConnectCloseRequest([this] { CloseTownMap(); });
  // The map goes through the menu when the window has one; otherwise it makes itself modal.
  if (m_pMenu)
    m_pMenu->SetModal(m_pTownMap.get(), true);
  else
    m_pTownMap->SetModal(true);
  // The page is refreshed first so that the towns come from the current value.
  RefreshPage();
  // The page's value names the towns, one byte each from the lowest.
  const uint32_t value = static_cast<uint32_t>(m_Page.GetValue());
  // A value of 0x00030201 passes towns 1, 2, 3 and 0, in that order.
  m_pTownMap->AddTowns({uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
}

void CNpcDialog::OnTownChosen(int32_t index) {
  // Only the low byte is sent: index 0x105 becomes 5. The rebuild then runs through ClearButtons,
  // which closes the map.
  if (CNPC* npc = Npc()) npc->SetChoice(index & 0xFF);
  ClearButtons();
  BuildPage();
}

void CNpcDialog::CloseTownMap() {
  if (!m_pTownMap) return;
  if (m_pMenu)
    m_pMenu->SetModal(m_pTownMap.get(), false);
  else
    m_pTownMap->SetModal(false);
  m_pTownMap->Close();
  // Kept until the next page goes: the map's own signal may be what asked for this.
  m_pClosedMap = std::move(m_pTownMap);
}

// ---------------------------------------------------------------------------------------
// Removing the page, the events

void CNpcDialog::ClearButtons() {
  // Typing left in a field that goes with its page is not confirmed on the way out.
  m_bAmountTyped = false;
  CGenericDialog::ClearButtons();
  // Each panel closes before its object is released.
  for (auto* panel : std::initializer_list<CBaseControl*>{m_pGoodsPanel.get(), m_pConvoyChoice.get(),
                                                          m_pShipChoice.get(), m_pCaptainInfo.get()})
    if (panel) panel->Close();
  m_pGoodsPanel.reset();
  m_pConvoyChoice.reset();
  m_pShipChoice.reset();
  m_pCaptainInfo.reset();
  CloseTownMap();
  if (m_pLoanButtons) m_pLoanButtons->Clear();
  m_pLoanButtons.reset();
  // Taken out first: each one going is reported back here. The panels inside a sub-screen go
  // before it.
  std::vector<CDrawable*> screens = {m_pStorePanel, m_pLoanLine};
  // The store panel and the loan line come before the sub-screens that hold them.
  screens.insert(screens.end(), m_SubScreens.begin(), m_SubScreens.end());
  m_SubScreens.clear();
  m_pStorePanel = m_pLoanScreen = m_pLoanLine = nullptr;
  m_LoanLines.clear();
  // The field going with the keyboard focus (an answer clicked while typing) gives the game its
  // keys and the input lock back, as leaving it does.
  if (m_pAmount && m_pAmount->HasFocus()) {
    m_pAmount->KillFocus();
    PopLocks();
    EnableHotkeys(true);
  }
  ShowPart(m_pNext, false);
  ShowPart(m_pPrev, false);
  ShowPart(m_pAmount, false);
  ShowPart(m_pNoneText, false);
  ShowPart(m_pNoneBg, false);
  m_pNext = m_pPrev = nullptr;
  m_pAmount = nullptr;
  m_pNoneText = nullptr;
  m_pNoneBg = nullptr;
  // Every pointer into the sub-screens is cleared before those screens are destroyed below.
  m_apNations.fill(nullptr);
  m_apFestivalIcons.fill(nullptr);
  m_apFestivalHighlights.fill(nullptr);
  // Destroyed last, after every pointer into them is already null.
  for (CDrawable* d : screens)
    if (d) d->Destroy();
}

bool CNpcDialog::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  CDrawable* screen = GetScreen();
  // Events are watched only while the window is shown, and the answer returned is always the
  // base's.
  if (!screen || !screen->IsShown() || !event) return false;
  if (target && target == m_pAmount) {
    // Focus in the amount field turns off the game's hotkeys and pushes the input lock, so typed
    // digits stay in the field.
    if (event->Type() == NPlexa::EVENT_FOCUS_GAINED) {
      EnableHotkeys(false);
      if (CGameScreen* game = GetGameScreen()) game->PushInputLock(kLockName);
    } else if (event->Type() == NPlexa::EVENT_FOCUS_LOST) {
      // Leaving the field gives both back and confirms the amount, so the field shows what the
      // character accepted.
      PopLocks();
      EnableHotkeys(true);
      ConfirmAmount();
    }
  }
  return CGenericDialog::EventFilter(target, event);
}

void CNpcDialog::ObjectGone(NPlexa::CObject* object) {
  // The base goes first; then each pointer and list entry that refers to the object going is
  // dropped.
  CGenericDialog::ObjectGone(object);
  Forget(m_pNext, object);
  Forget(m_pPrev, object);
  Forget(m_pAmount, object);
  Forget(m_pStorePanel, object);
  Forget(m_pLoanScreen, object);
  Forget(m_pLoanLine, object);
  Forget(m_pNoneText, object);
  Forget(m_pNoneBg, object);
  for (auto*& b : m_apNations) Forget(b, object);
  for (auto*& s : m_apFestivalIcons) Forget(s, object);
  for (auto*& t : m_apFestivalHighlights) Forget(t, object);
  std::erase_if(m_SubScreens, [object](CDrawable* d) { return static_cast<NPlexa::CObject*>(d) == object; });
  std::erase_if(m_LoanLines, [object](CDrawable* d) { return static_cast<NPlexa::CObject*>(d) == object; });
}
