#include "Simulation/SaveParts.h"

#include <string_view>

#include "Simulation/Events/LoadExeption.h"
#include "kestrand/Exception.h"

namespace {
constexpr const char* kSource = "Simulation/SaveParts";

// An empty handler: capacity 0, count 0, no first element, serial counter 0, no free slots.
#define EMPTY_HANDLER "\0\0\0\0\xFF\xFF\0\0\0\0"

// The stand-in of a part whose subsystem is not there: it writes the part's form of
// "nothing" and accepts exactly those bytes back.
class CNothingPart : public ISavePart {
 public:
  CNothingPart(std::string_view form, int32_t line) : m_Form(form), m_iLine(line) {}
  void Save(MemStream& stream) override { stream.WriteBlock(m_Form.data(), m_Form.size()); }
  void Load(MemStream& stream, uint32_t) override {
    for (char expected : m_Form)
      if (stream.ReadU8() != static_cast<uint8_t>(expected)) throw CLoadExeption(kSource, m_iLine);
  }

 private:
  std::string_view m_Form;
  int32_t m_iLine;
};

struct SStandIn {
  ISavePart* SSaveParts::*slot;
  CNothingPart part;
};

using namespace std::string_view_literals;
SStandIn g_StandIns[] = {
    // No nations, no records.
    {&SSaveParts::nations, {""sv, 102}},
    {&SSaveParts::npcs, {EMPTY_HANDLER ""sv, 103}},
    // No treasure position used, treasure number 0.
    {&SSaveParts::treasureState, {"\0\0\0\0\0\0"sv, 104}},
    {&SSaveParts::pirateNames, {"\0\0\0\0"sv, 105}},
    // Two sets of no positions, each with its end byte.
    {&SSaveParts::seaMarkerPositions, {"\0\0#\0\0#"sv, 107}},
    // No configuration path, the empty table of the scripts' globals, no missions.
    {&SSaveParts::missions, {"\0GLOBALS = {\n\n}\0" EMPTY_HANDLER ""sv, 108}},
    // No questions, the next question number 0.
    {&SSaveParts::questions, {"\0\0\0\0\0\0\0\0"sv, 110}},
};
#undef EMPTY_HANDLER
}  // namespace

SSaveParts& GetSaveParts() {
  static SSaveParts parts;
  return parts;
}

ISavePart& SavePart(ISavePart* SSaveParts::*slot) {
  if (ISavePart* part = GetSaveParts().*slot) return *part;
  for (SStandIn& standIn : g_StandIns)
    if (standIn.slot == slot) return standIn.part;
  throw CException(0, "SavePart - no stand-in for this part");
}
