/*
 * Fills the game menu's two page tables, logbook and chronicle, with creators keyed by each tab's
 * key, and removes those same keys again. Each creator holds a tab caption, an icon number and a
 * factory that makes a fresh page when the menu asks for one.
 */
#include "Frontend2D/Logbook/LogbookParts.h"

#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Frontend2D/Logbook/BilanzPage.h"
#include "Frontend2D/Logbook/ChronikEntries.h"
#include "Frontend2D/Logbook/ChronikPiraten.h"
#include "Frontend2D/Logbook/ErfolgsPage.h"
#include "Frontend2D/Logbook/NachrichtenListe.h"
#include "Frontend2D/Logbook/NationPage.h"
#include "Frontend2D/Logbook/ProduktionPage.h"
#include "Frontend2D/Logbook/SchatzkartenPage.h"
#include "Frontend2D/Logbook/StaedtePage.h"
#include "Frontend2D/Logbook/StatisticPage.h"
#include "Frontend2D/Logbook/UnternehmenPage.h"

namespace {
// Creator for a page that needs nothing but default construction; the menu passed to the factory
// is ignored.
template <class TPage>
SMenuPageCreator Plain(int32_t icon) {
  return {TPage::kTabCaption, icon, [](CGameMenu&) { return std::make_unique<TPage>(); }};
}
}  // namespace

void RegisterLogbookPages(SGameMenuParts& parts) {
  // The tabs' icons as the windows' own tables give them.
  parts.logbookPages[CNachrichtenListe::kNewsTabKey] = Plain<CNachrichtenListe>(32);
  parts.logbookPages[CUnternehmenPage::kTabKey] = Plain<CUnternehmenPage>(35);
  parts.logbookPages[CBilanzPage::kTabKey] = Plain<CBilanzPage>(37);
  parts.logbookPages[CProduktionPage::kTabKey] = Plain<CProduktionPage>(38);
  // The achievements page is handed the menu that creates it, so it gets its own lambda instead of
  // Plain.
  parts.logbookPages[CErfolgsPage::kTabKey] = {CErfolgsPage::kTabCaption, 49, [](CGameMenu& menu) {
                                                 auto page = std::make_unique<CErfolgsPage>();
                                                 page->SetGameMenu(&menu);
                                                 return page;
                                               }};
  parts.logbookPages[CSchatzkartenPage::kTabKey] = Plain<CSchatzkartenPage>(53);
  parts.chroniclePages[CChronikEntries::kTabKey] = Plain<CChronikEntries>(54);
  parts.chroniclePages[CNationPage::kTabKey] = Plain<CNationPage>(44);
  parts.chroniclePages[CChronikPiraten::kTabKey] = Plain<CChronikPiraten>(36);
  parts.chroniclePages[CStaedtePage::kTabKey] = Plain<CStaedtePage>(90);
  parts.chroniclePages[CStatisticPage::kTabKey] = Plain<CStatisticPage>(48);
}

// The keys here must match the registered ones one for one; a key left out here keeps its creator
// in the table.
void UnregisterLogbookPages(SGameMenuParts& parts) {
  for (int32_t key : {CNachrichtenListe::kNewsTabKey, CUnternehmenPage::kTabKey, CBilanzPage::kTabKey,
                      CProduktionPage::kTabKey, CErfolgsPage::kTabKey, CSchatzkartenPage::kTabKey})
    parts.logbookPages.erase(key);
  for (int32_t key : {CChronikEntries::kTabKey, CNationPage::kTabKey, CChronikPiraten::kTabKey, CStaedtePage::kTabKey,
                      CStatisticPage::kTabKey})
    parts.chroniclePages.erase(key);
}
