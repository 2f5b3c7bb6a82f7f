// The town view's clicks as the game screen turns them into screens and selections (a building,
// the harbour's ships, the ground, an inhabitant), and the town's texts: the event of a town's
// chart marker with its tooltip, and what the inhabitants say.

#include <string>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "plexa/StringManager.h"

namespace {
// The town's two event marks: bit 25 (the strike) and bit 26 (the production stop).
constexpr uint32_t kEventMarkStrike = NTownState::kStrike, kEventMarkHarvest = NTownState::kProductionStop;
// A most-wanted value at or above this means no goods is short, and the citizen says that
// everything is in stock instead of naming a goods.
constexpr uint8_t kNoWantedGoods = 20;

// Looks the key up in the global string manager, passing it on as a C string.
std::u16string Text(const std::string& key) { return NPlexa::g_pStringMgr->GetText(key.c_str()); }
// The menu peer, null while no game menu is registered; every caller in this file checks it before
// use.
IGameScreenMenu* Menu() { return GetGameScreenPeers().menu; }
}  // namespace

// --- the town's event and its name -------------------------------------------------------------

int32_t CGameScreen::TownEventKind(const CStadt& town) {
  // The order of the checks decides which event wins when several are set: a battle, then plague,
  // famine, rats, then a buccaneer deed or an event mark, then the treasure fleet, the gold rush
  // and the storm, and -1 for none. For example, a town with both plague and a gold rush gives 2.
  // Kind 6 is never returned.
  const uint32_t state = town.GetState();
  if (state & (NTownState::kHarbourBattle | NTownState::kLandBattle)) return 1;
  if (state & NTownState::kPlague) return 2;
  if (state & NTownState::kFamine) return 3;
  if (state & NTownState::kRats) return 7;
  // Any nonzero sabotage code, or either event mark, gives kind 0. That kind outranks the treasure
  // fleet, the gold rush and the storm.
  if (town.GetLastSabotage() != 0 || (state & (kEventMarkStrike | kEventMarkHarvest))) return 0;
  if (town.GetFlags() & NTownFlags::kTreasureFleet) return 5;
  if (state & NTownState::kGoldRush) return 4;
  if (town.GetStormDays() != 0) return 8;
  return -1;
}

// Returns an empty string for a town that no longer resolves, or for a kind with no key. The state
// is read again here, so the text follows the town as it stands now.
std::u16string CGameScreen::EventTooltipText(CStadtHandle town, int32_t kind) {
  const CStadt* t = town.Get();
  if (!t) return {};
  const uint32_t state = t->GetState();
  const char* key = nullptr;
  switch (kind) {
    // Sabotage codes 2, 3, 4, 5 and 7 have their own keys. Every other code goes through the
    // default chain. For example, code 0 with only the production-stop mark gives IDT_EVENT_ERNTE,
    // and code 1 with no mark gives IDT_EVENT_MILITARY.
    case 0:
      // The town's event code is the last deed of buccaneers there.
      switch (t->GetLastSabotage()) {
        case 2: key = "IDT_EVENT_LAGERVERNICHTUNG"; break;
        case 3: key = "IDT_EVENT_WAREN_WEG"; break;
        case 4: key = "IDT_EVENT_SIEDLER_WEG"; break;
        case 5: key = "IDT_EVENT_WAREN"; break;
        case 7: key = "IDT_EVENT_TRADER"; break;
        default: {
          const uint8_t code = t->GetLastSabotage();
          // In this chain the strike mark, or code 8, outranks the production stop. Codes 6 and 10
          // share the plague key, and code 11 shares the harvest key with the production-stop
          // mark.
          if ((state & kEventMarkStrike) || code == 8)
            key = "IDT_EVENT_IGM";
          else if (state & kEventMarkHarvest)
            key = "IDT_EVENT_ERNTE";
          else if (code == 6 || code == 10)
            key = "IDT_EVENT_SPREAD_PLAGUE";
          else if (code == 9)
            key = "IDT_EVENT_RATS";
          else if (code == 11)
            key = "IDT_EVENT_ERNTE";
          else
            key = "IDT_EVENT_MILITARY";
        }
      }
      break;
    case 1:
      // Attacked from both sides, the sea names it.
      if (state & NTownState::kLandBattle) key = "IDT_EVENT_ATTACK_LANDSIDE";
      if (state & NTownState::kHarbourBattle) key = "IDT_EVENT_ATTACK_SEASIDE";
      break;
    case 2: key = "IDT_EVENT_SEUCHE"; break;
    case 3: key = "IDT_EVENT_HUNGER"; break;
    case 4: key = "IDT_EVENT_GOLDFUND"; break;
    case 5: key = "IDT_EVENT_SCHATZFLOTTE"; break;
    case 7: key = "IDT_EVENT_RATTEN"; break;
    case 8: key = "IDT_EVENT_STURM"; break;
    default: break;
  }
  // A kind left without a key, such as -1 or 6, yields the empty string.
  return key ? Text(key) : std::u16string();
}

// --- the town view's clicks --------------------------------------------------------------------

void CGameScreen::OnBuildingClicked(int32_t kind, int32_t house) {
  // Kinds 0 to 15 open the business menu with their kind, and 16 to 21 open the residential menu.
  // The switch maps the rest. Kinds 30, 31, 33 and those above 37 do nothing, and so does a kind
  // outside 0 to 255 or a missing menu. The house id is taken bit for bit as the handle's unsigned
  // value.
  IGameScreenMenu* menu = Menu();
  if (!menu || kind < 0 || kind > 255) return;
  const CHouseHandle h(static_cast<uint32_t>(house));
  const auto type = static_cast<uint8_t>(kind);
  // Returning the void call ends the method at once. For example, kind 7 opens the business menu
  // with type 7, and kind 18 opens the residential menu.
  if (kind <= 15) return menu->OpenBusinessMenu(type, h);
  if (kind <= 21) return menu->OpenResidentialMenu(h);
  switch (kind) {
    case 22: {
      // The warehouse: the player's own, or a rival's information.
      const CStadt* town = m_currentTown.Get();
      // A missing current town, house record or office each falls through to the rival's
      // information, just like a warehouse owned by someone else.
      const CHouse* record = town ? town->GetHouseList().Get(h) : nullptr;
      const CKontor* office = record ? record->GetOffice().Get() : nullptr;
      if (office && office->GetOwner() == GetPlayerHandle())
        menu->OpenWarehouse(h);
      else
        menu->OpenRivalWarehouseInfo();
      break;
    }
    case 23:
    case 24: menu->OpenSpecialBuildingInfo(type, h); break;
    case 25: menu->OpenMarket(); break;
    case 26:
    case 36: menu->OpenTownInfo(m_currentTown); break;
    case 27: menu->OpenPub(); break;
    case 28: menu->OpenShipyard(); break;
    case 29: menu->OpenChurch(); break;
    case 32: menu->OpenGovernorPalace(); break;
    case 34: menu->OpenTrade(m_currentTown); break;
    case 35: menu->OpenPlayerPalace(); break;
    case 37: menu->OpenConstructionMenu(false); break;
    default: break;
  }
}

void CGameScreen::OnTownViewClick(const NPlexa::CPoint& point, int32_t button) {
  if (m_viewMode != VIEW_TOWN) return;
  // The click signal carries Ctrl (8) and Shift (16) beside the button.
  const int32_t pressed = button & 3;
  IGameScreenMenu* menu = Menu();
  if (IGameScreenTown* town = GetGameScreenPeers().town) {
    uint32_t id = 0;
    // A harbour ship or convoy under the point takes the click first. It returns even when there
    // is no menu to tell.
    if (town->PickHarbourObject(point, id)) {
      if (menu) menu->OnHarbourObjectClicked(id, pressed == 1);
      return;
    }
  }
  const CKonvoi* convoy = m_selection ? m_selection->GetFirstConvoy().Get() : nullptr;
  // Button 2 acts only when the first selected convoy is the player's own and lies in the town
  // being shown. A convoy in town opens the ship transfer, one under repair shows a notice, and a
  // landing one ignores the click. Any other state falls through to clearing the selection.
  if (pressed == 2 && convoy && convoy->GetOwner() == GetPlayerHandle() && convoy->GetTown() &&
      convoy->GetTownHandle() == m_currentTown) {
    switch (convoy->GetState()) {
      case SHIPSTATE_TOWN:
        if (menu) menu->OpenShipTransfer(convoy->GetTownHandle(), convoy->GetHandle());
        return;
      case SHIPSTATE_TOWNREP:
        if (menu) menu->ShowRepairNotice();
        return;
      case SHIPSTATE_LANDUNG: return;
      default: break;
    }
  }
  if (!m_selection) return;
  m_selection->ClearConvoys(true);
  // Only a left click goes on to make the current town the control interface's harbour town. Other
  // buttons that reach here only clear the convoy selection.
  if (pressed != 1) return;
  m_selection->ClearConvoys(true);
  if (menu) menu->SetControlHarbourTown(m_currentTown);
}

void CGameScreen::OnTownViewSignal(int32_t value) {
  // Only signal value 1 in the town view counts. It clears the convoy selection and unsets the
  // control interface's harbour town by passing the unset handle.
  if (m_viewMode != VIEW_TOWN || value != 1) return;
  if (m_selection) m_selection->ClearConvoys(true);
  if (IGameScreenMenu* menu = Menu()) menu->SetControlHarbourTown(CStadtHandle());
}

void CGameScreen::ShowCitizenTalk() {
  IGameScreenTown* town = GetGameScreenPeers().town;
  // Needs a town peer with a page. The text is made even when it comes out empty, and ShowSpeech's
  // result is ignored.
  if (!town || !town->HasPage()) return;
  town->ShowSpeech(CitizenTalkText());
}

std::u16string CGameScreen::CitizenTalkText() const {
  const CStadt* town = m_currentTown.Get();
  const CHaendler* player = GetPlayerHandle().Get();
  if (!town || !player) return {};
  // Two separate draws: the topic (0 to 2) and whether the line is plain. A non-plain line uses
  // the key with "_A" appended.
  const int topic = InterfaceRandom().Next() % 3;
  const bool plain = (InterfaceRandom().Next() & 1) != 0;
  const auto variant = [plain](std::string key) { return plain ? key : key + "_A"; };
  if (topic == 0) {
    const uint8_t goods = town->GetMostWanted();
    if (goods < kNoWantedGoods)
      return NPlexa::g_pStringMgr->Format(variant("ID_STADT_BUERGER_WAREKNAPP").c_str(), {GoodsName(goods)});
    return Text(variant("ID_STADT_BUERGER_ALLESVORHANDEN"));
  }
  // Topic 1 without plague, famine, gold rush or treasure fleet falls through to the reputation
  // line, just like topic 2.
  if (topic == 1) {
    if (town->HasState(NTownState::kPlague)) return Text("ID_STADT_BUERGER_SEUCHE");
    if (town->HasState(NTownState::kFamine)) return Text("ID_STADT_BUERGER_HUNGERSNOT");
    if (town->HasState(NTownState::kGoldRush)) return Text("ID_STADT_BUERGER_GOLDFUND");
    if (town->HasFlags(NTownFlags::kTreasureFleet)) return Text("ID_STADT_BUERGER_SCHATZFLOTTE");
  }
  const uint8_t level = player->GetRepLevel(town->GetNation());
  // Levels 1 to 3 pick their own key and every other level uses 0. For example, level 2 with plain
  // false gives ID_STADT_BUERGER_ANSEHEN_2_A, and level 5 gives ID_STADT_BUERGER_ANSEHEN_0 or its
  // "_A" variant.
  return Text(variant("ID_STADT_BUERGER_ANSEHEN_" + std::to_string(level >= 1 && level <= 3 ? level : 0)));
}
