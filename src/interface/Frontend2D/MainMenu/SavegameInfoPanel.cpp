/*
 * Fills the savegame information panel from a save's header: Setup binds eight value and key
 * lines, the logo and the invalid line. Fill shows either the lines and logo or only the invalid
 * line, and turns the header's raw numbers into texts. Close and ObjectGone drop the bound
 * pointers so Fill skips controls that are gone.
 */
#include "Frontend2D/MainMenu/SavegameInfoPanel.h"

#include "Base/DateText.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Simulation/GameInfo.h"
#include "Simulation/WorldTexts.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"

namespace {
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }
std::u16string Keyed(const std::string& key, const std::vector<std::u16string>& args = {}) {
  return NPlexa::g_pStringMgr->Format(key.c_str(), args);
}
}  // namespace

void CSavegameInfoPanel::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  for (int i = 0; i < kLines; ++i) {
    m_values[i] = FindControl<NPlexa::CTextBoxEx>(FormatText("SGI_Value_%02d", i), "CTextBoxEx");
    m_keys[i] = FindControl<NPlexa::CTextBox>(FormatText("SGI_Key_%02d", i), "CTextBox");
  }
  m_logo = FindControl<CDynamicImg>("SGI_Spielerflagge", "CDynamicImg");
  m_invalid = FindControl<NPlexa::CTextBoxEx>("SGI_invalid", "CTextBoxEx");
  // Hidden until Fill is given a missing header.
  m_invalid->Show(false);
}

void CSavegameInfoPanel::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CSavegameInfoPanel::ResetControls() {
  for (int i = 0; i < kLines; ++i) m_values[i] = nullptr, m_keys[i] = nullptr;
  m_logo = nullptr;
  m_invalid = nullptr;
  CBaseControl::ResetControls();
}

void CSavegameInfoPanel::ObjectGone(NPlexa::CObject* object) {
  for (int i = 0; i < kLines; ++i) {
    Forget(m_values[i], object);
    Forget(m_keys[i], object);
  }
  Forget(m_logo, object);
  Forget(m_invalid, object);
  CBaseControl::ObjectGone(object);
}

void CSavegameInfoPanel::Fill(const std::string&, const CGameInfo* summary) {
  // A null summary hides every line and the logo and shows only the invalid line.
  const bool valid = summary != nullptr;
  for (int i = 0; i < kLines; ++i) {
    if (m_values[i]) m_values[i]->Show(valid);
    if (m_keys[i]) m_keys[i]->Show(valid);
  }
  if (m_logo) m_logo->Show(valid);
  if (m_invalid) m_invalid->Show(!valid);
  if (!valid) return;

  if (m_logo) {
    if (!summary->m_Logo.empty()) {
      if (m_logo->LoadImageFromMemory(summary->m_Logo.data(), summary->m_Logo.size(), "?.bmp"))
        m_logo->SetSourceRect(NPlexa::CRect{0, 0, m_logo->Height(), m_logo->Width()});
    } else {
      // An empty logo in the header clears the image, so the previous save's logo is not shown.
      m_logo->ReleaseTexture();
    }
  }
  const auto set = [this](int line, const std::u16string& text) {
    if (m_values[line]) m_values[line]->SetText(text);
  };
  // Kind 0 is the free game; any other kind shows scenario number kind minus 1, so kind 3 reads as
  // scenario 2.
  const uint8_t kind = summary->m_uGameKind;
  set(0, kind == 0 ? Text("IDCV_GAMETYPE_FREEGAME")
                   : Keyed("IDCV_GAMETYPE_SZENARIO", {FormatNumber(int32_t(kind) - 1, true)}));
  // Seconds become hours and leftover minutes: 3725 gives 1 hour and 2 minutes, and the remaining
  // 5 seconds are dropped.
  const uint32_t seconds = summary->m_uPlayTime;
  set(1, Keyed("IDCV_SPIELZEIT_FORMAT", {FormatNumber(int32_t(seconds / 3600), true),
                                         FormatNumber(int32_t(seconds % 3600 / 60), true)}));
  set(2, FormatFullName(summary->m_sFirstName, summary->m_sSurname));
  set(3, RankName(summary->m_uRank, true));
  SDate date;
  date.day = summary->m_uDay;
  date.month = summary->m_uMonth;
  date.year = summary->m_uYear;
  set(4, DateText(date));
  set(5, Keyed(FormatText("IDCV_LEVEL_%d", int(summary->m_uLevel))));
  set(6, Keyed(FormatText("IDCV_PLAYER_EIGENSCHAFT_%d", int(summary->m_uAttribute))));
  set(7, FormatGold(summary->m_iGold, false));
}
