#pragma once
// What the game's receivers refused or dropped of what a caller handed them: a message the
// message book would not queue, a letter no class made, an event due in the past, a question
// the store threw away, a script function that failed, an object a caller looked for and did
// not find, a picture or screen that did not load. Each receiver keeps one counter per reason
// and the first few cases, so that a test can run the game and ask whether the game's own
// callers ever handed a receiver something it had to refuse. Nothing of it is saved, and a
// refusal costs an increment once its first cases are kept.
//
//   static CRefusal s_NoTown("MessageSystem", "argument 1 is no live town");
//   s_NoTown.Note([&] { return "kind " + std::to_string(kind); });

#include <concepts>
#include <cstdint>
#include <string>
#include <vector>

class CRefusal {
 public:
  // Cases kept per counter; later ones are only counted.
  static constexpr uint32_t kKeptCases = 3;

  // Both texts must outlive the program (string literals); the counter joins the list.
  CRefusal(const char* receiver, const char* reason);
  CRefusal(const CRefusal&) = delete;
  CRefusal& operator=(const CRefusal&) = delete;

  // Counts one refusal; `describe` (giving a std::string) runs only for a case that is kept.
  template <std::invocable F>
  void Note(F&& describe) {
    if (++m_uCount <= kKeptCases) m_Cases.push_back(describe());
  }
  void Note(const std::string& text) {
    Note([&] { return text; });
  }

  const char* Receiver() const { return m_pReceiver; }
  const char* Reason() const { return m_pReason; }
  uint64_t Count() const { return m_uCount; }
  const std::vector<std::string>& Cases() const { return m_Cases; }
  void Reset() {
    m_uCount = 0;
    m_Cases.clear();
  }

 private:
  const char* m_pReceiver;
  const char* m_pReason;
  uint64_t m_uCount = 0;
  std::vector<std::string> m_Cases;
};

// Every counter made so far, in the order they were made.
const std::vector<CRefusal*>& GetRefusals();
// Every counter back to 0 without cases.
void ResetRefusals();
// "receiver: reason" of a counter, as the checks name it.
std::string RefusalName(const CRefusal& refusal);
