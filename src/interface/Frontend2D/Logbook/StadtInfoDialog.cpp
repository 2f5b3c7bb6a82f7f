/*
 * Fills a town information dialog: the player's reputation with the town's relation nation, the
 * town type, its flag, its wealth, its population and defence counts, either building-licence
 * progress or the player's office buildings, symbols for the goods it produces, and icons for
 * current events. Setup needs a town set beforehand; it loads the screen, looks up the controls,
 * fills the reputation, town type and flags once, then calls Update. Update refreshes the rest on
 * every call, then calls UpdateGoodsSymbols and UpdateEvents. Goods symbols are copies of a hidden
 * template, held in m_goods and destroyed through DestroyGoodsSymbols, which ResetControls calls
 * first. m_placed lists the event icons placed by the last update. ObjectGone nulls or removes any
 * destroyed control.
 */
#include "Frontend2D/Logbook/StadtInfoDialog.h"

#include <algorithm>
#include <utility>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Logbook/PageFigures.h"
#include "Frontend2D/Screens/Buildings/ProductionStrip.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/WorldTexts.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "plexa/Button.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Font.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;

namespace {
// There is one animation per relation nation below 4, indexed by that nation.
constexpr const char* kRelationFlags[4] = {"scripts\\Cv2_Flagge_England.anim", "scripts\\Cv2_Flagge_Frankreich.anim",
                                           "scripts\\Cv2_Flagge_Holland.anim", "scripts\\Cv2_Flagge_Spanien.anim"};
// The flag image index used for the player's own town.
constexpr uint8_t kPlayerFlag = 5;

template <class T>
T* Indexed(const char* format, int32_t index, const char* className) {
  return FindControl<T>(FormatText(format, index), className);
}
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

// Calls SetText only when the text differs; a null box is ignored.
void SetIfChanged(NPlexa::CTextBox* box, const std::u16string& text) {
  if (box && box->Text() != text) box->SetText(text);
}
void ShowIf(CDrawable* d, bool shown) {
  if (d) d->Show(shown);
}
bool IsPlayerTown(const CStadt& town) { return town.HasState(NTownState::kFounded); }
}  // namespace

CStadtInfoDialog::CStadtInfoDialog() { ResetControls(); }

CStadtInfoDialog::~CStadtInfoDialog() = default;

// Checks in order: a viceroy seat, then a governor seat, then the player's founded town, then a
// colony. The player's town uses relationNation in its key, while the others use nation. For
// example, a town that has the viceroy flag and the founded state gets the viceroy key.
std::string CStadtInfoDialog::TownTypeKey(uint32_t flags, uint32_t state, uint8_t nation, uint8_t relationNation) {
  if (flags & NTownFlags::kViceroySeat) return FormatKey("IDCV_SID_SITZ_VIZEKOENIG_%02d", nation, 0);
  if (flags & NTownFlags::kGovernorSeat) return FormatKey("IDCV_SID_GOUVERNEURSTADT_%02d", nation, 0);
  if (state & NTownState::kFounded) return FormatKey("IDCV_SID_SPIELERSTADT_%02d", relationNation, 0);
  return FormatKey("IDCV_SID_KOLONIE_%02d", nation, 0);
}

// Level 4 returns one plain text. Any other level builds inline-graphics markup. Levels 5, 6 and 7
// or more add a production bonus of 5, 10 and 15; levels up to 3 add the no-production symbol;
// levels from 6 add settler growth; levels up to 1 add settler loss. So level 6 gives bonus 10
// plus growth, and level 1 gives no production plus loss.
std::u16string CStadtInfoDialog::InfoLine(int32_t level) {
  if (level == 4) return Text("IDCV_SID_KEINE_AUSWIRKUNG");
  static const std::u16string kGap = u"     ";
  std::u16string line = u"<gs:TEXTFLUSS_KEINEHOEHE>";
  if (level >= 5) {
    const int32_t bonus = level == 5 ? 5 : level == 6 ? 10 : 15;
    line += u"<g:INTEXT_PRODUCTION_800x600.screen>" + KeyText("IDCV_SID_PROD_PLUS", {FormatNumber(bonus, true)});
  }
  if (level <= 3) line += kGap + u"<g:INTEXT_NO_PRODUCTION_800x600.screen>";
  if (level >= 6) line += kGap + u"<g:INTEXT_SIEDLER_ZUNAHME_800x600.screen>";
  if (level <= 1) line += kGap + u"<g:INTEXT_SIEDLER_ABNAHME_800x600.screen>";
  return line;
}

void CStadtInfoDialog::Setup(NPlexa::CObject* parent) {
  const CStadt* town = m_town.Get();
  // Without a town, no screen is loaded and every pointer stays null.
  if (!town || !SetupFromFile(parent, kScreenFile)) return;
  for (int32_t i = 0; i < 4; ++i) {
    m_relation[i] = Indexed<NPlexa::CStatic>("SID_Nat_%02d", i, "CStatic");
    m_relation[i]->Show(false);
  }
  m_goodsTemplate = FindControl<CStaticEx>("SID_Good_Tmpl", CStaticEx::StaticClassName().c_str());
  m_goodsPosider = FindControl("SID_GoodPosider", "CDrawable");
  m_status = FindControl<NPlexa::CTextBoxEx>("SID_StadtStatus", "CTextBoxEx");
  m_population = FindControl<NPlexa::CTextBox>("SID_Population", "CTextBox");
  m_soldiers = FindControl<NPlexa::CTextBox>("SID_Soldaten", "CTextBox");
  m_towers = FindControl<NPlexa::CTextBox>("SID_Kanonentuerme", "CTextBox");
  m_warehouses = FindControl<NPlexa::CTextBox>("SID_Lagerhaeuser", "CTextBox");
  m_businesses = FindControl<NPlexa::CTextBox>("SID_Betriebe", "CTextBox");
  m_houses = FindControl<NPlexa::CTextBox>("SID_Wohnhaeuser", "CTextBox");
  m_pie = FindControl<NPlexa::CStatic>("SID_Baukuchen", "CStatic");
  m_relationTo = FindControl<NPlexa::CTextBox>("SID_VerhaeltnisZu", "CTextBox");
  m_townType = FindControl<NPlexa::CTextBox>("SID_StadtTyp", "CTextBox");
  m_caption = FindControl<NPlexa::CTextBox>("SID_Caption", "CTextBox");
  m_captionSmall = FindControl<NPlexa::CTextBox>("SID_Caption_small", "CTextBox");
  m_relationText = FindControl<NPlexa::CTextBox>("SID_Verhaeltniss", "CTextBox");
  m_infoLine = FindControl<NPlexa::CTextBoxEx>("SID_InfoLine", "CTextBoxEx");
  m_tradeText = FindControl<NPlexa::CTextBox>("SID_Noname_06", "CTextBox");
  FindControl<NPlexa::CButton>("SID_Close", "CButton")->ConnectClicked([this] { RequestClose(); });

  m_goodsTemplate->Show(false);
  m_pie->Animation()->Start();
  m_pie->Animation()->Pause(true);
  m_pie->Animation()->GoTo(0);
  const bool playerTown = IsPlayerTown(*town);
  const uint8_t nation = town->GetNation();
  // In the player's own town the relation is the town's effective nation; elsewhere it is the
  // town's nation.
  const uint8_t relation = playerTown ? town->GetEffectiveNation() : nation;
  m_relationTo->SetText(KeyText("IDCV_SID_VERH", {NationName(relation)}));
  m_townType->SetText(Text(TownTypeKey(town->GetFlags(), town->GetState(), nation, relation).c_str()));
  const CHaendler* player = GetPlayerHandle().Get();
  // Clamped to 0–3, and 0 when there is no player or the relation nation is 4 or above.
  const int32_t level = std::clamp<int32_t>(player && relation < 4 ? player->GetRepLevel(relation) : 0, 0, 3);
  for (int32_t i = 0; i < 4; ++i) {
    // For a relation of 4 or more no animation is loaded, and the symbols keep what the screen
    // gives them. For example, level 2 shows symbols 1, 2 and 3 and hides 0.
    if (relation < 4) m_relation[i]->LoadAnimation(kRelationFlags[relation]);
    // The last symbol always, one more for each level.
    m_relation[i]->Show(i == 3 || level >= 3 - i);
  }
  m_relationText->SetText(ReputationText(level));
  // The same image goes into both the right and the left flag control.
  m_flagImage = CFlag::NationFlagImage(playerTown ? kPlayerFlag : nation);
  for (const char* name : {"SID_NationsFlagge_r", "SID_NationsFlagge_l"})
    FindControl<CFlag>(name, CFlag::StaticClassName().c_str())->LoadFlag(m_flagImage);
  // The screen names the symbols 1 to 3; they are stored at 0 to 2.
  for (int32_t i = 0; i < 3; ++i) m_officeSymbols[i] = Indexed<NPlexa::CStatic>("SID_Symbol_%d", i + 1, "CStatic");
  m_noEvents = FindControl<NPlexa::CTextBoxEx>("SID_no_events", "CTextBoxEx");
  m_eventPosider = FindControl("SID_eventPosider", "CDrawable");
  for (int32_t i = 0; i < kEventIcons; ++i) {
    m_events[i] = Indexed<NPlexa::CStatic>("SID_Event_%02d", i, "CStatic");
    m_events[i]->Show(false);
  }
  Update();
}

void CStadtInfoDialog::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CStadtInfoDialog::ResetControls() {
  // Destroys the symbols while m_goods still holds them, before the other pointers are cleared.
  DestroyGoodsSymbols();
  std::fill(std::begin(m_relation), std::end(m_relation), nullptr);
  std::fill(std::begin(m_officeSymbols), std::end(m_officeSymbols), nullptr);
  std::fill(std::begin(m_events), std::end(m_events), nullptr);
  m_goodsTemplate = nullptr;
  m_goodsPosider = m_eventPosider = nullptr;
  m_infoLine = m_status = m_noEvents = nullptr;
  m_population = m_soldiers = m_towers = m_warehouses = m_businesses = m_houses = nullptr;
  m_relationTo = m_townType = m_caption = m_relationText = m_tradeText = m_captionSmall = nullptr;
  m_pie = nullptr;
  m_placed.clear();
  CBaseControl::ResetControls();
}

void CStadtInfoDialog::ObjectGone(NPlexa::CObject* object) {
  for (auto& d : m_relation) Forget(d, object);
  for (auto& d : m_officeSymbols) Forget(d, object);
  for (auto& d : m_events) Forget(d, object);
  // A destroyed goods symbol is nulled but keeps its entry, so the count that UpdateGoodsSymbols
  // compares stays the same and DestroyGoodsSymbols skips the null. The erase removes every entry
  // equal to the object.
  for (SGoodsSymbol& g : m_goods) Forget(g.symbol, object);
  std::erase(m_placed, object);
  Forget(m_goodsTemplate, object);
  Forget(m_goodsPosider, object);
  Forget(m_eventPosider, object);
  for (NPlexa::CTextBoxEx** box : {&m_infoLine, &m_status, &m_noEvents}) Forget(*box, object);
  for (NPlexa::CTextBox** box : {&m_population, &m_soldiers, &m_towers, &m_warehouses, &m_businesses, &m_houses,
                                 &m_relationTo, &m_townType, &m_caption, &m_relationText, &m_tradeText, &m_captionSmall})
    Forget(*box, object);
  Forget(m_pie, object);
  CBaseControl::ObjectGone(object);
}

void CStadtInfoDialog::Update() {
  const CStadt* town = m_town.Get();
  // m_pie is tested as the sign that Setup ran.
  if (!IsShown() || !town || !m_pie) return;
  const CKontor* office = FindKontor(GetPlayerHandle(), m_town);
  // Counts as licensed only when the player has an office in the town and the town holds the
  // licence.
  const bool licensed = office && town->GetTradeCounter().HoldsLicence();
  const int16_t now = town->GetAlq(), target = town->GetTargetAlq();
  // An up arrow when the current value is below its target, a down arrow when above, and none when
  // they are equal.
  const char16_t* arrow = now < target   ? u"<g:INTEXT_PFEIL_HOCH_800x600.screen>"
                          : now > target ? u"<g:INTEXT_PFEIL_RUNTER_800x600.screen>"
                                         : u"";
  SetIfChanged(m_status, KeyText("IDCV_SID_WOHLSTAND", {ProsperityText(town->GetWealthLevel()), arrow}));
  SetIfChanged(m_infoLine, InfoLine(town->GetWealthLevel()));
  const std::u16string name = TownName(m_town);
  const NPlexa::CFont* font = m_caption->GetFont();
  // Same caption choice as the demand page: text wider than the caption box goes to the small box,
  // and no font counts as fitting.
  const bool fits = !font || font->LineWidth(name) <= m_caption->Width();
  (fits ? m_caption : m_captionSmall)->SetText(name);
  m_caption->Show(fits);
  m_captionSmall->Show(!fits);
  m_population->SetText(FormatNumber(town->GetPopulation(), true));
  m_soldiers->SetText(FormatNumber(town->GetSoldiers(), true));
  m_towers->SetText(FormatNumber(town->GetHouseList().GetTowers(), true));
  // The office symbols, the warehouse count and the house count are shown only when licensed.
  for (CDrawable* d : m_officeSymbols) ShowIf(d, licensed);
  ShowIf(m_warehouses, licensed);
  ShowIf(m_houses, licensed);
  if (licensed) {
    m_pie->Show(false);
    const CKontorGewerbe& b = office->GetBuilding();
    // The player's own town counts his palace as a storage building too.
    const int32_t storage = int32_t(b.GetWarehousesPending()) + b.GetWarehouses() + (IsPlayerTown(*town) ? 1 : 0);
    m_warehouses->SetText(FormatNumber(storage, true));
    m_businesses->SetText(FormatNumber(b.GetEnterprises(), true));
    m_houses->SetText(FormatNumber(b.GetResidential(), true));
    m_tradeText->SetText(Text("IDCV_SID_HANDELSERFOLG_2"));
  } else {
    // Unlicensed, the paused pie animation is stepped to the licence progress, and the businesses
    // box shows the progress percent instead of a count.
    m_pie->Show(true);
    const SLicenceProgress progress = GetLicenceProgress(*town, m_pie->Animation()->FrameCnt());
    m_pie->Animation()->GoTo(progress.frame);
    m_businesses->SetText(FormatPercent(progress.percent));
    m_tradeText->SetText(Text("IDCV_SID_HANDELSERFOLG"));
  }
  UpdateGoodsSymbols();
  UpdateEvents();
}

void CStadtInfoDialog::UpdateGoodsSymbols() {
  const CStadt* town = m_town.Get();
  if (!town || !GetScreen() || !m_goodsTemplate || !m_goodsPosider) return;
  // Counted up to the symbols there can be, so a town of more goods keeps its symbols.
  const std::vector<uint8_t> goods = ProducedGoods(town->GetGoodsMask(), kMaxGoods);
  // The symbols are rebuilt only when the number of produced goods differs from the number of
  // symbols held.
  if (goods.size() == m_goods.size()) return;
  DestroyGoodsSymbols();
  const int32_t cell = m_goodsPosider->Width(), n = int32_t(goods.size());
  // The cells are the posider's width each, laid side by side and centred on the screen. For
  // example, a screen 800 wide with 60-pixel cells and 5 goods gives x0 = 250; symbol i sits at
  // 250 + 60i, centred in its cell, at the template's height.
  const int32_t x0 = (GetScreen()->Width() - cell * n) / 2;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t g = goods[size_t(i)];
    // Each symbol is a copy of the template named after its goods. If the copy fails,
    // ThrowControlMissing is called with that name.
    auto* symbol = dynamic_cast<CStaticEx*>(NPlexa::g_pDrawableFab->CreateTypeCopy(
        CStaticEx::StaticClassName(), FormatText("Good_%02d_Symbol", g), GetScreen(), m_goodsTemplate));
    if (!symbol) ThrowControlMissing(FormatText("Good_%02d_Symbol", g));
    symbol->Create();
    symbol->Show(true);
    symbol->LoadAnimation(FormatText("scripts\\Cv2_Waren_Gross_%02d.anim", g));
    symbol->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, GoodsName(g));
    symbol->SetPos(x0 + i * cell + (cell - symbol->Width()) / 2, m_goodsTemplate->Pos().y);
    m_goods.push_back({symbol, g});
  }
}

void CStadtInfoDialog::DestroyGoodsSymbols() {
  // std::exchange empties m_goods before any Destroy, so the loop runs over the old list while the
  // member is already empty.
  for (SGoodsSymbol& g : std::exchange(m_goods, {}))
    if (g.symbol) g.symbol->Destroy();
}

void CStadtInfoDialog::UpdateEvents() {
  const CStadt* town = m_town.Get();
  if (!town) return;
  // Every icon is hidden first; the chosen ones are then placed left to right from the posider's
  // position, each one after the previous icon's width.
  for (CDrawable* icon : m_events) ShowIf(icon, false);
  const uint32_t state = town->GetState(), flags = town->GetFlags();
  bool shown[kEventIcons] = {};
  // The first icon: a deed of the buccaneers, else a strike, else a lost harvest.
  const char* deed = nullptr;
  // Each listed sabotage value picks its tooltip key. Any other value falls back to a strike, then
  // to a production stop, and if neither is set icon 0 stays hidden.
  switch (town->GetLastSabotage()) {
    case 2: deed = "IDT_EVENT_LAGERVERNICHTUNG"; break;
    case 3: deed = "IDT_EVENT_WAREN_WEG"; break;
    case 4: deed = "IDT_EVENT_SIEDLER_WEG"; break;
    case 5: deed = "IDT_EVENT_WAREN"; break;
    case 7: deed = "IDT_EVENT_TRADER"; break;
    default:
      if (state & NTownState::kStrike)
        deed = "IDT_EVENT_IGM";
      else if (state & NTownState::kProductionStop)
        deed = "IDT_EVENT_ERNTE";
  }
  if (deed && m_events[0]) {
    shown[0] = true;
    m_events[0]->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, Text(deed));
  }
  if ((state & (NTownState::kLandBattle | NTownState::kHarbourBattle)) && m_events[1]) {
    shown[1] = true;
    // When both battle bits are set, the harbour tooltip wins.
    m_events[1]->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, Text(state & NTownState::kHarbourBattle ? "IDT_EVENT_ATTACK_SEASIDE"
                                                                                          : "IDT_EVENT_ATTACK_LANDSIDE"));
  }
  shown[2] = state & NTownState::kPlague;
  shown[3] = state & NTownState::kFamine;
  shown[4] = state & NTownState::kGoldRush;
  shown[5] = flags & NTownFlags::kTreasureFleet;
  shown[7] = state & NTownState::kRats;
  shown[8] = town->GetStormDays() != 0;
  m_placed.clear();
  // Without a posider, placement starts at a default-constructed point.
  NPlexa::CPoint at = m_eventPosider ? m_eventPosider->Pos() : NPlexa::CPoint{};
  for (int32_t i = 0; i < kEventIcons; ++i) {
    // Once kMaxEvents icons are placed, the remaining chosen icons stay hidden.
    if (!shown[i] || !m_events[i] || m_placed.size() >= kMaxEvents) continue;
    m_events[i]->SetPos(at);
    m_events[i]->Show(true);
    at.x += m_events[i]->Width();
    m_placed.push_back(m_events[i]);
  }
  // The "no events" text is shown only when no icon was placed.
  ShowIf(m_noEvents, m_placed.empty());
}
