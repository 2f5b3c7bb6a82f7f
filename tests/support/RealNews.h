#pragma once
// The real news services in place of a test world's recorders, for tests that run a creator
// and look for the letter or chronicle entry its class made: messages go to the message book,
// letters and entries through the letter handler. The handler and the book start and end
// empty; the seams the world had are put back at the end. The letters' table answers each key
// with its name and arguments ("KEY{a|b}", support/LocaTables.h), so a test reads which text a
// letter chose and what it put in.

#include <string>
#include <vector>

#include "Base/TextCache.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Events/NewsServices.h"
#include "Simulation/Haendler.h"
#include "plexa/StringManager.h"
#include "plexa/Text.h"
#include "support/LocaTables.h"

class CRealNews {
 public:
  CRealNews()
      : m_pTowns(GetTownSeams().news),
        m_pTraders(GetTraderSeams().news),
        m_pShips(GetShipSeams().news),
        m_pLetters(GetWorldServices().letters) {
    UseStrings(ReadLocaTables({"letters.txt"}));
    InitTextFormats();
    Clear();
    GetNewsServices().Connect();
  }
  ~CRealNews() {
    Clear();
    UseStrings("");
    InitTextFormats();
    GetNewsServices().Disconnect();
    STownSeams towns = GetTownSeams();
    towns.news = m_pTowns;
    SetTownSeams(towns);
    STraderSeams traders = GetTraderSeams();
    traders.news = m_pTraders;
    SetTraderSeams(traders);
    SShipSeams ships = GetShipSeams();
    ships.news = m_pShips;
    SetShipSeams(ships);
    GetWorldServices().letters = m_pLetters;
  }
  CRealNews(const CRealNews&) = delete;
  CRealNews& operator=(const CRealNews&) = delete;

  // The chronicle's entries, newest first.
  static std::vector<const CLetterBase*> Chronicle() { return Elements(GetLetterHandler().GetChronicle()); }
  // A trader's mailbox, newest first.
  static std::vector<const CLetterBase*> Mailbox(CHaendlerHandle trader) {
    CHaendler* record = trader.Get();
    return record ? Elements(record->GetLetters()) : std::vector<const CLetterBase*>{};
  }
  // The types of a list of letters, in its order.
  static std::vector<int32_t> Types(const std::vector<const CLetterBase*>& letters) {
    std::vector<int32_t> types;
    for (const CLetterBase* letter : letters) types.push_back(letter ? letter->GetType() : -1);
    return types;
  }
  static std::string Text(const CLetterBase* letter) {
    std::u16string out;
    if (letter) letter->GetText(out);
    return NPlexa::Utf16ToUtf8(out);
  }
  static std::string Header(const CLetterBase* letter) {
    std::u16string out;
    if (letter) letter->GetHeader(out);
    return NPlexa::Utf16ToUtf8(out);
  }
  static void Clear() {
    GetLetterHandler().Reset();
    GetMessageSystem().Clear();
  }

 private:
  static void UseStrings(const std::string& lines) {
    NPlexa::g_pStringMgr->Clear();
    NPlexa::g_pStringMgr->Add("TestStrings", lines.data(), lines.size());
  }
  template <class L>
  static std::vector<const CLetterBase*> Elements(const L& list) {
    std::vector<const CLetterBase*> out;
    for (CLetterHandle handle : list) out.push_back(GetLetterHandler().GetElement(handle));
    return out;
  }

  ITownNews* m_pTowns;
  ITraderNews* m_pTraders;
  IShipNews* m_pShips;
  IWorldLetters* m_pLetters;
};
