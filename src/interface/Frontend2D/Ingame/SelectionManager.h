#pragma once
// What the player has selected in the running game: an ordered set of convoys and one of ships,
// with a signal for every convoy and ship that enters or leaves, two history stacks of earlier
// selections and the ten keyboard convoy groups (kept in the human player's data, so they are
// saved with the game). The main game screen owns the one instance.

#include <sigc++/sigc++.h>

#include <vector>

#include "Simulation/Templates/Handles.h"

class CSelectionManager {
 public:
  static constexpr uint32_t kGroups = 10;

  CSelectionManager() = default;
  // Clears both selections without a signal, so no listener runs while screens are torn down.
  virtual ~CSelectionManager();
  CSelectionManager(const CSelectionManager&) = delete;
  CSelectionManager& operator=(const CSelectionManager&) = delete;

  // Appends the handle unless it is selected already, then tells the listeners. Handles are
  // stored as they come: listeners ignore one that does not resolve.
  void AddConvoy(CConvoyHandle convoy);
  void AddShip(CSchiffHandle ship);
  void RemoveConvoy(CConvoyHandle convoy);
  void RemoveShip(CSchiffHandle ship);
  // With notify: OnGameMenu closing the convoy (ship) menu when something was selected, then
  // the deselected signal for each handle while the list still holds them all.
  void ClearConvoys(bool notify);
  void ClearShips(bool notify);
  void SelectConvoy(CConvoyHandle convoy);
  void SelectShip(CSchiffHandle ship);

  void PushConvoyHistory();
  void PushShipHistory();
  // The newest saved selection replaces the current one without signals for what goes; of the
  // saved handles those that still exist are selected and signalled, in their saved order.
  void PopConvoyHistory();
  void PopShipHistory();
  // Both selections and both histories emptied, without signals; the groups stay.
  void Reset();

  CConvoyHandle GetFirstConvoy() const { return m_convoys.empty() ? CConvoyHandle() : m_convoys.front(); }
  CSchiffHandle GetFirstShip() const { return m_ships.empty() ? CSchiffHandle() : m_ships.front(); }
  const std::vector<CConvoyHandle>& GetConvoys() const { return m_convoys; }
  const std::vector<CSchiffHandle>& GetShips() const { return m_ships; }
  bool IsConvoySelected(CConvoyHandle convoy) const;

  // The keyboard groups of the human player; the unset handle without a player.
  CConvoyHandle GetGroupConvoy(uint32_t group) const;
  void SetGroupConvoy(uint32_t group, CConvoyHandle convoy);
  void ClearGroups();

  // Nothing to do each frame; the main game screen calls it with its own update.
  void Update() {}

  sigc::signal<void(CConvoyHandle)> SignalConvoySelected;
  sigc::signal<void(CConvoyHandle)> SignalConvoyDeselected;
  sigc::signal<void(CSchiffHandle)> SignalShipSelected;
  sigc::signal<void(CSchiffHandle)> SignalShipDeselected;

 private:
  std::vector<CSchiffHandle> m_ships;
  std::vector<CConvoyHandle> m_convoys;
  std::vector<std::vector<CSchiffHandle>> m_shipHistory;
  std::vector<std::vector<CConvoyHandle>> m_convoyHistory;
};
