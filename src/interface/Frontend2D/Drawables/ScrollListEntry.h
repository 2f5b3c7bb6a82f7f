#pragma once
// One row of a scroll list: its id (unique in the list, never -1), the row's screen copy and
// extra room below it. Lists derive their own rows from it; the list owns them.

namespace NPlexa {
class CDrawable;
}

class CScrollListEntry {
 public:
  virtual ~CScrollListEntry() = default;
  int id = -1;
  NPlexa::CDrawable* drawable = nullptr;
  int extraSpacing = 0;
};
