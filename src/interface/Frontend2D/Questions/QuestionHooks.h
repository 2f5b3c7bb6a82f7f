#pragma once
// What the question store calls in subsystems that come with later parts of the game: the
// mission events of the script popups, the music manager's popup sounds and welcome voice,
// and the goods panel of a mission's goods popup. Each owner sets its hook when it starts;
// a hook that is not set is absent: no popup texts (an OK box), no sound, no goods lines.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Simulation/Templates/Handles.h"
#include "missions/MissionPopups.h"

namespace NPlexa {
class CDrawable;
}

// The goods panel of a mission's goods popup: set up inside the box's screen, one line per
// goods, then made the box's body.
class IQuestionGoodsPanel {
 public:
  virtual ~IQuestionGoodsPanel() = default;
  virtual void Setup(NPlexa::CDrawable* parent) = 0;
  virtual void AddGoods(uint8_t goods, int32_t amount) = 0;
  virtual NPlexa::CDrawable* GetScreen() = 0;
  virtual void Close() = 0;
};

struct SQuestionHooks {
  // Whether a mission exists; without it the mission handler is asked.
  std::function<bool(CMissionHandle mission)> missionLive;
  // The mission events OnPopupText and OnPopupClose of a live mission.
  std::function<void(CMissionHandle mission, int32_t number, SPopupText& out)> popupText;
  std::function<void(CMissionHandle mission, uint32_t questionId, int32_t button)> popupClose;
  // The music manager: a sound of a group and sub-category, stopping a group, a file in a group.
  std::function<void(int32_t group, int32_t category)> playSound;
  std::function<void(int32_t group)> stopGroup;
  std::function<void(int32_t group, const std::string& file, uint32_t delayMs)> playFile;
  std::function<std::unique_ptr<IQuestionGoodsPanel>()> makeGoodsPanel;
};
