#pragma once
// A template loaded from a ".let" file for a type without a class of its own (and the trees,
// which carry their own record too): the object owns the graphics record its file fills.

#include <memory>
#include <string>

#include "Frontend2D/TownView/Objects/TownObject.h"
#include "Frontend2D/TownView/Objects/TownObjectGfx.h"

class CLoadedTownObject : public CTownObject, public ILetClass {
 public:
  const CTownObjectGfx* GetGfx() const override { return &gfx; }
  bool Load(const std::string& fileName) override { return LoadGfxRecord(*this, fileName, gfx); }
  void ReleaseGfx() override { ::ReleaseGfx(gfx); }

  CTownObjectGfx gfx;
};

// Type 5: its variant is its first class value.
class CTreeObject : public CLoadedTownObject {
 public:
  static constexpr int32_t kType = 5;
  bool Load(const std::string& fileName) override;
  int32_t SubVariant() const override { return variant; }
  // White unless the view's set-colour flag leaves the colour as it is.
  void Draw(CLightningView& view, int column, int row) override;

  int32_t variant = 0;
};

// The object of a type: from a file the template that loads it, otherwise the placed object
// of the type's class; none for a type that has none in that case (type 42 never has one).
std::unique_ptr<CTownObject> CreateTownObject(int32_t type, int32_t variant, bool fromFile, int32_t displayState);

class CTownObjectTable;
// Loads one ".let" file of the texture manager's archive into the table at the index it
// names. A missing or damaged file, an index of 0 or in use, a type of 100 or above, or a
// picture that does not load: nothing stays in the table and the result is false.
bool LoadLetFile(CTownObjectTable& table, const std::string& fileName);
