#pragma once
// The chronicle's towns page: every town known to the player with its flag, name, inhabitants
// and prosperity, largest first, and the inhabitants of all towns together.

#include <cstdint>
#include <string>

#include "Frontend2D/Drawables/ScrollListControl.h"
#include "Simulation/Templates/Handles.h"

class CDynamicImg;
namespace NPlexa {
class CTextBoxEx;
}

class CTownListEntry : public CScrollListEntry {
 public:
  CStadtHandle town;
  // The flag file the row shows, to load it again only when it changes.
  std::string flag;
};

class CStaedtePage : public CScrollListControl {
 public:
  static constexpr const char* kScreenFile = "STAEDTE_PAGE_800x600.screen";
  static constexpr const char* kEntryFile = "STADT_ENTRY_800x600.screen";
  static constexpr int32_t kTabKey = 255;
  static constexpr const char* kTabCaption = "IDT_CHR_STADTLISTE";
  static constexpr const char* kUserFlag = "-userflag-";

  // The flag image of a nation byte (modulo 6); "-userflag-" stands for the player's own.
  static const char* NationFlag(uint8_t nation);
  // The flag file a town's row shows: the player's "0.bmp" for his own town.
  static std::string FlagFileOf(CStadtHandle town);
  // Loads a flag into the picture: an archive image, or the player's flag file from his run
  // folder through the bounded picture loader.
  static bool LoadFlag(CDynamicImg& image, const std::string& file);

  CStaedtePage();
  ~CStaedtePage() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  void SortEntries() override;
  void FillEntry(CScrollListEntry* entry) override;

 private:
  NPlexa::CDrawable* m_entryTemplate = nullptr;
  NPlexa::CTextBoxEx* m_total = nullptr;
};
