#pragma once
// Whether the game's own callers handed a receiver anything it refused (App/Refusals.h). The
// check starts every counter at 0; each Check then names every counter that rose since the
// last one and is not among the refusals the game's rules make on purpose (listed below with
// the rule), with the receiver, the reason, how many and the first case. The purposeful ones
// are counted for the summary.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Base/Refusals.h"

class CRefusalCheck {
 public:
  // A refusal that is one of the receiver's own rules, not a fault of the caller.
  struct SNormal {
    const char* receiver;
    const char* reason;
    const char* rule;
  };
  static constexpr SNormal kNormal[] = {
      {"MessageSystem", "switched off by the game switches",
       "the game switches (bit 4 all kinds, bit 5 the rank kinds 8 and 48) switch kinds off"},
      {"MessageSystem", "repeated within its interval",
       "kinds 4 and 5 come once in 20 days per town, 13 and 14 once in 10 days per nation"},
      {"MessageSystem", "town news repeated within 30 seconds",
       "a town kind (52 to 69) comes once in 30 seconds of play per town"},
      {"MessageSystem", "held back by a special script message",
       "a special script message at the front holds back every new message until it is taken"},
  };

  CRefusalCheck() { ResetRefusals(); }
  CRefusalCheck(const CRefusalCheck&) = delete;
  CRefusalCheck& operator=(const CRefusalCheck&) = delete;

  static const SNormal* FindNormal(const CRefusal& refusal) {
    for (const SNormal& normal : kNormal)
      if (std::strcmp(normal.receiver, refusal.Receiver()) == 0 && std::strcmp(normal.reason, refusal.Reason()) == 0)
        return &normal;
    return nullptr;
  }

  // One line per refusal that is no rule of its receiver, counted since the last check.
  std::vector<std::string> Check(const std::string& when = "") {
    std::vector<std::string> failures;
    for (const CRefusal* refusal : GetRefusals()) {
      uint64_t& seen = m_Seen[refusal];
      if (refusal->Count() == seen) continue;
      const uint64_t added = refusal->Count() - seen;
      seen = refusal->Count();
      if (FindNormal(*refusal)) continue;
      std::string line = (when.empty() ? "" : when + ": ") + "the " + refusal->Receiver() + " refused " +
                         std::to_string(added) + " time(s): " + refusal->Reason();
      if (!refusal->Cases().empty()) line += "; first case: " + refusal->Cases().front();
      failures.push_back(line);
    }
    return failures;
  }
  void CheckInto(uint32_t day, std::vector<std::string>& failures) {
    for (std::string& line : Check("day " + std::to_string(day))) failures.push_back(std::move(line));
  }

  // The receivers' own refusals counted so far: "MessageSystem: repeated within its interval 12, ...".
  static std::string Summary() {
    std::string text;
    for (const CRefusal* refusal : GetRefusals())
      if (refusal->Count() != 0 && FindNormal(*refusal))
        text += (text.empty() ? "" : ", ") + RefusalName(*refusal) + " " + std::to_string(refusal->Count());
    return text.empty() ? "no refusals" : text;
  }

 private:
  std::map<const CRefusal*, uint64_t> m_Seen;
};
