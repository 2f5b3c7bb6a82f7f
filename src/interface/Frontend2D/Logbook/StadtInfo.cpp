/*
 * Builds two small town screens: a demand page that lists, for each goods row, the town's stock
 * and its ten-day demand, and a top-bar panel with the town's name, population, reputation flags,
 * building-licence progress and two buttons. Each Setup loads its screen file, looks up named
 * controls into member pointers and connects the buttons, then Update fills those controls from
 * the town the handle points at. Update returns early while the screen is hidden or the town is
 * gone. ResetControls nulls the stored pointers and ObjectGone nulls one that is destroyed, so the
 * update methods test these pointers before touching them. The panel records in m_loadedNation
 * whose flag its pictures hold, and reloads them only when the town's flag differs or ReleaseFlags
 * has cleared that record.
 */
#include "Frontend2D/Logbook/StadtInfo.h"

#include <algorithm>
#include <memory>

#include "Base/SfxPlayer.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/PlayerLogo.h"
#include "Frontend2D/Logbook/PageFigures.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Haendler.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/WorldTexts.h"
#include "plexa/Button.h"
#include "plexa/EngineLink.h"
#include "plexa/Font.h"
#include "plexa/Static.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBoxEx.h"
#include "yor/Yor.h"

namespace {
// The top-bar buttons put their tooltips in this group, while the flags and the licence animation
// use DEFAULT_TTIP_GROUP.
constexpr const char* kOptionalTooltips = "TTGRP_OPTIONAL";
constexpr int32_t kHeadIcon = 13, kHammerIcon = 12;

// Looks up a control whose name is the format filled with the index; for example, "SEI_Good_%02d"
// with 3 gives "SEI_Good_03".
template <class T>
T* Indexed(const char* format, int32_t index, const char* className) {
  return FindControl<T>(FormatText(format, index), className);
}
// Both screens treat a town whose state has the founded bit as the player's own: it gets the
// player's flag and no reputation tooltip.
bool IsPlayerTown(const CStadt& town) { return town.HasState(NTownState::kFounded); }

// A picture brought to the size of the drawable that shows it (the picture control draws a
// texture in the texture's own size): the nearest pixel of the source for each pixel.
void FitTo(NYor::CImage& image, int width, int height) {
  // When either the target size or the source size is not positive, the image is left as it is,
  // which also keeps the divisions below from dividing by zero.
  if (width <= 0 || height <= 0 || image.Width() <= 0 || image.Height() <= 0) return;
  if (image.Width() == width && image.Height() == height) return;
  NYor::CImage fitted(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      fitted.At(x, y) = image.At(int(int64_t{x} * image.Width() / width), int(int64_t{y} * image.Height() / height));
  image = std::move(fitted);
}
}  // namespace

// --- the demand page ---------------------------------------------------------------------------

CStadtInfoEinwohnerInfo::CStadtInfoEinwohnerInfo() { ResetControls(); }

// Sums the daily consumption and the businesses' daily raw material for the goods in 64 bits,
// multiplies by kDays and divides by the barrel size. For example, 50 units a day with a barrel
// size of 200 gives 50 × 10 / 200 = 2.5 barrels.
float CStadtInfoEinwohnerInfo::TenDayDemand(const CStadt& town, uint8_t goods) {
  const int64_t daily = int64_t{town.GetDailyConsumption(goods)} + town.GetGoods().GetDailyRawMaterials(goods);
  return float(double(daily) * kDays / double(NGoods::GetBarrelSize()));
}

void CStadtInfoEinwohnerInfo::Setup(NPlexa::CObject* parent) {
  // If the screen file can't be set up, no control is looked up and every pointer stays null.
  if (!SetupFromFile(parent, kScreenFile)) return;
  for (int32_t i = 0; i < kRows; ++i) {
    // Row i uses the controls numbered i: a stock box, a demand box with the "_r" suffix, a goods
    // button whose tooltip is the name of goods i, a demand icon and a production mark.
    m_stock[i] = Indexed<NPlexa::CTextBoxEx>("SEI_GoodInfo_%02d", i, "CTextBoxEx");
    m_demand[i] = FindControl<NPlexa::CTextBoxEx>(FormatText("SEI_GoodInfo_%02d_r", i), "CTextBoxEx");
    m_goods[i] = Indexed<CIconButton>("SEI_Good_%02d", i, CIconButton::StaticClassName().c_str());
    m_goods[i]->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, GoodsName(i));
    m_icons[i] = Indexed<NPlexa::CStatic>("SEI_Icn_%02d", i, "CStatic");
    m_marks[i] = Indexed<NPlexa::CStatic>("SEI_P_%02d", i, "CStatic");
  }
  FindControl<NPlexa::CButton>("SEI_Btn_Close", "CButton")->ConnectClicked([this] { RequestClose(); });
  // Fills the caption and the rows for a town that was set before Setup ran.
  ShowCaption();
  Update();
}

void CStadtInfoEinwohnerInfo::SetTown(CStadtHandle town) {
  // The handle is kept even before Setup. ShowCaption and Update return early until a screen
  // exists and is shown.
  m_town = town;
  ShowCaption();
  Update();
}

void CStadtInfoEinwohnerInfo::ShowCaption() {
  // Measures the caption in the normal caption's font. When the text is wider than that box, the
  // small box gets the text and only the small box is shown. Without a font, the text counts as
  // fitting.
  if (!GetScreen() || !m_town.Get()) return;
  auto* caption = FindControl<NPlexa::CTextBox>("SEI_Caption", "CTextBox");
  auto* small = FindControl<NPlexa::CTextBox>("SEI_Caption_small", "CTextBox");
  const std::u16string text = KeyText("IDCV_SEI_WARENIN", {GetNames().GetTownName(m_town)});
  const NPlexa::CFont* font = caption->GetFont();
  const bool tooWide = font && font->LineWidth(text) > caption->Width();
  (tooWide ? small : caption)->SetText(text);
  caption->Show(!tooWide);
  small->Show(tooWide);
}

void CStadtInfoEinwohnerInfo::Close() {
  ResetControls();
  CBaseControl::Close();
}

// The constructor calls this too, so the arrays start null before any Setup.
void CStadtInfoEinwohnerInfo::ResetControls() {
  std::fill(std::begin(m_stock), std::end(m_stock), nullptr);
  std::fill(std::begin(m_demand), std::end(m_demand), nullptr);
  std::fill(std::begin(m_goods), std::end(m_goods), nullptr);
  std::fill(std::begin(m_icons), std::end(m_icons), nullptr);
  std::fill(std::begin(m_marks), std::end(m_marks), nullptr);
  CBaseControl::ResetControls();
}

// The destroyed object is nulled wherever a row array holds it, then the base class clears its own
// references.
void CStadtInfoEinwohnerInfo::ObjectGone(NPlexa::CObject* object) {
  for (int32_t i = 0; i < kRows; ++i) {
    Forget(m_stock[i], object);
    Forget(m_demand[i], object);
    Forget(m_goods[i], object);
    Forget(m_icons[i], object);
    Forget(m_marks[i], object);
  }
  CBaseControl::ObjectGone(object);
}

void CStadtInfoEinwohnerInfo::Update() {
  const CStadt* town = m_town.Get();
  if (!IsShown() || !town) return;
  // Row i shows goods i. The demand text and its icon are shown only for a positive ten-day
  // demand; for zero demand the old text is hidden, not replaced.
  for (int32_t i = 0; i < kRows; ++i) {
    const uint8_t g = uint8_t(i);
    const float demand = TenDayDemand(*town, g);
    if (m_stock[i]) m_stock[i]->SetText(FormatBarrels(town->GetGoods().GetUnits(g), false));
    if (m_demand[i]) {
      // One decimal place, so a demand of 2.5 barrels reads as 2.5.
      if (demand > 0.0f) m_demand[i]->SetText(FormatBarrelsDecimal(demand, 1));
      m_demand[i]->Show(demand > 0.0f);
    }
    if (m_icons[i]) m_icons[i]->Show(demand > 0.0f);
    ShowProductionMark(m_marks[i], *town, i);
  }
}

// --- the town panel of the top bar -------------------------------------------------------------

CStadtInfo::CStadtInfo() = default;

void CStadtInfo::SetTown(CStadtHandle town) {
  m_town = town;
  const CStadt* t = town.Get();
  // The player's own town has no transparency to switch.
  if (m_transparency) m_transparency->Enable(t && !IsPlayerTown(*t));
}

void CStadtInfo::EnableButtons(bool on) {
  // The consumption and town buttons simply follow the flag, as the transparency button does below
  // it with the extra town test.
  if (m_consumption) m_consumption->Enable(on);
  if (m_townButton) m_townButton->Enable(on);
  // Switched back on, the transparency stays off in the player's own town.
  const CStadt* t = m_town.Get();
  if (m_transparency) m_transparency->Enable(on && t && !IsPlayerTown(*t));
}

void CStadtInfo::ReleaseFlags() {
  // Acts only when the pictures hold the player's flag. Resetting to -1 makes the next Update's
  // comparison fail for the player's town, so LoadFlags reads the player's file again.
  if (m_loadedNation != kPlayerNation) return;
  for (CDynamicImg* picture : m_pictures)
    if (picture) picture->ReleaseTexture();
  m_loadedNation = -1;
}

void CStadtInfo::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  const char* iconButton = CIconButton::StaticClassName().c_str();
  m_population = FindControl<NPlexa::CTextBox>("SIN_Einwohner_Txt", "CTextBox");
  m_consumption = FindControl<CIconButton>("SIN_Btn1", iconButton);
  m_consumption->SetIcon(0, kHeadIcon, nullptr, true, true);
  // The consumption and town buttons only emit signals; a clicked transparency button flips the
  // lightning view's colour flag, and does nothing when there is no view.
  m_consumption->ConnectClicked([this] { SignalConsumption.emit(); });
  m_consumption->SetTTip(kOptionalTooltips, KeyText("IDT_TOP_STADTVERBRAUCH"));
  m_transparency = FindControl<CIconButton>("SIN_Btn2", iconButton);
  m_transparency->SetIcon(0, kHammerIcon, nullptr, true, true);
  m_transparency->ConnectClicked([] {
    if (CLightningView* view = GetLightningView()) view->SetSetColourFlag(!view->GetSetColourFlag());
  });
  m_transparency->SetTTip(kOptionalTooltips, KeyText("IDT_TOP_TRANSPARENCY"));
  m_townButton = FindControl<NPlexa::CButton>("SIN_StadtBtn", "CButton");
  m_townButton->SetTTip(kOptionalTooltips, KeyText("IDT_TOP_STADTINFOS"));
  m_townButton->ConnectClicked([this] { SignalTown.emit(); });
  m_licence = FindControl<NPlexa::CStatic>("SIN_BauAni", "CStatic");
  // The animation is started, then paused at frame 0, so that Update can step it with GoTo to show
  // licence progress rather than let it play.
  m_licence->Animation()->Start();
  m_licence->Animation()->Pause(true);
  m_licence->Animation()->GoTo(0);
  for (int32_t i = 0; i < kFlags; ++i) {
    m_frames[i] = FindControl<NPlexa::CStatic>(FormatText("SIN_NatFrame_%02i", i), "CStatic");
    m_pictures[i] = FindControl<CDynamicImg>(FormatText("SIN_Nat_%02i", i), CDynamicImg::StaticClassName().c_str());
    // Flags start hidden; Update shows as many as the reputation level allows.
    m_frames[i]->Show(false);
    m_pictures[i]->Show(false);
  }
  // Runs SetTown again because the handle may have been set before m_transparency existed, when
  // the enable step was skipped.
  SetTown(m_town);
  Update();
}

void CStadtInfo::ResetControls() {
  m_population = nullptr;
  m_consumption = m_transparency = nullptr;
  m_townButton = nullptr;
  m_licence = nullptr;
  std::fill(std::begin(m_frames), std::end(m_frames), nullptr);
  std::fill(std::begin(m_pictures), std::end(m_pictures), nullptr);
  // With -1, the next Update loads the flag pictures afresh.
  m_loadedNation = -1;
  CBaseControl::ResetControls();
}

void CStadtInfo::ObjectGone(NPlexa::CObject* object) {
  Forget(m_population, object);
  Forget(m_consumption, object);
  Forget(m_transparency, object);
  Forget(m_townButton, object);
  Forget(m_licence, object);
  for (int32_t i = 0; i < kFlags; ++i) {
    Forget(m_frames[i], object);
    Forget(m_pictures[i], object);
  }
  CBaseControl::ObjectGone(object);
}

void CStadtInfo::Update() {
  const CStadt* town = m_town.Get();
  if (!IsShown() || !town || !m_licence) return;
  if (m_townButton) m_townButton->SetCaption(TownName(m_town));
  if (m_population) m_population->SetText(FormatNumber(town->GetPopulation(), true));
  const bool own = IsPlayerTown(*town);
  const CHaendler* player = GetPlayerHandle().Get();
  // The level is 4 in the player's own town. Otherwise it is the player's reputation level with
  // the town's nation, clamped to 0–3, and 0 when there is no player or the nation is 4 or above.
  // Flag k is shown when the level is at least k, so level 0 shows one flag, level 2 shows three
  // and level 4 shows all four.
  const int32_t level =
      own ? 4 : std::clamp<int32_t>(player && town->GetNation() < 4 ? player->GetRepLevel(town->GetNation()) : 0, 0, 3);
  const std::u16string tooltip = own ? std::u16string() : KeyText("IDT_TOP_ANSEHEN", {ReputationText(level)});
  for (int32_t k = 0; k < kFlags; ++k)
    for (NPlexa::CDrawable* d : {static_cast<NPlexa::CDrawable*>(m_frames[k]), static_cast<NPlexa::CDrawable*>(m_pictures[k])}) {
      if (!d) continue;
      d->Show(level >= k);
      if (own)
        d->RemoveTTip();
      else
        d->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, tooltip);
    }
  const bool licensed = town->GetTradeCounter().HoldsLicence();
  m_licence->Show(!licensed);
  if (!licensed) {
    // Licence progress is mapped onto the animation's frame count: the frame shows it and the
    // percent goes into the tooltip.
    const SLicenceProgress progress = GetLicenceProgress(*town, m_licence->Animation()->FrameCnt());
    m_licence->Animation()->GoTo(progress.frame);
    m_licence->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, KeyText("IDT_TOP_BAULIZENZ_FORTSCHRITT", {FormatPercent(progress.percent)}));
  }
  // A player's town flies his flag whatever its nation byte says.
  const int32_t flag = own ? kPlayerNation : town->GetNation();
  // Loads only when the flag differs from the loaded one, so repeated updates of the same town
  // don't read the pictures again.
  if (flag != m_loadedNation) LoadFlags(flag);
}

void CStadtInfo::LoadFlags(int32_t nation) {
  NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
  // The player's flag is his own file, read as user files are.
  const bool own = nation % 6 == kPlayerNation;
  for (CDynamicImg* picture : m_pictures) {
    if (!picture) continue;
    const int width = picture->Width(), height = picture->Height();
    if (own) {
      // With no texture manager, or when the picture can't be read, the texture is released and
      // the slot stays empty.
      std::unique_ptr<NYor::CImage> flag = textures ? CPlayerLogo::ReadPicture(*textures) : nullptr;
      if (flag) {
        FitTo(*flag, width, height);
        // The row stride is width × 4, so the pixels are taken as four bytes each.
        picture->CreateFromPixels(flag->Pixels(), flag->Width(), flag->Height(), flag->Width() * 4);
      } else {
        picture->ReleaseTexture();
      }
    } else {
      picture->LoadImage(CFlag::NationFlagImage(uint32_t(nation)),
                         [width, height](NYor::CImage& image) { FitTo(image, width, height); });
    }
    picture->Show(false);
  }
  // Recorded even when reading failed, so nothing is retried until the flag changes or
  // ReleaseFlags clears the record.
  m_loadedNation = nation;
}
