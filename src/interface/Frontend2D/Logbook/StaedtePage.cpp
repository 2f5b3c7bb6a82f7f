/*
 * Lists the world's towns in a scrolling list. Update walks all towns on each call, sums their
 * inhabitants for the total line and adds a row for each known town not yet listed. The list base
 * calls SortEntries and FillEntry, which order the rows by inhabitants and fill in each row's
 * name, flag, inhabitants and prosperity. Update does nothing until Setup has found the entry
 * template and the total box. Close and ObjectGone drop those pointers again.
 */
#include "Frontend2D/Logbook/StaedtePage.h"

#include "Base/TextFormat.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "kestrand/Exception.h"
#include "plexa/EngineLink.h"
#include "plexa/TextBoxEx.h"
#include "yor/Yor.h"

namespace {
// Every row this page adds is created as a CTownListEntry in Update, and these static casts rely
// on that.
CTownListEntry* Record(CScrollListEntry* entry) { return static_cast<CTownListEntry*>(entry); }
const CTownListEntry* Record(const CScrollListEntry* entry) { return static_cast<const CTownListEntry*>(entry); }
// A town whose handle no longer resolves counts 0 inhabitants, so it sorts last.
uint16_t Inhabitants(CStadtHandle town) {
  const CStadt* t = town.Get();
  return t ? t->GetPopulation() : 0;
}
// Returns an empty path when the user files throw, and LoadFlag then returns false for the
// player's flag.
std::string PlayerFlagFile() {
  try {
    return GetUserFiles().FilePath(USERFILE_RUN) + CGameInfo::kLogoFile;
  } catch (const CException&) {
    return {};
  }
}
}  // namespace

CStaedtePage::CStaedtePage() = default;
CStaedtePage::~CStaedtePage() = default;

const char* CStaedtePage::NationFlag(uint8_t nation) {
  static const char* const flags[6] = {"images\\interface\\nation00.yor", "images\\interface\\nation01.yor",
                                       "images\\interface\\nation02.yor", "images\\interface\\nation03.yor",
                                       "images\\interface\\nation_piraten.yor", kUserFlag};
  // The nation byte wraps round: nation 7 gives nation01, and nation 5 or 11 gives the user-flag
  // marker.
  return flags[nation % 6];
}

std::string CStaedtePage::FlagFileOf(CStadtHandle town) {
  const CStadt* t = town.Get();
  if (!t) return {};
  // A town with the founded state shows the player's own flag file, and that path may be empty.
  if (t->HasState(NTownState::kFounded)) return PlayerFlagFile();
  return NationFlag(t->GetNation());
}

bool CStaedtePage::LoadFlag(CDynamicImg& image, const std::string& file) {
  const std::string player = PlayerFlagFile();
  // Any file other than the marker or the player's own path goes through the plain image loader.
  if (file != kUserFlag && (player.empty() || file != player)) return image.LoadImage(file);
  // The player's own picture is a user file: read with the logo's bound, never unbounded.
  NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
  // Without a texture manager or a player path there is nothing to read, so the flag stays
  // unloaded.
  if (!textures || player.empty()) return false;
  try {
    const std::unique_ptr<NYor::CImage> picture = CFlag::ReadPicture(player, *textures, int(CGameInfo::kMaxLogoSize));
    // The row stride takes four bytes per pixel, and a null picture fails the load.
    return picture && image.CreateFromPixels(picture->Pixels(), picture->Width(), picture->Height(), picture->Width() * 4);
  } catch (NYor::IYorException* e) {
    // The picture loader throws its exceptions by pointer, so each one is released here before
    // failure is returned.
    e->Release();
    return false;
  }
}

void CStaedtePage::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  auto* slider = FindControl<NPlexa::CSlider>("LOS_Scrollbar", "CSlider");
  NPlexa::CDrawable* area = FindControl("LOS_ScrollDrawable", "CScrollObject");
  SetScrollArea(area, slider);
  SetLayout(0, NPlexa::CPoint{0, 0}, false, 0, false);
  // The hidden entry screen is the template that every row is built from.
  m_entryTemplate = LoadHiddenScreen(kEntryFile, GetScreen());
  SetEntryTemplate(m_entryTemplate);
  m_total = FindControl<NPlexa::CTextBoxEx>("LOS_gesamt", "CTextBoxEx");
}

void CStaedtePage::Close() {
  // Controls are dropped before the base closes, so no page pointer outlives the screen.
  ResetControls();
  CScrollListControl::Close();
}

void CStaedtePage::ResetControls() {
  CScrollListControl::ResetControls();
  m_entryTemplate = nullptr;
  m_total = nullptr;
}

void CStaedtePage::ObjectGone(NPlexa::CObject* object) {
  Forget(m_entryTemplate, object);
  Forget(m_total, object);
  CScrollListControl::ObjectGone(object);
}

void CStaedtePage::Update() {
  // Nothing runs until Setup has found both the template and the total box.
  if (!IsShown() || !m_entryTemplate || !m_total) return;
  uint32_t total = 0;
  bool changed = false;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle town) {
    const CStadt* t = town.Get();
    if (!t) return;
    // The total counts every town that resolves, known or not, because it is added before the
    // known check.
    total += t->GetPopulation();
    const int id = int(town.GetValue());
    if (!t->IsKnown() || FindEntry(id)) return;
    auto* record = new CTownListEntry;
    record->town = town;
    // AddEntry stands first in the or so it runs for every new town even once changed is true.
    // Rows that already exist are never removed here.
    changed = AddEntry(id, record, true, false) || changed;
  });
  if (changed) Refresh();
  // A sum beyond the int range is shown as INT32_MAX.
  m_total->SetText(FormatInhabitants(int32_t(std::min<uint32_t>(total, INT32_MAX))));
}

void CStaedtePage::SortEntries() {
  ReorderEntries([](const CScrollListEntry* a, const CScrollListEntry* b) {
    // Sorts by inhabitants, most first, read live from each town rather than stored in the row.
    return Inhabitants(Record(a)->town) > Inhabitants(Record(b)->town);
  });
}

void CStaedtePage::FillEntry(CScrollListEntry* entry) {
  CTownListEntry* record = Record(entry);
  auto* name = dynamic_cast<NPlexa::CTextBoxEx*>(FindEntryControl(entry->id, "LOS_StadtName"));
  const CStadt* town = record->town.Get();
  // Without the name box or a live town, the row is left as it was.
  if (!name || !town) return;
  name->SetText(TownName(record->town));
  if (auto* flag = dynamic_cast<CDynamicImg*>(FindEntryControl(entry->id, "LOS_Nation"))) {
    const std::string wanted = FlagFileOf(record->town);
    // The flag is loaded only when the box has no texture or the wanted file differs. The file is
    // remembered only after a successful load, so a failed load is tried again on the next fill.
    if ((!flag->HasTexture() || record->flag != wanted) && LoadFlag(*flag, wanted)) {
      record->flag = wanted;
      // The source rect spans the whole loaded image.
      flag->SetSourceRect(NPlexa::CRect{0, 0, flag->Height(), flag->Width()});
    }
  }
  if (auto* inhabitants = dynamic_cast<NPlexa::CTextBoxEx*>(FindEntryControl(entry->id, "LOS_Einwohner")))
    inhabitants->SetText(FormatInhabitants(town->GetPopulation()));
  if (auto* prosperity = dynamic_cast<NPlexa::CTextBoxEx*>(FindEntryControl(entry->id, "LOS_Wohlstand")))
    prosperity->SetText(ProsperityText(town->GetWealthLevel()));
}
