/*
 * Creates town objects by type and loads ".let" templates into the object table. CreateTownObject
 * picks the class: types with a type class become animated objects, with their own classes for
 * gate and cannon tower, and types without one exist only when loaded from a file. LoadLetFile
 * reads the file's 8-byte head for the table index and type, stores the new object, then has it
 * load the rest, and takes it back out of the table if that fails.
 */
#include "Base/EngineHost.h"
#include "Frontend2D/TownView/Objects/LetReader.h"
#include "Frontend2D/TownView/Objects/LoadedTownObject.h"
#include "Frontend2D/TownView/Objects/CannonTowerObject.h"
#include "Frontend2D/TownView/Objects/TownGateObject.h"
#include "Frontend2D/TownView/Objects/TownObjectTable.h"

namespace {
constexpr int32_t kNoObjectType = 42;
}

bool CTreeObject::Load(const std::string& fileName) {
  std::vector<int32_t> values;
  if (!ReadLetClassValues(fileName, values) || values.empty()) return false;
  // The first class value becomes the tree's variant before the graphics load.
  variant = values[0];
  return CLoadedTownObject::Load(fileName);
}

std::unique_ptr<CTownObject> CreateTownObject(int32_t type, int32_t variant, bool fromFile, int32_t displayState) {
  // Negative types, types past the table's type count and type 42 make no object.
  if (type < 0 || type >= int32_t(CTownObjectTable::kTypes) || type == kNoObjectType) return nullptr;
  std::unique_ptr<CTownObject> object;
  if (const STownTypeClass* cls = FindTownTypeClass(type)) {
    std::unique_ptr<CAnimatedTownObject> made;
    if (type == CTownGateObject::kType)
      made = std::make_unique<CTownGateObject>();
    else if (type == CCannonTowerObject::kType)
      made = std::make_unique<CCannonTowerObject>();
    else
      made = std::make_unique<CAnimatedTownObject>(*cls);
    // Only objects placed at run time get their variant from the class's placed callback and get
    // controllers. File templates get both through loading.
    if (!fromFile && cls->hasVariant && cls->placed)
      made->variant = cls->placed(variant, displayState, TownObjectBinding());
    if (!fromFile) made->CreateControllers();
    object = std::move(made);
  } else if (!fromFile) {
    // Placed trees and types without a class are shown through a loaded template.
    return nullptr;
  } else if (type == CTreeObject::kType) {
    object = std::make_unique<CTreeObject>();
  } else {
    object = std::make_unique<CLoadedTownObject>();
  }
  object->type = type;
  object->displayState = displayState;
  return object;
}

bool LoadLetFile(CTownObjectTable& table, const std::string& fileName) {
  ARC_HANDLE archive = g_pTextureMgr ? g_pTextureMgr->GetArchiveHandle() : nullptr;
  ARC_FILE file = archive ? arc_CreateFile(archive, fileName.c_str()) : nullptr;
  if (!file) return false;
  uint8_t head[8] = {};
  const int read = arc_Read(file, head, 8);
  arc_ReleaseFile(file);
  if (read != 8) return false;
  CLetReader in(head, 8);
  // The index is the high 16 bits of the first word; the type is the second word.
  const uint32_t index = in.U32() >> 16;
  const int32_t type = in.I32();
  std::unique_ptr<CTownObject> object = CreateTownObject(type, 0, true, 0);
  if (!object) return false;
  CTownObject* loaded = object.get();
  // The table owns the object from here on, and loaded stays valid while it holds it.
  if (!table.PutAt(std::move(object), index)) return false;
  if (loaded->Load(fileName)) return true;
  // Force is needed because the index may already fall in the sealed loaded part.
  table.RemoveAt(index, true);
  return false;
}
