#pragma once
// The classes of the town-object types. A type's class knows how many graphics records it has
// (one per variant, shared by every object of the type and filled by the type's ".let"
// templates), how a template's class values give its variant, how a placed object's variant
// follows from the placing argument and the bound town, and which sub-variant it answers.
// Placed objects carry a build progress and, once placed, one animation controller per overlay
// list of their record.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frontend2D/TownView/Objects/AnimController.h"
#include "Frontend2D/TownView/Objects/TownObject.h"
#include "Frontend2D/TownView/Objects/TownObjectGfx.h"

// What a placed object's variant reads of the town the view is bound to, and the game date.
struct STownObjectBinding {
  uint8_t style = 3;  // building style B, 0 to 3
  uint8_t seat = 0;   // seat kind K: 0 town administration, 1 governor, 2 viceroy
  uint8_t flag = 0;   // town flag F: a large town or a seat
  uint8_t day = 1, month = 1;
};
STownObjectBinding& TownObjectBinding();

// The build progress of a placed object: busy while current differs from total.
class CBuildProgress {
 public:
  virtual ~CBuildProgress() = default;
  bool ProgressBusy() const { return current != total || int8_t(marker2 & 0xFF) >= -1; }

  uint16_t current = 0, total = 0;
  uint32_t reserved = 0;
  uint16_t marker1 = 0xFEFE, marker2 = 0xFEFE;
};

// One type's class: its records and variant rules.
struct STownTypeClass {
  int32_t type = 0;
  uint8_t records = 0;
  bool hasVariant = true;
  bool stepped = false;  // the view's animation pass steps it
  int32_t (*placed)(int32_t a, int32_t state, const STownObjectBinding& town) = nullptr;
  int32_t (*fromValues)(const std::vector<int32_t>& c) = nullptr;
  int32_t (*sub)(int32_t variant) = nullptr;
};
// The class of a type; null for a type without one.
const STownTypeClass* FindTownTypeClass(int32_t type);
// The shared record of a type and variant; null beyond the class's records.
CTownObjectGfx* TownTypeRecord(int32_t type, int32_t variant);
// Every shared record released (the view's reset and the program's end).
void ReleaseTownTypeRecords();



// An object of a type with a class: templates load a shared record, placed objects draw from it.
class CAnimatedTownObject : public CTownObject, public CBuildProgress, public ILetClass {
 public:
  explicit CAnimatedTownObject(const STownTypeClass& cls) : m_class(cls) {}
  ~CAnimatedTownObject() override;

  const CTownObjectGfx* GetGfx() const override;
  int32_t SubVariant() const override { return m_class.sub ? m_class.sub(variant) : 0; }
  bool Load(const std::string& fileName) override;
  void ReleaseGfx() override;
  // With the view's set-colour flag, translucent for display state 1 (2 in a land battle);
  // the picture under construction while busy, else the strips.
  void Draw(CLightningView& view, int column, int row) override;
  // The overlays' current frames at town detail above 0, none while under construction.
  void DrawOverlays(CLightningView& view, int column, int row) override;
  NSkarnel::TextureHandle ConstructionPicture(NPlexa::CRect& frame, int16_t& offsetX, int16_t& offsetY) const override;
  // Steps the overlays at the game state's clock unless the object is being built.
  void StepAnimation(int column, int row) override;
  // One controller per overlay list of the object's record.
  void CreateControllers();
  bool IsBusy() const { return ProgressBusy(); }
  void SetProgress(uint16_t now, uint16_t of) { current = now, total = of; }
  // Height × current / total, the full height when the total is 0.
  uint32_t VisibleHeight() const;
  const STownTypeClass& Class() const { return m_class; }

  int32_t variant = 0;
  std::vector<std::unique_ptr<CAnimController>> controllers;

 private:
  const STownTypeClass& m_class;
};

// Reads the class values at offset 36 of a ".let" file of the archive; false when the file is
// missing or cannot hold them.
bool ReadLetClassValues(const std::string& fileName, std::vector<int32_t>& values);
