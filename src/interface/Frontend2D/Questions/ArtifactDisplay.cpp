/*
 * Setup builds the dialog as a copy, loads the artifact screen as its body, finds the heading and
 * the 20 pictures with all of them hidden, and starts in single-item mode. ShowArtifact fills the
 * heading and description for an index, shows only that picture and records it in m_current. In
 * browse mode the arrows step through the set bits of the player's artifact mask, found by
 * NextOwned and PreviousOwned, and Update enables each arrow only while a neighbour in that
 * direction exists. ResetControls returns the dialog to index 0 and single-item mode.
 */
#include "Frontend2D/Questions/ArtifactDisplay.h"

#include <cstring>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Simulation/Haendler.h"
#include "kestrand/Exception.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"

CArtifactDisplay::CArtifactDisplay() = default;
CArtifactDisplay::~CArtifactDisplay() = default;

void CArtifactDisplay::Setup(NPlexa::CObject* parent) {
  // A copy of its own while a message box holds the dialog's names.
  CGenericDialog::SetupCopy(kCopyName, parent);
  // The artifact screen is created under the screen that SetupCopy just made.
  NPlexa::CDrawable* screen = NPlexa::g_pDrawableFab->CreateType(GetScreen(), kScreenFile, nullptr, nullptr);
  if (!screen) throw CException(0, NKestrand::FormatString("Could not screenfile: '%s'", kScreenFile));
  // A file of the wrong class is destroyed before the throw, so nothing half-built stays under the
  // dialog.
  if (std::strcmp(screen->ClassName(), "CScreen") != 0) {
    screen->Destroy();
    throw CException(0, NKestrand::FormatString("Invalid type! 'CScreen' expected! Could not load screen '%s'", kScreenFile));
  }
  screen->Create();
  m_artifactScreen = screen;
  SetBodyDrawable(screen);
  m_head = FindControl<NPlexa::CTextBox>("ADY_Head", "CTextBox");
  SetLayoutMode(1);
  SetCaption(false);
  for (int i = 0; i < kArtifacts; ++i) {
    m_pictures[i] = FindControl(FormatText("ADY_Img_%02d", i), "CStatic");
    // Every picture starts hidden; ShowArtifact later shows exactly one of them.
    m_pictures[i]->Show(false);
  }
  Update();
}

void CArtifactDisplay::Close() {
  ResetControls();
  CGenericDialog::Close();
}

void CArtifactDisplay::ResetControls() {
  CGenericDialog::ResetControls();
  m_artifactScreen = nullptr;
  m_head = nullptr;
  for (NPlexa::CDrawable*& picture : m_pictures) picture = nullptr;
  m_current = 0;
  m_browse = false;
}

void CArtifactDisplay::ObjectGone(NPlexa::CObject* object) {
  CGenericDialog::ObjectGone(object);
  Forget(m_artifactScreen, object);
  Forget(m_head, object);
  for (NPlexa::CDrawable*& picture : m_pictures) Forget(picture, object);
}

void CArtifactDisplay::ShowArtifact(uint8_t index) {
  if (m_head) m_head->SetText(NPlexa::g_pStringMgr->GetText(FormatKey("ID_ARTIFACT_NAME_%02d", index, 0).c_str()));
  SetText(NPlexa::g_pStringMgr->GetText(FormatKey("ID_ARTIFACT_DESC_%02d", index, 0).c_str()));
  // The size is recalculated after the new description is set, so the dialog grows or shrinks to
  // fit it.
  UpdateSize();
  for (int i = 0; i < kArtifacts; ++i)
    if (m_pictures[i]) m_pictures[i]->Show(i == index);
  m_current = index;
}

void CArtifactDisplay::SetCaption(bool browse) {
  // The arrows are the dialog's own, wired once; browsing only lets them step.
  m_browse = browse;
  SetCaption(NPlexa::g_pStringMgr->GetText(browse ? "IDCV_ARTEFAKT" : "IDCV_BESONDERER_GEGNST"));
  // In both modes the dialog grows with its description; only one too long for the largest
  // dialog scrolls. A fixed height would scroll every description, one that fits too, and
  // could not even hold the picture.
  SetAutoHeight(true);
  // The arrows are shown only in browse mode; Update then enables each one according to whether
  // there is an owned neighbour.
  ShowArrows(browse);
  UpdateSize();
  Update();
}

void CArtifactDisplay::OnRightClicked() {
  if (m_browse) ShowNext();
}

void CArtifactDisplay::OnLeftClicked() {
  if (m_browse) ShowPrevious();
}

// Player data is reached through the player handle; a missing player or missing data yields false
// and leaves the mask untouched.
bool CArtifactDisplay::OwnedMask(uint32_t& mask) {
  const CHaendler* player = GetPlayerHandle().Get();
  const CPlayerData* data = player ? player->GetPlayerData() : nullptr;
  if (!data) return false;
  mask = data->GetArtifacts();
  return true;
}

int32_t CArtifactDisplay::NextOwned(uint32_t mask, int32_t index) {
  // At the last index or beyond there is nothing higher. A negative index starts the search at 0,
  // so artifact 0 itself can be returned. With bits 2 and 4 set, index 2 gives 4 and index 4 gives
  // -1.
  if (index >= kArtifacts - 1) return -1;
  for (int32_t i = index < 0 ? 0 : index + 1; i < kArtifacts; ++i)
    if (mask & 1u << i) return i;
  return -1;
}

int32_t CArtifactDisplay::PreviousOwned(uint32_t mask, int32_t index) {
  // An index above 20 is clamped, so the search then starts at 19. With bits 2 and 4 set, index 4
  // checks 3 and returns 2.
  if (index <= 0) return -1;
  for (int32_t i = (index > kArtifacts ? kArtifacts : index) - 1; i >= 0; --i)
    if (mask & 1u << i) return i;
  return -1;
}

int32_t CArtifactDisplay::NextArtifact(int32_t index) const {
  uint32_t mask = 0;
  return OwnedMask(mask) ? NextOwned(mask, index) : -1;
}

int32_t CArtifactDisplay::PreviousArtifact(int32_t index) const {
  uint32_t mask = 0;
  return OwnedMask(mask) ? PreviousOwned(mask, index) : -1;
}

void CArtifactDisplay::ShowNext() {
  const int32_t next = NextArtifact(m_current);
  // With no owned neighbour, the current artifact and the arrows stay as they are.
  if (next < 0) return;
  ShowArtifact(uint8_t(next));
  // Update runs after the step, so the arrow states follow the new m_current.
  Update();
}

void CArtifactDisplay::ShowPrevious() {
  const int32_t previous = PreviousArtifact(m_current);
  if (previous < 0) return;
  ShowArtifact(uint8_t(previous));
  Update();
}

void CArtifactDisplay::Update() {
  // A hidden dialog's arrows are left alone; Setup and SetCaption call this again once the dialog
  // exists.
  if (!IsShown()) return;
  if (RightArrow()) RightArrow()->Enable(NextArtifact(m_current) >= 0);
  if (LeftArrow()) LeftArrow()->Enable(PreviousArtifact(m_current) >= 0);
}
