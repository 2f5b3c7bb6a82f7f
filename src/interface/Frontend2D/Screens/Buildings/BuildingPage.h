#pragma once
// What the pages of the business and the residential window share: the mode (information of
// the player's building or of a rival's, sale, purchase, demolition), the town, owner and house
// they show, the offer's OK step and the two signals by which the game menu learns that the
// window must be filled again (after a sale or purchase) or closed (after a demolition).

#include <sigc++/sigc++.h>

#include <cstdint>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Simulation/Templates/Handles.h"

class CHouse;
namespace NPlexa {
class CButton;
}  // namespace NPlexa

class CBuildingPage : public CBaseControl, public IBuildingMenuPage {
 public:
  enum EMode : int32_t { MODE_NONE = -1, MODE_OWN = 0, MODE_RIVAL = 1, MODE_SELL = 2, MODE_BUY = 3, MODE_DEMOLISH = 4 };
  // Buttons that cannot be used are drawn faint.
  static constexpr uint32_t kUsable = 0xFFFFFFFFu, kUnusable = 0x64FFFFFFu;

  CBuildingPage();
  ~CBuildingPage() override;

  // Set by the owner before Setup.
  void SetMode(int32_t mode) { m_mode = mode; }
  int32_t GetMode() const { return m_mode; }
  CStadtHandle GetTown() const { return m_town; }
  CHaendlerHandle GetOwner() const { return m_owner; }
  CHouseHandle GetHouse() const { return m_house; }

  // IBuildingMenuPage: a page shown before is closed first, so that Setup loads the screen of
  // the new mode.
  void SetBuilding(int32_t mode, CStadtHandle town, CHaendlerHandle owner, CHouseHandle house, uint8_t kind) override;
  // The signal the page's mode emits: demolished for the demolition, changed for the others.
  sigc::signal<void()>& SignalDone() override { return m_mode == MODE_DEMOLISH ? m_demolished : m_changed; }
  sigc::signal<void()>& SignalChanged() { return m_changed; }
  sigc::signal<void()>& SignalDemolished() { return m_demolished; }

  void Close() override;
  // Mode -1 and no connections to either signal.
  void ResetControls() override;

  // A farm's field house is offered and torn down with its farm (the texts say so).
  static bool IsFieldBusiness(const CHouse& house);

 protected:
  virtual void SetBusinessType(uint8_t) {}
  // The house in the town's house list, or null when it is gone.
  const CHouse* FindHouse() const;
  // Sells (mode 2) or buys (mode 3) the house at the price; true when the town's building part
  // did it.
  bool TradeHouse(int32_t price);
  // Tears the house down, plays the demolition sound and emits demolished; books nothing.
  void DemolishHouse();
  // The OK button shown and usable, or hidden.
  static void OfferOk(NPlexa::CButton* ok, bool offered);

  int32_t m_mode = MODE_NONE;
  CStadtHandle m_town;
  CHaendlerHandle m_owner;
  CHouseHandle m_house;
  sigc::signal<void()> m_changed;
  sigc::signal<void()> m_demolished;
};
