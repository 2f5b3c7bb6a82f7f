#pragma once
// The ship transfer page: ships move by drag and drop between two panels, one card a ship with
// its type's symbol and bars for hull, cannons and sailors. Mode 1 takes the ships of a boarded
// convoy (left) into the player's convoy (right); mode 2 moves ships between two of the
// player's convoys lying in one town; mode 3 between the player's single ships lying in the
// town's harbour (left) and his convoy. A card dropped on the other panel moves its ship at
// once; the last ship of a convoy asks first whether the convoy is to be dissolved, and a full
// convoy (ten ships) refuses another with a notice.

#include <cstdint>
#include <memory>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Simulation/Templates/Handles.h"

class CGameMenu;
class CGenericDialog;
class CIconButton;
class CProgressBarEx;
class CStaticEx;
namespace NPlexa {
class CTextBox;
}

class CSchiffsTransfer : public CBaseControl, public ITransferMenuPage, public IGameMenuPage {
 public:
  static constexpr const char* kScreenFile = "SCHIFFSTRANSFER_800x600.screen";
  static constexpr const char* kCardFile = "TRANSFER_SCHIFF_800x600.screen";
  enum EMode : int32_t { kNoMode = 0, kBoardedMode = 1, kConvoysMode = 2, kHarbourMode = 3 };
  static constexpr size_t kPlaces = 10;
  static constexpr int kNormalCursor = 155, kDragCursor = 157;

  // One ship's card.
  struct SCard {
    CSchiffHandle ship;
    NPlexa::CDrawable* drawable = nullptr;
    CProgressBarEx* bars[3] = {nullptr, nullptr, nullptr};  // hull, cannons, sailors
    CStaticEx* symbol = nullptr;
    NPlexa::CTextBox* countText = nullptr;
    int32_t count = 1;
  };

  CSchiffsTransfer();
  ~CSchiffsTransfer() override;

  // Where the questions and notices go (the game menu's message boxes); none: they are left out.
  void SetGameMenu(CGameMenu* menu) { m_pMenu = menu; }

  void SetMode(int32_t mode) override;
  int32_t GetMode() const { return m_iMode; }
  void SetConvoys(CConvoyHandle left, CConvoyHandle right) override;
  // The player's ships lying in the town (not those under repair), largest first, on the left;
  // the convoy on the right.
  void SetHarbourShips(CStadtHandle town, CConvoyHandle convoy);
  void SetTownAndConvoy(CStadtHandle town, CConvoyHandle convoy) override { SetHarbourShips(town, convoy); }
  // Mode 2: both convoys lie in one town; mode 3: the convoy lies in a town; else the close is
  // asked for.
  void CheckConvoys();
  void CheckPartners() override { CheckConvoys(); }
  uint32_t GetPartnerHandle(int32_t index) const override;
  int32_t GetMenuMode() const override { return m_iMode; }

  void Setup(NPlexa::CObject* parent) override;
  void Update() override;
  void Close() override;
  void ResetControls() override;
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void ObjectGone(NPlexa::CObject* object) override;

  // Moves the ship's card to panel 0 (left) or 1 (right); true when the card went over.
  bool MoveShip(CSchiffHandle ship, int destination, bool ask, bool update);
  void MoveAll();

  const std::vector<std::unique_ptr<SCard>>& Cards(int panel) const { return m_Cards[panel]; }
  const SCard* Dragged() const { return m_pDragged; }
  CIconButton* AllButton() const { return m_pAllButton; }
  NPlexa::CDrawable* DropArea(int panel) const { return m_pTarget[panel]; }

 private:
  void AddEntry(CSchiffHandle ship, int panel);
  void DestroyCards();
  void DestroyCard(SCard& card);
  void SortPanel(int panel);
  void LayoutSide(int panel);
  void UpdateEntry(SCard& card);
  SCard* FindCard(const NPlexa::CDrawable* control);
  void Drop(const NPlexa::CPoint& point);
  // The question whether a convoy is to be dissolved, and a notice with one button.
  void AskDissolve(const char* text, CSchiffHandle ship, int destination);
  void Notify(const char* caption, const char* text, bool relayout);
  // A move the convoy has no room for: the notice under the heading "Convoy full", the cards
  // back in their places; false, as the move.
  bool Refuse(const char* text);
  void SetCursor(int cursor) const;

  CConvoyHandle m_Left;
  CConvoyHandle m_Right;
  NPlexa::CDrawable* m_pCardTemplate = nullptr;
  std::vector<std::unique_ptr<SCard>> m_Cards[2];
  std::vector<CSchiffHandle> m_HarbourShips;
  NPlexa::CDrawable* m_pTarget[2] = {nullptr, nullptr};
  SCard* m_pDragged = nullptr;
  NPlexa::CTextBox* m_pTitle[2] = {nullptr, nullptr};
  CIconButton* m_pAllButton = nullptr;
  int32_t m_iMode = kNoMode;
  NPlexa::CPoint m_GrabOffset;
  NPlexa::CRect m_DragBounds;
  bool m_bStacking[2] = {false, false};
  CGameMenu* m_pMenu = nullptr;
};

FnMenuPage MakeShipTransferPageCreator();
